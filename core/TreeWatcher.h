// Watching every folder of a listed tree.

#ifndef KESTROW_CORE_TREEWATCHER_H
#define KESTROW_CORE_TREEWATCHER_H

#include "DirectoryWatcher.h"
#include "FolderNotices.h"

#include <wx/event.h>
#include <wx/evtloopsrc.h>
#include <wx/timer.h>

#include <functional>
#include <memory>
#include <set>
#include <string>

// Watches the folders of a tree below a root, each with its archive folder
// (FolderNotices), and reports what was touched once per short pause, as
// DirectoryWatcher does for one folder. Nothing runs while nothing changes:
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
    bool WatchFolder(const std::string& folder) { return m_notices.WatchFolder(folder); }
    // Forgets a folder that went, with every folder below it.
    void ForgetFolder(const std::string& folder) { m_notices.ForgetFolder(folder); }

    // The folders the system would not watch, in no order.
    std::set<std::string> Unwatched() const { return m_notices.Unwatched(); }

    // The pause after a change before it is reported, in milliseconds.
    static const int ReportDelay = DirectoryWatcher::ReportDelay;

private:
    void OnReadDue(wxTimerEvent& event);
    // Notifications wait: they are read at once, and reported after the
    // pause.
    void OnReadWaiting() override;
    void OnWriteWaiting() override {}
    void OnExceptionWaiting() override {}

    Report m_report;
    wxTimer m_timer;
    std::unique_ptr<wxEventLoopSource> m_source; // tells when notifications wait
    FolderNotices m_notices;
};

#endif
