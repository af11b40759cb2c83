// Renaming or moving working files together with their archives, each by
// a rename that replaces nothing, made from the folders held open.

#include "FileMoves.h"

#include "FileOperations.h"
#include "RcsNames.h"
#include "TextBytes.h"
#include "WritingFolder.h"
#include "archive_header.h"

#include <wx/arrstr.h>
#include <wx/intl.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A folder held open for the moves out of it and into it: each name in it
// (its folder of archives among them) is looked up from its descriptor,
// not walked to from the root again, and no link among them is followed.
// The folder's own path is followed as the system resolves it, as it was
// named (and, by the agent, checked).
class HeldFolder
{
public:
    explicit HeldFolder(const wxString& path)
        : m_fd(open(ToBytes(path), O_PATH | O_DIRECTORY | O_CLOEXEC))
    {}
    // The folder of that name in parent; none where that is a link.
    HeldFolder(const HeldFolder& parent, const char* name)
        : m_fd(parent.Fd() < 0
                   ? -1
                   : openat(parent.Fd(), name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC))
    {}
    ~HeldFolder()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;

    // -1 when the folder could not be opened.
    int Fd() const { return m_fd; }

    // Whether anything (a dangling link too) stands at name in the folder.
    bool Holds(const std::string& name) const
    {
        struct stat st;
        return m_fd >= 0 && fstatat(m_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    }

    bool HoldsLink(const std::string& name) const
    {
        struct stat st;
        return m_fd >= 0 && fstatat(m_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
               S_ISLNK(st.st_mode);
    }

private:
    int m_fd = -1;
};

std::string NameBytes(const wxString& text)
{
    return std::string(ToBytes(text));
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

// Whether the archive found for a file of the folder is in its folder of
// archives (else it is beside the file).
bool InArchiveFolder(const wxString& archive, const wxString& directory)
{
    return archive.StartsWith(ArchiveFolderOf(directory) + "/");
}

// Renames name in the folder from to newName in the folder to, unless
// something stands there; false, with errno (EEXIST for that), when it
// does not. Neither name is followed where it is a link: a link moves as
// itself. A file system that cannot rename without replacing is looked at
// first instead.
bool RenameWithoutReplacing(const HeldFolder& from, const std::string& name, const HeldFolder& to,
                            const std::string& newName)
{
    if (from.Fd() < 0 || to.Fd() < 0) {
        errno = EBADF;
        return false;
    }
    if (renameat2(from.Fd(), name.c_str(), to.Fd(), newName.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    if (to.Holds(newName)) {
        errno = EEXIST;
        return false;
    }
    return renameat(from.Fd(), name.c_str(), to.Fd(), newName.c_str()) == 0;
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

// The folders of a move, held for as long as it takes.
struct MoveFolders
{
    explicit MoveFolders(const FileTarget& file, const FileTarget& destination)
        : from(file.directory), fromArchives(from, ARCHIVE_FOLDER), to(destination.directory)
    {}
    const HeldFolder from;
    const HeldFolder fromArchives;
    const HeldFolder to;
};

// Why the file cannot move to the destination; "" when it can.
wxString Refusal(const FileTarget& file, const wxString& archive, const FileTarget& destination,
                 const MoveFolders& folders)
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
    if (!folders.from.Holds(NameBytes(file.name)) && archive.empty())
        return wxString::Format(_("%s: %s"), from, SystemWords(ENOENT));
    if (folders.to.Fd() < 0)
        return wxString::Format(_("%s: there is no folder %s"), from, destination.directory);
    // The tools would take a working file there for an archive.
    if (destination.directory.AfterLast('/') == ARCHIVE_FOLDER)
        return wxString::Format(_("%s: %s is the folder of archives"), from, destination.directory);
    if (folders.to.Holds(NameBytes(destination.name)))
        return wxString::Format(_("%s: %s is there already"), from, to);
    const wxString theirs = FoundArchive(destination.directory, destination.name);
    if (!theirs.empty())
        return wxString::Format(_("%s: the archive %s is there already"), from, theirs);
    // An archive reached through a link lies in another folder: moving it
    // would move it there, for every folder that links to it.
    const bool linkedFrom =
        InArchiveFolder(archive, file.directory) && folders.from.HoldsLink(ARCHIVE_FOLDER);
    if (!archive.empty() && (linkedFrom || folders.to.HoldsLink(ARCHIVE_FOLDER)))
        return wxString::Format(_("%s: a folder of archives that is a link is not moved through"),
                                from);
    if (!archive.empty() && LockFileOfFile(file).since != 0)
        return wxString::Format(_("%s: an RCS tool holds its archive"), from);
    if (!archive.empty() && ChangedWithoutTheUsersLock(from))
        return wxString::Format(_("%s has changes that are not checked in, and you hold no lock "
                                  "on it: lock it or check it in first"),
                                from);
    return wxString();
}

// Whether the moved archive goes into the destination's folder of
// archives: within the folder, where it was; into another folder, when
// that has one or the settings ask for one (it is made then, and one that
// cannot be made leaves the archive beside the file).
bool IntoArchiveFolder(const ToolSettings& settings, const FileTarget& file,
                       const wxString& archive, const FileTarget& destination, const HeldFolder& to)
{
    if (destination.directory == file.directory)
        return InArchiveFolder(archive, file.directory);
    if (settings.useRcsSubdir && !to.Holds(ARCHIVE_FOLDER))
        mkdirat(to.Fd(), ARCHIVE_FOLDER, 0777);
    return HeldFolder(to, ARCHIVE_FOLDER).Fd() >= 0;
}

wxString MoveFailure(const wxString& from, const wxString& to, int error)
{
    return wxString::Format(_("%s cannot be moved to %s: %s"), from, to,
                            error == EXDEV ? _("it is another file system") : SystemWords(error));
}

// Moves one file and its archive; what was refused goes into problems.
void MoveFile(const ToolSettings& settings, const FileTarget& file, const FileTarget& destination,
              ToolProblems& problems)
{
    const wxString archive = FoundArchive(file.directory, file.name);
    const MoveFolders folders(file, destination);
    const wxString refused = Refusal(file, archive, destination, folders);
    if (!refused.empty()) {
        problems.Refuse(refused);
        return;
    }
    const std::string name = NameBytes(file.name);
    const std::string newName = NameBytes(destination.name);
    const bool working = folders.from.Holds(name);
    if (working && !RenameWithoutReplacing(folders.from, name, folders.to, newName)) {
        problems.Refuse(MoveFailure(file.Path(), destination.Path(), errno));
        return;
    }
    if (archive.empty())
        return;
    const bool intoArchives = IntoArchiveFolder(settings, file, archive, destination, folders.to);
    const HeldFolder toArchives(folders.to, ARCHIVE_FOLDER);
    const HeldFolder& archiveFrom =
        InArchiveFolder(archive, file.directory) ? folders.fromArchives : folders.from;
    const HeldFolder& archiveTo = intoArchives ? toArchives : folders.to;
    const wxString archiveName = destination.name + ARCHIVE_SUFFIX;
    if (RenameWithoutReplacing(archiveFrom, NameBytes(archive.AfterLast('/')), archiveTo,
                               NameBytes(archiveName)))
        return;
    const int error = errno;
    const wxString movedArchive =
        (intoArchives ? ArchiveFolderOf(destination.directory) : destination.directory) + "/" +
        archiveName;
    problems.Refuse(MoveFailure(archive, movedArchive, error));
    if (working && !RenameWithoutReplacing(folders.to, newName, folders.from, name))
        problems.Refuse(wxString::Format(_("%s could not be put back from %s: %s"), file.Path(),
                                         destination.Path(), SystemWords(errno)));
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
