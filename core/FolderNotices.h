// The system's notices of changes in a tree's folders, without an event
// loop.

#ifndef KESTROW_CORE_FOLDERNOTICES_H
#define KESTROW_CORE_FOLDERNOTICES_H

#include <mutex>
#include <set>
#include <string>
#include <unordered_map>

// What was touched in a listed tree since the last look: the files whose
// working file or archive was written (their paths below the listed
// folder: "name", "sub/dir/name"), the folders whose entries may have come
// or gone ("" for the listed folder), and whether every row must be
// checked because notifications were lost.
struct TouchedFiles
{
    std::set<std::string> names; // file-system bytes
    std::set<std::string> folders;
    bool everything = false;

    bool Any() const { return everything || !names.empty() || !folders.empty(); }
};

// Whether a file system of this type (statfs's f_type) tells reliably of
// changes made on it: network and FUSE file systems do not tell of changes
// made elsewhere.
bool TellsOfChanges(long fileSystemType);

// Watches folders of a tree below a root, each with its archive folder,
// through one inotify instance of its own, and gathers what was touched
// until it is taken. Folders are watched from any thread, as they are
// about to be read, so that nothing made before a folder's watch was set
// is missed. Where the system refuses a watch (its limit on watches, or on
// watch instances), and on network and FUSE file systems, the folder is
// left to be checked row by row; Unwatched() names them. Notifications
// lost to an overflow ask for every row to be checked, and watching goes
// on. Its owner waits for Descriptor() to be readable, or looks now and
// then.
class FolderNotices
{
public:
    FolderNotices() = default;
    ~FolderNotices();
    FolderNotices(const FolderNotices&) = delete;
    FolderNotices& operator=(const FolderNotices&) = delete;

    // Starts over for the tree below root (bytes, with its trailing slash):
    // nothing is watched until folders are. False when the system gives no
    // instance: every folder is then unwatched.
    bool Start(const std::string& root);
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

    // Readable when notices wait; -1 when nothing is watched.
    int Descriptor() const { return m_fd; }
    // Reads the notices that wait into what was touched.
    void Read();
    // What was touched since the last time, read first; nothing after.
    TouchedFiles Take();

private:
    struct Watched
    {
        std::string folder;
        bool archives; // the folder's archive folder
    };

    bool AddWatch(const std::string& folder, bool archives);
    bool TellsOfChanges(const std::string& folder) const;
    void ReadEvents();
    void Note(const Watched& watched, uint32_t mask, const std::string& name);

    mutable std::mutex m_mutex; // guards what follows: the worker adds watches
    int m_fd = -1;
    std::string m_root;
    std::unordered_map<int, Watched> m_watched;
    std::set<std::string> m_unwatched;
    TouchedFiles m_touched;
};

#endif
