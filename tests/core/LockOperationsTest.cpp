// Tests of the lock commands, stale lock files and the owner, group and
// mode kept across the tools, against the real RCS tools and rlog.

#include "FileOperations.h"
#include "FolderReading.h"
#include "KeptOwnership.h"
#include "ListedRows.h"
#include "Process.h"
#include "RcsFiles.h"
#include "RecordingTools.h"
#include "TestEnvironment.h"
#include "TreeWalk.h"
#include "WorkingDirectory.h"

#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

namespace {

class LockOperationsTest : public TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        m_dir = Path("work");
        m_tools = std::make_unique<RecordingTools>(Path("tools"));
        m_settings.rcsDir = wxString::FromUTF8(m_tools->Dir());
    }

    // The files as the list targets them, from a listing of the whole tree.
    std::vector<FileTarget> Targets(const std::vector<std::string>& files)
    {
        WorkingDirectory listed;
        listed.BeginTree(wxString::FromUTF8(m_dir));
        for (const std::string& folder : {std::string(), std::string("a"), std::string("b")}) {
            FolderRows rows{folder, {}, {}, false};
            const std::string dir = folder.empty() ? m_dir + "/" : m_dir + "/" + folder + "/";
            std::vector<std::string> names;
            ListFolder(dir, names);
            RowReader reader;
            for (const std::string& name : names) {
                FileRow row;
                row.folder = folder;
                row.name = name;
                reader.Read(dir, row, nullptr);
                rows.rows.push_back(row);
            }
            const auto ignore = [](size_t) {};
            listed.AddFolder(std::move(rows), {ignore, ignore, ignore});
        }
        std::vector<FileTarget> targets;
        for (const std::string& file : files) {
            const size_t row = listed.Find(file);
            EXPECT_NE(row, WorkingDirectory::npos) << file;
            if (row != WorkingDirectory::npos)
                targets.push_back(listed.Target(row));
        }
        return targets;
    }

    std::string File(const std::string& name) const { return m_dir + "/" + name; }

    std::string m_dir;
    std::unique_ptr<RecordingTools> m_tools;
    ToolSettings m_settings;
};

std::string Rlog(const std::string& path)
{
    return RunProgram({"/usr/bin/rlog", "-h", path}).output;
}

// The locks line and the lines under it, up to the access list.
std::string LocksOf(const std::string& path)
{
    const std::string log = Rlog(path);
    const size_t from = log.find("locks:");
    const size_t to = log.find("access list:");
    return from == std::string::npos || to == std::string::npos ? log : log.substr(from, to - from);
}

struct stat StatOf(const std::string& path)
{
    struct stat st
    {
    };
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
    return st;
}

const char* const NoLocks = "locks: strict\n";

std::string LockedBy(const char* user)
{
    return std::string("locks: strict\n\t") + user + ": 1.1\n";
}

} // namespace

// A file edited without a check-out, in two folders: one rcs run locks both
// heads, and the working files stay exactly as they were.
TEST_F(LockOperationsTest, LockTakesTheHeadsAndLeavesTheWorkingFiles)
{
    MakeRcsFiles(m_dir + "/a", {{"x.conf", FileState::ChangedUnlocked}});
    MakeRcsFiles(m_dir + "/b", {{"y.conf", FileState::ChangedUnlocked}});
    const std::vector<FileTarget> files = Targets({"a/x.conf", "b/y.conf"});
    ASSERT_EQ(files.size(), 2u);
    for (const FileTarget& file : files)
        EXPECT_TRUE(CommandsFor(file.status).lock) << file.name;
    const struct stat before = StatOf(File("a/x.conf"));

    const ToolProblems problems = LockFiles(m_settings, files);

    EXPECT_FALSE(problems.Any());
    EXPECT_EQ(m_tools->Runs(),
              (std::vector<RecordedRun>{{"rcs", "-l", File("a/x.conf"), File("b/y.conf")}}));
    EXPECT_EQ(LocksOf(File("a/x.conf")), LockedBy(TestUser));
    EXPECT_EQ(LocksOf(File("b/y.conf")), LockedBy(TestUser));
    const struct stat after = StatOf(File("a/x.conf"));
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(ReadFile(File("a/x.conf")), "first line\nsecond line\nan edit\n");
    for (const FileTarget& file : Targets({"a/x.conf", "b/y.conf"}))
        EXPECT_EQ(file.status & (STATUS_LOCALLY_CHANGED | STATUS_LOCKED_BY_CURRENT_USER),
                  uint32_t(STATUS_LOCALLY_CHANGED | STATUS_LOCKED_BY_CURRENT_USER));
}

