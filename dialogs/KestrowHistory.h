// The history dialog's behaviour.

#ifndef KESTROW_DIALOGS_KESTROWHISTORY_H
#define KESTROW_DIALOGS_KESTROWHISTORY_H

#include "History.h"
#include "RcsTools.h"
#include "WorkingDirectory.h"

#include <wx/arrstr.h>

#include <vector>

// Shows every revision of one working file, as rlog reports it, and acts on
// the selected one: compares it with the revision below it in the
// comparison program, or saves it under a name the user chooses. Nothing is
// written into the archive or the working directory.
class KestrowHistory : public History
{
public:
    KestrowHistory(wxWindow* parent, const FileTarget& file, const ToolSettings& tools);

    const FileTarget& File() const { return m_file; }
    // The file's symbolic names as name:revision, in log order, once read.
    const wxArrayString& Symbols() const { return m_symbols; }

protected:
    void OnInitDialog(wxInitDialogEvent& event) override;
    void OnSelection(wxListEvent& event) override;
    void OnDiff(wxCommandEvent& event) override;
    void OnAnnotate(wxCommandEvent& event) override;
    void OnExport(wxCommandEvent& event) override;
    void OnClose(wxCommandEvent& event) override;

private:
    void AddColumns();
    void SizeColumns();
    long SelectedRow() const;
    void EnableRevisionButtons(bool changes, bool chosen);

    const FileTarget m_file;
    const ToolSettings m_tools;
    wxArrayString m_symbols;
    std::vector<wxString> m_revisions; // the listed revisions, newest first
};

#endif
