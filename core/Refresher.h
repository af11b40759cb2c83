// When the listed rows are read again.

#ifndef KESTROW_CORE_REFRESHER_H
#define KESTROW_CORE_REFRESHER_H

#include "DirectoryWatcher.h"
#include "TreeWatcher.h"

#include <wx/string.h>

#include <functional>

// When the listed rows are read again. What the watcher reports (bursts of
// changes coalesced into a few reports) is read at once; where changes
// cannot be watched (network and FUSE file systems, the system's limit on
// watches, notifications lost to an overflow) every row is checked every
// PollTicks ticks while the user works in the program; and whenever the
// user comes back to the program every row is checked, whatever the
// watcher said. The owner does the reading, as it is told; it ticks the
// refresher once a second.
class Refresher
{
public:
    struct Readers
    {
        std::function<void(const TouchedFiles&)> touched; // read these names again
        std::function<void()> all;                        // check every row
    };

    explicit Refresher(Readers readers);

    // Watches dir (absolute, without a trailing slash) from now on. The
    // system's notifications reach a running event loop only: without one
    // the watch starts at the first tick in one, and every row is checked
    // then for what changed meanwhile.
    void Watch(const wxString& dir);

    // Watches the tree below dir from now on: folders are watched as they
    // are read (WatchFolder); those the system will not watch are checked
    // every TreePollTicks ticks while the user works in the program.
    void WatchTree(const wxString& dir);
    // Watches a folder of the tree, relative to it, from any thread; false
    // when the system refuses.
    bool WatchFolder(const std::string& folder) { return m_treeWatcher.WatchFolder(folder); }
    // Forgets a folder of the tree that went, and every folder below it.
    void ForgetFolder(const std::string& folder) { m_treeWatcher.ForgetFolder(folder); }
    // The folders of the tree that are checked rather than watched.
    std::set<std::string> Unwatched() const { return m_treeWatcher.Unwatched(); }

    // Once a second; active says whether the user works in the program.
    void Tick(bool active);

    // Whether the rows are checked by polling rather than watched.
    bool Polling() const { return m_watcher.Polling(); }

    // Ticks between two checks of every row where nothing is watched, and
    // of the tree's folders the system will not watch.
    static const int PollTicks = 2;
    static const int TreePollTicks = 5;

private:
    void CheckAll();
    bool StartPendingWatch();

    Readers m_readers;
    DirectoryWatcher m_watcher;
    TreeWatcher m_treeWatcher;
    bool m_tree = false;
    int m_ticksSinceTreePoll = 0;
    wxString m_pendingDir; // to watch once an event loop runs
    bool m_watchPending = false;
    int m_ticksSincePoll = 0;
    bool m_wasActive = true;
};

#endif
