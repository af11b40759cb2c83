// A file whose name is not UTF-8 (a Latin-1 "café.conf", and one in a
// folder so named below the listed one) is worked on by every command on
// this machine and on another reached through the real ssh: the steps of
// a file's life (listed, checked in, checked out locked, compared with its
// head, checked in again, its revisions compared, its history read, and
// checked out without a lock), and each other command on a file of two
// revisions. rlog and the files' bytes, read under the names' own bytes,
// say that each did what it says to that file and no other.

#include "Place.h"
#include "RcsFiles.h"
#include "RemotePlace.h"
#include "SshServer.h"
#include "TemporaryFiles.h"
#include "TestEnvironment.h"
#include "TextBytes.h"

#include <gtest/gtest.h>

#include <clocale>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The names, relative to the listed folder: Latin-1 bytes, which are no
// UTF-8.
const char* const Names[] = {"caf\xe9.conf", "r\xe9seau/h\xf4te.conf"};

// Where a name's archive goes: the RCS folder beside it.
std::string ArchiveOf(const std::string& dir, const std::string& name)
{
    const size_t slash = name.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : name.substr(0, slash + 1);
    return dir + "/" + folder + "RCS/" + name.substr(folder.size()) + ",v";
}

std::string Rlog(const std::string& archive)
{
    const ToolResult log = RunProgram({"/usr/bin/rlog", archive});
    EXPECT_EQ(log.status, 0) << log.output;
    return log.output;
}

// The tool's lock file beside the name's archive.
std::string LockFileOf(const std::string& archive)
{
    const size_t slash = archive.rfind('/');
    return archive.substr(0, slash + 1) + "," +
           archive.substr(slash + 1, archive.size() - slash - 3) + ",";
}

// rlog's lock lines: "\tholder: revision" each.
std::string LocksOf(const std::string& rlog)
{
    const size_t from = rlog.find("locks: strict\n");
    const size_t to = rlog.find("access list:");
    return from == std::string::npos || to == std::string::npos
               ? "none"
               : rlog.substr(from + 14, to - from - 14);
}

bool Writable(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && (st.st_mode & S_IWUSR);
}

// What rows need of a view: nothing.
RowChanges Untold()
{
    return {[](size_t) {}, [](size_t) {}, [](size_t) {}};
}

// A place to work on, and the user its tools work as.
struct PlaceToWork
{
    const char* what;
    std::shared_ptr<Place> place;
    std::string user;
};

class ByteNamesTest : public TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        m_locale = setlocale(LC_CTYPE, nullptr);
        // As the window runs for a user of a UTF-8 language, in which
        // these names are no text.
        ASSERT_NE(setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    }

    void TearDown() override
    {
        m_servers.clear();
        setlocale(LC_CTYPE, m_locale.c_str());
        TempDirTest::TearDown();
    }

    // A folder holding the names, each "first\n", not yet under revision
    // control.
    std::string MakeFolder(const std::string& name)
    {
        const std::string dir = Path(name);
        MakeDirectory(dir);
        MakeDirectory(dir + "/r\xe9seau");
        for (const char* file : Names)
            WriteFile(dir + "/" + file, "first\n");
        return dir;
    }

    // The file as the window lists it: the place lists the tree, and the
    // rows give the file's reference.
    FileTarget Listed(Place& place, const std::string& dir, const std::string& name)
    {
        WorkingDirectory files;
        files.BeginTree(wxString::FromUTF8(dir), true);
        WalkSteps steps;
        steps.stopped = [] { return false; };
        steps.subfolders = true;
        steps.hand = [&files](FolderRows folder) { files.AddFolder(std::move(folder), Untold()); };
        EXPECT_EQ(place.List(dir + "/", steps, {}), "");
        const size_t row = files.Find(name);
        if (row == WorkingDirectory::npos) {
            ADD_FAILURE() << "not listed";
            return {};
        }
        return files.Target(row);
    }

    // This machine, its tools working as the test user; and another
    // reached through ssh, its tools working as the user ssh logs in as.
    std::vector<PlaceToWork> Places()
    {
        std::vector<PlaceToWork> places = {{"here", std::make_shared<LocalPlace>(), TestUser}};
        m_servers.push_back(std::make_unique<SshServer>(Path("sshd"), KESTROW_CLI_DIR));
        const SshServer& server = *m_servers.back();
        if (!server.Started()) {
            ADD_FAILURE() << server.Problem();
            return places;
        }
        RemoteAddress address;
        std::string problem;
        EXPECT_EQ(ParseAddress("kestrow-test:/", address, problem), AddressKind::Remote);
        auto remote = std::make_shared<RemotePlace>(address);
        if (!remote->Connect(server.SshCommand(), "", "", problem)) {
            ADD_FAILURE() << problem;
            return places;
        }
        places.push_back({"over ssh", remote, getpwuid(geteuid())->pw_name});
        return places;
    }

    // A folder holding the names at two revisions, "first\n" and then
    // "first\nsecond\n", read-only and unlocked, REL naming the first.
    std::string MakeRevisedFolder(const std::string& name)
    {
        const std::string dir = MakeFolder(name);
        for (const char* file : Names) {
            const std::string path = dir + "/" + file;
            MakeDirectory(path.substr(0, path.rfind('/')) + "/RCS");
            RunRcs({"ci", "-q", "-l", "-t-Settings", "-mFirst", path}, TestUser);
            AppendToFile(path, "second\n");
            RunRcs({"ci", "-q", "-u", "-mSecond", path}, TestUser);
            RunRcs({"rcs", "-q", "-nREL:1.1", path}, TestUser);
        }
        return dir;
    }

    std::string m_locale;
    std::vector<std::unique_ptr<SshServer>> m_servers;
};

