// Tests of the main window's file commands.

#include "CommandsTest.h"
#include "Modal.h"
#include "WindowAccess.h"

namespace {

// Drives the main window's buttons as a user would and checks what the row, the selection, the
// buttons and the programs run show for it. A test selects a row, leaves with WhenShown what to do
// in the dialog about to open, and only then clicks, since the answer has to be waiting when the
// dialog comes up. m_tools records the RCS command lines and m_comparer those of the comparison
// program, so a test can also prove that nothing was started. Settings are changed directly in
// App().m_settings and are read when the next command runs.
const wxString ComparisonFailure =
    "Failure running the File Comparison tool.\nVerify the path in the settings.";
const wxString RcsFailure = "Failure running the RCS tool.\nVerify the path in the settings.";

using FileCommandsTest = CommandsTest;

} // namespace

TEST_F(FileCommandsTest, CheckInShowsTheNewStateAndKeepsTheSelection)
{
    const long row = RowOf("new.txt");
    Select(row);
    TestModalHook noMessages;
    WhenShown<KestrowCheckIn>([this](KestrowCheckIn& dialog) {
        CheckInAccess controls(&dialog);
        ASSERT_EQ(dialog.Files().size(), 1u);
        EXPECT_EQ(dialog.Files()[0].directory, W().CurrentDir().utf8_string());
        EXPECT_EQ(dialog.Files()[0].name, "new.txt");
        // The writable bit says nothing about versioning, so it is masked out before the state is
        // compared.
        EXPECT_EQ(dialog.Files()[0].status & ~uint32_t(STATUS_WRITABLE), STATUS_NOT_VERSIONED);
        Press(controls.OK());
    });
    Click(W().CheckIn());
    noMessages.CheckUnmetExpectations();

    // The columns are numbered as in the model: 1 is the date, 3 the revision, 4 the state and 5
    // the lock's owner. The dialog is accepted as it opens, which gives a new file revision 1.1
    // and leaves it locked by the user.
    EXPECT_EQ(Cell(row, 3), "1.1");
    EXPECT_EQ(Cell(row, 4), "Unmodified");
    EXPECT_EQ(Cell(row, 5), TestUser);
    EXPECT_FALSE(Cell(row, 1).empty());
    EXPECT_EQ(W().SelectedRow(), row);
    // The buttons follow the file's new state: locked, it may be checked in.
    EXPECT_TRUE(W().CheckIn()->IsEnabled());
    // The user already holds the lock, so there is nothing left to check out.
    EXPECT_FALSE(W().CheckOut()->IsEnabled());
    EXPECT_TRUE(W().History()->IsEnabled());
}

TEST_F(FileCommandsTest, CancelLeavesRowSelectionAndButtons)
{
    const long row = RowOf("changed.txt");
    Select(row);
    TestModalHook noMessages;
    WhenShown<KestrowCheckIn>(
        [](KestrowCheckIn& dialog) { Press(CheckInAccess(&dialog).Cancel()); });
    Click(W().CheckIn());

    EXPECT_EQ(Cell(row, 4), "Locally changed");
    EXPECT_EQ(W().SelectedCount(), 1);
    EXPECT_TRUE(W().CheckIn()->IsEnabled());
    EXPECT_TRUE(W().Compare()->IsEnabled());
    // Neither opening the dialog nor cancelling it may run an RCS tool.
    EXPECT_TRUE(m_tools->Runs().empty());
}

TEST_F(FileCommandsTest, CheckOutShowsTheLockTaken)
{
    const long row = RowOf("plain.txt");
    Select(row);
    TestModalHook noMessages;
    WhenShown<KestrowCheckOut>([](KestrowCheckOut& dialog) {
        EXPECT_EQ(dialog.Files()[0].status, STATUS_UNMODIFIED);
        Press(CheckOutAccess(&dialog).OK());
    });
    Click(W().CheckOut());
    noMessages.CheckUnmetExpectations();

    // The whole list of runs is compared, so refreshing the row afterwards may not start a tool of
    // its own. With -l the revision is locked, and -f overwrites the working file.
    EXPECT_EQ(m_tools->Runs(), (std::vector<RecordedRun>{{"co", "-f", "-l", File("plain.txt")}}));
    EXPECT_EQ(Cell(row, 4), "Unmodified");
    EXPECT_EQ(Cell(row, 5), TestUser);
    EXPECT_EQ(W().SelectedRow(), row);
    EXPECT_TRUE(W().CheckIn()->IsEnabled());
    EXPECT_FALSE(W().CheckOut()->IsEnabled());
    EXPECT_TRUE(W().History()->IsEnabled());
}

