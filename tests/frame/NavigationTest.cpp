// Tests of moving between directories.

#include "FrameTest.h"
#include "Modal.h"
#include "TemporaryFiles.h"

#include <wx/filefn.h>
#include <wx/log.h>

namespace {

// Moves the main window from one directory to another by typing a path, picking a recent entry or
// browsing, then checks the current directory, the path box and the listed names. SetUp makes two
// directories holding one differently named file each, so the names alone tell which one is
// listed. Entries and SetEntries work on the open window, so they come after OpenOn. Several tests
// also plant a temporary copy before the move and check that it is still there afterwards.
class NavigationTest : public FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        m_first = Path("first");
        m_second = Path("second");
        MakeDirectory(m_first);
        MakeDirectory(m_second);
        WriteFile(m_first + "/one.txt", "1\n");
        WriteFile(m_second + "/two.txt", "2\n");
    }

    // A copy that a comparison program still shows: going to another
    // directory leaves it alone.
    std::string MakeTemporaryCopy()
    {
        const wxString path = NewCopyFolder() + "/one-1.1.txt";
        WriteFile(path.utf8_string(), "revision\n");
        return path.utf8_string();
    }

    // Gives the path box's list from top to bottom. Tests compare the whole vector, so a duplicate
    // or an entry in the wrong place fails as well as a missing one.
    std::vector<std::string> Entries()
    {
        std::vector<std::string> entries;
        for (const wxString& entry : W().ComboPath()->GetStrings())
            entries.push_back(entry.utf8_string());
        return entries;
    }

    // Fills the list directly, without visiting anything, so entries may name directories that do
    // not exist.
    void SetEntries(const std::vector<std::string>& entries)
    {
        W().ComboPath()->Clear();
        for (const std::string& entry : entries)
            W().ComboPath()->Append(wxString::FromUTF8(entry));
        // The list was emptied and refilled, so the text is set again to match the directory that
        // is listed.
        W().ComboPath()->SetValue(W().CurrentDir());
    }

    std::string m_first;
    std::string m_second;
};

} // namespace

TEST_F(NavigationTest, TypingADirectoryListsItAndPutsItOnTop)
{
    OpenOn(m_first);
    const std::string temporary = MakeTemporaryCopy();

    // No expectation is added to the hook, because this move is meant to go through without a
    // dialog.
    TestModalHook noMessages;
    EnterPath(wxString::FromUTF8(m_second));
    noMessages.CheckUnmetExpectations();

    EXPECT_EQ(W().CurrentDir(), wxString::FromUTF8(m_second));
    EXPECT_EQ(Names(), std::vector<std::string>{"two.txt"});
    EXPECT_EQ(Entries(), (std::vector<std::string>{m_second, m_first}));
    EXPECT_EQ(W().ComboPath()->GetValue(), wxString::FromUTF8(m_second));
    EXPECT_TRUE(PathExists(temporary));
}

TEST_F(NavigationTest, EnterOnTheCurrentDirectoryRelistsIt)
{
    OpenOn(m_first);
    const std::string temporary = MakeTemporaryCopy();
    // Written after the window was opened on the directory, so finding it among the names shows
    // that the rows were brought up to date.
    WriteFile(m_first + "/added.txt", "new\n");

    EnterPath(wxString::FromUTF8(m_first));

    EXPECT_EQ(Names(), (std::vector<std::string>{"added.txt", "one.txt"}));
    EXPECT_EQ(Entries(), std::vector<std::string>{m_first});
    EXPECT_TRUE(PathExists(temporary));
}

TEST_F(NavigationTest, InvalidPathIsRefusedAndTheTextRestored)
{
    OpenOn(m_first);
    const std::string temporary = MakeTemporaryCopy();

    // One path leads nowhere and the other names a regular file. The second round starts from
    // whatever the first refusal left behind.
    for (const std::string& typed : {Path("nowhere"), m_first + "/one.txt"}) {
        SCOPED_TRACE(typed);
        wxTEST_DIALOG(EnterPath(wxString::FromUTF8(typed)), ExpectMessage("Invalid path"));

        EXPECT_EQ(W().ComboPath()->GetValue(), wxString::FromUTF8(m_first));
        EXPECT_EQ(W().CurrentDir(), wxString::FromUTF8(m_first));
        EXPECT_EQ(Entries(), std::vector<std::string>{m_first});
        EXPECT_EQ(Names(), std::vector<std::string>{"one.txt"});
        EXPECT_TRUE(PathExists(temporary));
    }
}

TEST_F(NavigationTest, LetterCaseVariantReplacesAndTrailingSlashAddsAnEntry)
{
    MakeDirectory(Path("CaseDir"));
    OpenOn(m_first);
    // The middle entry differs from the directory on disk in letter case only.
    SetEntries({m_first, Path("casedir"), m_second});

    EnterPath(wxString::FromUTF8(Path("CaseDir")));
    // Still three entries: the typed spelling is on top and the old one is gone.
    EXPECT_EQ(Entries(), (std::vector<std::string>{Path("CaseDir"), m_first, m_second}));

    EnterPath(wxString::FromUTF8(m_second + "/"));
    // With the slash the text counts as a different entry, so the list grows to four and plain
    // m_second stays last.
    EXPECT_EQ(Entries(),
              (std::vector<std::string>{m_second + "/", Path("CaseDir"), m_first, m_second}));
    EXPECT_EQ(W().CurrentDir(), wxString::FromUTF8(m_second + "/"));
    EXPECT_EQ(Names(), std::vector<std::string>{"two.txt"});
}