// What a command of the table is given: the place's work, the file's
// reference as the window lists it, where it is here, and the user the
// place's tools work as.
struct Given
{
    FileWork& work;
    std::function<FileTarget()> listed; // the file as listed now
    std::string path;
    std::string archive;
    std::string name; // relative to the listed folder
    std::string user;
    std::string scratch; // a folder of the test's for what a command writes
};

struct Command
{
    const char* what;
    std::function<void(const Given& given)> runAndCheck;
};

WorkOrder Order(Operation operation, const FileTarget& file)
{
    WorkOrder order;
    order.operation = operation;
    order.files = {file};
    order.binary = {false};
    return order;
}

// Carries the order out, which the tools take without a word.
void Carry(FileWork& work, const WorkOrder& order)
{
    ToolProblems problems;
    EXPECT_TRUE(work.RunTaking(order, problems));
    for (const wxString& line : problems.Lines())
        ADD_FAILURE() << line.utf8_str();
}

// The two texts a comparison gives the built-in window.
std::pair<std::string, std::string> Compared(const Comparison& comparison, const std::string& name)
{
    EXPECT_TRUE(comparison.builtIn);
    EXPECT_FALSE(comparison.problems.Any());
    ComparedFile older;
    ComparedFile newer;
    EXPECT_TRUE(TakeComparedFiles(comparison, name, older, newer));
    return {older.bytes, newer.bytes};
}

} // namespace

TEST_F(ByteNamesTest, ANameThatIsNotUtf8WorksInEveryStepHereAndOverSsh)
{
    for (const PlaceToWork& at : Places()) {
        SCOPED_TRACE(at.what);
        const std::string dir = MakeFolder(std::string("files-") + at.what);
        const std::shared_ptr<FileWork> work =
            at.place->Work(ToolSettings{"/usr/bin", "", false, "", true});
        for (const std::string name : Names) {
            SCOPED_TRACE(name);
            const std::string path = dir + "/" + name;
            const std::string archive = ArchiveOf(dir, name);
            const std::string base = name.substr(name.rfind('/') + 1);

            WorkOrder checkIn = Order(Operation::CheckIn, Listed(*at.place, dir, name));
            checkIn.choices.text = "First";
            Carry(*work, checkIn);
            ASSERT_TRUE(PathExists(archive));
            EXPECT_NE(Rlog(archive).find("head: 1.1\n"), std::string::npos);
            EXPECT_EQ(LocksOf(Rlog(archive)), "");
            EXPECT_EQ(ReadFile(path), "first\n");
            EXPECT_FALSE(Writable(path));

            WorkOrder lockedOut = Order(Operation::CheckOut, Listed(*at.place, dir, name));
            lockedOut.lock = true;
            Carry(*work, lockedOut);
            EXPECT_EQ(LocksOf(Rlog(archive)), "\t" + at.user + ": 1.1\n");
            EXPECT_TRUE(Writable(path));

            AppendToFile(path, "second\n");
            EXPECT_EQ(Compared(work->CompareWithHead(Listed(*at.place, dir, name)), base),
                      std::make_pair(std::string("first\n"), std::string("first\nsecond\n")));

            WorkOrder again = Order(Operation::CheckIn, Listed(*at.place, dir, name));
            again.choices.text = "Second";
            Carry(*work, again);
            const std::string log = Rlog(archive);
            EXPECT_NE(log.find("head: 1.2\n"), std::string::npos);
            EXPECT_NE(log.find("\nSecond\n"), std::string::npos);
            EXPECT_EQ(LocksOf(log), "");
            EXPECT_EQ(
                Compared(work->CompareRevisions(Listed(*at.place, dir, name), "1.1", "1.2"), base),
                std::make_pair(std::string("first\n"), std::string("first\nsecond\n")));

            const FileHistory history = work->ReadHistory(Listed(*at.place, dir, name));
            EXPECT_TRUE(history.read);
            EXPECT_FALSE(history.problems.Any());
            ASSERT_EQ(history.log.rows.size(), 2u);
            EXPECT_EQ(history.log.rows[0].message, "Second");

            ASSERT_EQ(unlink(path.c_str()), 0);
            Carry(*work, Order(Operation::CheckOut, Listed(*at.place, dir, name)));
            EXPECT_EQ(ReadFile(path), "first\nsecond\n");
            EXPECT_FALSE(Writable(path));
            EXPECT_EQ(LocksOf(Rlog(archive)), "");
        }
    }
}