TEST_F(FileCommandsTest, HistoryShowsTheSelectedFileAndLeavesTheRowAlone)
{
    const long row = RowOf("plain.txt");
    Select(row);
    // Revision, state and lock are kept as texts, to show after the dialog closes that looking at
    // the history changed none of them.
    const std::vector<std::string> before = {Cell(row, 3), Cell(row, 4), Cell(row, 5)};
    TestModalHook noMessages;
    // The graph opens as wide as the user left it, and is kept as they
    // leave it now.
    App().m_settings.historyGraphWidth = 260;
    WhenShown<KestrowHistory>([this](KestrowHistory& dialog) {
        HistoryAccess controls(&dialog);
        EXPECT_EQ(dialog.File().directory, W().CurrentDir().utf8_string());
        EXPECT_EQ(dialog.File().name, "plain.txt");
        EXPECT_EQ(controls.RowCount(), 1u);
        EXPECT_EQ(controls.Cell(0, 0), "1.1");
        EXPECT_EQ(controls.GraphColumn()->GetWidth(), 260);
        controls.GraphColumn()->SetWidth(300);
        // The control may report a new width only after it has been laid out. Closing the dialog
        // before that could store 260 again instead of 300.
        EXPECT_TRUE(Eventually([&controls] { return controls.GraphColumn()->GetWidth() == 300; }));
        Press(controls.Close());
    });
    Click(W().History());
    noMessages.CheckUnmetExpectations();
    EXPECT_EQ(App().m_settings.historyGraphWidth, 300);

    EXPECT_EQ(m_tools->Runs(), (std::vector<RecordedRun>{{"rlog", File("plain.txt")}}));
    EXPECT_EQ((std::vector<std::string>{Cell(row, 3), Cell(row, 4), Cell(row, 5)}), before);
    EXPECT_EQ(W().SelectedCount(), 1);
    EXPECT_TRUE(W().History()->IsEnabled());
}

TEST_F(FileCommandsTest, SettingsTakeEffectWithTheNextCommand)
{
    // The setting starts out unusable, so a recorded comparison can only come from the path
    // entered in the dialog.
    App().m_settings.diffTool = "kestrow-no-such-program";
    const RecordingComparer other(TempDirTest::Path("other tool/compare"));

    TestModalHook noMessages;
    WhenShown<KestrowSettings>([&](KestrowSettings& dialog) {
        SettingsAccess controls(&dialog);
        // The path contains a space, and the setting may carry arguments after the program.
        // Without the quotes it could be split into a program ending in \"other\" and an argument
        // \"tool/compare\".
        controls.DiffPath()->SetValue(Wx("\"" + other.Path() + "\""));
        Press(controls.OK());
    });
    Click(W().Settings());
    noMessages.CheckUnmetExpectations();

    Select(RowOf("changed.txt"));
    Click(W().Compare());
    EXPECT_EQ(other.Runs().size(), 1u);
}

TEST_F(FileCommandsTest, CheckOutOfAFileOnlyInItsArchiveCreatesIt)
{
    // The archive is made after the fixture's files, so the folder is opened again to get a row
    // for it.
    MakeRcsFiles(m_dir, {{"gone.txt", FileState::Missing}});
    OpenOn(m_dir);
    const long row = RowOf("gone.txt");
    // RowOf gives -1 for a name not in the list; selecting that would test nothing.
    ASSERT_NE(row, -1);
    Select(row);
    TestModalHook noMessages;
    WhenShown<KestrowCheckOut>([](KestrowCheckOut& dialog) {
        EXPECT_EQ(dialog.Files()[0].status, STATUS_MISSING);
        Press(CheckOutAccess(&dialog).OK());
    });
    Click(W().CheckOut());
    noMessages.CheckUnmetExpectations();

    EXPECT_EQ(ReadFile(File("gone.txt")), "first line\nsecond line\n");
    EXPECT_EQ(Cell(RowOf("gone.txt"), 4), "Unmodified");
    EXPECT_EQ(Cell(RowOf("gone.txt"), 5), TestUser);
    EXPECT_NE(Cell(RowOf("gone.txt"), 1), "");
}

