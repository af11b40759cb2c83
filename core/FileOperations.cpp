// Check-in and check-out of files, single and batched, with the RCS tools.

#include "FileOperations.h"

#include "FileHistory.h"
#include "KeptOwnership.h"
#include "RevisionWork.h"
#include "ToolBatches.h"
#include "TemporaryFiles.h"
#include "ToolRunner.h"
#include "archive_header.h"
#include "RcsNames.h"
#include "TextBytes.h"

#include <wx/filefn.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/tokenzr.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

AllowedCommands CommandsFor(uint32_t status)
{
    AllowedCommands commands;
    const bool versioned = !(status & STATUS_NOT_VERSIONED);
    const bool mine = status & STATUS_LOCKED_BY_CURRENT_USER;
    const bool edited = versioned && (status & STATUS_WRITABLE) && !mine;
    // A file that differs without the user's lock is compared too, so that
    // an edit made without a lock can be seen before it is locked.
    commands.compare = status & (STATUS_LOCALLY_CHANGED | STATUS_UPDATED_ON_SERVER);
    commands.history = versioned;
    commands.removeLockFile = status & STATUS_ARCHIVE_BUSY;
    if (commands.removeLockFile)
        return commands;
    commands.checkIn = !versioned || mine || edited;
    commands.checkOut = versioned && !mine;
    // Also for a read-only file that differs (root writes one without a
    // lock): the lock keeps the edit, to be checked in.
    commands.lock = versioned && !mine && !HeadLockedBySomeoneElse(status) &&
                    (edited || (status & STATUS_UPDATED_ON_SERVER));
    commands.revert =
        versioned &&
        (mine || edited ||
         (status & (STATUS_LOCALLY_CHANGED | STATUS_UPDATED_ON_SERVER | STATUS_MISSING)));
    commands.breakLock = LockedBySomeoneElseOnly(status);
    commands.rename = true;
    commands.keywordMode = versioned;
    commands.insertIdLine = (mine || !versioned) && !(status & STATUS_MISSING);
    return commands;
}

AllowedCommands CommandsForAll(const std::vector<uint32_t>& statuses)
{
    AllowedCommands commands;
    if (statuses.empty())
        return commands;
    commands = {true, true, true, statuses.size() == 1, true, true, true, true, true, true, true};
    for (uint32_t status : statuses) {
        const AllowedCommands fits = CommandsFor(status);
        commands.checkIn &= fits.checkIn;
        commands.checkOut &= fits.checkOut;
        commands.compare &= fits.compare;
        commands.history &= fits.history;
        commands.lock &= fits.lock;
        commands.revert &= fits.revert;
        commands.breakLock &= fits.breakLock;
        commands.removeLockFile &= fits.removeLockFile;
        commands.rename &= fits.rename;
        commands.keywordMode &= fits.keywordMode;
        commands.insertIdLine &= fits.insertIdLine;
    }
    return commands;
}

bool HasBinaryExtension(const wxString& fileName, const wxString& extensions)
{
    const int dot = fileName.Find('.', true);
    // Only the last dot counts: "a.tar.gz" gives "gz", ".profile" has no extension. "name." gives
    // an empty one, which matches nothing since the tokenizer skips empty tokens.
    if (dot == wxNOT_FOUND || dot == 0)
        return false;
    const wxString extension = fileName.Mid(dot + 1);
    wxStringTokenizer tokens(extensions, " \t\r\n", wxTOKEN_STRTOK);
    while (tokens.HasMoreTokens()) {
        if (tokens.GetNextToken().IsSameAs(extension, false))
            return true;
    }
    return false;
}

