// Tests of the list of every file below the listed folder.

#include "FrameTest.h"
#include "Modal.h"
#include "RcsFiles.h"
#include "ToolsTest.h"

#include <wx/uiaction.h>

#include <sys/stat.h>

namespace {

class TreeListTest : public ToolsTest
{
protected:
    void SetUp() override
    {
        ToolsTest::SetUp();
        MakeRcsFiles(m_dir, {{"top.c", FileState::LockedChanged}});
        MakeRcsFiles(m_dir + "/etc", {{"hosts", FileState::Unmodified}});
        MakeRcsFiles(m_dir + "/etc/ssh", {{"sshd_config", FileState::LockedByOther}});
        MakeRcsFiles(m_dir + "/var", {{"notes.txt", FileState::NotVersioned}});
        MakeDirectory(m_dir + "/var/CVS");
        WriteFile(m_dir + "/var/CVS/Entries", "skipped\n");
        MakeDirectory(m_dir + "/locked");
        chmod((m_dir + "/locked").c_str(), 0);
    }

    void TearDown() override
    {
        chmod((m_dir + "/locked").c_str(), 0755);
        ToolsTest::TearDown();
    }

    // The rows as "folder|name|status".
    std::vector<std::string> Rows()
    {
        std::vector<std::string> rows;
        for (long row = 0; row < static_cast<long>(W().RowCount()); ++row)
            rows.push_back(Cell(row, FileListModel::ColumnFolder) + "|" +
                           Cell(row, FileListModel::ColumnName) + "|" +
                           Cell(row, FileListModel::ColumnStatus));
        return rows;
    }

    void WaitForTheScan()
    {
        ASSERT_TRUE(Eventually([this] { return !W().Scanning(); }));
    }

    void Tick(bool on)
    {
        W().Subfolders()->SetValue(on);
        wxCommandEvent ticked(wxEVT_CHECKBOX, W().Subfolders()->GetId());
        ticked.SetInt(on);
        W().Subfolders()->ProcessWindowEvent(ticked);
        Flush();
    }
};

} // namespace

// Every file below, folder by folder after the listed folder's own, with
// its folder in a column right after the name; the skipped folders are
// left out and the folder that cannot be read is said once below the list.
// Without subfolders the list is the folder's own again.
TEST_F(TreeListTest, EveryFileBelowInFolderOrderWithItsFolder)
{
    App().m_settings.subfolders = true;
    const ReadingAsAUser ordinary;
    OpenOn(m_dir);
    WaitForTheScan();

    EXPECT_TRUE(W().Subfolders()->GetValue());
    EXPECT_EQ(Rows(), (std::vector<std::string>{"|top.c|Locally changed", "etc|hosts|Unmodified",
                                                "etc/ssh|sshd_config|Unmodified",
                                                "var|notes.txt|Not versioned"}));
    ASSERT_EQ(W().List()->GetColumnCount(), 7u);
    EXPECT_EQ(W().List()->GetColumn(1)->GetTitle(), "Folder");
    EXPECT_EQ(W().List()->GetColumn(1)->GetModelColumn(),
              static_cast<unsigned>(FileListModel::ColumnFolder));
    EXPECT_TRUE(W().UnreadableLine()->IsShown());
    EXPECT_EQ(W().UnreadableLine()->GetLabel(), "1 folder could not be read");
    EXPECT_EQ(W().UnreadableLine()->GetToolTipText(), "locked");
    EXPECT_FALSE(W().ScanLine()->IsShown());
    EXPECT_FALSE(W().Stop()->IsShown());
    EXPECT_EQ(W().Filter()->GetString(2), "Changed (1)");
    EXPECT_EQ(W().Filter()->GetString(3), "Locked (2)");

    Tick(false);
    WaitForTheScan();
    EXPECT_FALSE(App().m_settings.subfolders);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"|top.c|Locally changed"}));
    EXPECT_EQ(W().List()->GetColumnCount(), 6u);
    EXPECT_FALSE(W().UnreadableLine()->IsShown());
    Tick(true);
    WaitForTheScan();
    EXPECT_EQ(W().RowCount(), 4u);
}

