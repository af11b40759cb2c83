// A listing kept up to date: the system's notices, the folders checked
// where nothing is watched, and lock files that grow stale.

#include "LiveListing.h"

#include "Processors.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <set>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

// How often a listing looks whether a young lock file has grown stale,
// while any row was read with one.
const std::chrono::seconds LockFileLook(1);

} // namespace

LiveListing::LiveListing(std::string dir, bool subfolders, RowUpdates updates)
    : m_dir(std::move(dir)), m_subfolders(subfolders), m_updates(std::move(updates)),
      m_wake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{}

LiveListing::~LiveListing()
{
    Stop();
    if (m_wake >= 0)
        close(m_wake);
}

void LiveListing::List(const WalkSteps& steps)
{
    m_notices.Start(m_dir);
    {
        const std::lock_guard<std::mutex> lock(m_rowsMutex);
        m_rows.Begin(m_dir, m_subfolders);
    }
    WalkSteps walk;
    walk.stopped = [this, &steps] {
        return m_stopped.load() || (steps.stopped && steps.stopped());
    };
    walk.entering = [this, &steps](const std::string& folder) {
        m_notices.WatchFolder(folder);
        if (steps.entering)
            steps.entering(folder);
    };
    walk.hand = [this, &steps](FolderRows folder) {
        {
            const std::lock_guard<std::mutex> lock(m_rowsMutex);
            m_rows.Add(folder);
        }
        steps.hand(std::move(folder));
    };
    walk.subfolders = m_subfolders;
    // Archives are read side by side: a tree's folders ahead of the one
    // handed over, a large folder's parts.
    if (m_subfolders) {
        WalkTreeAhead(m_dir, std::string(), walk, ArchiveReaders());
    } else {
        walk.readers = ArchiveReaders();
        WalkTree(m_dir, std::string(), walk);
    }
}

void LiveListing::Stop()
{
    m_stopped = true;
    Wake();
}

void LiveListing::Wake()
{
    const uint64_t one = 1;
    if (m_wake >= 0 && write(m_wake, &one, sizeof one) < 0)
        return; // the counter is full: the watch is woken already
}

void LiveListing::CheckAll()
{
    m_checkAll = true;
    Wake();
}

void LiveListing::InUse(bool inUse)
{
    if (!m_inUse.exchange(inUse) && inUse)
        CheckAll();
}

// A file not known that a command brought (a rename's new name) is found
// by listing its folder again, and a file whose working file and archive
// both went (a rename's old name) goes the same way: once for each folder.
void LiveListing::ReadAgain(const std::vector<std::string>& files)
{
    const auto folderOf = [](const std::string& file) {
        const size_t slash = file.rfind('/');
        return slash == std::string::npos ? std::string() : file.substr(0, slash);
    };
    const std::lock_guard<std::mutex> lock(m_rowsMutex);
    FoundRows found;
    std::set<std::string> relisted;
    for (const std::string& file : files)
        if (!m_rows.Knows(file))
            relisted.insert(folderOf(file));
    m_rows.Refresh(files, found, true);
    found.changed.erase(std::remove_if(found.changed.begin(), found.changed.end(),
                                       [&relisted](const FileRow& row) {
                                           if (row.facts.exists || row.archiveFacts.exists)
                                               return false;
                                           relisted.insert(row.folder);
                                           return true;
                                       }),
                        found.changed.end());
    for (const std::string& folder : relisted)
        m_rows.Relist(folder, found, Watching());
    Tell(found);
}

// Sleeps until the next thing falls due: nothing runs while nothing
// changes and no lock file or unwatched folder waits to be looked at.
void LiveListing::Watch()
{
    const Clock::time_point start = Clock::now();
    m_lastPoll = start;
    m_lastLockLook = start;
    const auto pollEvery = std::chrono::seconds(m_subfolders ? TreePollSeconds : FolderPollSeconds);
    while (!m_stopped) {
        pollfd waiting[2] = {{m_wake, POLLIN, 0}, {m_notices.Descriptor(), POLLIN, 0}};
        const nfds_t count = m_notices.Descriptor() >= 0 ? 2 : 1;
        if (poll(waiting, count, Timeout(Clock::now())) < 0 && errno != EINTR)
            break;
        if (m_stopped)
            break;
        uint64_t woken;
        if (waiting[0].revents && read(m_wake, &woken, sizeof woken) < 0)
            woken = 0; // read again at the next wake-up
        const Clock::time_point now = Clock::now();
        if (count == 2 && waiting[1].revents) {
            m_notices.Read();
            m_noticed = std::min(m_noticed, now);
        }
        if (m_checkAll.exchange(false))
            CheckEverything();
        if (now - m_noticed >= ReportDelay) {
            m_noticed = Clock::time_point::max();
            ReadTouched(m_notices.Take());
        }
        if (m_inUse && now - m_lastPoll >= pollEvery) {
            m_lastPoll = now;
            CheckUnwatched();
        }
        if (now - m_lastLockLook >= LockFileLook) {
            m_lastLockLook = now;
            CheckLockFiles();
        }
    }
    // Given up here, on the watching thread: the system takes a while.
    m_notices.Stop();
}