namespace {

// A FIFO or directory where the archive belongs: the step is refused here
// in the tools' own words rather than run.
bool RefuseUnusableArchive(const FileTarget& file, ToolProblems& problems)
{
    char archive[PATH_MAX];
    // Only an unusable archive place is refused. A missing archive passes, as it must for a new
    // file.
    if (find_archive(ToBytes(file.directory + "/"), ToBytes(file.name), archive, sizeof archive) !=
        ARCHIVE_FOUND_UNUSABLE)
        return false;
    problems.Refuse("`" + FromBytes(archive) + "' is not a regular file");
    return true;
}

// Runs the tool over the groups' files, many to a run; false when the tool
// cannot be started.
bool RunGroups(const ToolSettings& settings, const wxString& tool,
               const std::vector<BatchGroup>& groups, const std::vector<wxArrayString>& arguments,
               ToolProblems& problems)
{
    // The groups hold indexes into arguments, so arguments needs one entry for each file of the
    // operation, in the files' order.
    return RunBatches(settings, tool, GroupRuns(groups, arguments), problems);
}

// Runs the tool with the options over every file, many to a run; false
// when the tool cannot be started.
bool RunOverAll(const ToolSettings& settings, const wxString& tool,
                std::initializer_list<wxString> options, const std::vector<FileTarget>& files,
                ToolProblems& problems)
{
    return RunGroups(settings, tool, {EveryFile(ToolArguments(options), files.size())},
                     PathArguments(files), problems);
}

// The files of a group.
std::vector<FileTarget> FilesOf(const std::vector<FileTarget>& files, const BatchGroup& group)
{
    std::vector<FileTarget> grouped;
    for (size_t i : group.files)
        grouped.push_back(files[i]);
    return grouped;
}

// The same for an operation of that one run.
ToolProblems RunOverAll(const ToolSettings& settings, const wxString& tool,
                        std::initializer_list<wxString> options,
                        const std::vector<FileTarget>& files)
{
    ToolProblems problems;
    RunOverAll(settings, tool, options, files, problems);
    return problems;
}

} // namespace

// The tool itself puts a new archive into the RCS subdirectory whenever
// that directory exists.
void MakeRcsSubdirectory(const ToolSettings& settings, const wxString& directory)
{
    const wxString rcsDir = ArchiveFolderOf(directory);
    if (settings.useRcsSubdir && !wxDirExists(rcsDir)) {
        // A directory that cannot be made leaves the archive beside the
        // file; that is no reason to stop.
        wxLogNull quiet;
        wxMkdir(rcsDir, 0777);
    }
}

ToolProblems CheckInFiles(const ToolSettings& settings, const std::vector<FileTarget>& files,
                          const CheckInChoices& choices,
                          const std::function<bool(const FileTarget&)>& storeAsBinary,
                          const HolderNotice& notice)
{
    ToolProblems problems;
    const std::vector<wxArrayString> paths = PathArguments(files);
    const wxString description =
        "-t-" + (choices.description.empty() ? wxString("(no description)") : choices.description);
    BatchGroup newText = {ToolArguments({"-i", description}), {}};
    BatchGroup newBinary = {ToolArguments({"-i", "-kb", description}), {}};
    const wxArrayString lockOptions =
        choices.keepLocked ? ToolArguments({"-l", "-M"}) : wxArrayString();
    BatchGroup changed = {lockOptions, {}};
    if (!choices.text.empty())
        changed.head.Add("-m" + choices.text);
    BatchGroup others = {lockOptions, {}};
    // A file checked out for work on a revision other than the head: ci
    // builds on that revision and leaves its copy itself, since a co
    // afterwards would give the head.
    BatchGroup offHead = {choices.keepLocked ? lockOptions : ToolArguments({"-u"}), {}};
    if (!choices.text.empty())
        offHead.head.Add("-m" + choices.text);
    if (!choices.revision.empty())
        for (BatchGroup* deposit : {&changed, &others, &offHead})
            deposit->head.Add("-r" + choices.revision);
    BatchGroup deposited = {ToolArguments({"-M", "-u"}), {}};
    BatchGroup unlock = {ToolArguments({"-M", "-u"}), {}};
    BatchGroup lock = {ToolArguments({"-l"}), {}};
    const std::vector<wxString> ownLocks = OwnLocksOfUnlockedHeads(settings, files, problems);
    for (size_t i = 0; i < files.size(); ++i) {
        const FileTarget& file = files[i];
        if (RefuseUnusableArchive(file, problems))
            continue;
        if (file.status & STATUS_NOT_VERSIONED) {
            MakeRcsSubdirectory(settings, file.directory);
            (storeAsBinary(file) ? newBinary : newText).files.push_back(i);
        }
        if (!ownLocks[i].empty()) {
            offHead.files.push_back(i);
            continue;
        }
        if (TakesLockFirst(file.status)) {
            if (HeadLockedBySomeoneElse(file.status))
                unlock.files.push_back(i);
            lock.files.push_back(i);
        }
        (DiffersFromHead(file.status) ? changed : others).files.push_back(i);
        deposited.files.push_back(i);
    }
    const KeptOwnership kept(files);
    // A tool that cannot start stops the rest.
    const bool unlocked =
        RunGroups(settings, "rcs", {newText, newBinary, unlock, lock}, paths, problems);
    if (unlocked && RunGroups(settings, "ci", {changed, others, offHead}, paths, problems) &&
        !choices.keepLocked)
        RunGroups(settings, "co", {deposited}, paths, problems);
    kept.Restore(problems);
    if (unlocked)
        TellHolders(LocksBroken(FilesOf(files, unlock)), notice, problems);
    return problems;
}

