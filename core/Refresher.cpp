// The refresh policy of the listed rows: watched, polled, and checked on
// coming back.

#include "Refresher.h"

#include <wx/evtloop.h>

Refresher::Refresher(Readers readers) : m_readers(std::move(readers)), m_watcher(m_readers.touched)
{}

void Refresher::Watch(const wxString& dir)
{
    m_pendingDir = dir;
    m_watchPending = true;
    if (wxEventLoopBase::GetActive())
        StartPendingWatch();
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
    const bool pollDue = Polling() && active && m_ticksSincePoll >= PollTicks;
    m_wasActive = active;
    if (started || back || pollDue)
        CheckAll();
}
