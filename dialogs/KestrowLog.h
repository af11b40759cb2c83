// The log window's behaviour.

#ifndef KESTROW_DIALOGS_KESTROWLOG_H
#define KESTROW_DIALOGS_KESTROWLOG_H

#include "BackgroundWork.h"
#include "ChangeLog.h"
#include "ChangeSetModels.h"
#include "LogWindow.h"
#include "FileWork.h"
#include "WorkingDirectory.h"

#include <functional>
#include <memory>

// Shows what changed in a folder (with subfolders, in the tree below it):
// its change sets, newest first, as a worker reads them from the archives,
// narrowed by a search and a date, and the files of the selected set; and
// acts on them: compares a file's revision with the one it was made from,
// saves a set as one patch, opens a file's history. The reading has a
// progress line and a Stop; the window answers at every moment.
class KestrowLog : public LogWindow
{
public:
    // dir: the listed folder, absolute, without a trailing slash. The
    // comparisons of a set keep the width the user gives their file list in
    // comparisonFilesWidth, which outlives the window.
    KestrowLog(wxWindow* parent, const wxString& dir, bool subfolders,
               std::shared_ptr<FileWork> work, int& comparisonFilesWidth);
    ~KestrowLog() override;

    // Whether the archives are still being read.
    bool Reading() const { return m_reading.Running(); }

protected:
    void OnInitDialog(wxInitDialogEvent& event) override;
    void OnSearch(wxCommandEvent& event) override;
    void OnSince(wxCommandEvent& event) override;
    void OnSetSelected(wxDataViewEvent& event) override;
    void OnFileSelected(wxDataViewEvent& event) override;
    void OnStop(wxCommandEvent& event) override;
    void OnChanges(wxCommandEvent& event) override;
    void OnSavePatch(wxCommandEvent& event) override;
    void OnHistory(wxCommandEvent& event) override;
    void OnClose(wxCommandEvent& event) override;

private:
    using Snapshot = std::shared_ptr<const ChangeLogSnapshot>;

    void TakeSnapshots(std::vector<Snapshot>& snapshots);
    void ReadingEnded();
    void ShowSets();
    void ShowFiles();
    static void FitColumns(wxDataViewCtrl* list, unsigned rows, unsigned stretching,
                           const std::function<wxString(unsigned, unsigned)>& text);
    void ShowProgress();
    void EnableButtons();
    const ChangeSet* SelectedSet() const;
    const LoggedRevision* SelectedFile() const;
    FileTarget TargetOf(const LoggedRevision& file) const;

    const wxString m_dir;
    const bool m_subfolders;
    const std::shared_ptr<FileWork>
        m_work; // reads the log and its texts, runs the history's commands
    int& m_comparisonFilesWidth;
    Snapshot m_log;
    bool m_stopped = false;
    bool m_selectedOnce = false;                 // a set was selected, by the window or the user
    const ChangeLogSnapshot* m_fitted = nullptr; // the log the columns were last fitted to
    wxObjectDataPtr<ChangeSetListModel> m_sets;
    wxObjectDataPtr<SetFilesModel> m_files;
    BackgroundWork<Snapshot> m_reading;
};

#endif
