// The settings dialog's behaviour.

#ifndef KESTROW_DIALOGS_KESTROWSETTINGS_H
#define KESTROW_DIALOGS_KESTROWSETTINGS_H

#include "Settings.h"
#include "UserSettings.h"

// Edits the settings it is handed: shows them when it opens and takes
// them, unchecked, when the user presses OK; Chosen() then holds them. The
// caller makes them take effect with the next operation.
class KestrowSettings : public Settings
{
public:
    // listedDir is where a chooser of an empty field opens.
    KestrowSettings(wxWindow* parent, const UserSettings& settings, const wxString& listedDir);

    const UserSettings& Chosen() const { return m_settings; }

protected:
    void OnInitDialog(wxInitDialogEvent& event) override;
    void OnBrowseRcsPath(wxCommandEvent& event) override;
    void OnBrowseDiffPath(wxCommandEvent& event) override;
    void OnCancel(wxCommandEvent& event) override;
    void OnOK(wxCommandEvent& event) override;

private:
    UserSettings m_settings;
    const wxString m_listedDir;
};

#endif
