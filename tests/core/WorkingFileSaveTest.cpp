// Writing a working file's new bytes: only over the file as it was read,
// written beside it and renamed over it, with its owner, group and mode,
// the owner's write bit as the lock decides; never through a link.

#include "Process.h"
#include "RcsFiles.h"
#include "TestEnvironment.h"
#include "WorkingFileSave.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class WorkingFileSaveTest : public TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        m_dir = TempDirTest::Path("work");
        MakeDirectory(m_dir);
    }

    std::string Path(const std::string& name) const { return m_dir + "/" + name; }

    FileTarget Target(const std::string& name) const { return {m_dir, name}; }

    // What is read of the file now.
    SeenWorkingFile Seen(const std::string& name) const
    {
        std::string bytes;
        SeenWorkingFile seen;
        EXPECT_TRUE(ReadWorkingFile(Path(name), bytes, seen));
        return seen;
    }

    // The names in the test's folder, its archive folder left out.
    std::vector<std::string> Entries() const
    {
        std::vector<std::string> names;
        DIR* dir = opendir(m_dir.c_str());
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != ".." && name != "RCS")
                names.push_back(name);
        }
        closedir(dir);
        std::sort(names.begin(), names.end());
        return names;
    }

    static struct stat Stat(const std::string& path)
    {
        struct stat st = {};
        EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
        return st;
    }

    std::string m_dir;
};

} // namespace

// Whatever happened to the file since it was read (written, written with
// the same bytes, touched, its mode changed, replaced, or only its bytes
// other than read), nothing is written over it, and what it is now is
// told; as it was read, it is written, and nothing else stays beside it.
TEST_F(WorkingFileSaveTest, OnlyTheFileAsItWasReadIsWrittenOver)
{
    const struct
    {
        const char* what;
        std::function<void(const std::string& path, SeenWorkingFile& seen)> meanwhile;
        bool written;
    } cases[] = {
        {"nothing", [](const std::string&, SeenWorkingFile&) {}, true},
        {"written", [](const std::string& path, SeenWorkingFile&) { WriteFile(path, "other\n"); },
         false},
        {"the same bytes written",
         [](const std::string& path, SeenWorkingFile&) { WriteFile(path, "read\n"); }, false},
        {"touched",
         [](const std::string& path, SeenWorkingFile&) {
             const timespec times[2] = {{0, UTIME_OMIT}, {12345, 0}};
             utimensat(AT_FDCWD, path.c_str(), times, 0);
         },
         false},
        {"its mode changed",
         [](const std::string& path, SeenWorkingFile&) { chmod(path.c_str(), 0600); }, false},
        {"replaced",
         [](const std::string& path, SeenWorkingFile&) {
             WriteFile(path + ".new", "read\n");
             rename((path + ".new").c_str(), path.c_str());
         },
         false},
        {"other bytes than read", [](const std::string&, SeenWorkingFile& seen) { ++seen.digest; },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = Path("hosts");
        WriteFile(path, "read\n");
        chmod(path.c_str(), 0644);
        SeenWorkingFile shown = Seen("hosts");
        const timespec earlier[2] = {{0, UTIME_OMIT}, {1000, 0}};
        utimensat(AT_FDCWD, path.c_str(), earlier, 0);
        shown = Seen("hosts");
        c.meanwhile(path, shown);
        const std::string there = ReadFile(path);
        const SeenWorkingFile now = Seen("hosts");

        const WorkingFileWritten written = WriteWorkingFile(Target("hosts"), "saved\n", shown);
        EXPECT_EQ(written.written, c.written);
        EXPECT_EQ(written.changedOnDisk, !c.written);
        EXPECT_EQ(written.failure, "");
        EXPECT_EQ(ReadFile(path), c.written ? "saved\n" : there);
        EXPECT_EQ(written.seen, c.written ? Seen("hosts") : now);
        EXPECT_EQ(Entries(), std::vector<std::string>{"hosts"});
        unlink(path.c_str());
    }
}

// The owner and group stay (root gives both back), and the mode: every bit
// but the owner's write bit, which the lock decides; without an archive
// the mode stays whole.
TEST_F(WorkingFileSaveTest, OwnerGroupAndModeAreKeptTheWriteBitAsTheLockDecides)
{
    MakeRcsFiles(m_dir, {{"locked", FileState::LockedChanged},
                         {"unlocked", FileState::ChangedUnlocked},
                         {"plain", FileState::NotVersioned}});
    const struct
    {
        const char* name;
        mode_t before;
        mode_t after;
    } cases[] = {
        {"locked", 0440, 0640},   {"locked", 04750, 04750}, {"unlocked", 0664, 0444},
        {"unlocked", 0751, 0551}, {"plain", 0600, 0600},    {"plain", 0400, 0400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.before));
        const std::string path = Path(c.name);
        ASSERT_EQ(chown(path.c_str(), 1234, 42), 0);
        ASSERT_EQ(chmod(path.c_str(), c.before), 0);
        const struct stat before = Stat(path);
        const WorkingFileWritten written =
            WriteWorkingFile(Target(c.name), "new text\n", Seen(c.name));
        ASSERT_TRUE(written.written) << written.failure;
        EXPECT_FALSE(written.problems.Any());
        EXPECT_TRUE(written.problems.NotKeptLines().empty());
        const struct stat after = Stat(path);
        EXPECT_EQ(ReadFile(path), "new text\n");
        EXPECT_NE(after.st_ino, before.st_ino) << "a new file renamed over the old";
        EXPECT_EQ(after.st_uid, 1234u);
        EXPECT_EQ(after.st_gid, 42u);
        EXPECT_EQ(after.st_mode & 07777, c.after);
    }
}

