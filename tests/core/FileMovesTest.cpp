// Tests of renaming and moving files with their archives: where the
// archive goes, what it and the file keep, and what is refused, against
// the real rlog.

#include "FileMoves.h"
#include "Process.h"
#include "RcsFiles.h"
#include "TestEnvironment.h"

#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Kept
{
    mode_t mode = 0;
    uid_t uid = 0;
    gid_t gid = 0;
    ino_t inode = 0;
};

Kept KeptOf(const std::string& path)
{
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return {};
    return {st.st_mode, st.st_uid, st.st_gid, st.st_ino};
}

bool operator==(const Kept& a, const Kept& b)
{
    return a.mode == b.mode && a.uid == b.uid && a.gid == b.gid && a.inode == b.inode;
}

// What rlog says of a file but its paths: the history and the locks.
std::string History(const std::string& archive)
{
    std::istringstream log(RunProgram({"/usr/bin/rlog", archive}).output);
    std::string history;
    for (std::string line; std::getline(log, line);)
        if (line.rfind("RCS file:", 0) != 0 && line.rfind("Working file:", 0) != 0)
            history += line + "\n";
    return history;
}

class FileMovesTest : public TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        m_dir = Path("work");
    }

    FileTarget Target(const std::string& dir, const std::string& name, uint32_t status = 0)
    {
        return {wxString::FromUTF8(dir), wxString::FromUTF8(name), status};
    }

    std::string m_dir;
    ToolSettings m_settings;
};

} // namespace