// ci refuses a file without the user's lock ("no lock set by"): the
// check-in takes the lock first, breaking someone else's (the dialog asked),
// and deposits the edits of both files with the message.
TEST_F(LockOperationsTest, CheckInTakesTheLockFirst)
{
    MakeRcsFiles(m_dir + "/a", {{"edited.c", FileState::ChangedUnlocked}});
    MakeRcsFiles(m_dir + "/b", {{"theirs.c", FileState::LockedByOther}});
    AppendToFile(File("b/theirs.c"), "their edit\n");
    const std::vector<FileTarget> files = Targets({"a/edited.c", "b/theirs.c"});
    ASSERT_EQ(files.size(), 2u);
    for (const FileTarget& file : files) {
        EXPECT_TRUE(TakesLockFirst(file.status)) << file.name;
        EXPECT_TRUE(CommandsFor(file.status).checkIn) << file.name;
    }

    CheckInChoices choices;
    choices.text = "Edited in place";
    const ToolProblems problems =
        CheckInFiles(m_settings, files, choices, [](const FileTarget&) { return false; });

    EXPECT_FALSE(problems.Any()) << (problems.Lines().empty() ? "" : problems.Lines()[0]);
    const std::string edited = File("a/edited.c"), theirs = File("b/theirs.c");
    // One rlog over both asks whether the user holds a lock on another
    // revision of either (a check-out for work); nobody does.
    EXPECT_EQ(m_tools->Runs(), (std::vector<RecordedRun>{
                                   {"rlog", "-h", edited, theirs},
                                   {"rcs", "-M", "-u", theirs},
                                   {"rcs", "-l", edited, theirs},
                                   {"ci", "-mEdited in place", edited, theirs},
                                   {"co", "-M", "-u", edited, theirs},
                               }));
    for (const std::string& path : {edited, theirs}) {
        SCOPED_TRACE(path);
        const std::string log = RunProgram({"/usr/bin/rlog", path}).output;
        EXPECT_NE(log.find("head: 1.2\n"), std::string::npos) << log;
        EXPECT_NE(log.find("Edited in place\n"), std::string::npos) << log;
        EXPECT_EQ(LocksOf(path), NoLocks);
        EXPECT_FALSE(StatOf(path).st_mode & S_IWUSR);
    }
    EXPECT_EQ(ReadFile(theirs), "first line\nsecond line\ntheir edit\n");
}

// Revert puts back the head revision of a locked, changed file (giving the
// lock back), of a file edited without the lock and of a missing one, in two
// folders with one co run; all read-only afterwards.
TEST_F(LockOperationsTest, RevertPutsBackTheHeadAndGivesBackTheLock)
{
    MakeRcsFiles(m_dir + "/a",
                 {{"mine.c", FileState::LockedChanged}, {"gone.c", FileState::Missing}});
    MakeRcsFiles(m_dir + "/b", {{"edited.c", FileState::ChangedUnlocked}});
    const std::vector<FileTarget> files = Targets({"a/gone.c", "a/mine.c", "b/edited.c"});
    ASSERT_EQ(files.size(), 3u);

    const ToolProblems problems = RevertFiles(m_settings, files);

    EXPECT_FALSE(problems.Any());
    EXPECT_TRUE(problems.NotKeptLines().empty());
    // One rlog asks whether the user holds a lock on another revision of
    // the files whose head they do not hold; nobody does here.
    EXPECT_EQ(m_tools->Runs(),
              (std::vector<RecordedRun>{
                  {"rlog", "-h", File("a/gone.c"), File("b/edited.c")},
                  {"co", "-f", "-u", File("a/gone.c"), File("a/mine.c"), File("b/edited.c")}}));
    for (const char* name : {"a/gone.c", "a/mine.c", "b/edited.c"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ReadFile(File(name)), "first line\nsecond line\n");
        EXPECT_EQ(LocksOf(File(name)), NoLocks);
        EXPECT_FALSE(StatOf(File(name)).st_mode & S_IWUSR);
    }
}

