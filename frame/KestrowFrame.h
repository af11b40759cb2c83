// The main window, composed of its parts.

#ifndef KESTROW_FRAME_KESTROWFRAME_H
#define KESTROW_FRAME_KESTROWFRAME_H

#include "FileCommands.h"
#include "FileOperations.h"
#include "FileListView.h"
#include "Kestrow.h"
#include "MessageHistory.h"
#include "PathBar.h"
#include "Place.h"
#include "PlaceOpener.h"
#include "Reconnects.h"
#include "Refresher.h"
#include "TagCommands.h"
#include "TreeScanner.h"
#include "UserSettings.h"
#include "WorkingDirectory.h"

#include <memory>
#include <mutex>
#include <vector>

class wxMenu;

// The main window: the listed directory (a WorkingDirectory, the one place
// that says which directory is listed, its own files or its whole tree)
// shown by a FileListView and read in the background by a TreeScanner when
// it is a tree, the path row (PathBar), the commands on the selected files
// (FileCommands) and on the whole directory (TagCommands), and the
// Refresher that says when rows are read again. It composes them: each event goes to the part it is
// for, and what a part did goes to the parts it concerns.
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

    // Reads one file's row again.
    void RefreshFile(FileId id);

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
    void OnTags(wxCommandEvent& event) override;
    void OnTimer(wxTimerEvent& event) override;

    // Whether the user is working in this application; the refresher
    // checks the rows when this turns true.
    virtual bool IsApplicationActive() const;

    // Starts watching dir for changes, its tree when subfolders are listed.
    virtual void WatchDirectory(const wxString& dir);
    // Watches a folder of a listed tree, from any thread.
    void WatchFolder(const std::string& folder);

    // Brings the rows that the watcher reports up to date.
    virtual void OnFilesTouched(const TouchedFiles& touched);

    // The context menu of the selection: the per-file buttons' commands,
    // enabled as the buttons are.
    std::unique_ptr<wxMenu> FileMenu() const;

    // Shows the context menu for the selection, after selecting the file's
    // row alone unless it is already among the selected.
    virtual void ShowFileMenu(FileId id);

    UserSettings& m_settings;
    // Where the listed files live; the scanner's workers hold it too.
    std::shared_ptr<Place> m_place;
    WorkingDirectory m_files;
    FileListView m_view;
    TreeScanner m_scanner;
    PathBar m_pathBar;
    FileCommands m_fileCommands;
    TagCommands m_tagCommands;
    Refresher m_refresher;
    PlaceOpener m_opener;

private:
    // Where a place tells the window that it was lost, or what changed in
    // it, from the place's thread, for as long as the window is there.
    struct PlaceNotices
    {
        std::mutex mutex;
        KestrowFrame* frame = nullptr;

        // Has the window run told on its own thread.
        void Post(std::function<void(KestrowFrame&)> told);
    };
    // Rows a place told of, kept while a listing is taken in.
    struct HeldUpdate
    {
        std::vector<FileRow> rows;
        bool gone;
    };

    void OnPlaceOpened(std::shared_ptr<Place> place, const wxString& dir);
    void OnConnecting(const wxString& address);
    void OnOpeningFailed();
    void HearLoss();
    void HearRefusals();
    void OnPlaceRefused(unsigned opening, const wxString& sentence);
    // What the place tells of the listing about to start.
    RowUpdates UpdatesOfListing();
    void TakeUpdate(unsigned listing, std::vector<FileRow> rows, bool gone);
    void ApplyHeldUpdates();
    void RowsCame();
    void OnPlaceLost(unsigned opening);
    void OnReconnect(wxCommandEvent& event) override;
    // Tries the lost place again when a try is due; says so when it is
    // given up.
    void ReconnectWhenDue();
    void ShowPlaceLine(const wxString& text, bool warning = false);
    // The listed folder as the user names it.
    wxString ListedAddress() const;
    void ShowTitle();
    // Whether the commands, the refresh of rows and the watching can work
    // on the listed files.
    bool FilesAtHand() const { return m_place->ReadsHere(); }

    void ApplyStoredGeometry(const wxPoint& position, const wxSize& size);
    void FitFirstStart(bool keepPosition);
    void ChangeDirectoryTo(const wxString& dir);
    // Lists dir from scratch: its own files, or the tree below it.
    void ScanDirectory(const wxString& dir);
    void RefreshChangedRows();
    void AfterFilesChanged(const std::vector<FileId>& ids);
    void ShowUnwatched();
    wxString SelectionText(size_t count) const;
    FolderWatch TreeWatch();
    // The selected file when exactly one is, else 0.
    FileId SelectedFile() const;
    AllowedCommands Allowed() const;
    std::vector<FileId> CommandFiles() const;

    std::shared_ptr<PlaceNotices> m_notices;
    unsigned m_listingsMade = 0; // to tell the updates of the running one
    std::vector<HeldUpdate> m_heldUpdates;
    unsigned m_openings = 0; // places opened so far, to tell a lost one from the listed one
    wxString m_lostAddress;  // being reconnected to, once lost
    // What the listed place sent that the window left out, each said once.
    std::vector<wxString> m_refusals;
    Reconnects m_reconnects; // when it is tried again, and when given up

    friend struct KestrowFrameAccess;
};

#endif