int LiveListing::Timeout(Clock::time_point now) const
{
    Clock::duration wait = Clock::duration::max();
    if (m_noticed != Clock::time_point::max())
        wait = std::min<Clock::duration>(wait, m_noticed + ReportDelay - now);
    if (m_inUse && !m_notices.Unwatched().empty())
        wait = std::min<Clock::duration>(
            wait, m_lastPoll +
                      std::chrono::seconds(m_subfolders ? TreePollSeconds : FolderPollSeconds) -
                      now);
    bool young;
    {
        const std::lock_guard<std::mutex> lock(m_rowsMutex);
        young = m_rows.AnyYoungLockFile();
    }
    if (young)
        wait = std::min<Clock::duration>(wait, m_lastLockLook + LockFileLook - now);
    if (wait == Clock::duration::max())
        return -1;
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(wait).count();
    return static_cast<int>(std::clamp<int64_t>(ms, 0, 60 * 60 * 1000));
}

void LiveListing::Tell(FoundRows& found)
{
    if (m_stopped)
        return;
    if (!found.changed.empty() && m_updates.changed)
        m_updates.changed(std::move(found.changed));
    if (!found.gone.empty() && m_updates.gone)
        m_updates.gone(std::move(found.gone));
    if (!found.tags.empty() && m_updates.named)
        m_updates.named(std::move(found.tags));
    found = FoundRows();
}

FolderWatch LiveListing::Watching()
{
    return {[this](const std::string& folder) { m_notices.WatchFolder(folder); },
            [this](const std::string& folder) { m_notices.ForgetFolder(folder); }};
}

// Only the rows of the names touched are looked at, and the listing of a
// folder only when names may have come or gone in it.
void LiveListing::ReadTouched(const TouchedFiles& touched)
{
    if (touched.everything)
        return CheckEverything();
    const FolderWatch watch = Watching();
    for (const std::string& folder : touched.folders) {
        const std::lock_guard<std::mutex> lock(m_rowsMutex);
        FoundRows found;
        m_rows.Relist(folder, found, watch);
        Tell(found);
    }
    const std::lock_guard<std::mutex> lock(m_rowsMutex);
    FoundRows found;
    m_rows.Refresh(std::vector<std::string>(touched.names.begin(), touched.names.end()), found);
    Tell(found);
}

void LiveListing::CheckEverything()
{
    std::vector<std::string> folders;
    {
        const std::lock_guard<std::mutex> lock(m_rowsMutex);
        folders = m_rows.Folders();
    }
    CheckFolders(folders);
}

void LiveListing::CheckUnwatched()
{
    const std::set<std::string> unwatched = m_notices.Unwatched();
    CheckFolders({unwatched.begin(), unwatched.end()});
}

// Folder by folder, so that a row read again meanwhile (ReadAgain) waits
// for one folder at most.
void LiveListing::CheckFolders(const std::vector<std::string>& folders)
{
    const FolderWatch watch = Watching();
    for (const std::string& folder : folders) {
        if (m_stopped)
            return;
        const std::lock_guard<std::mutex> lock(m_rowsMutex);
        FoundRows found;
        m_rows.Relist(folder, found, watch);
        m_rows.RefreshFolder(folder, found);
        Tell(found);
    }
}

void LiveListing::CheckLockFiles()
{
    const std::lock_guard<std::mutex> lock(m_rowsMutex);
    if (!m_rows.AnyYoungLockFile())
        return;
    FoundRows found;
    m_rows.RefreshAged(time(nullptr), found);
    Tell(found);
}