// Breaking a lock checks nothing out: the holder's working file stays as it
// is, and rlog shows no lock.
TEST_F(LockOperationsTest, BreakLocksLeavesTheWorkingFilesAlone)
{
    MakeRcsFiles(m_dir + "/a", {{"x.c", FileState::LockedByOther}});
    MakeRcsFiles(m_dir + "/b", {{"y.c", FileState::LockedByOther}});
    AppendToFile(File("a/x.c"), "their edit\n");
    const std::vector<FileTarget> files = Targets({"a/x.c", "b/y.c"});
    ASSERT_EQ(files.size(), 2u);
    const struct stat before = StatOf(File("a/x.c"));

    const ToolProblems problems = BreakLocks(m_settings, files);

    EXPECT_FALSE(problems.Any());
    EXPECT_EQ(m_tools->Runs(),
              (std::vector<RecordedRun>{{"rcs", "-M", "-u", File("a/x.c"), File("b/y.c")}}));
    EXPECT_EQ(LocksOf(File("a/x.c")), NoLocks);
    EXPECT_EQ(LocksOf(File("b/y.c")), NoLocks);
    EXPECT_EQ(StatOf(File("a/x.c")).st_ino, before.st_ino);
    EXPECT_EQ(ReadFile(File("a/x.c")), "first line\nsecond line\ntheir edit\n");
}

// The holder of a lock broken with a notice by mail gets one mail, through
// sendmail -oi -t; a file's name that holds a line break stays on the
// subject's line, so that it adds no header (and no recipient) to the mail.
TEST_F(LockOperationsTest, TheHolderIsMailedAndAFilesNameAddsNoHeader)
{
    const RecordingMailer mailer(Path("mail"));
    const std::string name = "x.c\nBcc: eve";
    MakeRcsFiles(m_dir, {{name, FileState::LockedByOther}});
    const std::vector<FileTarget> files = Targets({name});
    ASSERT_EQ(files.size(), 1u);

    const ToolProblems problems = BreakLocks(m_settings, files, {true, "Release tonight"});

    EXPECT_FALSE(problems.Any());
    EXPECT_EQ(LocksOf(File(name)), NoLocks);
    EXPECT_EQ(mailer.Runs(), (std::vector<RecordedRun>{{"sendmail", "-oi", "-t"}}));
    ASSERT_EQ(mailer.Messages().size(), 1u);
    EXPECT_EQ(mailer.Messages()[0], std::string("To: ") + OtherUser +
                                        "\nSubject: Broken lock on x.c Bcc: eve,v\n\nYour lock on "
                                        "revision 1.1 of file " +
                                        m_dir + "/RCS/" + name + ",v\nhas been broken by " +
                                        TestUser + " for the following reason:\nRelease tonight\n");
}