// A working file that is a link is not written, nor what it leads to.
TEST_F(WorkingFileSaveTest, ALinkIsNotWrittenThrough)
{
    WriteFile(Path("target"), "kept\n");
    ASSERT_EQ(symlink("target", Path("hosts").c_str()), 0);
    const WorkingFileWritten written = WriteWorkingFile(Target("hosts"), "saved\n", Seen("hosts"));
    EXPECT_FALSE(written.written);
    EXPECT_FALSE(written.changedOnDisk);
    EXPECT_EQ(written.failure, wxString::FromUTF8(Path("hosts")) +
                                   " is a symbolic link; Kestrow writes only the file itself.");
    EXPECT_EQ(ReadFile(Path("target")), "kept\n");
    EXPECT_TRUE(S_ISLNK(Stat(Path("hosts")).st_mode));
    EXPECT_EQ(Entries(), (std::vector<std::string>{"hosts", "target"}));
}

// Below a folder, a working file is written from the folder's descriptor
// down: in a folder of its own below it, it is; with a link on the way,
// even one to a folder below, nothing is written, there or where it leads.
TEST_F(WorkingFileSaveTest, BelowAFolderNoLinkOnTheWayIsFollowed)
{
    MakeDirectory(Path("etc"));
    WriteFile(Path("etc/hosts"), "read\n");
    ASSERT_EQ(symlink("etc", Path("linked").c_str()), 0);
    const WritingFolder folder(m_dir);
    const struct
    {
        const char* relative;
        bool written;
    } cases[] = {{"linked/hosts", false}, {"etc/hosts", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.relative);
        const FileTarget file{m_dir, c.relative};
        const WorkingFileWritten written =
            WriteWorkingFileBelow(folder, c.relative, file, "saved\n", Seen("etc/hosts"));
        EXPECT_EQ(written.written, c.written) << written.failure;
        EXPECT_FALSE(written.changedOnDisk);
        EXPECT_EQ(ReadFile(Path("etc/hosts")), c.written ? "saved\n" : "read\n");
        EXPECT_EQ(written.failure.empty(), c.written) << written.failure;
    }
}
