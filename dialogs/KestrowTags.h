// The tags dialog's behaviour.

#ifndef KESTROW_DIALOGS_KESTROWTAGS_H
#define KESTROW_DIALOGS_KESTROWTAGS_H

#include "Tags.h"

#include <wx/arrstr.h>

// Result codes of the tags dialog besides wxID_CANCEL.
enum
{
    ID_TAG_ADD = 6000,    // add SelectedTag() to every versioned file
    ID_TAG_EXPORT = 6001, // write the state of SelectedTag() into ExportPath()
};

// Lets the user pick a known tag to export or type a new one to add; runs
// no tool itself and only tells the caller which operation to carry out.
class KestrowTags : public Tags
{
public:
    // tagNames are the names known already; the export chooser opens in
    // listedDir.
    KestrowTags(wxWindow* parent, const wxArrayString& tagNames, const wxString& listedDir);

    const wxString& SelectedTag() const { return m_selectedTag; } // the name to add or export
    const wxString& ExportPath() const { return m_exportPath; }   // the directory chosen

protected:
    void OnInitDialog(wxInitDialogEvent& event) override;
    void OnTagSelected(wxCommandEvent& event) override;
    void OnExportTag(wxCommandEvent& event) override;
    void OnTagNameChanged(wxCommandEvent& event) override;
    void OnAddTag(wxCommandEvent& event) override;
    void OnClose(wxCommandEvent& event) override;

private:
    bool IsKnownTag(const wxString& name) const;

    const wxArrayString m_tagNames;
    const wxString m_listedDir;
    wxString m_selectedTag;
    wxString m_exportPath;
};

#endif