std::vector<wxString> OwnLocksOfUnlockedHeads(const ToolSettings& settings,
                                              const std::vector<FileTarget>& files,
                                              ToolProblems& problems)
{
    std::vector<FileTarget> asked;
    // Remembers where each asked file stood: if only files 1 and 3 of four are asked, found[0]
    // goes to locks[1] and found[1] to locks[3], and the others stay empty.
    std::vector<size_t> index;
    for (size_t i = 0; i < files.size(); ++i)
        if (TakesLockFirst(files[i].status) || OwnLockOffHead(files[i].status)) {
            asked.push_back(files[i]);
            index.push_back(i);
        }
    std::vector<wxString> locks(files.size());
    // New files and those with the user's lock on the head need no answer, so a set of only these
    // costs no tool run.
    if (asked.empty())
        return locks;
    const std::vector<wxString> found = OwnLockedRevisions(settings, asked, problems);
    for (size_t i = 0; i < asked.size(); ++i)
        locks[index[i]] = found[i];
    return locks;
}

std::vector<NewRevision> RevisionsCheckInCreates(const ToolSettings& settings,
                                                 const std::vector<FileTarget>& files,
                                                 ToolProblems& problems)
{
    const std::vector<wxString> locks = OwnLocksOfUnlockedHeads(settings, files, problems);
    std::vector<NewRevision> created(files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        if (locks[i].empty())
            continue;
        // Unlike the lock query above, this runs rlog once per file, but only for files with such
        // a lock; the others keep a default NewRevision.
        const FileHistory history = ReadFileHistory(settings, files[i]);
        created[i] = RevisionCheckInCreates(history.log, locks[i]);
    }
    return created;
}

ToolProblems CheckInFile(const ToolSettings& settings, const FileTarget& file,
                         const CheckInChoices& choices)
{
    // choices.binary counts only on this path; CheckInFiles asks the callback instead, and only
    // for new files.
    return CheckInFiles(settings, {file}, choices,
                        [&choices](const FileTarget&) { return choices.binary; });
}

bool LockedBySomeoneElseOnly(uint32_t status)
{
    // Masks both bits and compares, so a file carrying the user's lock as well as someone else's
    // gives false, as does one with no lock.
    return (status & (STATUS_LOCKED_BY_CURRENT_USER | STATUS_LOCKED_BY_SOMEONE_ELSE)) ==
           STATUS_LOCKED_BY_SOMEONE_ELSE;
}

bool HeadLockedBySomeoneElse(uint32_t status)
{
    return LockedBySomeoneElseOnly(status) && !(status & STATUS_LOCK_ON_OTHER_REVISION);
}

bool DiffersFromHead(uint32_t status)
{
    // Either bit alone is enough.
    return status & (STATUS_LOCALLY_CHANGED | STATUS_UPDATED_ON_SERVER);
}

bool OwnLockOffHead(uint32_t status)
{
    return (status & STATUS_LOCKED_BY_CURRENT_USER) && (status & STATUS_LOCK_ON_OTHER_REVISION);
}

bool TakesLockFirst(uint32_t status)
{
    // A status of 0, versioned and unlocked, gives true. Someone else's lock makes no difference
    // here; callers deal with it separately.
    return !(status & (STATUS_NOT_VERSIONED | STATUS_LOCKED_BY_CURRENT_USER));
}

bool HasUncheckedChanges(const wxString& path)
{
    const wxCharBuffer bytes = ToBytes(path);
    struct stat st;
    if (stat(bytes, &st) != 0 || !(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)))
        return false;
    ArchiveHeader header;
    return ReadArchiveHeader(bytes, nullptr, 0, &header) == ARCHIVE_OK &&
           (header.status & (STATUS_LOCALLY_CHANGED | STATUS_UPDATED_ON_SERVER));
}

