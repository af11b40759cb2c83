// Reading the listed folder, or the tree below it, in the background.

#ifndef KESTROW_FRAME_TREESCANNER_H
#define KESTROW_FRAME_TREESCANNER_H

#include "BackgroundWork.h"
#include "FileListView.h"
#include "Place.h"
#include "WorkingDirectory.h"

#include <wx/button.h>
#include <wx/stattext.h>

#include <functional>
#include <memory>

// Lists a folder, or the tree below it, as its place lists it, and takes
// what the place tells afterwards of the rows' changes. The place lists
// on a worker, and the rows join the list as they are found, at most
// about ten times a second, the window answering all along. The line
// below the list says what the scan does ("Reading... 12,345 files in 456
// folders") beside its Stop button, and afterwards which folders could not
// be read, or why the listing broke off; the rows found so far stay when
// the scan stops. The place's updates of the listing come on a thread of
// the place's, wait while the listing's rows are still taken in, and are
// taken on the window's thread as soon as it turns, or at once when asked
// (after a command); those of an earlier listing are dropped.
class TreeScanner
{
public:
    // rowsCame is told after each batch of rows, and when the scan ends;
    // rowsUpdated, after updates the place told by itself were taken;
    // listedTwice, of each row left out because its file was listed
    // already (its path, relative).
    TreeScanner(WorkingDirectory& files, FileListView& view, wxStaticText* progress, wxButton* stop,
                wxStaticText* unreadable, std::function<void()> rowsCame,
                std::function<void()> rowsUpdated,
                std::function<void(const std::string& path)> listedTwice);
    // Updates told from now on are dropped.
    ~TreeScanner();

    // Lists dir (absolute, without a trailing slash), and with subfolders
    // the tree below it, from scratch, as place lists it, stopping a scan
    // that runs.
    void Start(std::shared_ptr<Place> place, const wxString& dir, bool subfolders);
    // Stops a running scan; the rows found so far stay.
    void Stop();
    bool Running() const { return m_work.Running(); }

    // Takes the updates the place told of the listing's rows, unless its
    // rows are still being taken in; returns whether any came.
    bool TakeUpdates();

private:
    // Updates told and not yet taken, shared with the place's threads.
    struct Inbox;

    void TakeFolders(std::vector<FolderRows>& folders);
    void RowsTaken();
    void Ended();
    void Finished();
    void ShowProgress();
    void ShowUnreadable();
    void Relayout();
    RowUpdates UpdatesOfListing();

    WorkingDirectory& m_files;
    FileListView& m_view;
    wxStaticText* m_progress;
    wxButton* m_stop;
    wxStaticText* m_unreadable;
    std::function<void()> m_rowsCame;
    std::function<void()> m_rowsUpdated;
    std::function<void(const std::string&)> m_listedTwice;
    size_t m_folders = 0;
    // Why the running listing broke off, written by its worker before it
    // ends.
    std::shared_ptr<std::string> m_brokeOff;
    std::string m_failure; // of the last listing, shown below the list
    std::shared_ptr<Inbox> m_inbox;
    BackgroundWork<FolderRows> m_work;
};

#endif
