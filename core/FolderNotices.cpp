// The system's notices of changes in a tree's folders, through inotify.

#include "FolderNotices.h"

#include "RcsNames.h"
#include "archive_found.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

// The changes that matter: reading a file (as the archive reader does)
// must not count, or every refresh would cause the next.
const uint32_t WatchedChanges = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY |
                                IN_ATTRIB | IN_CLOSE_WRITE | IN_ONLYDIR | IN_DONT_FOLLOW;

// Changes that make names come or go.
const uint32_t EntryChanges = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;

const long NfsMagic = 0x6969;
const long SmbMagic = 0x517B;
const long CifsMagic = 0xFF534D42;
const long Smb2Magic = 0xFE534D42;
const long FuseMagic = 0x65735546;

std::string Joined(const std::string& folder, const std::string& name)
{
    return folder.empty() ? name : folder + "/" + name;
}

} // namespace

bool TellsOfChanges(long fileSystemType)
{
    for (long type : {NfsMagic, SmbMagic, CifsMagic, Smb2Magic, FuseMagic})
        if (fileSystemType == type)
            return false;
    return true;
}

FolderNotices::~FolderNotices()
{
    Stop();
}

bool FolderNotices::Start(const std::string& root)
{
    Stop();
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_root = root;
    m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    return m_fd >= 0;
}

void FolderNotices::Stop()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
    m_watched.clear();
    m_unwatched.clear();
    m_touched = TouchedFiles();
}

void FolderNotices::Read()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    ReadEvents();
}

TouchedFiles FolderNotices::Take()
{
    TouchedFiles touched;
    const std::lock_guard<std::mutex> lock(m_mutex);
    ReadEvents();
    std::swap(touched, m_touched);
    return touched;
}

bool FolderNotices::WatchFolder(const std::string& folder)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (!TellsOfChanges(folder) || !AddWatch(folder, false)) {
        m_unwatched.insert(folder);
        return false;
    }
    // The archive folder may come later; its making is then a change of
    // the folder, which is read again and watched anew.
    AddWatch(folder, true);
    return true;
}

// Network and FUSE file systems do not tell of changes made elsewhere:
// their folders are checked instead, as a listed folder of one is.
bool FolderNotices::TellsOfChanges(const std::string& folder) const
{
    struct statfs kind;
    return statfs((m_root + folder).c_str(), &kind) != 0 ||
           ::TellsOfChanges(static_cast<long>(kind.f_type));
}

bool FolderNotices::AddWatch(const std::string& folder, bool archives)
{
    if (m_fd < 0)
        return false;
    std::string path = m_root + folder;
    if (!folder.empty())
        path += "/";
    if (archives)
        path += ARCHIVE_FOLDER;
    const int wd = inotify_add_watch(m_fd, path.c_str(), WatchedChanges);
    // Only the system's limits leave a folder unwatched: a folder that is
    // gone or cannot be read has nothing to watch.
    if (wd < 0)
        return errno != ENOSPC && errno != ENOMEM;
    m_watched[wd] = {folder, archives};
    return true;
}

void FolderNotices::ForgetFolder(const std::string& folder)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    const std::string below = folder + "/";
    const auto within = [&folder, &below](const std::string& other) {
        return other == folder || folder.empty() || other.compare(0, below.size(), below) == 0;
    };
    for (auto it = m_watched.begin(); it != m_watched.end();) {
        if (within(it->second.folder)) {
            inotify_rm_watch(m_fd, it->first);
            it = m_watched.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = m_unwatched.begin(); it != m_unwatched.end();)
        it = within(*it) ? m_unwatched.erase(it) : std::next(it);
}

std::set<std::string> FolderNotices::Unwatched() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_unwatched;
}

void FolderNotices::ReadEvents()
{
    if (m_fd < 0)
        return;
    alignas(inotify_event) char buffer[64 * 1024];
    ssize_t length;
    while ((length = read(m_fd, buffer, sizeof buffer)) > 0) {
        for (char* at = buffer; at < buffer + length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            at += sizeof(inotify_event) + event->len;
            if (event->mask & IN_Q_OVERFLOW) {
                m_touched.everything = true;
                continue;
            }
            const auto watched = m_watched.find(event->wd);
            if (watched == m_watched.end())
                continue;
            if (event->mask & IN_IGNORED) {
                m_watched.erase(watched);
                continue;
            }
            Note(watched->second, event->mask, event->len > 0 ? event->name : "");
        }
    }
}

// A change in an archive folder touches the working file its archive
// belongs to; an entry that comes or goes in a folder has it listed again.
void FolderNotices::Note(const Watched& watched, uint32_t mask, const std::string& name)
{
    if (name.empty())
        return;
    if (mask & EntryChanges)
        m_touched.folders.insert(watched.folder);
    if ((mask & IN_ISDIR) && (mask & (IN_CREATE | IN_MOVED_TO)) && !watched.archives &&
        name == ARCHIVE_FOLDER)
        AddWatch(watched.folder, true);
    if (!(mask & IN_ISDIR))
        m_touched.names.insert(Joined(watched.folder, watched.archives ? WorkingName(name) : name));
}
