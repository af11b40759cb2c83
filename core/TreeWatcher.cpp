// Watching a tree of folders through the event loop.

#include "TreeWatcher.h"

#include <wx/evtloop.h>

TreeWatcher::TreeWatcher(Report report) : m_report(std::move(report)), m_timer(this)
{
    Bind(wxEVT_TIMER, &TreeWatcher::OnReadDue, this);
}

TreeWatcher::~TreeWatcher()
{
    Stop();
}

void TreeWatcher::Start(const std::string& root)
{
    Stop();
    // No instance (the system's limit on them) leaves every folder to be
    // checked row by row.
    if (m_notices.Start(root))
        m_source.reset(
            wxEventLoopBase::AddSourceForFD(m_notices.Descriptor(), this, wxEVENT_SOURCE_INPUT));
    // Where the loop cannot watch the instance, it is read on a timer.
    if (!m_source)
        m_timer.Start(ReportDelay);
}

void TreeWatcher::OnReadWaiting()
{
    m_notices.Read();
    if (!m_timer.IsRunning())
        m_timer.StartOnce(ReportDelay);
}

void TreeWatcher::Stop()
{
    m_timer.Stop();
    m_source.reset();
    m_notices.Stop();
}

void TreeWatcher::OnReadDue(wxTimerEvent&)
{
    const TouchedFiles touched = m_notices.Take();
    if (!touched.names.empty() || !touched.folders.empty() || touched.everything)
        m_report(touched);
}
