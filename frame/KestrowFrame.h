// The main window, composed of its parts.

#ifndef KESTROW_FRAME_KESTROWFRAME_H
#define KESTROW_FRAME_KESTROWFRAME_H

#include "FileCommands.h"
#include "FileOperations.h"
#include "FileListView.h"
#include "Kestrow.h"
#include "MessageHistory.h"
#include "PathBar.h"
#include "Places.h"
#include "TagCommands.h"
#include "TreeScanner.h"
#include "UserSettings.h"
#include "WorkingDirectory.h"

#include <memory>
#include <vector>

class wxMenu;

// The main window: the listed directory (a WorkingDirectory, the one place
// that says which directory is listed, its own files or its whole tree)
// shown by a FileListView, listed and kept up to date by its place through
// a TreeScanner, the place and its connection (Places), the path row
// (PathBar), and the commands on the selected files (FileCommands) and on
// the whole directory (TagCommands). It composes them: each event goes to
// the part it is for, and what a part did goes to the parts it concerns.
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

    // Enables the commands that fit the selected files, and shows the
    // selection and the filter's counts.
    void UpdateButtons();

protected:
    void OnRecentPath(wxCommandEvent& event) override;
    void OnPathEntered(wxCommandEvent& event) override;
    void OnBrowse(wxCommandEvent& event) override;
    void OnSettings(wxCommandEvent& event) override;
    void OnFileSelected(wxDataViewEvent& event) override;
    void OnFilter(wxCommandEvent& event) override;
    void OnSubfolders(wxCommandEvent& event) override;
    void OnStopScan(wxCommandEvent& event) override;
    void OnSortBy(unsigned column) override;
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
    void OnLog(wxCommandEvent& event) override;
    void OnLock(wxCommandEvent& event) override;
    void OnRevert(wxCommandEvent& event) override;
    void OnBreakLock(wxCommandEvent& event) override;
    void OnRemoveLockFile(wxCommandEvent& event) override;
    void OnRename(wxCommandEvent& event) override;
    void OnKeywordMode(wxCommandEvent& event) override;
    void OnInsertIdLine(wxCommandEvent& event) override;
    void OnTags(wxCommandEvent& event) override;
    void OnTimer(wxTimerEvent& event) override;

    // Whether the user is working in this application; the place checks
    // the rows when this turns true.
    virtual bool IsApplicationActive() const;

    // The place told by itself of rows that changed, and they were taken.
    virtual void OnRowsUpdated();

    // The context menu of the selection: the per-file buttons' commands,
    // enabled as the buttons are.
    std::unique_ptr<wxMenu> FileMenu() const;

    // Shows the context menu for the selection, after selecting the file's
    // row alone unless it is already among the selected.
    virtual void ShowFileMenu(FileId id);

    UserSettings& m_settings;
    WorkingDirectory m_files;
    FileListView m_view;
    TreeScanner m_scanner;
    PathBar m_pathBar;
    FileCommands m_fileCommands;
    TagCommands m_tagCommands;
    // Where the listed files live; the scanner's workers hold the place too.
    Places m_places;

private:
    void OnPlaceOpened(const wxString& dir);
    void OnPlaceLost();
    void OnReconnect(wxCommandEvent& event) override;
    void RowsCame();
    // The listed folder as the user names it.
    wxString ListedAddress() const;
    void ShowTitle();

    void ApplyStoredGeometry(const wxPoint& position, const wxSize& size);
    void FitFirstStart(bool keepPosition);
    void ChangeDirectoryTo(const wxString& dir);
    // Lists dir from scratch: its own files, or the tree below it.
    void ScanDirectory(const wxString& dir);
    // Has the rows of these files read again by their place, a command
    // having changed them: those the place reads at once show at once.
    void RefreshFiles(const std::vector<FileId>& ids);
    // The same for these paths, relative to the listed folder: files the
    // place may not list yet.
    void ReadAgain(const std::vector<std::string>& files);
    std::vector<std::string> PathsOf(const std::vector<FileId>& ids) const;
    void AfterFilesChanged(const std::vector<FileId>& ids);
    void ShowUnwatched();
    wxString SelectionText(size_t count) const;
    // The selected file when exactly one is, else 0.
    FileId SelectedFile() const;
    AllowedCommands Allowed() const;
    std::vector<FileId> CommandFiles() const;

    // Selected when the listing that F5 started is in.
    std::vector<FileId> m_keptSelection;
    bool m_started = false; // the constructor is done

    friend struct KestrowFrameAccess;
};

#endif
