// The history dialog's behaviour.

#ifndef KESTROW_DIALOGS_KESTROWHISTORY_H
#define KESTROW_DIALOGS_KESTROWHISTORY_H

#include "FileHistory.h"
#include "FileWork.h"
#include "History.h"
#include "RcsTools.h"
#include "RevisionGraph.h"
#include "RevisionGraphPicture.h"
#include "RevisionListModel.h"
#include "WorkingDirectory.h"

#include <wx/arrstr.h>

#include <memory>
#include <vector>

struct LockBreak;

// Shows every revision of one working file, as rlog reports it, in a list
// that a search narrows, in the order of the revision graph drawn in its
// first column, and acts on the selected revisions: compares one with the
// revision it grew from (or two with each other), annotates or saves it, edits its message, checks
// it out to work on it, or merges the changes between two of them into
// the working file. The graph column's width is handed in and read back
// (GraphWidth) for the user's settings.
class KestrowHistory : public History
{
public:
    KestrowHistory(wxWindow* parent, const FileTarget& file, std::shared_ptr<FileWork> work,
                   int graphWidth = 0);
    ~KestrowHistory() override;

    const FileTarget& File() const { return m_file; }
    // The file's symbolic names as name:revision, in log order, once read.
    const wxArrayString& Symbols() const { return m_history.log.symbols; }
    // The graph column's width as the user left it.
    int GraphWidth() const { return m_graphColumn->GetWidth(); }
    // Whether a command rewrote the working file (a check-out, a merge).
    bool WorkingFileChanged() const { return m_workingFileChanged; }

protected:
    void OnInitDialog(wxInitDialogEvent& event) override;
    void OnSelection(wxDataViewEvent& event) override;
    void OnSearch(wxCommandEvent& event) override;
    void OnListResized(wxSizeEvent& event) override;
    void OnDiff(wxCommandEvent& event) override;
    void OnAnnotate(wxCommandEvent& event) override;
    void OnExport(wxCommandEvent& event) override;
    void OnEditMessage(wxCommandEvent& event) override;
    void OnCheckOutForWork(wxCommandEvent& event) override;
    void OnMerge(wxCommandEvent& event) override;
    void OnClose(wxCommandEvent& event) override;

private:
    // Two revisions to compare or merge: the changes from older to newer.
    struct RevisionPair
    {
        wxString older;
        wxString newer;
    };

    bool ReadHistory();
    void ShowSearch();
    void ShowCount();
    void ShowGraph();
    void SizeColumns();
    void FitDescription();
    // The list's column that shows a model column.
    wxDataViewColumn* ListColumn(unsigned modelColumn) const;
    std::vector<size_t> SelectedLogRows() const;
    void SelectLogRows(const std::vector<size_t>& logRows);
    void SelectionChanged();
    void EnableRevisionButtons();
    int ParentLogRow(size_t logRow) const;
    RevisionPair MergeOf(const std::vector<size_t>& logRows) const;
    RevisionPair ComparedOf(const std::vector<size_t>& logRows) const;
    RevisionPair OlderFirst(size_t logRow, size_t otherLogRow) const;
    bool IsAncestor(int graphRow, int of) const;
    wxString SelectedRevision() const;
    LockBreak AskBeforeCheckOutForWork(const wxString& revision);

    const FileTarget m_file;
    const std::shared_ptr<FileWork> m_work;
    FileHistory m_history;
    RevisionGraph m_graph;
    std::unique_ptr<RevisionGraphPicture> m_picture;
    wxObjectDataPtr<RevisionListModel> m_model;
    int m_graphWidth;           // as the user chose it; 0 to fit
    int m_shownGraphWidth = 0;  // as last set
    int m_textColumnsWidth = 0; // of the columns but the description and the graph
    int m_othersWidth = 0;      // of the columns but the description
    bool m_workingFileChanged = false;
};

#endif
