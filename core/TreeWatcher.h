// Watching every folder of a listed tree.

#ifndef KESTROW_CORE_TREEWATCHER_H
#define KESTROW_CORE_TREEWATCHER_H

#include "DirectoryWatcher.h"

#include <wx/event.h>
#include <wx/evtloopsrc.h>
#include <wx/timer.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>

// Watches the folders of a tree below a root, each with its archive folder,
// through one inotify instance of its own, and reports what was touched
// once per short pause, as DirectoryWatcher does for one folder. Folders
// are watched as they are about to be read, from any thread, so that
// nothing made before a folder's watch was set is missed. Where the
// system refuses a watch (its limit on watches, or on watch instances), and
// on network and FUSE file systems, the folder is left to be checked row by
// row; Unwatched() names them.
// Notifications lost to an overflow make a report that asks for every row
// to be checked, and watching goes on. Nothing runs while nothing changes:
// the event loop wakes the watcher when notifications wait.
class TreeWatcher : public wxEvtHandler, private wxEventLoopSourceHandler
{
public:
    using Report = std::function<void(const TouchedFiles&)>;

    explicit TreeWatcher(Report report);
    ~TreeWatcher() override;

    // Starts over for the tree below root (bytes, with its trailing slash):
    // nothing is watched until folders are. Needs a running event loop for
    // the reports.
    void Start(const std::string& root);
    // Watches nothing any more.
    void Stop();

    // Watches the folder (relative to the root, "" for the root itself) and
    // its archive folder, from any thread. False when the system refuses:
    // the folder then counts among the unwatched.
    bool WatchFolder(const std::string& folder);
    // Forgets a folder that went, with every folder below it.
    void ForgetFolder(const std::string& folder);

    // The folders the system would not watch, in no order.
    std::set<std::string> Unwatched() const;

    // The pause after a change before it is reported, in milliseconds.
    static const int ReportDelay = DirectoryWatcher::ReportDelay;

private:
    struct Watched
    {
        std::string folder;
        bool archives; // the folder's archive folder
    };

    bool AddWatch(const std::string& folder, bool archives);
    bool TellsOfChanges(const std::string& folder) const;
    void OnReadDue(wxTimerEvent& event);
    // Notifications wait: they are read at once, and reported after the
    // pause.
    void OnReadWaiting() override;
    void OnWriteWaiting() override {}
    void OnExceptionWaiting() override {}
    void ReadEvents();
    void Note(const Watched& watched, uint32_t mask, const std::string& name);

    Report m_report;
    wxTimer m_timer;
    std::unique_ptr<wxEventLoopSource> m_source; // tells when notifications wait
    mutable std::mutex m_mutex;                  // guards what follows: the worker adds watches
    int m_fd = -1;
    std::string m_root;
    std::unordered_map<int, Watched> m_watched;
    std::set<std::string> m_unwatched;
    TouchedFiles m_touched;
};

#endif
