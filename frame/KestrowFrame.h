#ifndef KESTROW_FRAME_KESTROWFRAME_H
#define KESTROW_FRAME_KESTROWFRAME_H

#include "DirectoryWatcher.h"
#include "FileListColumns.h"
#include "FileListModel.h"
#include "Kestrow.h"
#include "MessageHistory.h"
#include "UserSettings.h"
#include "WorkingDirectory.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class wxMenu;

// The main window's behaviour: lists the current directory with the
// revision-control state of every file, keeps the rows up to date and runs
// the commands on them. The rows are a WorkingDirectory; the list only
// shows them.
class KestrowFrame : public Kestrow
{
public:
    // Lists the first of the settings' recent directories (or the current
    // one) at the stored geometry (-1: the window's own). The settings are
    // the application's: the user's changes go into them.
    KestrowFrame(wxWindow* parent, UserSettings& settings, const MessageHistory& messages,
                 const wxPoint& position, const wxSize& size);
    ~KestrowFrame() override;

    // The path box's directories, most recent first, to be stored.
    wxArrayString RecentDirectories() const;

    // Lists m_currentDir from scratch.
    void ScanDirectory();

    // Reads one row's file and archive again; returns its status flags.
    uint32_t FileUpdateStatus(long row);

    // Enables the command buttons that fit the selected file.
    void UpdateButtons();

protected:
    UserSettings& m_settings;
    const MessageHistory m_messages;
    wxString m_currentDir;
    WorkingDirectory m_files;
    wxObjectDataPtr<FileListModel> m_model;
    FileListColumns m_columns;
    DirectoryWatcher m_watcher;
    int m_ticksSincePoll = 0;
    bool m_wasActive = true;

    void OnRecentPath(wxCommandEvent& event) override;
    void OnPathEntered(wxCommandEvent& event) override;
    void OnBrowse(wxCommandEvent& event) override;
    void OnSettings(wxCommandEvent& event) override;
    void OnFileSelected(wxDataViewEvent& event) override;
    void OnFilter(wxCommandEvent& event) override;
    void OnFileActivated(wxDataViewEvent& event) override;
    void OnFileContextMenu(wxDataViewEvent& event) override;
    void OnListResized(wxSizeEvent& event) override;
    void OnKeyInWindow(wxKeyEvent& event) override;
    void OnRescan(wxCommandEvent& event) override;
    void OnFocusPath(wxCommandEvent& event) override;
    void OnCheckIn(wxCommandEvent& event) override;
    void OnCheckOut(wxCommandEvent& event) override;
    void OnCompare(wxCommandEvent& event) override;
    void OnHistory(wxCommandEvent& event) override;
    void OnAnnotate(wxCommandEvent& event) override;
    void OnTags(wxCommandEvent& event) override;
    void OnTimer(wxTimerEvent& event) override;

    // Whether the user is working in this application; the timer refreshes
    // the list when this turns true.
    virtual bool IsApplicationActive() const;

    // Starts watching m_currentDir for changes.
    virtual void WatchDirectory();

    // Brings the rows that the watcher reports up to date.
    virtual void OnFilesTouched(const TouchedFiles& touched);

    // Puts m_currentDir at the top of the path box's list, once.
    void AddRecentPath();

    // The selected files (the WorkingDirectory's rows), in their order.
    std::vector<size_t> SelectedFiles() const;
    // The selected file when exactly one is, else -1.
    long SelectedRow() const;
    // Selects the file's row when the filter shows it; with only, the
    // others are unselected.
    void SelectFile(size_t file, bool only);

    // The context menu of the selected row: the per-file buttons' commands,
    // enabled as the buttons are.
    std::unique_ptr<wxMenu> FileMenu() const;

    // Shows the context menu for the selection, after selecting the file's
    // row alone unless it is already among the selected.
    virtual void ShowFileMenu(long row);

private:
    void ApplyStoredGeometry(const wxPoint& position, const wxSize& size);
    void FitFirstStart(bool keepPosition);
    void ShowStartDirectory();
    void RefreshChangedRows();
    RowChanges TellTheList();
    void AfterFilesChanged(const std::vector<size_t>& files);
    void CompareFile(size_t row);
    void ShowFilterCounts();
    void RunFileDialog(const std::function<int(const std::vector<FileTarget>&)>& run);
    void ChangeDirectoryTo(const wxString& dir);
    void AddTag(const wxString& tag);
    void ExportTag(const wxString& tag, const wxString& dir);

    friend struct KestrowFrameAccess;
};

#endif
