// Reading the tree below the listed folder in the background.

#ifndef KESTROW_FRAME_TREESCANNER_H
#define KESTROW_FRAME_TREESCANNER_H

#include "BackgroundWork.h"
#include "FileListView.h"
#include "WorkingDirectory.h"

#include <wx/button.h>
#include <wx/stattext.h>

#include <functional>

// Lists the tree below a folder: a walk on a worker reads the folders and
// their archive headers, and their rows join the list as they are found,
// at most about ten times a second, the window answering all along. The
// line below the list says what the scan does ("Reading... 12,345 files in
// 456 folders") beside its Stop button, and afterwards which folders could
// not be read; the rows found so far stay when the scan stops.
class TreeScanner
{
public:
    // rowsCame is told after each batch of rows, and when the scan ends.
    TreeScanner(WorkingDirectory& files, FileListView& view, wxStaticText* progress, wxButton* stop,
                wxStaticText* unreadable, std::function<void()> rowsCame);

    // Lists the tree below dir (absolute, without a trailing slash) from
    // scratch, stopping a scan that runs. entering is told of each folder,
    // on the worker, before it is read.
    void Start(const wxString& dir, std::function<void(const std::string&)> entering);
    // Stops a running scan; the rows found so far stay.
    void Stop();
    bool Running() const { return m_work.Running(); }
    // Hides the lines below the list, for a listing of one folder.
    void Hide();

private:
    void TakeFolders(std::vector<FolderRows>& folders);
    void RowsTaken();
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
    size_t m_folders = 0;
    BackgroundWork<FolderRows> m_work;
};

#endif