namespace {

// Starts ci on the file with a pipe for its standard input, where it waits
// for the log message while it holds the archive's lock file, and kills it
// there once the lock file is in place.
bool KillCheckInHoldingTheLock(const std::string& path, const std::string& lockFile)
{
    int input[2];
    if (pipe2(input, O_CLOEXEC) != 0)
        return false;
    ProcessGroup checkIn({"/usr/bin/ci", path}, {}, {input[0], -1, -1});
    close(input[0]);
    for (int wait = 0; wait < 3000 && checkIn.Started() && !PathExists(lockFile); ++wait)
        usleep(10000);
    checkIn.Signal(SIGKILL);
    checkIn.WaitForExit(std::chrono::seconds(30));
    close(input[1]);
    return PathExists(lockFile);
}

void AgeBy(const std::string& path, time_t seconds)
{
    const struct stat st = StatOf(path);
    const struct utimbuf times = {st.st_atime - seconds, st.st_mtime - seconds};
    utime(path.c_str(), &times);
}

} // namespace

// A killed ci leaves ",f.c," beside the archive and every tool refuses the
// archive. For its first minute the row reads as before (a tool at work
// holds the file that long); then the archive is busy, the only command is
// removing the lock file, and once it is gone the tools work again.
TEST_F(LockOperationsTest, AKilledToolLeavesALockFileThatTurnsStale)
{
    MakeRcsFiles(m_dir, {{"f.c", FileState::LockedChanged}});
    const std::string lockFile = m_dir + "/RCS/,f.c,";
    ASSERT_TRUE(KillCheckInHoldingTheLock(File("f.c"), lockFile));
    const ToolResult refused = RunProgram({"/usr/bin/co", "-l", File("f.c")});
    EXPECT_NE(refused.output.find("is in use"), std::string::npos) << refused.output;

    WorkingDirectory listed;
    KnownRows known;
    ASSERT_TRUE(ListInto(listed, m_dir, false, &known));
    ASSERT_EQ(listed.Count(), 1u) << "the lock file is no row";
    const time_t now = time(nullptr);
    EXPECT_NE(listed.Row(0).lockFileSince, 0);
    EXPECT_FALSE(listed.Row(0).status & STATUS_ARCHIVE_BUSY);
    EXPECT_TRUE(known.AnyYoungLockFile());
    // What a look at the rows finds, taken in as the window takes it: the
    // names of the rows read again.
    const auto taken = [&listed](FoundRows& found) {
        std::vector<std::string> names;
        for (const FileRow& row : found.changed)
            names.push_back(row.name);
        TakeFound(listed, found, {[](size_t) {}, [](size_t) {}, [](size_t) {}});
        return names;
    };
    FoundRows found;
    known.RefreshAged(now, found);
    EXPECT_TRUE(taken(found).empty());
    EXPECT_TRUE(RemoveStaleLockFiles({listed.Target(0)}, now).Any()) << "too young to remove";
    EXPECT_TRUE(PathExists(lockFile));

    known.RefreshAged(now + StaleLockSeconds + 1, found);
    EXPECT_EQ(taken(found), std::vector<std::string>{"f.c"});
    // Read afresh at the real time, the lock file is still young.
    EXPECT_FALSE(listed.Row(0).status & STATUS_ARCHIVE_BUSY);
    AgeBy(lockFile, StaleLockSeconds + 5);
    known.RefreshFolder("", found);
    EXPECT_EQ(taken(found), std::vector<std::string>{"f.c"});
    EXPECT_FALSE(known.AnyYoungLockFile()) << "stale now: the row cannot turn busy again";
    const FileTarget busy = listed.Target(0);
    ASSERT_TRUE(busy.status & STATUS_ARCHIVE_BUSY);
    const AllowedCommands allowed = CommandsFor(busy.status);
    EXPECT_TRUE(allowed.removeLockFile);
    EXPECT_FALSE(allowed.checkIn || allowed.checkOut || allowed.revert || allowed.lock);
    EXPECT_EQ(LockFileOfFile(busy).path, wxString::FromUTF8(lockFile));

    const ToolProblems removed = RemoveStaleLockFiles({busy}, time(nullptr));
    EXPECT_FALSE(removed.Any());
    EXPECT_FALSE(PathExists(lockFile));
    known.RefreshFolder("", found);
    EXPECT_EQ(taken(found), std::vector<std::string>{"f.c"});
    EXPECT_FALSE(listed.Row(0).status & STATUS_ARCHIVE_BUSY);
    EXPECT_EQ(RunProgram({"/usr/bin/ci", "-q", "-u", "-mAfter", File("f.c")}).status, 0);
}