ToolProblems CheckOutFiles(const ToolSettings& settings, const std::vector<FileTarget>& files,
                           bool lock, const HolderNotice& notice)
{
    ToolProblems problems;
    const std::vector<wxArrayString> paths = PathArguments(files);
    // -M: without it the tool would ask on a terminal that is not there
    // and refuse; the holder is told afterwards.
    BatchGroup unlock = {ToolArguments({"-M", "-u"}), {}};
    BatchGroup checkOut = {ToolArguments({"-f", lock ? "-l" : "-r"}), {}};
    for (size_t i = 0; i < files.size(); ++i) {
        if (lock && HeadLockedBySomeoneElse(files[i].status))
            unlock.files.push_back(i);
        checkOut.files.push_back(i);
    }
    const KeptOwnership kept(files);
    const bool unlocked = RunGroups(settings, "rcs", {unlock}, paths, problems);
    if (unlocked)
        RunGroups(settings, "co", {checkOut}, paths, problems);
    kept.Restore(problems);
    if (unlocked)
        TellHolders(LocksBroken(FilesOf(files, unlock)), notice, problems);
    return problems;
}

ToolProblems LockFiles(const ToolSettings& settings, const std::vector<FileTarget>& files)
{
    return RunOverAll(settings, "rcs", {"-l"}, files);
}

ToolProblems RevertFiles(const ToolSettings& settings, const std::vector<FileTarget>& files)
{
    ToolProblems problems;
    // A lock of the user's on another revision (a check-out for work) goes
    // back too: co gives back only the head's.
    const std::vector<wxString> ownLocks = OwnLocksOfUnlockedHeads(settings, files, problems);
    std::vector<RevisionFile> otherLocks;
    for (size_t i = 0; i < files.size(); ++i)
        if (!ownLocks[i].empty())
            otherLocks.push_back({ownLocks[i], wxArrayString(1, files[i].Path())});
    // Names the revision, since the lock is not on the head: a lock on 1.2 gives -u1.2.
    const auto unlock = [](const wxString& revision) { return "-u" + revision; };
    // If rcs cannot be started the method ends here, before co -f overwrites anything, so the
    // local changes stay.
    if (!otherLocks.empty() &&
        !RunBatches(settings, "rcs", BatchRuns(ToolArguments({"-q"}), unlock, otherLocks),
                    problems))
        return problems;
    const KeptOwnership kept(files);
    // Covers every file, including those whose other lock was just given back. The result is not
    // needed, as only the restoring follows.
    RunOverAll(settings, "co", {"-f", "-u"}, files, problems);
    kept.Restore(problems);
    return problems;
}

// -M: without it the tool would ask on a terminal that is not there; the
// holders are told afterwards.
ToolProblems BreakLocks(const ToolSettings& settings, const std::vector<FileTarget>& files,
                        const HolderNotice& notice)
{
    ToolProblems problems;
    if (RunOverAll(settings, "rcs", {"-M", "-u"}, files, problems))
        TellHolders(LocksBroken(files), notice, problems);
    return problems;
}

ArchiveLockFile LockFileOfFile(const FileTarget& file)
{
    char archive[PATH_MAX];
    if (find_archive(ToBytes(file.directory + "/"), ToBytes(file.name), archive, sizeof archive) ==
        ARCHIVE_FOUND_NONE)
        return {};
    // The path is filled in whether or not a lock file stands there; since is 0 when none does.
    return {FromBytes(LockFileOf(archive).c_str()), LockFileSince(archive)};
}

ToolProblems RemoveStaleLockFiles(const std::vector<FileTarget>& files, int64_t now)
{
    ToolProblems problems;
    for (const FileTarget& file : files) {
        // Looked at afresh rather than taken from file.status, since a tool may have taken or
        // released the archive after the status was read.
        const ArchiveLockFile lockFile = LockFileOfFile(file);
        // A since of 0 is never stale, so a lock file already gone is refused here. One exactly
        // StaleLockSeconds old also stays: the age must be greater.
        if (!LockFileStale(lockFile.since, now))
            problems.Refuse(wxString::Format(_("%s: no stale lock file to remove"), file.Path()));
        else if (unlink(ToBytes(lockFile.path)) != 0)
            problems.Refuse(wxString::Format(_("%s: cannot remove: %s"), lockFile.path,
                                             wxString(strerror(errno))));
    }
    return problems;
}
