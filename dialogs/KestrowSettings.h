#ifndef KESTROW_DIALOGS_KESTROWSETTINGS_H
#define KESTROW_DIALOGS_KESTROWSETTINGS_H

#include "Settings.h"

// Edits the settings held by the application object: shows them when it
// opens and stores them, unchecked, when the user presses OK. They take
// effect with the next operation and are saved when the program ends.
class KestrowSettings : public Settings
{
public:
    explicit KestrowSettings(wxWindow* parent);

    wxString Directory; // the listed directory, where a chooser of an empty field opens

protected:
    void OnInitDialog(wxInitDialogEvent& event) override;
    void OnBrowseRcsPath(wxCommandEvent& event) override;
    void OnBrowseDiffPath(wxCommandEvent& event) override;
    void OnCancel(wxCommandEvent& event) override;
    void OnOK(wxCommandEvent& event) override;
};

#endif
