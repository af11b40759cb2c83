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
                        const wxString& revision, const std::string& outputPath, bool keepDate,
                        ToolProblems& problems)
{
    ToolWords arguments;
    if (keepDate)
        arguments.push_back("-M");
    arguments.push_back("-f");
    arguments.push_back(TextWord("-r" + revision));
    arguments.push_back(ArchivePath(file.name, file.directory));
    arguments.push_back(outputPath);
    return RunRcs(settings, "co", arguments, problems).status == 0;
}

bool AddWritePermission(const std::string& path)
{
    const mode_t mask = umask(0);
    umask(mask);
    struct stat st;
    return stat(path.c_str(), &st) == 0 &&
           chmod(path.c_str(), (st.st_mode & 07777) | (0222 & ~mask)) == 0;
}

namespace {

// Checks the revision out into a scratch file of the file's own name in
// folder; the scratch file's path when co wrote it, else empty.
std::string CheckOutToScratch(const ToolSettings& settings, const FileTarget& file,
                              const wxString& revision, const wxString& folder, bool keepDate,
                              ToolProblems& problems)
{
    const std::string scratch = std::string(ToBytes(folder)) + "/" + file.name;
    return CheckOutRevisionTo(settings, file, revision, scratch, keepDate, problems)
               ? scratch
               : std::string();
}

} // namespace

std::string TakeOutRevision(const ToolSettings& settings, const FileTarget& file,
                            const wxString& revision, const wxString& folder,
                            ToolProblems& problems)
{
    const std::string copy =
        std::string(ToBytes(folder)) + "/" + CreateVersionedName(file.name, revision);
    const std::string scratch = CheckOutToScratch(settings, file, revision, folder, true, problems);
    if (!scratch.empty() && rename(scratch.c_str(), copy.c_str()) == 0)
        chmod(copy.c_str(), 0444);
    return copy;
}

// Without -M the saved file carries the time of saving.
SavedRevision SaveRevisionAs(const ToolSettings& settings, const FileTarget& file,
                             const wxString& revision, const wxString& destination)
{
    SavedRevision saved;
    const wxString folder = NewCopyFolder();
    const std::string scratch =
        CheckOutToScratch(settings, file, revision, folder, false, saved.problems);
    if (!scratch.empty() && !AddWritePermission(scratch))
        saved.failure = SystemWords(errno);
    else if (!scratch.empty())
        saved.failure = SystemWords(
            WritingFolder(FolderOfPath(destination)).MoveIn(scratch, NameOfPath(destination)));
    RemoveCopyFolder(folder);
    return saved;
}

SavedRevision SaveTextAs(const std::string& bytes, const wxString& destination)
{
    SavedRevision saved;
    saved.failure = SystemWords(
        WritingFolder(FolderOfPath(destination)).Write(NameOfPath(destination), bytes, 0666, true));
    return saved;
}
