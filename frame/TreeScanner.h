// Reading the tree below the listed folder in the background.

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

// Lists the tree below a folder (or, of a place this program cannot read
// itself, the folder's own files too): the place lists it on a worker, and
// the rows join the list as they are found, at most about ten times a
// second, the window answering all along. The line below the list says
// what the scan does ("Reading... 12,345 files in 456 folders") beside its
// Stop button, and afterwards which folders could not be read, or why the
// listing broke off; the rows found so far stay when the scan stops.
class TreeScanner
{
public:
    // rowsCame is told after each batch of rows, and when the scan ends;
    // listedTwice, of each row left out because its file was listed
    // already (its path, relative).
    TreeScanner(WorkingDirectory& files, FileListView& view, wxStaticText* progress, wxButton* stop,
                wxStaticText* unreadable, std::function<void()> rowsCame,
                std::function<void(const std::string& path)> listedTwice);

    // Lists the tree below dir (absolute, without a trailing slash), or
    // without subfolders dir's own files, from scratch, as place lists it,
    // stopping a scan that runs. entering is told of each folder, on the
    // worker, before it is read; updates, of what the place tells after
    // the listing.
    void Start(std::shared_ptr<Place> place, const wxString& dir, bool subfolders,
               std::function<void(const std::string&)> entering, RowUpdates updates = {});
    // Stops a running scan; the rows found so far stay.
    void Stop();
    bool Running() const { return m_work.Running(); }
    // Hides the lines below the list, for a listing of one folder.
    void Hide();

private:
    void TakeFolders(std::vector<FolderRows>& folders);
    void RowsTaken();
    void Ended();
    void Finished();
    void ShowProgress();
    void ShowUnreadable();
    void Relayout();

    WorkingDirectory& m_files;
    FileListView& m_view;
    wxStaticText* m_progress;
    wxButton* m_stop;
    wxStaticText* m_unreadable;
    std::function<void()> m_rowsCame;
    std::function<void(const std::string&)> m_listedTwice;
    size_t m_folders = 0;
    // Why the running listing broke off, written by its worker before it
    // ends.
    std::shared_ptr<std::string> m_brokeOff;
    std::string m_failure; // of the last listing, shown below the list
    BackgroundWork<FolderRows> m_work;
};

#endif
