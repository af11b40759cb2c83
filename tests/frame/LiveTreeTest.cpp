// Tests that a listed tree follows its changes: edits in any folder,
// folders made and removed, and the system's limit on watching.

#include "FrameTest.h"
#include "HoardedInstances.h"
#include "RcsFiles.h"

#include <cerrno>
#include <filesystem>

namespace {

// The main window in use all along, listing a tree.
class ActiveFrame : public KestrowFrame
{
public:
    using KestrowFrame::KestrowFrame;

protected:
    bool IsApplicationActive() const override { return true; }
};

class LiveTreeTest : public FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        m_dir = Path("tree");
        MakeRcsFiles(m_dir, {{"top.c", FileState::Unmodified}});
        MakeRcsFiles(m_dir + "/etc", {{"hosts", FileState::LockedUnchanged}});
        MakeRcsFiles(m_dir + "/etc/ssh", {{"sshd_config", FileState::Unmodified}});
        App().m_settings.subfolders = true;
    }

    void OpenTree()
    {
        OpenOn<ActiveFrame>(m_dir);
        ASSERT_TRUE(Eventually([this] { return !W().Scanning(); }));
    }

    long UntilCell(const std::string& file, int column, const std::string& text,
                   long deadline = 5000)
    {
        return Eventually(
                   [&] {
                       const long row = RowOf(file);
                       return row >= 0 && Cell(row, column) == text;
                   },
                   deadline)
                   ? 0
                   : -1;
    }

    std::string File(const std::string& name) const { return m_dir + "/" + name; }

    std::string m_dir;
};

} // namespace

// An edit deep down, a folder made with its parents and a file in it at
// once (nothing made before its watch is missed), a new archive folder, and
// a folder removed: every row follows without a key or a click.
TEST_F(LiveTreeTest, RowsFollowChangesInEveryFolder)
{
    OpenTree();
    EXPECT_TRUE(W().Files().IsTree());

    chmod(File("etc/hosts").c_str(), 0644);
    AppendToFile(File("etc/hosts"), "edited\n");
    EXPECT_EQ(UntilCell("etc/hosts", FileListModel::ColumnStatus, "Locally changed"), 0);

    MakeDirectory(File("new/a/b"));
    WriteFile(File("new/a/b/deep.txt"), "x\n");
    EXPECT_EQ(UntilCell("new/a/b/deep.txt", FileListModel::ColumnStatus, "Not versioned"), 0);
    WriteFile(File("new/a/b/later.txt"), "made after the folder was read\n");
    EXPECT_EQ(UntilCell("new/a/b/later.txt", FileListModel::ColumnFolder, "new/a/b"), 0);

    MakeDirectory(File("new/a/b/RCS"));
    RunRcs({"ci", "-q", "-u", "-t-", "-mFirst", File("new/a/b/deep.txt")}, TestUser);
    EXPECT_EQ(UntilCell("new/a/b/deep.txt", FileListModel::ColumnVersion, "1.1"), 0);

    std::filesystem::remove_all(File("etc"));
    EXPECT_TRUE(
        Eventually([this] { return RowOf("etc/ssh/sshd_config") < 0 && RowOf("etc/hosts") < 0; }));
    EXPECT_GE(RowOf("top.c"), 0);
    EXPECT_EQ(W().Unwatched(), 0u);
}

// With no watch left to have, every folder is checked every few seconds
// while the window is in use, the line below the list says so once, and
// no change is missed.
TEST_F(LiveTreeTest, BeyondTheSystemsLimitFoldersAreChecked)
{
    const HoardedInstances hoard;
    ASSERT_EQ(hoard.Refusal(), EMFILE) << "the limit on watch instances";
    OpenTree();
    Flush();
    EXPECT_TRUE(W().UnwatchedLine()->IsShown());
    EXPECT_EQ(W().UnwatchedLine()->GetLabel(),
              "Too many folders to watch: 3 are checked every 5 seconds");

    AppendToFile(File("etc/ssh/sshd_config"), "edited without a lock\n");
    WriteFile(File("etc/ssh/added.conf"), "new\n");
    EXPECT_EQ(
        UntilCell("etc/ssh/sshd_config", FileListModel::ColumnStatus, "Updated on server", 8000),
        0);
    EXPECT_EQ(UntilCell("etc/ssh/added.conf", FileListModel::ColumnStatus, "Not versioned", 8000),
              0);
}