// Stop, Escape and another folder end a running scan at once: what was
// found stays, nothing more comes, and the line below the list goes.
TEST_F(TreeListTest, StopEscapeAndAnotherFolderEndARunningScan)
{
    OpenOn(m_dir);
    Tick(true);
    ASSERT_TRUE(W().Scanning());
    EXPECT_TRUE(W().ScanLine()->IsShown());
    EXPECT_TRUE(W().ScanLine()->GetLabel().StartsWith("Reading... "));
    EXPECT_TRUE(W().Stop()->IsShown());
    Click(W().Stop());
    EXPECT_FALSE(W().Scanning());
    EXPECT_FALSE(W().ScanLine()->IsShown());
    const size_t found = W().RowCount();
    Eventually([] { return false; }, 300);
    EXPECT_EQ(W().RowCount(), found);

    W().Rescan();
    ASSERT_TRUE(W().Scanning());
    W().f->Raise();
    W().List()->SetFocus();
    Flush();
    wxUIActionSimulator().Char(WXK_ESCAPE);
    EXPECT_TRUE(Eventually([this] { return !W().Scanning(); }, 1000));

    MakeRcsFiles(Path("other"), {{"only.txt", FileState::NotVersioned}});
    W().Rescan();
    ASSERT_TRUE(W().Scanning());
    EnterPath(Wx(Path("other")));
    WaitForTheScan();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"|only.txt|Not versioned"}));
}

// One check-in takes files from three folders, with one message: the
// changed files in one ci run, their paths carrying their folders, and the
// new one's archive in its own folder's RCS folder.
TEST_F(TreeListTest, CheckInAcrossThreeFoldersWithOneMessage)
{
    RunRcs({"co", "-q", "-f", "-l", m_dir + "/etc/hosts"}, TestUser);
    AppendToFile(m_dir + "/etc/hosts", "127.0.0.2 other\n");
    App().m_settings.subfolders = true;
    OpenOn(m_dir);
    WaitForTheScan();
    Select(RowOf("top.c"));
    SelectAlso(RowOf("etc/hosts"));
    SelectAlso(RowOf("var/notes.txt"));
    ASSERT_TRUE(W().CheckIn()->IsEnabled());
    m_tools->Clear();

    TestModalHook noMessages;
    WhenShown<KestrowCheckIn>([](KestrowCheckIn& dialog) {
        CheckInAccess controls(&dialog);
        controls.TextModifications()->SetValue("Across folders");
        Press(controls.OK());
    });
    Click(W().CheckIn());
    noMessages.CheckUnmetExpectations();

    size_t ciRuns = 0;
    for (const RecordedRun& run : m_tools->Runs())
        if (run[0] == "ci" && run.size() > 1 && run[run.size() - 2] == File("top.c"))
            ++ciRuns;
    EXPECT_EQ(ciRuns, 1u) << "both changed files in one run";
    for (const char* file : {"top.c", "etc/hosts"})
        EXPECT_NE(Rlog(File(file)).find("Across folders"), std::string::npos) << file;
    EXPECT_TRUE(PathExists(File("var/RCS/notes.txt,v")));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"|top.c|Unmodified", "etc|hosts|Unmodified",
                                                "etc/ssh|sshd_config|Unmodified",
                                                "var|notes.txt|Unmodified"}));
}

// With subfolders, Tags adds the tag to every versioned file of the tree,
// and Export writes the tagged tree, folders included, as co writes each
// file.
TEST_F(TreeListTest, TagsAndTheirExportCoverTheTree)
{
    RunRcs({"ci", "-q", "-l", "-mDone", File("top.c")}, TestUser);
    App().m_settings.subfolders = true;
    OpenOn(m_dir);
    WaitForTheScan();

    TestModalHook hook;
    WhenShown<KestrowTags>([](KestrowTags& dialog) {
        TagsAccess controls(&dialog);
        controls.Text()->SetValue("TREE_1");
        Press(controls.Add());
    });
    Click(W().Tags());
    // The tree is listed again: the export below offers the tag it names.
    WaitForTheListing();
    for (const char* file : {"top.c", "etc/hosts", "etc/ssh/sshd_config"})
        EXPECT_NE(Rlog(File(file), "-h").find("TREE_1:"), std::string::npos) << file;
    EXPECT_EQ(Rlog(File("var/notes.txt"), "-h").find("TREE_1"), std::string::npos);

    const std::string out = Path("out");
    MakeDirectory(out);
    ExpectDirectoryChoice choose(Wx(out), Wx(m_dir));
    hook.AddExpectation(choose);
    WhenShown<KestrowTags>([](KestrowTags& dialog) {
        TagsAccess controls(&dialog);
        controls.Choice()->SetSelection(controls.Choice()->FindString("TREE_1"));
        wxCommandEvent chosen(wxEVT_CHOICE, controls.Choice()->GetId());
        controls.Choice()->ProcessWindowEvent(chosen);
        Press(controls.Export());
    });
    Click(W().Tags());
    hook.CheckUnmetExpectations();
    for (const char* file : {"top.c", "etc/hosts", "etc/ssh/sshd_config"}) {
        SCOPED_TRACE(file);
        const ToolResult co = RunProgram({"/usr/bin/co", "-q", "-p", "-rTREE_1", File(file)});
        EXPECT_EQ(ReadFile(out + "/" + file), co.output);
    }
    EXPECT_FALSE(PathExists(out + "/var"));
}
