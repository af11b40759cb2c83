// Revisions taken out of their archives with co, into copies and saved
// files.

#include "RevisionCopies.h"

#include "FileFacts.h"
#include "RcsNames.h"
#include "TemporaryFiles.h"
#include "TextBytes.h"
#include "WritingFolder.h"

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

bool CheckOutRevisionTo(const ToolSettings& settings, const FileTarget& file,
                        const wxString& revision, const wxString& outputPath, bool keepDate,
                        ToolProblems& problems)
{
    wxArrayString arguments;
    if (keepDate)
        arguments.Add("-M");
    // Without -f, co would not simply overwrite a writable file already at outputPath.
    arguments.Add("-f");
    // An empty revision leaves a bare "-r", which co takes as the latest revision on the default
    // branch.
    arguments.Add("-r" + revision);
    // Archive and output are both named, so co pairs the two and does not derive one name from the
    // other.
    arguments.Add(ArchivePath(file.name, file.directory));
    arguments.Add(outputPath);
    return RunRcs(settings, "co", arguments, problems).status == 0;
}

bool AddWritePermission(const wxString& path)
{
    // The umask can be read only by setting another, so the old one is put back at once.
    const mode_t mask = umask(0);
    umask(mask);
    const wxCharBuffer bytes = ToBytes(path);
    struct stat st;
    // The mode's own bits are kept and write bits added: 0444 under a umask of 022 gives 0444 |
    // 0200, that is 0644, and under 002 it gives 0664. On failure errno tells why, which
    // SaveRevisionAs reads.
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
    // The rename stays within one folder and replaces an earlier copy even if that is read-only,
    // as it needs write permission on the folder, not on the file. The mode is set only once the
    // copy has its final name.
    if (!scratch.empty() && rename(ToBytes(scratch), ToBytes(copy)) == 0)
        chmod(ToBytes(copy), 0444);
    // Returned whether or not the check-out worked; a caller learns of a refusal from problems.
    return copy;
}

// Without -M the saved file carries the time of saving.
SavedRevision SaveRevisionAs(const ToolSettings& settings, const FileTarget& file,
                             const wxString& revision, const wxString& destination)
{
    SavedRevision saved;
    // A folder made for this one save, so that the scratch file, which bears the file's own name,
    // meets no other.
    const wxString folder = NewCopyFolder();
    const wxString scratch =
        CheckOutToScratch(settings, file, revision, folder, false, saved.problems);
    // When co refused, scratch is empty and neither branch runs: failure stays empty and only
    // problems tells of it, so both have to be looked at. Write permission is added before the
    // move, so the file is already writable when it appears at the destination.
    if (!scratch.empty() && !AddWritePermission(scratch))
        saved.failure = SystemWords(errno);
    else if (!scratch.empty())
        saved.failure = SystemWords(
            WritingFolder(FolderOfPath(destination)).MoveIn(scratch, NameOfPath(destination)));
    // Reached on every outcome, so a scratch file that could not be moved goes with its folder.
    RemoveCopyFolder(folder);
    return saved;
}

SavedRevision SaveTextAs(const std::string& bytes, const wxString& destination)
{
    SavedRevision saved;
    // No tool runs here, so problems stays empty and failure alone tells how the save went.
    saved.failure = SystemWords(
        WritingFolder(FolderOfPath(destination)).Write(NameOfPath(destination), bytes, 0666, true));
    return saved;
}
