// One working file against the text co checks out, as unified hunks.

#include "WorkingDiff.h"

#include "TextComparison.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Where diff looks for a NUL byte to call a file binary.
const size_t BinaryProbe = 8192;

using CheckedOut = std::unique_ptr<CheckedOutText, void (*)(CheckedOutText*)>;

// A file's time as rcsdiff writes the working file's: in UTC, as RCS
// writes its dates.
std::string RcsTime(const struct stat& st)
{
    struct tm utc;
    gmtime_r(&st.st_mtim.tv_sec, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y/%m/%d %H:%M:%S", &utc);
    return text;
}

// Reads the whole working file into bytes, its facts into st; false with
// errno set when it cannot be read. Non-blocking, so that a FIFO put in
// its place cannot hang the diff.
bool ReadWorkingFile(const std::string& path, std::string& bytes, struct stat& st)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    bool read = fstat(fd, &st) == 0;
    if (read && !S_ISREG(st.st_mode)) {
        errno = EINVAL;
        read = false;
    }
    char chunk[64 * 1024];
    if (read)
        bytes.reserve(static_cast<size_t>(st.st_size));
    while (read) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            read = n == 0;
            break;
        }
        bytes.append(chunk, static_cast<size_t>(n));
    }
    const int error = errno;
    close(fd);
    errno = error;
    return read;
}

bool HoldsNul(const char* data, size_t size)
{
    return std::memchr(data, '\0', std::min(size, BinaryProbe)) != nullptr;
}

WorkingDiff Failure(int problem, int error)
{
    WorkingDiff diff;
    diff.problem = problem;
    diff.problemErrno = error;
    return diff;
}

} // namespace

bool WorkingFileDiffers(const FileRow& row)
{
    return !row.unreadable && (row.status & (STATUS_LOCALLY_CHANGED | STATUS_UPDATED_ON_SERVER));
}

WorkingDiff DiffWorkingFile(const std::string& dir, const FileRow& row, size_t context)
{
    CheckedOut text(new CheckedOutText{}, [](CheckedOutText* t) {
        checked_out_text_free(t);
        delete t;
    });
    if (ReadCheckedOutText(row.archivePath.c_str(), text.get()) != ARCHIVE_OK)
        return Failure(text->problem, text->problemErrno);
    std::string working;
    struct stat st;
    if (!ReadWorkingFile(dir + row.name, working, st))
        return Failure(ARCHIVE_PROBLEM_WORKING_FILE, errno);

    WorkingDiff diff;
    diff.revision = text->revision;
    diff.workingTime = RcsTime(st);
    const std::string older(text->data, text->size);
    if (older == working) {
        diff.kind = WorkingDiff::Kind::Same;
        return diff;
    }
    if (text->binary || HoldsNul(older.data(), older.size()) ||
        HoldsNul(working.data(), working.size())) {
        diff.kind = WorkingDiff::Kind::Binary;
        return diff;
    }
    UnifiedHunks hunks = UnifiedDiffHunks(SplitText(older), SplitText(working), context);
    diff.kind = WorkingDiff::Kind::Text;
    diff.hunks = std::move(hunks.text);
    diff.added = hunks.added;
    diff.removed = hunks.removed;
    return diff;
}