// Each command on such a file: what rlog and the bytes say after it.
TEST_F(ByteNamesTest, EveryOtherCommandTakesANameThatIsNotUtf8HereAndOverSsh)
{
    const Command commands[] = {
        {"lock",
         [](const Given& g) {
             Carry(g.work, Order(Operation::Lock, g.listed()));
             EXPECT_EQ(LocksOf(Rlog(g.archive)), "\t" + g.user + ": 1.2\n");
             EXPECT_EQ(ReadFile(g.path), "first\nsecond\n");
         }},
        {"revert",
         [](const Given& g) {
             RunRcs({"co", "-q", "-l", g.path}, g.user);
             AppendToFile(g.path, "third\n");
             Carry(g.work, Order(Operation::Revert, g.listed()));
             EXPECT_EQ(ReadFile(g.path), "first\nsecond\n");
             EXPECT_FALSE(Writable(g.path));
             EXPECT_EQ(LocksOf(Rlog(g.archive)), "");
         }},
        {"break a lock",
         [](const Given& g) {
             RunRcs({"co", "-q", "-l", g.path}, OtherUser);
             Carry(g.work, Order(Operation::BreakLocks, g.listed()));
             EXPECT_EQ(LocksOf(Rlog(g.archive)), "");
         }},
        {"edit a message",
         [](const Given& g) {
             WorkOrder order = Order(Operation::EditMessage, g.listed());
             order.revision = "1.1";
             order.choices.text = "Better words";
             Carry(g.work, order);
             EXPECT_NE(Rlog(g.archive).find("\nBetter words\n"), std::string::npos);
         }},
        {"check a revision out for work, merge the next into it, check it in",
         [](const Given& g) {
             WorkOrder order = Order(Operation::CheckOutForWork, g.listed());
             order.revision = "1.1";
             Carry(g.work, order);
             EXPECT_EQ(LocksOf(Rlog(g.archive)), "\t" + g.user + ": 1.1\n");
             EXPECT_EQ(ReadFile(g.path), "first\n");
             const MergeResult merged = g.work.Merge(g.listed(), "1.1", "1.2");
             EXPECT_TRUE(merged.merged);
             EXPECT_EQ(merged.conflicts, 0);
             EXPECT_EQ(ReadFile(g.path), "first\nsecond\n");
             // Checked in onto a branch of the revision it works on, which
             // rlog's words of the lock, matched to the name, tell: the
             // working file keeps the branch's text, not the head's.
             AppendToFile(g.path, "branch\n");
             WorkOrder checkIn = Order(Operation::CheckIn, g.listed());
             checkIn.choices.text = "On a branch";
             Carry(g.work, checkIn);
             const std::string log = Rlog(g.archive);
             EXPECT_NE(log.find("\nrevision 1.1.1.1\n"), std::string::npos) << log;
             EXPECT_EQ(LocksOf(log), "");
             EXPECT_EQ(ReadFile(g.path), "first\nsecond\nbranch\n");
         }},
        {"add a tag",
         [](const Given& g) {
             ToolProblems problems;
             EXPECT_TRUE(g.work.AddTag({{g.listed(), "1.2", wxString(), std::string()}}, "REL_2",
                                       problems));
             EXPECT_FALSE(problems.Any());
             EXPECT_NE(Rlog(g.archive).find("\tREL_2: 1.2\n"), std::string::npos);
         }},
        {"export a tag",
         [](const Given& g) {
             ToolProblems problems;
             g.work.ExportTag({{g.listed(), "", wxString::FromUTF8(g.scratch), g.name}}, "REL",
                              problems);
             EXPECT_FALSE(problems.Any());
             EXPECT_EQ(ReadFile(g.scratch + "/" + g.name), "first\n");
         }},
        {"save a revision",
         [](const Given& g) {
             const SavedRevision saved =
                 g.work.SaveRevision(g.listed(), "1.1", wxString::FromUTF8(g.scratch + "/saved"));
             EXPECT_FALSE(saved.problems.Any());
             EXPECT_EQ(saved.failure, "");
             EXPECT_EQ(ReadFile(g.scratch + "/saved"), "first\n");
         }},
        {"read the texts of a comparison",
         [](const Given& g) {
             ComparedPair pair;
             ToolProblems problems;
             EXPECT_TRUE(g.work.ReadPair({g.listed(), g.name, "1.1", "1.2"}, pair, problems));
             EXPECT_EQ(pair.older.bytes, "first\n");
             EXPECT_EQ(pair.newer.bytes, "first\nsecond\n");
             EXPECT_NE(pair.newer.patchHeader.find(g.name), std::string::npos);
         }},
        {"read the archive, to annotate",
         [](const Given& g) {
             wxString copyFolder;
             wxString problem;
             const std::string archive = g.work.ArchiveToRead(g.listed(), copyFolder, problem);
             EXPECT_EQ(problem, "");
             EXPECT_EQ(ReadFile(archive), ReadFile(g.archive));
             if (!copyFolder.empty())
                 RemoveCopyFolder(copyFolder);
         }},
        {"look at its facts",
         [](const Given& g) {
             WriteFile(LockFileOf(g.archive), "");
             chmod(g.path.c_str(), 0644);
             AppendToFile(g.path, "third\n");
             ToolProblems problems;
             const std::vector<FileLook> looks = g.work.Look(
                 {g.listed()}, LookAtChanges | LookAtLockFiles | LookAtTag, problems, "REL");
             ASSERT_EQ(looks.size(), 1u);
             EXPECT_TRUE(looks[0].uncheckedChanges);
             EXPECT_EQ(looks[0].lockFile, LockFileOf(g.archive));
             EXPECT_NE(looks[0].lockFileSince, 0);
             EXPECT_EQ(looks[0].taggedRevision, "1.1");
         }},
        {"rename, its archive with it",
         [](const Given& g) {
             WorkOrder order = Order(Operation::Rename, g.listed());
             FileTarget renamed = order.files[0];
             renamed.name = "old-" + renamed.name;
             order.destinations = {renamed};
             Carry(g.work, order);
             EXPECT_FALSE(PathExists(g.path));
             EXPECT_FALSE(PathExists(g.archive));
             EXPECT_EQ(ReadFile(renamed.Path()), "first\nsecond\n");
             const std::string moved =
                 g.archive.substr(0, g.archive.rfind('/') + 1) + renamed.name + ",v";
             EXPECT_NE(Rlog(moved).find("head: 1.2\n"), std::string::npos);
         }},
        {"set the keyword mode",
         [](const Given& g) {
             WorkOrder order = Order(Operation::SetKeywordMode, g.listed());
             order.keywordMode = "b";
             Carry(g.work, order);
             EXPECT_NE(Rlog(g.archive).find("\nkeyword substitution: b\n"), std::string::npos);
         }},
        {"insert an $Id$ line",
         [](const Given& g) {
             chmod(g.path.c_str(), 0644);
             Carry(g.work, Order(Operation::InsertIdLine, g.listed()));
             EXPECT_EQ(ReadFile(g.path), "# $Id$\nfirst\nsecond\n");
         }},
        {"save the working file from the comparison window",
         [](const Given& g) {
             std::string bytes;
             SeenWorkingFile seen;
             ASSERT_TRUE(ReadWorkingFile(g.path, bytes, seen));
             const WorkingFileWritten written =
                 g.work.WriteWorkingFile(g.listed(), bytes + "third\n", seen);
             EXPECT_TRUE(written.written) << written.failure;
             EXPECT_EQ(ReadFile(g.path), "first\nsecond\nthird\n");
         }},
        {"remove a stale lock file",
         [](const Given& g) {
             const std::string lockFile = LockFileOf(g.archive);
             WriteFile(lockFile, "");
             const timespec old[2] = {{time(nullptr) - 300, 0}, {time(nullptr) - 300, 0}};
             utimensat(AT_FDCWD, lockFile.c_str(), old, 0);
             WorkOrder order = Order(Operation::RemoveLockFiles, g.listed());
             order.now = time(nullptr);
             Carry(g.work, order);
             EXPECT_FALSE(PathExists(lockFile));
         }},
    };

    for (const PlaceToWork& at : Places()) {
        SCOPED_TRACE(at.what);
        const std::shared_ptr<FileWork> work =
            at.place->Work(ToolSettings{"/usr/bin", "", false, "", true});
        for (const Command& command : commands) {
            SCOPED_TRACE(command.what);
            const std::string dir = MakeRevisedFolder(std::string("files-") + at.what);
            const std::string scratch = Path("written");
            MakeDirectory(scratch);
            for (const std::string name : Names) {
                SCOPED_TRACE(name);
                command.runAndCheck({*work, [&] { return Listed(*at.place, dir, name); },
                                     dir + "/" + name, ArchiveOf(dir, name), name, at.user,
                                     scratch});
            }
            std::filesystem::remove_all(dir);
            std::filesystem::remove_all(scratch);
        }
    }
}