// Each comparison takes the head out into a folder of its own, which stays
// while the program shows it: a second comparison leaves the first one's
// copy alone.
TEST_F(FileCommandsTest, CompareHandsTheHeadRevisionAndTheWorkingFileOver)
{
    const std::string archive = m_dir + "/RCS/changed.txt,v";
    const std::string working = File("changed.txt");
    Select(RowOf("changed.txt"));
    // The comparison program is kept running through both passes, so that both copies exist at the
    // same time and can be told apart.
    m_comparer->Hold();
    std::vector<std::string> copies;
    for (bool olderFirst : {true, false}) {
        SCOPED_TRACE(olderFirst ? "older first" : "newer first");
        App().m_settings.diffOrder = olderFirst;
        // Both logs are emptied for each pass, so the second sees only its own runs and runs[0] is
        // its own checkout.
        WriteFile(m_comparer->Path() + ".log", "");
        m_tools->Clear();

        TestModalHook noMessages;
        Click(W().Compare());
        noMessages.CheckUnmetExpectations();

        const std::vector<RecordedRun> runs = m_tools->Runs();
        ASSERT_EQ(runs.size(), 1u);
        // The last argument of co is the file it writes, which is how the test learns the name of
        // the copy.
        const std::string copy = runs[0].back();
        EXPECT_EQ(copy.substr(copy.rfind('/')), "/changed.txt");
        // An -r without a number takes the latest revision, and -M gives the copy that revision's
        // date.
        EXPECT_EQ(runs[0], (RecordedRun{"co", "-M", "-f", "-r", archive, copy}));
        EXPECT_EQ(ReadFile(copy), "first line\nsecond line\n");
        // The setting only swaps the last two arguments: true puts the head's copy before the
        // working file, false after it.
        const RecordedRun expected = olderFirst ? RecordedRun{"compare", "--label", copy, working}
                                                : RecordedRun{"compare", "--label", working, copy};
        EXPECT_EQ(m_comparer->Runs(), std::vector<RecordedRun>{expected});
        copies.push_back(copy);
    }
    // KeptCopies is compared as an ordered list below, while the copies were gathered in the order
    // they were made.
    std::sort(copies.begin(), copies.end());
    EXPECT_NE(copies[0], copies[1]);
    EXPECT_EQ(KeptCopies(), copies);
    m_comparer->Release();
    // The copies go some time after the program has ended, so their removal is waited for.
    EXPECT_TRUE(Eventually([this] { return KeptCopies().empty(); }));
    EXPECT_EQ(Cell(RowOf("changed.txt"), 4), "Locally changed");
    EXPECT_EQ(W().SelectedCount(), 1);
}

// The row was refreshed after the buttons were set: Compare is still on.
TEST_F(FileCommandsTest, CompareOfAFileThatLostItsChangesSaysSo)
{
    const long row = RowOf("changed.txt");
    Select(row);
    // This is the text the head holds, so the file no longer differs from it.
    WriteFile(File("changed.txt"), "first line\nsecond line\n");
    W().RefreshRow(row);
    ASSERT_EQ(Cell(row, 4), "Unmodified");
    // A disabled button would ignore the click, and the message would be missing for the wrong
    // reason.
    ASSERT_TRUE(W().Compare()->IsEnabled());

    TestModalHook hook;
    ExpectMessage none("No modifications.\nThis file is identical to the head of the repository.");
    hook.AddExpectation(none);
    Click(W().Compare());
    hook.CheckUnmetExpectations();
    // That the file is unchanged is found without checking the head out.
    EXPECT_TRUE(m_tools->Runs().empty());
    EXPECT_TRUE(KeptCopies().empty());
}

// An empty setting opens the built-in window instead.
TEST_F(FileCommandsTest, ComparisonProgramThatCannotStartIsReported)
{
    // One setting is a path to a file that does not exist, the other a bare program name followed
    // by an argument.
    const wxString settings[] = {Wx(TempDirTest::Path("no such/diff")),
                                 "kestrow-no-such-program --flag"};
    Select(RowOf("changed.txt"));
    for (const wxString& setting : settings) {
        SCOPED_TRACE(setting.utf8_string());
        App().m_settings.diffTool = setting;

        TestModalHook hook;
        ExpectMessage failure(ComparisonFailure);
        hook.AddExpectation(failure);
        Click(W().Compare());
        hook.CheckUnmetExpectations();
        // Nothing shows the copy: it goes at once.
        EXPECT_TRUE(KeptCopies().empty());
    }
    // A setting that fails does not fall back to the fixture's working comparer.
    EXPECT_TRUE(m_comparer->Runs(0).empty());
}

TEST_F(FileCommandsTest, CompareWithoutTheRcsToolsStartsNothing)
{
    // The comparer still works here, so the message has to come from the checkout of the head,
    // which precedes the comparison.
    App().m_settings.rcsDir = Wx(TempDirTest::Path("no such tools"));
    Select(RowOf("changed.txt"));

    TestModalHook hook;
    ExpectMessage failure(RcsFailure);
    hook.AddExpectation(failure);
    Click(W().Compare());
    hook.CheckUnmetExpectations();
    EXPECT_TRUE(KeptCopies().empty());
    EXPECT_TRUE(m_comparer->Runs(0).empty());
}
