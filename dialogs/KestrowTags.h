#ifndef KESTROW_DIALOGS_KESTROWTAGS_H
#define KESTROW_DIALOGS_KESTROWTAGS_H

#include "Tags.h"

#include <wx/arrstr.h>

// Result codes of the tags dialog besides wxID_CANCEL.
enum
{
    ID_TAG_ADD = 6000,    // add SelectedTag to every versioned file
    ID_TAG_EXPORT = 6001, // write the state of SelectedTag into ExportPath
};

// Lets the user pick a known tag to export or type a new one to add; runs
// no tool itself and only tells the caller which operation to carry out.
class KestrowTags : public Tags
{
public:
    explicit KestrowTags(wxWindow* parent);

    const wxArrayString* TagNames = nullptr; // the caller's known names, read only
    wxString SelectedTag;                    // the name to add or export
    wxString ExportPath;                     // the directory chosen for an export
    wxString Directory;                      // the listed directory, where the export chooser opens

protected:
    void OnInitDialog(wxInitDialogEvent& event) override;
    void OnTagSelected(wxCommandEvent& event) override;
    void OnExportTag(wxCommandEvent& event) override;
    void OnTagNameChanged(wxCommandEvent& event) override;
    void OnAddTag(wxCommandEvent& event) override;
    void OnClose(wxCommandEvent& event) override;

private:
    bool IsKnownTag(const wxString& name) const;
};

#endif
