// The refresh policy of the listed rows: watched, polled, and checked on
// coming back.

#include "Refresher.h"

#include "TextBytes.h"

#include <wx/evtloop.h>

// Decides when rows are read again and has the owner's callbacks read them. Watch and WatchTree
// switch between two watchers, and Tick starts a waiting watch, then polls. The watchers are built
// from m_readers, which must therefore stay declared before them.
Refresher::Refresher(Readers readers)
    : m_readers(std::move(readers)), m_watcher(m_readers.touched), m_treeWatcher(m_readers.touched)
{}

void Refresher::Watch(const wxString& dir)
{
    m_tree = false;
    m_treeWatcher.Stop();
    m_pendingDir = dir;
    m_watchPending = true;
    if (wxEventLoopBase::GetActive())
        StartPendingWatch();
}

void Refresher::WatchTree(const wxString& dir)
{
    m_tree = true;
    // Without this, a directory watch still waiting for an event loop would start at a later tick,
    // beside the tree's.
    m_watchPending = false;
    m_watcher.Stop();
    m_ticksSinceTreePoll = 0;
    m_treeWatcher.Start(std::string(ToBytes(dir)) + "/");
}

bool Refresher::StartPendingWatch()
{
    if (!m_watchPending || !wxEventLoopBase::GetActive())
        return false;
    m_watchPending = false;
    m_watcher.Watch(m_pendingDir);
    return true;
}

void Refresher::CheckAll()
{
    m_ticksSincePoll = 0;
    m_readers.all();
}

void Refresher::Tick(bool active)
{
    ++m_ticksSincePoll;
    const bool started = StartPendingWatch();
    const bool back = active && !m_wasActive;
    // CheckAll resets the counter whatever caused it, so the next poll comes at least PollTicks
    // ticks after any full check.
    const bool pollDue = Polling() && active && m_ticksSincePoll >= PollTicks;
    m_wasActive = active;
    if (started || back || pollDue)
        CheckAll();
    // The counter advances only in active ticks of a tree, so time spent away does not bring the
    // check nearer.
    if (m_tree && active && ++m_ticksSinceTreePoll >= TreePollTicks) {
        m_ticksSinceTreePoll = 0;
        TouchedFiles unwatched;
        unwatched.checked = m_treeWatcher.Unwatched();
        if (!unwatched.checked.empty())
            m_readers.touched(unwatched);
    }
}