TEST_F(FileMovesTest, ATypedPathIsReadFromTheListedFolder)
{
    const struct
    {
        const char* typed;
        const char* path;
    } cases[] = {
        {"b.c", "/srv/www/b.c"},        {"sub/b.c", "/srv/www/sub/b.c"},
        {"../old/b.c", "/srv/old/b.c"}, {"./b.c", "/srv/www/b.c"},
        {"/etc//hosts", "/etc/hosts"},  {"sub/", "/srv/www/sub"},
        {"../../../../x", "/x"},        {"/", "/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PathTypedFrom("/srv/www", c.typed), c.path) << c.typed;
}

// The archive goes with the file: within the folder where it was, into
// another folder's RCS folder when it has one or the settings ask for
// one, else beside the file; it keeps its inode (so its mode, owner and
// group), its history and its locks, and the file its own.
TEST_F(FileMovesTest, TheArchiveGoesWithTheFileAndKeepsWhatItHad)
{
    const struct
    {
        const char* title;
        ArchivePlace place;
        FileState state;
        const char* folder; // the destination, below the test's folder; "" for its own
        bool rcsThere;      // the destination has an RCS folder
        bool useRcsSubdir;
        const char* archive; // where it goes, below the test's folder
    } cases[] = {
        {"renamed, in RCS", ArchivePlace::RcsSubdirectory, FileState::LockedChanged, "", false,
         false, "RCS/b.c,v"},
        {"renamed, beside", ArchivePlace::BesideFile, FileState::LockedChanged, "", false, true,
         "b.c,v"},
        {"locked by someone else", ArchivePlace::RcsSubdirectory, FileState::LockedByOther, "",
         false, true, "RCS/b.c,v"},
        {"missing", ArchivePlace::RcsSubdirectory, FileState::Missing, "", false, true,
         "RCS/b.c,v"},
        {"into RCS there", ArchivePlace::BesideFile, FileState::Unmodified, "sub", true, false,
         "sub/RCS/b.c,v"},
        {"into an RCS folder made", ArchivePlace::BesideFile, FileState::Unmodified, "sub", false,
         true, "sub/RCS/b.c,v"},
        {"beside, as the settings say", ArchivePlace::RcsSubdirectory, FileState::Binary, "sub",
         false, false, "sub/b.c,v"},
        {"not versioned", ArchivePlace::RcsSubdirectory, FileState::NotVersioned, "sub", false,
         true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        RunProgram({"/bin/rm", "-rf", m_dir});
        MakeRcsFiles(m_dir, {{"a.c", c.state}}, c.place);
        const std::string there = std::string(c.folder).empty() ? m_dir : m_dir + "/" + c.folder;
        MakeDirectory(there + (c.rcsThere ? "/RCS" : ""));
        const std::string archive =
            m_dir + (c.place == ArchivePlace::RcsSubdirectory ? "/RCS/a.c,v" : "/a.c,v");
        if (c.archive) {
            ASSERT_EQ(chown(archive.c_str(), 0, 42), 0);
            ASSERT_EQ(chmod(archive.c_str(), 0640), 0);
        }
        const std::string working = m_dir + "/a.c";
        const bool hasWorking = c.state != FileState::Missing;
        const std::string text = hasWorking ? ReadFile(working) : "";
        const Kept workingBefore = KeptOf(working);
        const Kept archiveBefore = KeptOf(archive);
        const std::string history = c.archive ? History(archive) : "";
        m_settings.useRcsSubdir = c.useRcsSubdir;

        const ToolProblems problems =
            MoveFiles(m_settings, {Target(m_dir, "a.c")}, {Target(there, "b.c")});

        EXPECT_FALSE(problems.Any()) << (problems.Lines().empty() ? "" : problems.Lines()[0]);
        EXPECT_FALSE(PathExists(working));
        EXPECT_FALSE(PathExists(archive));
        EXPECT_EQ(PathExists(there + "/b.c"), hasWorking);
        if (hasWorking) {
            EXPECT_EQ(ReadFile(there + "/b.c"), text);
            EXPECT_TRUE(KeptOf(there + "/b.c") == workingBefore);
        }
        if (c.archive) {
            const std::string moved = m_dir + "/" + c.archive;
            EXPECT_TRUE(KeptOf(moved) == archiveBefore) << moved;
            EXPECT_EQ(History(moved), history);
        }
    }
}

// Nothing moves when the new name is taken, by a file, a link or an
// archive, when the file has changes that nobody checked in and the user
// holds no lock on it, when a tool holds its archive, when the name is no
// working file's, or when the archive would move through a folder of
// archives that is a link (into another folder, which others link to);
// each is said.
TEST_F(FileMovesTest, AMoveThatWouldLoseSomethingIsRefused)
{
    MakeRcsFiles(m_dir, {{"a.c", FileState::Unmodified},
                         {"taken.c", FileState::NotVersioned},
                         {"kept.c", FileState::Missing},
                         {"edited.c", FileState::ChangedUnlocked},
                         {"busy.c", FileState::Unmodified}});
    WriteFile(m_dir + "/RCS/,busy.c,", "");
    ASSERT_EQ(symlink("nowhere", (m_dir + "/dangling.c").c_str()), 0);
    MakeRcsFiles(m_dir + "/shared", {{"s.c", FileState::Unmodified}});
    MakeDirectory(m_dir + "/linked");
    ASSERT_EQ(symlink("../shared/RCS", (m_dir + "/linked/RCS").c_str()), 0);
    const struct
    {
        const char* name;
        const char* to;
        const char* why;
    } cases[] = {
        {"a.c", "taken.c", "taken.c is there already"},
        {"a.c", "kept.c", "RCS/kept.c,v is there already"},
        {"edited.c", "b.c",
         "edited.c has changes that are not checked in, and you hold no lock "
         "on it: lock it or check it in first"},
        {"busy.c", "b.c", "busy.c: an RCS tool holds its archive"},
        {"a.c", "b.c,v", "the RCS tools take "},
        {"a.c", "a.c", "a.c is already named so"},
        {"a.c", "no/b.c", "there is no folder "},
        {"a.c", "RCS/b.c", "RCS is the folder of archives"},
        {"a.c", "dangling.c", "dangling.c is there already"},
        {"a.c", "linked/b.c", "a.c: a folder of archives that is a link is not moved through"},
        {"linked/s.c", "linked/t.c",
         "s.c: a folder of archives that is a link is not moved through"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + std::string(" to ") + c.to);
        const std::string before = RunProgram({"/bin/ls", "-lRi", m_dir}).output;
        const std::string from = m_dir + "/" + c.name;
        const std::string fromFolder = from.substr(0, from.rfind('/'));
        const std::string to = m_dir + "/" + c.to;
        const std::string folder = to.substr(0, to.rfind('/'));
        const ToolProblems problems =
            MoveFiles(m_settings, {Target(fromFolder, from.substr(fromFolder.size() + 1))},
                      {Target(folder, to.substr(folder.size() + 1))});
        ASSERT_TRUE(problems.Any());
        ASSERT_EQ(problems.Lines().size(), 1u);
        EXPECT_NE(problems.Lines()[0].Find(wxString::FromUTF8(c.why)), wxNOT_FOUND)
            << problems.Lines()[0];
        EXPECT_EQ(RunProgram({"/bin/ls", "-lRi", m_dir}).output, before);
    }
}

// A working file that is a link moves as the link: what it points to is
// neither moved nor written.
TEST_F(FileMovesTest, ALinkMovesAsItself)
{
    MakeDirectory(m_dir + "/sub");
    WriteFile(Path("target.c"), "int x;\n");
    ASSERT_EQ(symlink(Path("target.c").c_str(), (m_dir + "/l.c").c_str()), 0);

    const ToolProblems problems =
        MoveFiles(m_settings, {Target(m_dir, "l.c")}, {Target(m_dir + "/sub", "l.c")});

    EXPECT_FALSE(problems.Any());
    EXPECT_FALSE(PathExists(m_dir + "/l.c"));
    char link[256] = {};
    ASSERT_GT(readlink((m_dir + "/sub/l.c").c_str(), link, sizeof link - 1), 0);
    EXPECT_EQ(std::string(link), Path("target.c"));
    EXPECT_EQ(ReadFile(Path("target.c")), "int x;\n");
}
