// Reading a working file with what it was, and writing it anew beside
// itself and renaming that over it, owner, group and mode kept.

#include "WorkingFileSave.h"

#include "HeldDescriptor.h"
#include "KeptOwnership.h"
#include "archive_header.h"
#include "murmur3.h"

#include <wx/intl.h>

#include <cerrno>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Two hashes of different seeds make one digest of 64 bits.
const uint32_t FirstSeed = 0x6b657374;
const uint32_t SecondSeed = 0x726f7721;

// The new file beside the working file is named after it, as long as a
// name may be, with a random ending; a name taken is tried again.
const size_t LongestName = 255;
const char* const ScratchEnding = ".kestrow-";
const int ScratchTries = 20;

bool ReadAll(int fd, std::string& bytes)
{
    char chunk[65536];
    ssize_t got;
    while ((got = read(fd, chunk, sizeof chunk)) != 0) {
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        bytes.append(chunk, static_cast<size_t>(got));
    }
    return true;
}

bool WriteAll(int fd, const std::string& bytes)
{
    for (size_t written = 0; written < bytes.size();) {
        const ssize_t wrote = write(fd, bytes.data() + written, bytes.size() - written);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        written += static_cast<size_t>(wrote);
    }
    return true;
}

// The owner's write bit as the lock decides: set while the user holds a
// lock of the file's archive, cleared while the archive holds none of
// theirs; a file without an archive keeps its mode.
mode_t ModeToWrite(const std::string& path, const struct stat& before)
{
    ArchiveHeader header;
    if (ReadArchiveHeader(path.c_str(), nullptr, 0, &header) != ARCHIVE_OK ||
        (header.status & STATUS_NOT_VERSIONED))
        return before.st_mode & 07777;
    const mode_t lock = (header.status & STATUS_LOCKED_BY_CURRENT_USER) ? S_IWUSR : 0;
    return KeptMode(before.st_mode, lock);
}

std::string ScratchName(const std::string& name, std::mt19937& random)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string ending = ScratchEnding;
    for (int i = 0; i < 6; ++i)
        ending += letters[random() % (sizeof letters - 1)];
    const size_t room = LongestName - 1 - ending.size();
    return "." + name.substr(0, room) + ending;
}

// A new file beside the working file, for its new bytes, readable and
// writable by the user alone until it has its mode; -1 with errno set.
int MakeScratch(int folder, const std::string& name, std::string& scratch)
{
    std::mt19937 random(std::random_device{}());
    for (int tries = 0; tries < ScratchTries; ++tries) {
        scratch = ScratchName(name, random);
        const int fd = openat(folder, scratch.c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return FactsOf(a) == FactsOf(b);
}

WorkingFileWritten Failed(const wxString& failure)
{
    WorkingFileWritten result;
    result.failure = failure;
    return result;
}

WorkingFileWritten ChangedOnDisk(const SeenWorkingFile& now)
{
    WorkingFileWritten result;
    result.changedOnDisk = true;
    result.seen = now;
    return result;
}

// Why the working file cannot be opened to be replaced.
wxString OpenFailure(const wxString& path, int error)
{
    if (error == ELOOP)
        return wxString::Format(_("%s is a symbolic link; Kestrow writes only the file itself."),
                                path);
    return wxString::Format(_("%s cannot be read: %s"), path, SystemWords(error));
}

} // namespace

uint64_t DigestOf(const std::string& bytes)
{
    const uint64_t high = murmur3_32(bytes.data(), bytes.size(), FirstSeed);
    const uint64_t low = murmur3_32(bytes.data(), bytes.size(), SecondSeed);
    return high << 32 | low;
}

bool ReadFileBytes(const std::string& path, std::string& bytes)
{
    int error = 0;
    {
        const HeldDescriptor file(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        if (file.Get() >= 0 && ReadAll(file.Get(), bytes))
            return true;
        error = errno;
    }
    errno = error;
    return false;
}

bool ReadWorkingFile(const std::string& path, std::string& bytes, SeenWorkingFile& seen)
{
    const HeldDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st;
    bytes.clear();
    if (file.Get() < 0 || fstat(file.Get(), &st) != 0 || !ReadAll(file.Get(), bytes))
        return false;
    seen = {FactsOf(st), DigestOf(bytes)};
    return true;
}

WorkingFileWritten WriteWorkingFile(const FileTarget& target, const std::string& bytes,
                                    const SeenWorkingFile& shown)
{
    const WritingFolder folder(target.directory);
    return WriteWorkingFileBelow(folder, target.name, target, bytes, shown);
}

WorkingFileWritten WriteWorkingFileBelow(const WritingFolder& below, const std::string& relative,
                                         const FileTarget& target, const std::string& bytes,
                                         const SeenWorkingFile& shown)
{
    const wxString path = target.PathText();
    const std::string pathBytes = target.Path();
    std::string name;
    int error = below.OpenError();
    const HeldDescriptor folder(error ? -1 : below.OpenHolder(relative, name, error));
    if (folder.Get() < 0)
        return Failed(wxString::Format(_("%s cannot be written: %s"), path, SystemWords(error)));
    const HeldDescriptor old(
        openat(folder.Get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (old.Get() < 0)
        return Failed(OpenFailure(path, errno));
    struct stat before;
    std::string oldBytes;
    if (fstat(old.Get(), &before) != 0 || !ReadAll(old.Get(), oldBytes))
        return Failed(OpenFailure(path, errno));
    if (!S_ISREG(before.st_mode))
        return Failed(wxString::Format(_("%s is not a regular file."), path));
    const SeenWorkingFile now{FactsOf(before), DigestOf(oldBytes)};
    if (now != shown)
        return ChangedOnDisk(now);

    const mode_t mode = ModeToWrite(pathBytes, before);
    std::string scratchName;
    const HeldDescriptor scratch(MakeScratch(folder.Get(), name, scratchName));
    if (scratch.Get() < 0)
        return Failed(wxString::Format(_("%s cannot be written: %s"), path, SystemWords(errno)));
    struct stat made;
    bool ready = WriteAll(scratch.Get(), bytes) && fstat(scratch.Get(), &made) == 0;
    if (ready) {
        GiveOwnership(scratch.Get(), before, made);
        // After the owner: a change of owner or group clears the set-id bits.
        ready = fchmod(scratch.Get(), mode) == 0 && fsync(scratch.Get()) == 0;
    }
    const int writeError = errno;
    // The last look before the rename: a file written meanwhile is not
    // replaced by one made from what it was before.
    struct stat last;
    const bool unchanged = fstatat(folder.Get(), name.c_str(), &last, AT_SYMLINK_NOFOLLOW) == 0 &&
                           SameFile(before, last);
    if (!ready || !unchanged ||
        renameat(folder.Get(), scratchName.c_str(), folder.Get(), name.c_str()) != 0) {
        const int renameError = errno;
        unlinkat(folder.Get(), scratchName.c_str(), 0);
        if (ready && !unchanged)
            return ChangedOnDisk({FactsOf(last), 0});
        return Failed(wxString::Format(_("%s cannot be written: %s"), path,
                                       SystemWords(ready ? renameError : writeError)));
    }
    // The rename itself is made lasting too.
    fsync(folder.Get());
    WorkingFileWritten result;
    result.written = true;
    struct stat after;
    fstat(scratch.Get(), &after);
    result.seen = {FactsOf(after), DigestOf(bytes)};
    NoteWhatWasNotKept(scratch.Get(), path, before, mode, result.problems);
    return result;
}
