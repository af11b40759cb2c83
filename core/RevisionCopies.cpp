// Revisions taken out of their archives with co, into copies and saved
// files.

#include "RevisionCopies.h"

#include "FileFacts.h"
#include "RcsNames.h"
#include "TemporaryFiles.h"
#include "TextBytes.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool CheckOutRevisionTo(const ToolSettings& settings, const FileTarget& file,
                        const wxString& revision, const wxString& outputPath, bool keepDate,
                        ToolProblems& problems)
{
    wxArrayString arguments;
    if (keepDate)
        arguments.Add("-M");
    arguments.Add("-f");
    arguments.Add("-r" + revision);
    arguments.Add(ArchivePath(file.name, file.directory));
    arguments.Add(outputPath);
    return RunRcs(settings, "co", arguments, problems).status == 0;
}

bool AddWritePermission(const wxString& path)
{
    const mode_t mask = umask(0);
    umask(mask);
    const wxCharBuffer bytes = ToBytes(path);
    struct stat st;
    return stat(bytes, &st) == 0 && chmod(bytes, (st.st_mode & 07777) | (0222 & ~mask)) == 0;
}

namespace {

// Checks the revision out into a scratch file of the file's own name in
// folder; the scratch file's path when co wrote it, else empty.
wxString CheckOutToScratch(const ToolSettings& settings, const FileTarget& file,
                           const wxString& revision, const wxString& folder, bool keepDate,
                           ToolProblems& problems)
{
    const wxString scratch = folder + "/" + file.name;
    return CheckOutRevisionTo(settings, file, revision, scratch, keepDate, problems) ? scratch
                                                                                     : wxString();
}

} // namespace

wxString TakeOutRevision(const ToolSettings& settings, const FileTarget& file,
                         const wxString& revision, const wxString& folder, ToolProblems& problems)
{
    const wxString copy = folder + "/" + CreateVersionedName(file.name, revision);
    const wxString scratch = CheckOutToScratch(settings, file, revision, folder, true, problems);
    if (!scratch.empty() && rename(ToBytes(scratch), ToBytes(copy)) == 0)
        chmod(ToBytes(copy), 0444);
    return copy;
}

namespace {

wxString SystemWords(int error)
{
    return wxString(std::strerror(error), wxConvLocal);
}

// Copies the file at from into a new file beside to, then renames that
// over to: a move between file systems that leaves no half-written file.
bool CopyIntoPlace(const wxCharBuffer& from, const wxCharBuffer& to, wxString& failure)
{
    std::string beside = std::string(to.data()) + ".XXXXXX";
    const int in = open(from, O_RDONLY | O_CLOEXEC);
    const int out = in < 0 ? -1 : mkostemp(&beside[0], O_CLOEXEC);
    int error = in < 0 || out < 0 ? errno : 0;
    char chunk[64 * 1024];
    ssize_t n = 0;
    while (!error && (n = read(in, chunk, sizeof chunk)) > 0)
        if (write(out, chunk, static_cast<size_t>(n)) != n)
            error = errno ? errno : EIO;
    if (!error && n < 0)
        error = errno;
    struct stat st;
    if (!error && (fstat(in, &st) != 0 || fchmod(out, st.st_mode & 07777) != 0))
        error = errno;
    if (out >= 0 && close(out) != 0 && !error)
        error = errno;
    if (in >= 0)
        close(in);
    if (!error && rename(beside.c_str(), to) != 0)
        error = errno;
    if (error && out >= 0)
        unlink(beside.c_str());
    if (error)
        failure = SystemWords(error);
    return !error;
}

// Puts the file at from in place of to, across file systems too.
bool MoveIntoPlace(const wxString& from, const wxString& to, wxString& failure)
{
    const wxCharBuffer source = ToBytes(from);
    const wxCharBuffer target = ToBytes(to);
    if (rename(source, target) == 0)
        return true;
    if (errno != EXDEV) {
        failure = SystemWords(errno);
        return false;
    }
    const bool moved = CopyIntoPlace(source, target, failure);
    unlink(source);
    return moved;
}

} // namespace

// Without -M the saved file carries the time of saving.
SavedRevision SaveRevisionAs(const ToolSettings& settings, const FileTarget& file,
                             const wxString& revision, const wxString& destination)
{
    SavedRevision saved;
    const wxString folder = NewCopyFolder();
    const wxString scratch =
        CheckOutToScratch(settings, file, revision, folder, false, saved.problems);
    if (!scratch.empty() && !AddWritePermission(scratch))
        saved.failure = SystemWords(errno);
    else if (!scratch.empty())
        MoveIntoPlace(scratch, destination, saved.failure);
    RemoveCopyFolder(folder);
    return saved;
}

SavedRevision SaveTextAs(const std::string& bytes, const wxString& destination)
{
    SavedRevision saved;
    const wxString folder = NewCopyFolder();
    const wxString scratch = folder + "/saved";
    const wxCharBuffer path = ToBytes(scratch);
    const int out = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    int error = out < 0 ? errno : 0;
    for (size_t at = 0; !error && at < bytes.size();) {
        const ssize_t n = write(out, bytes.data() + at, bytes.size() - at);
        if (n <= 0)
            error = errno ? errno : EIO;
        else
            at += static_cast<size_t>(n);
    }
    if (out >= 0 && close(out) != 0 && !error)
        error = errno;
    if (error)
        saved.failure = SystemWords(error);
    else
        MoveIntoPlace(scratch, destination, saved.failure);
    RemoveCopyFolder(folder);
    return saved;
}
