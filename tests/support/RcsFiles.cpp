// Making files in given states with the real RCS tools.

#include "RcsFiles.h"

#include "TestEnvironment.h"

#include <sys/stat.h>
#include <unistd.h>

// Builds files under version control on disk by running the real RCS programs. MakeRcsFiles writes
// a file's content and passes its path to BringIntoState, which checks it in through
// CheckInFirstRevision, unless it is to stay unversioned, and then locks, edits or deletes the
// working copy as the state asks. RunRcs reports a failing tool as a fatal gtest assertion, which
// returns from RunRcs itself and not from its callers.
void RunRcs(const std::vector<std::string>& argv, const std::string& user)
{
    std::vector<std::string> command = argv;
    command[0] = "/usr/bin/" + argv[0];
    const ToolResult result = RunProgram(command, {{"LOGNAME", user}, {"USER", user}});
    ASSERT_EQ(result.status, 0) << argv[0] << " failed:\n" << result.output;
}

namespace {

void CheckInFirstRevision(const std::string& path, bool keepLock, bool binary)
{
    if (binary)
        RunRcs({"rcs", "-q", "-i", "-kb", "-t-Description", path}, TestUser);
    RunRcs({"ci", "-q", keepLock ? "-l" : "-u", "-t-Description", "-mFirst revision", path},
           TestUser);
}

void BringIntoState(const std::string& path, const RcsFile& file)
{
    switch (file.state) {
    case FileState::NotVersioned:
        return;
    case FileState::Unmodified:
    case FileState::Binary:
        CheckInFirstRevision(path, false, file.state == FileState::Binary);
        return;
    case FileState::LockedUnchanged:
        CheckInFirstRevision(path, true, false);
        return;
    case FileState::LockedChanged:
        CheckInFirstRevision(path, true, false);
        AppendToFile(path, "an edit\n");
        return;
    case FileState::LockedByOther:
        CheckInFirstRevision(path, false, false);
        RunRcs({"co", "-q", "-f", "-l", path}, OtherUser);
        return;
    case FileState::ChangedUnlocked:
        CheckInFirstRevision(path, false, false);
        // The check-in with -u leaves the working file read-only, so an ordinary user could not
        // append to it without this.
        chmod(path.c_str(), 0644);
        AppendToFile(path, "an edit\n");
        return;
    case FileState::Missing:
        CheckInFirstRevision(path, false, false);
        unlink(path.c_str());
        return;
    }
}

} // namespace

void MakeRcsFiles(const std::string& dir, const std::vector<RcsFile>& files, ArchivePlace place)
{
    MakeDirectory(dir);
    // The tools put an archive into RCS when that folder exists and beside the file otherwise, so
    // it has to be there before the first check-in.
    if (place == ArchivePlace::RcsSubdirectory)
        MakeDirectory(dir + "/RCS");
    for (const RcsFile& file : files) {
        const std::string path = dir + "/" + file.name;
        WriteFile(path, file.content);
        BringIntoState(path, file);
    }
}
