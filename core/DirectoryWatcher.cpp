// Watching the listed directory through the system's notifications.

#include "DirectoryWatcher.h"

#include "RcsNames.h"
#include "TextBytes.h"

#include <wx/filename.h>
#include <wx/fswatcher.h>
#include <wx/log.h>

#include <sys/vfs.h>

namespace {

// The changes that matter: reading a file (as the archive reader does)
// must not count, or every refresh would cause the next.
const int WatchedChanges = wxFSW_EVENT_CREATE | wxFSW_EVENT_DELETE | wxFSW_EVENT_RENAME |
                           wxFSW_EVENT_MODIFY | wxFSW_EVENT_ATTRIB | wxFSW_EVENT_WARNING |
                           wxFSW_EVENT_ERROR;

const long NfsMagic = 0x6969;
const long SmbMagic = 0x517B;
const long CifsMagic = 0xFF534D42;
const long Smb2Magic = 0xFE534D42;
const long FuseMagic = 0x65735546;

} // namespace

bool TellsOfChanges(long fileSystemType)
{
    for (long type : {NfsMagic, SmbMagic, CifsMagic, Smb2Magic, FuseMagic})
        if (fileSystemType == type)
            return false;
    return true;
}

DirectoryWatcher::DirectoryWatcher(Report report) : m_report(std::move(report)), m_delay(this)
{
    Bind(wxEVT_TIMER, &DirectoryWatcher::OnReportDue, this);
    Bind(wxEVT_FSWATCHER, &DirectoryWatcher::OnChange, this);
}

DirectoryWatcher::~DirectoryWatcher() = default;

void DirectoryWatcher::Watch(const wxString& dir)
{
    if (m_watcher && dir == m_dir && !m_polling)
        return;
    m_delay.Stop();
    m_touched = TouchedFiles();
    m_dir = dir;
    m_polling = false;
    m_rcsWatched = false;
    m_watcher.reset();

    struct statfs kind;
    if (statfs(ToBytes(dir), &kind) != 0 || !TellsOfChanges(static_cast<long>(kind.f_type)))
        return FallBackToPolling();
    // A watcher or a watch that the system refuses (its limits on inotify
    // instances and watches) is no error for the user: the rows are then
    // checked instead.
    wxLogNull quiet;
    m_watcher = std::make_unique<wxFileSystemWatcher>();
    m_watcher->SetOwner(this);
    if (!m_watcher->Add(wxFileName::DirName(dir), WatchedChanges))
        return FallBackToPolling();
    WatchRcsDirectory();
}

void DirectoryWatcher::Stop()
{
    m_delay.Stop();
    m_touched = TouchedFiles();
    m_dir.clear();
    m_polling = false;
    m_rcsWatched = false;
    m_watcher.reset();
}

void DirectoryWatcher::WatchRcsDirectory()
{
    const wxString rcs = ArchiveFolderOf(m_dir);
    if (m_rcsWatched || !wxFileName::DirExists(rcs))
        return;
    wxLogNull quiet;
    m_rcsWatched = m_watcher->Add(wxFileName::DirName(rcs), WatchedChanges);
    if (!m_rcsWatched)
        FallBackToPolling();
}

void DirectoryWatcher::FallBackToPolling()
{
    m_polling = true;
    if (m_watcher)
        m_watcher->RemoveAll();
}

void DirectoryWatcher::OnChange(wxFileSystemWatcherEvent& event)
{

    if (m_polling)
        return;
    if (event.IsError()) {
        // Changes were lost: everything is read again once, and from now
        // on the rows are checked.
        FallBackToPolling();
        m_touched.relist = true;
    } else {
        if (event.GetChangeType() & (wxFSW_EVENT_CREATE | wxFSW_EVENT_DELETE | wxFSW_EVENT_RENAME))
            m_touched.relist = true;
        Note(event.GetPath().GetFullPath());
        if (event.GetChangeType() & wxFSW_EVENT_RENAME)
            Note(event.GetNewPath().GetFullPath());
    }
    if (!m_delay.IsRunning())
        m_delay.StartOnce(ReportDelay);
}

// A change of the RCS directory itself (made by a first check-in, say) may
// bring archives of any name.
void DirectoryWatcher::Note(const wxString& path)
{
    const wxFileName file(path);
    const wxString dir = file.GetPath();
    const wxString archives = ArchiveFolderOf(m_dir);
    if (path == archives || path == archives + "/") {
        m_touched.relist = true;
        WatchRcsDirectory();
    } else if (dir == m_dir || dir == archives) {
        m_touched.names.insert(WorkingName(std::string(ToBytes(file.GetFullName()))));
    }
}

void DirectoryWatcher::OnReportDue(wxTimerEvent&)
{

    TouchedFiles touched;
    std::swap(touched, m_touched);
    if (touched.relist && !m_polling)
        WatchRcsDirectory();
    m_report(touched);
}
