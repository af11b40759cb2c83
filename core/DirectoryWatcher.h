// Watching the listed directory for changes, coalesced into reports.

#ifndef KESTROW_CORE_DIRECTORYWATCHER_H
#define KESTROW_CORE_DIRECTORYWATCHER_H

#include <wx/event.h>
#include <wx/fswatcher.h>
#include <wx/string.h>
#include <wx/timer.h>

#include <functional>
#include <memory>
#include <set>
#include <string>

// What changed in the listed directory since the last report: the files
// whose working file or archive was written (their paths below the listed
// folder: "name", "sub/dir/name"), whether names may have come or gone in
// the listed folder; and for a listed tree, the folders whose entries may
// have come or gone, the folders to check row by row because nothing
// watches them, and whether every row must be checked because
// notifications were lost.
struct TouchedFiles
{
    std::set<std::string> names; // file-system bytes
    bool relist = false;
    std::set<std::string> folders;
    std::set<std::string> checked;
    bool everything = false;
};

// Watches the listed directory and its RCS subdirectory through the
// system's file notifications (inotify) and reports, once per short pause,
// what was touched: a burst of thousands of changes makes a few reports,
// each naming its files. Where notifications cannot be trusted (network
// and FUSE file systems, a watch that cannot be added, or notifications
// lost to an overflow) it says so through Polling(), and the owner checks
// the rows itself.
class DirectoryWatcher : public wxEvtHandler
{
public:
    using Report = std::function<void(const TouchedFiles&)>;

    explicit DirectoryWatcher(Report report);
    ~DirectoryWatcher() override;

    // Starts watching dir (absolute, without a trailing slash) instead of
    // what was watched before; goes on watching when dir is watched already.
    // Needs the event loop to run.
    void Watch(const wxString& dir);

    // Watches nothing any more.
    void Stop();

    // Whether the owner has to check the rows itself.
    bool Polling() const { return m_polling; }

    // The pause after a change before it is reported, in milliseconds.
    static const int ReportDelay = 150;

private:
    void OnChange(wxFileSystemWatcherEvent& event);
    void OnReportDue(wxTimerEvent& event);
    void Note(const wxString& path);
    void WatchRcsDirectory();
    void FallBackToPolling();

    Report m_report;
    std::unique_ptr<wxFileSystemWatcher> m_watcher;
    wxString m_dir;
    bool m_polling = false;
    bool m_rcsWatched = false;
    TouchedFiles m_touched;
    wxTimer m_delay;
};

// Whether a file system of this type (statfs's f_type) tells reliably of
// changes made on it: network and FUSE file systems do not tell of changes
// made elsewhere.
bool TellsOfChanges(long fileSystemType);

#endif