// A walk of a tree finds stale lock files in every folder, in the archive
// folder or beside the archive; a lock file beside its archive is no row,
// while a file of such a name without an archive is one.
TEST_F(LockOperationsTest, ATreeWalkFindsStaleLockFilesWhereverTheArchivesAre)
{
    MakeRcsFiles(m_dir + "/a",
                 {{"in.c", FileState::Unmodified}, {"idle.c", FileState::Unmodified}});
    MakeRcsFiles(m_dir + "/b", {{"beside.c", FileState::Unmodified}}, ArchivePlace::BesideFile);
    for (const std::string& lockFile : {m_dir + "/a/RCS/,in.c,", m_dir + "/b/,beside.c,"}) {
        WriteFile(lockFile, "");
        const time_t longAgo = time(nullptr) - 600;
        const struct utimbuf times = {longAgo, longAgo};
        utime(lockFile.c_str(), &times);
    }
    WriteFile(m_dir + "/b/,other,", "a file of that name, no archive's\n");

    std::vector<std::string> shown;
    WalkTree(m_dir + "/", "",
             {[] { return false; },
              {},
              [&shown](FolderRows folder) {
                  for (const FileRow& row : folder.rows)
                      shown.push_back(folder.folder + "/" + row.name +
                                      (row.status & STATUS_ARCHIVE_BUSY ? " busy" : ""));
              }});
    EXPECT_EQ(shown, (std::vector<std::string>{"a/idle.c", "a/in.c busy", "b/,other,",
                                               "b/beside.c busy"}));
}

// The mode a rewritten file gets back: the bits it had, but the write bits
// as the lock sets them.
TEST(KeptModeTest, EveryBitButTheOwnersWriteBitComesBack)
{
    const struct
    {
        mode_t before, written, kept;
    } cases[] = {
        {0640, 0644, 0640},   // locked: as before
        {0640, 0444, 0440},   // unlocked: read-only, others still shut out
        {0664, 0644, 0664},   // group write while locked
        {0664, 0444, 0444},   // but not on a read-only copy
        {02750, 0755, 02750}, // set-group-id and execute kept
        {0755, 0444, 0555},   // execute kept
        {04711, 0755, 04711}, // set-user-id
        {01644, 0644, 01644}, // sticky
        {0400, 0644, 0600},   // the lock's write bit, even where it was not
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeptMode(c.before, c.written), c.kept)
            << std::oct << c.before << " written " << c.written;
}

namespace {

const uid_t OtherUid = 4242;
const uid_t OwnerUid = 4444;
const gid_t SharedGid = 4343;

// Who runs the command: root, or OtherUid in or not in SharedGid.
enum class Runner
{
    Root,
    UserInGroup,
    UserNotInGroup,
};

std::vector<std::string> ProbeCommand(Runner runner, const std::string& command,
                                      const std::string& dir, const std::string& name)
{
    std::vector<std::string> argv;
    if (runner != Runner::Root) {
        argv = {"/usr/bin/setpriv", "--reuid=" + std::to_string(OtherUid),
                "--regid=" + std::to_string(OtherUid)};
        argv.push_back(runner == Runner::UserInGroup ? "--groups=" + std::to_string(SharedGid)
                                                     : std::string("--clear-groups"));
        argv.push_back("--");
    }
    for (const std::string& word : {std::string(KESTROW_OWNERSHIP_PROBE), command, dir, name})
        argv.push_back(word);
    return argv;
}

} // namespace

