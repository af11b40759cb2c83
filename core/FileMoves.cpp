// Renaming or moving working files together with their archives, each by
// a rename that replaces nothing.

#include "FileMoves.h"

#include "FileOperations.h"
#include "RcsNames.h"
#include "TextBytes.h"
#include "archive_header.h"

#include <wx/arrstr.h>
#include <wx/intl.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

wxString SystemWords(int error)
{
    return wxString(std::strerror(error), wxConvLocal);
}

bool Exists(const wxString& path)
{
    struct stat st;
    return lstat(ToBytes(path), &st) == 0;
}

bool IsFolder(const wxString& path)
{
    struct stat st;
    return stat(ToBytes(path), &st) == 0 && S_ISDIR(st.st_mode);
}

// The archive the tools would find for the name in the folder, whatever
// stands there; "" for none.
wxString FoundArchive(const wxString& directory, const wxString& name)
{
    char archive[PATH_MAX];
    return find_archive(ToBytes(directory + "/"), ToBytes(name), archive, sizeof archive) ==
                   ARCHIVE_FOUND_NONE
               ? wxString()
               : FromBytes(archive);
}

// Renames from to to unless something stands at to; false, with errno
// (EEXIST for that), when it does not. A file system that cannot rename
// without replacing is looked at first instead.
bool RenameWithoutReplacing(const wxString& from, const wxString& to)
{
    const wxCharBuffer source = ToBytes(from);
    const wxCharBuffer target = ToBytes(to);
    if (renameat2(AT_FDCWD, source, AT_FDCWD, target, RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    if (Exists(to)) {
        errno = EEXIST;
        return false;
    }
    return rename(source, target) == 0;
}

// Whether the working file differs from its head, may be written to (so
// that someone may have edited it), and the user holds no lock on it.
bool ChangedWithoutTheUsersLock(const wxString& path)
{
    ArchiveHeader header;
    return HasUncheckedChanges(path) &&
           ReadArchiveHeader(ToBytes(path), nullptr, 0, &header) == ARCHIVE_OK &&
           !(header.status & STATUS_LOCKED_BY_CURRENT_USER);
}

// Why the file cannot move to the destination; "" when it can.
wxString Refusal(const FileTarget& file, const wxString& archive, const FileTarget& destination)
{
    const wxString from = file.Path();
    const wxString to = destination.Path();
    if (destination.name.empty() || destination.name == "." || destination.name == ".." ||
        destination.name.Find('/') != wxNOT_FOUND)
        return wxString::Format(_("%s: %s is no file name"), from, destination.name);
    const wxCharBuffer name = ToBytes(destination.name);
    if (archive_has_suffix(name, strlen(name)))
        return wxString::Format(_("%s: the RCS tools take %s for an archive"), from, to);
    if (destination.directory == file.directory && destination.name == file.name)
        return wxString::Format(_("%s is already named so"), from);
    if (!Exists(from) && archive.empty())
        return wxString::Format(_("%s: %s"), from, SystemWords(ENOENT));
    if (!IsFolder(destination.directory))
        return wxString::Format(_("%s: there is no folder %s"), from, destination.directory);
    // The tools would take a working file there for an archive.
    if (destination.directory.AfterLast('/') == ARCHIVE_FOLDER)
        return wxString::Format(_("%s: %s is the folder of archives"), from, destination.directory);
    if (Exists(to))
        return wxString::Format(_("%s: %s is there already"), from, to);
    const wxString theirs = FoundArchive(destination.directory, destination.name);
    if (!theirs.empty())
        return wxString::Format(_("%s: the archive %s is there already"), from, theirs);
    if (!archive.empty() && LockFileOfFile(file).since != 0)
        return wxString::Format(_("%s: an RCS tool holds its archive"), from);
    if (!archive.empty() && ChangedWithoutTheUsersLock(from))
        return wxString::Format(_("%s has changes that are not checked in, and you hold no lock "
                                  "on it: lock it or check it in first"),
                                from);
    return wxString();
}

// Moves one file and its archive; what was refused goes into problems.
void MoveFile(const ToolSettings& settings, const FileTarget& file, const FileTarget& destination,
              ToolProblems& problems)
{
    const wxString archive = FoundArchive(file.directory, file.name);
    const wxString refused = Refusal(file, archive, destination);
    if (!refused.empty()) {
        problems.Refuse(refused);
        return;
    }
    const wxString from = file.Path();
    const wxString to = destination.Path();
    const bool working = Exists(from);
    if (working && !RenameWithoutReplacing(from, to)) {
        problems.Refuse(
            wxString::Format(_("%s cannot be moved to %s: %s"), from, to,
                             errno == EXDEV ? _("it is another file system") : SystemWords(errno)));
        return;
    }
    if (archive.empty())
        return;
    const wxString movedArchive = ArchiveDestination(settings, file, archive, destination);
    if (RenameWithoutReplacing(archive, movedArchive))
        return;
    const int error = errno;
    problems.Refuse(
        wxString::Format(_("%s cannot be moved to %s: %s"), archive, movedArchive,
                         error == EXDEV ? _("it is another file system") : SystemWords(error)));
    if (working && !RenameWithoutReplacing(to, from))
        problems.Refuse(wxString::Format(_("%s could not be put back from %s: %s"), from, to,
                                         SystemWords(errno)));
}

} // namespace

wxString PathTypedFrom(const wxString& from, const wxString& typed)
{
    std::vector<wxString> parts;
    for (const wxString& part :
         wxSplit(typed.StartsWith("/") ? typed : from + "/" + typed, '/', '\0')) {
        if (part == ".." && !parts.empty())
            parts.pop_back();
        else if (!part.empty() && part != "." && part != "..")
            parts.push_back(part);
    }
    wxString path;
    for (const wxString& part : parts)
        path += "/" + part;
    return path.empty() ? wxString("/") : path;
}

wxString ArchiveDestination(const ToolSettings& settings, const FileTarget& file,
                            const wxString& archive, const FileTarget& destination)
{
    const wxString archiveName = destination.name + ARCHIVE_SUFFIX;
    const wxString rcsFolder = ArchiveFolderOf(destination.directory);
    if (destination.directory == file.directory) {
        const bool inRcsFolder = archive.StartsWith(ArchiveFolderOf(file.directory) + "/");
        return (inRcsFolder ? rcsFolder : destination.directory) + "/" + archiveName;
    }
    MakeRcsSubdirectory(settings, destination.directory);
    return (IsFolder(rcsFolder) ? rcsFolder : destination.directory) + "/" + archiveName;
}

ToolProblems MoveFiles(const ToolSettings& settings, const std::vector<FileTarget>& files,
                       const std::vector<FileTarget>& destinations)
{
    ToolProblems problems;
    for (size_t i = 0; i < files.size() && i < destinations.size(); ++i)
        MoveFile(settings, files[i], destinations[i], problems);
    if (destinations.size() < files.size())
        problems.Refuse(_("A file to move has no destination."));
    return problems;
}