TEST_F(NavigationTest, ChoosingARecentEntryMovesItToTheTop)
{
    OpenOn(m_first);
    const std::string third = Path("third");
    MakeDirectory(third);
    WriteFile(third + "/three.txt", "3\n");
    SetEntries({m_first, m_second, third, Path("fourth")});
    const std::string temporary = MakeTemporaryCopy();

    // Positions count from 0, so 2 is the third directory. It moves to 0, the two above it slide
    // down by one, and the fourth keeps its place.
    ChooseRecent(2);

    EXPECT_EQ(Entries(), (std::vector<std::string>{third, m_first, m_second, Path("fourth")}));
    EXPECT_EQ(W().CurrentDir(), wxString::FromUTF8(third));
    EXPECT_EQ(W().ComboPath()->GetValue(), wxString::FromUTF8(third));
    EXPECT_EQ(Names(), std::vector<std::string>{"three.txt"});
    EXPECT_TRUE(PathExists(temporary));
}

namespace {

// Collects what reaches the toolkit's error log.
class RecordingLog : public wxLog
{
public:
    std::vector<std::string> errors;

protected:
    // The base version is not called, so records of other levels are dropped without output.
    void DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo&) override
    {
        if (level == wxLOG_Error)
            errors.push_back(message.utf8_string());
    }
};

} // namespace

// A folder that cannot be read is said below the list, as a folder of a
// tree or of another machine is, and nothing goes to the error log.
TEST_F(NavigationTest, ChoosingAVanishedRecentDirectoryListsNothingAndSaysSo)
{
    OpenOn(m_first);
    SetEntries({m_first, Path("vanished")});
    RecordingLog log;
    // The log lives on the stack, so the previous target has to be put back before the test
    // returns.
    wxLog* previous = wxLog::SetActiveTarget(&log);

    TestModalHook noMessages;
    ChooseRecent(1);
    noMessages.CheckUnmetExpectations();
    wxLog::SetActiveTarget(previous);

    // Unlike a typed path that does not exist, a chosen entry becomes the current directory even
    // though it cannot be read.
    EXPECT_EQ(W().CurrentDir(), wxString::FromUTF8(Path("vanished")));
    EXPECT_TRUE(Names().empty());
    EXPECT_TRUE(W().UnreadableLine()->IsShown());
    EXPECT_EQ(W().UnreadableLine()->GetLabel(), "1 folder could not be read");
    EXPECT_TRUE(log.errors.empty()) << log.errors.front();
}

TEST_F(NavigationTest, BrowsingChoosesADirectory)
{
    OpenOn(m_first);
    const std::string temporary = MakeTemporaryCopy();

    wxTEST_DIALOG(Click(W().Browse()),
                  ExpectDirectoryChoice(wxString::FromUTF8(m_second), W().CurrentDir()));

    EXPECT_EQ(W().CurrentDir(), wxString::FromUTF8(m_second));
    EXPECT_EQ(W().ComboPath()->GetValue(), wxString::FromUTF8(m_second));
    EXPECT_EQ(Entries(), (std::vector<std::string>{m_second, m_first}));
    EXPECT_EQ(Names(), std::vector<std::string>{"two.txt"});
    EXPECT_TRUE(PathExists(temporary));
}

TEST_F(NavigationTest, CancelledBrowsingChangesNothing)
{
    OpenOn(m_first);
    const std::string temporary = MakeTemporaryCopy();

    wxTEST_DIALOG(Click(W().Browse()), ExpectDirectoryChoice("", W().CurrentDir()));

    EXPECT_EQ(W().CurrentDir(), wxString::FromUTF8(m_first));
    EXPECT_EQ(Entries(), std::vector<std::string>{m_first});
    EXPECT_TRUE(PathExists(temporary));
}

TEST_F(NavigationTest, FortyFiveVisitsKeepFortyFiveEntriesAndSaveForty)
{
    OpenOn(m_first);
    for (int i = 0; i < 45; ++i) {
        const std::string dir = Path("visit" + std::to_string(i));
        MakeDirectory(dir);
        EnterPath(wxString::FromUTF8(dir));
    }
    // The 45 visits plus m_first from opening the window.
    EXPECT_EQ(W().ComboPath()->GetCount(), 46u);

    W().f->Close();
    Flush();

    App().LoadSettings(nullptr, nullptr);
    // Asserted, not just expected, because the next line reads the first element.
    ASSERT_EQ(App().m_settings.recentDirs.size(), 40u);
    EXPECT_EQ(App().m_settings.recentDirs[0], wxString::FromUTF8(Path("visit44")));
}

TEST_F(NavigationTest, RelativeDirectoryIsListedUnderItsAbsolutePath)
{
    OpenOn(m_first);
    const wxString previous = wxGetCwd();
    // The working directory belongs to the whole process. It is moved to the parent of m_second so
    // that the bare name resolves, and put back before the results are checked.
    ASSERT_TRUE(wxSetWorkingDirectory(wxString::FromUTF8(m_root)));

    TestModalHook noMessages;
    EnterPath("second");
    noMessages.CheckUnmetExpectations();
    wxSetWorkingDirectory(previous);

    EXPECT_EQ(W().CurrentDir(), wxString::FromUTF8(m_second));
    EXPECT_EQ(Names(), std::vector<std::string>{"two.txt"});
}