// The tools write a new working file owned by whoever runs them, in their
// group, with the archive's mode. Afterwards root puts back owner and group,
// a user a group of theirs; the mode always, write bits as the lock sets
// them. What could not be put back is said, file by file.
TEST_F(LockOperationsTest, OwnerGroupAndModeAreKeptAsFarAsTheUserMay)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to make files of other users and to run as them";
    const struct
    {
        const char* name;
        Runner runner;
        FileState state;
        uid_t owner;
        mode_t mode;
        const char* command;
        uid_t keptOwner;
        gid_t keptGroup;
        mode_t keptMode;
        std::vector<std::string> said;
    } cases[] = {
        {"root checks out a user's file",
         Runner::Root,
         FileState::Unmodified,
         OwnerUid,
         0440,
         "checkout",
         OwnerUid,
         SharedGid,
         0640,
         {}},
        {"root checks in a shadow-like file",
         Runner::Root,
         FileState::LockedChanged,
         0,
         0640,
         "checkin",
         0,
         SharedGid,
         0440,
         {}},
        {"root reverts a set-group-id file",
         Runner::Root,
         FileState::LockedChanged,
         0,
         02750,
         "revert",
         0,
         SharedGid,
         02550,
         {}},
        {"a user in the group",
         Runner::UserInGroup,
         FileState::Unmodified,
         OtherUid,
         0440,
         "checkout",
         OtherUid,
         SharedGid,
         0640,
         {}},
        {"a user in the group, set-group-id",
         Runner::UserInGroup,
         FileState::Unmodified,
         OtherUid,
         02550,
         "checkout",
         OtherUid,
         SharedGid,
         02750,
         {}},
        {"a user not in the group",
         Runner::UserNotInGroup,
         FileState::Unmodified,
         OtherUid,
         0440,
         "checkout",
         OtherUid,
         OtherUid,
         0640,
         {"group 4343 could not be kept (now 4242)"}},
        {"a user who does not own the file",
         Runner::UserInGroup,
         FileState::Unmodified,
         OwnerUid,
         0444,
         "checkout",
         OtherUid,
         SharedGid,
         0644,
         {"owner 4444 could not be kept (now 4242)"}},
    };
    chmod(m_root.c_str(), 0755);
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = Path("case" + std::to_string(index++));
        MakeRcsFiles(dir, {{"file", c.state}});
        const std::string path = dir + "/file";
        // The runner may write the folder and the archives, as a team's
        // shared folder lets its members.
        chmod(dir.c_str(), 0777);
        chmod((dir + "/RCS").c_str(), 0777);
        ASSERT_EQ(chown(path.c_str(), c.owner, SharedGid), 0);
        ASSERT_EQ(chmod(path.c_str(), c.mode), 0);

        const ToolResult run = RunProgram(ProbeCommand(c.runner, c.command, dir, "file"));
        ASSERT_EQ(run.status, 0) << run.output;

        const struct stat after = StatOf(path);
        EXPECT_EQ(after.st_uid, c.keptOwner);
        EXPECT_EQ(after.st_gid, c.keptGroup);
        EXPECT_EQ(after.st_mode & 07777, c.keptMode) << std::oct << (after.st_mode & 07777);
        std::vector<std::string> said;
        for (size_t from = 0; from < run.output.size();) {
            const size_t end = run.output.find('\n', from);
            const std::string line = run.output.substr(from, end - from);
            said.push_back(line.substr(line.find(": ") + 2));
            from = end == std::string::npos ? run.output.size() : end + 1;
        }
        EXPECT_EQ(said, c.said) << run.output;
    }
}

// The tools write a new file in place of a working file: its other names
// would keep the old text. HardLinkedFiles names the files that have them.
TEST_F(LockOperationsTest, HardLinkedFilesAreNamed)
{
    MakeRcsFiles(m_dir,
                 {{"linked.c", FileState::LockedChanged}, {"single.c", FileState::LockedChanged}});
    ASSERT_EQ(link(File("linked.c").c_str(), Path("elsewhere.c").c_str()), 0);
    const std::vector<wxString> linked = HardLinkedFiles(Targets({"linked.c", "single.c"}));
    EXPECT_EQ(linked, std::vector<wxString>{"linked.c"});
}
