// Files written below a folder's descriptor: openat, mkdirat and renameat
// on each name in turn, never following a link.

#include "WritingFolder.h"

#include "PlaceNames.h"
#include "TextBytes.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Closes the descriptor it holds when it goes.
class HeldDescriptor
{
public:
    explicit HeldDescriptor(int fd) : m_fd(fd) {}
    ~HeldDescriptor()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    HeldDescriptor(const HeldDescriptor&) = delete;
    HeldDescriptor& operator=(const HeldDescriptor&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

const int FolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
const int NewFileFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;

// The names of relative in order; none when it is not plain names.
std::vector<std::string> NamesOf(const std::string& relative)
{
    std::vector<std::string> names;
    if (relative.empty() || !IsPlainFolder(relative))
        return names;
    for (size_t start = 0;;) {
        const size_t slash = relative.find('/', start);
        names.push_back(relative.substr(start, slash - start));
        if (slash == std::string::npos)
            return names;
        start = slash + 1;
    }
}

// The folder name in parent, made first when make says so and it is
// missing; -1, with errno, when it is not a folder (a link to one is not).
int OpenFolderIn(int parent, const std::string& name, bool make)
{
    int fd = openat(parent, name.c_str(), FolderFlags);
    if (fd < 0 && errno == ENOENT && make) {
        if (mkdirat(parent, name.c_str(), 0777) != 0 && errno != EEXIST)
            return -1;
        fd = openat(parent, name.c_str(), FolderFlags);
    }
    return fd;
}

// A new file in folder under a name of its own, to be renamed over the
// file it replaces; its name goes to name. -1, with errno, when none can
// be made.
int NewFileBeside(int folder, mode_t mode, std::string& name)
{
    static std::atomic<unsigned> made{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = ".kestrow-" + std::to_string(getpid()) + "-" + std::to_string(made++);
        const int fd = openat(folder, name.c_str(), NewFileFlags, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

int WriteAll(int fd, const char* data, size_t size)
{
    for (size_t at = 0; at < size;) {
        const ssize_t n = write(fd, data + at, size - at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return errno ? errno : EIO;
        at += static_cast<size_t>(n);
    }
    return 0;
}

// Copies in's bytes, mode and modification time into out; 0 or errno.
int CopyFile(int in, int out)
{
    struct stat st;
    if (fstat(in, &st) != 0)
        return errno;
    char chunk[64 * 1024];
    for (;;) {
        const ssize_t n = read(in, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            break;
        if (const int error = WriteAll(out, chunk, static_cast<size_t>(n)))
            return error;
    }
    const timespec times[2] = {st.st_atim, st.st_mtim};
    if (fchmod(out, st.st_mode & 07777) != 0 || futimens(out, times) != 0)
        return errno;
    return 0;
}

// Fills a file made beside name in folder with fill and renames it over
// name; what fill or the system refused.
template <typename Fill>
int ReplaceWith(int folder, const std::string& name, mode_t mode, const Fill& fill)
{
    std::string beside;
    const int out = NewFileBeside(folder, mode, beside);
    if (out < 0)
        return errno;
    int error = fill(out);
    if (close(out) != 0 && !error)
        error = errno;
    if (!error && renameat(folder, beside.c_str(), folder, name.c_str()) != 0)
        error = errno;
    if (error)
        unlinkat(folder, beside.c_str(), 0);
    return error;
}

} // namespace

WritingFolder::WritingFolder(const wxString& path)
    : m_path(path), m_fd(open(ToBytes(path), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
{
    m_error = m_fd < 0 ? errno : 0;
}

WritingFolder::~WritingFolder()
{
    if (m_fd >= 0)
        close(m_fd);
}

int WritingFolder::OpenParent(const std::string& relative, bool make, std::string& name,
                              int& error) const
{
    const std::vector<std::string> names = NamesOf(relative);
    error = m_fd < 0 ? m_error : names.empty() ? EINVAL : 0;
    if (error)
        return -1;
    int fd = fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
    for (size_t i = 0; fd >= 0 && i + 1 < names.size(); ++i) {
        const int next = OpenFolderIn(fd, names[i], make);
        const int opening = errno;
        close(fd);
        fd = next;
        errno = opening;
    }
    if (fd < 0)
        error = errno;
    name = names.back();
    return fd;
}

int WritingFolder::Write(const std::string& relative, const std::string& bytes, mode_t mode,
                         bool replace) const
{
    std::string name;
    int error = 0;
    const HeldDescriptor folder(OpenParent(relative, true, name, error));
    if (folder.Get() < 0)
        return error;
    const auto fill = [&bytes](int out) { return WriteAll(out, bytes.data(), bytes.size()); };
    if (replace)
        return ReplaceWith(folder.Get(), name, mode, fill);
    const int out = openat(folder.Get(), name.c_str(), NewFileFlags, mode);
    if (out < 0)
        return errno;
    error = fill(out);
    if (close(out) != 0 && !error)
        error = errno;
    if (error)
        unlinkat(folder.Get(), name.c_str(), 0);
    return error;
}

int WritingFolder::MakeFolder(const std::string& relative) const
{
    std::string name;
    int error = 0;
    const HeldDescriptor folder(OpenParent(relative, true, name, error));
    if (folder.Get() < 0)
        return error;
    const HeldDescriptor made(OpenFolderIn(folder.Get(), name, true));
    return made.Get() < 0 ? errno : 0;
}

// Within one file system the file is renamed into place; across two it is
// copied beside its place and renamed there.
int WritingFolder::MoveIn(const wxString& from, const std::string& relative) const
{
    const wxCharBuffer source = ToBytes(from);
    std::string name;
    int error = 0;
    const HeldDescriptor folder(OpenParent(relative, true, name, error));
    if (folder.Get() >= 0 && renameat(AT_FDCWD, source, folder.Get(), name.c_str()) == 0)
        return 0;
    if (folder.Get() >= 0)
        error = errno;
    if (error == EXDEV) {
        const HeldDescriptor in(open(source, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        error = in.Get() < 0 ? errno : ReplaceWith(folder.Get(), name, 0600, [&in](int out) {
            return CopyFile(in.Get(), out);
        });
    }
    unlink(source);
    return error;
}

bool WritingFolder::Holds(const std::string& relative) const
{
    std::string name;
    int error = 0;
    const HeldDescriptor folder(OpenParent(relative, false, name, error));
    struct stat st;
    return folder.Get() >= 0 &&
           fstatat(folder.Get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
           !S_ISDIR(st.st_mode);
}

wxString SystemWords(int error)
{
    return error ? wxString(std::strerror(error), wxConvLocal) : wxString();
}

wxString FolderOfPath(const wxString& path)
{
    const size_t slash = path.rfind('/');
    if (slash == wxString::npos)
        return ".";
    return slash == 0 ? wxString("/") : path.Left(slash);
}

std::string NameOfPath(const wxString& path)
{
    const std::string bytes(ToBytes(path));
    return bytes.substr(bytes.rfind('/') + 1);
}
