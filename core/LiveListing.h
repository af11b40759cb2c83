// The rows of a folder or of a tree, listed and then kept up to date as
// its files change: the one refresh policy, for this machine's place and
// for the agent's.

#ifndef KESTROW_CORE_LIVELISTING_H
#define KESTROW_CORE_LIVELISTING_H

#include "FolderNotices.h"
#include "KnownRows.h"
#include "TreeWalk.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// What a live listing tells after its listing, as the files change, on a
// thread of its own: rows read again or come (folder and name set, ids
// not given), rows that went (their folder and name alone), and the
// symbolic names met in the archives read again (when wanted).
struct RowUpdates
{
    std::function<void(std::vector<FileRow>)> changed;
    std::function<void(std::vector<FileRow>)> gone;
    std::function<void(std::vector<std::string>)> named = {};
};

// Lists a folder, or the tree below it, and then keeps what it listed up
// to date without an event loop. Every folder is watched (FolderNotices)
// before it is read, so that nothing made meanwhile is missed. Once
// listed, the files the system tells of are read again once its notices
// pause for ReportDelay (a burst of thousands of changes makes a few
// updates), a folder whose names came or went is listed again, and
// notices lost to an overflow have every row checked. Folders the system
// will not watch (its limits, network and FUSE file systems) are checked
// every few seconds while the listing is in use; whenever it comes back
// into use, every row is checked; a tool's lock file that grows stale
// makes its row read again as time passes. What changed is told through
// the updates, in the order it was read, on the watching thread or, for
// ReadAgain, on the caller's.
class LiveListing
{
public:
    // dir: bytes, with its trailing slash; subfolders: the tree below it.
    LiveListing(std::string dir, bool subfolders, RowUpdates updates);
    ~LiveListing();
    LiveListing(const LiveListing&) = delete;
    LiveListing& operator=(const LiveListing&) = delete;

    // Lists on the calling thread, as WalkTree does: the folders go to
    // steps.hand in the list's order (a large one in parts), steps.stopped
    // or Stop end it early. steps.entering is told of each folder after
    // its watch is set.
    void List(const WalkSteps& steps);
    // Keeps what was listed up to date, on the calling thread, until Stop.
    void Watch();
    // Ends List and Watch from any thread, at once; nothing more is told.
    void Stop();
    bool Stopped() const { return m_stopped.load(); }

    // Reads the rows of these files again now, on the calling thread,
    // whatever the system said of them (a command just changed them), and
    // tells what they are before it returns. Paths are relative to the
    // listed folder ("name", "sub/dir/name"); a file not listed is looked
    // for by listing its folder again, when that folder is listed.
    void ReadAgain(const std::vector<std::string>& files);
    // Lists every folder again and reads every row whose files changed, on
    // the watching thread, soon.
    void CheckAll();
    // Whether the user works with the rows (on from the start). While
    // not, the folders that are not watched are not checked; coming back
    // checks every row.
    void InUse(bool inUse);

    // How many folders are checked every few seconds rather than watched.
    size_t Unwatched() const { return m_notices.Unwatched().size(); }

    // The pause after the system's last notice before what it told of is
    // read.
    static constexpr std::chrono::milliseconds ReportDelay{150};
    // How often folders that are not watched are checked: the listed
    // folder alone, and the folders of a tree.
    static constexpr int FolderPollSeconds = 2;
    static constexpr int TreePollSeconds = 5;

private:
    using Clock = std::chrono::steady_clock;

    void Wake();
    int Timeout(Clock::time_point now) const;
    // What each look below found is told before the rows lock is given up,
    // so that updates are told in the order they were read.
    void Tell(FoundRows& found);
    void ReadTouched(const TouchedFiles& touched);
    void CheckEverything();
    void CheckUnwatched();
    // Lists each folder again and reads its rows whose files changed.
    void CheckFolders(const std::vector<std::string>& folders);
    void CheckLockFiles();
    FolderWatch Watching();

    const std::string m_dir;
    const bool m_subfolders;
    const RowUpdates m_updates;
    FolderNotices m_notices;
    mutable std::mutex m_rowsMutex; // guards m_rows and the telling of what it found
    KnownRows m_rows;
    int m_wake = -1; // readable when Stop or CheckAll wants the watch's attention
    std::atomic<bool> m_stopped{false};
    std::atomic<bool> m_inUse{true};
    std::atomic<bool> m_checkAll{false};
    // Of the watching thread.
    Clock::time_point m_noticed = Clock::time_point::max();
    Clock::time_point m_lastPoll;
    Clock::time_point m_lastLockLook;
};

#endif
