// Tests of the log window: the change sets of a tree as they are read,
// narrowed by a search and a date, and what it does with a set.

#include "Modal.h"
#include "ToolsTest.h"
#include "WindowAccess.h"

namespace {

class LogTest : public ToolsTest
{
protected:
    void SetUp() override
    {
        ToolsTest::SetUp();
        MakeDirectory(m_dir + "/RCS");
        MakeDirectory(m_dir + "/sub/RCS");
    }

    void CheckIn(const std::string& name, const std::string& date, const std::string& author,
                 const std::string& message, const std::string& text)
    {
        const std::string path = File(name);
        const size_t slash = path.rfind('/');
        if (PathExists(path.substr(0, slash) + "/RCS/" + path.substr(slash + 1) + ",v"))
            RunRcs({"co", "-q", "-f", "-l", path}, author);
        WriteFile(path, text);
        RunRcs({"ci", "-q", "-u", "-t-", "-d" + date, "-m" + message, path}, author);
    }

    // Three sets: two files of the user's within two minutes, one in a
    // folder below; another user's change; the user's message again, days
    // later, on the file below.
    void MakeHistory()
    {
        CheckIn("a.conf", "2026/03/01 10:00:00", TestUser, Ports, "port = 80\n");
        CheckIn("sub/b.conf", "2026/03/01 10:02:00", TestUser, Ports, "proxy = on\n");
        CheckIn("a.conf", "2026/03/02 09:00:00", OtherUser, "Tune", "port = 8080\n");
        CheckIn("sub/b.conf", "2026/03/05 12:00:00", TestUser, Ports, "proxy = off\n");
    }

    wxWindow* MainWindow()
    {
        if (!m_mainWindow) {
            m_mainWindow = new wxFrame(nullptr, wxID_ANY, "main window");
            m_mainWindow->Show();
        }
        return m_mainWindow;
    }

    // The window on the work folder's tree, shown and read to the end.
    std::unique_ptr<KestrowLog> OpenRead(bool subfolders = true)
    {
        auto dialog = std::make_unique<KestrowLog>(MainWindow(), Wx(m_dir), subfolders, Work(),
                                                   App().m_settings.comparisonFilesWidth);
        dialog->Show();
        KestrowLog* shown = dialog.get();
        EXPECT_TRUE(Eventually([shown] { return !shown->Reading(); }));
        Flush();
        return dialog;
    }

    static std::vector<std::string> Column(wxDataViewCtrl* list, size_t column)
    {
        std::vector<std::string> cells;
        for (const auto& row : LogWindowAccess::Rows(list))
            cells.push_back(row[column]);
        return cells;
    }

    static constexpr const char* Ports = "Ports\n\nfor the proxy";
    wxFrame* m_mainWindow = nullptr;
};

} // namespace

// The sets newest first, with their date (UTC), author, first line and
// count of files; the selected set's files; the search and the date
// narrow the sets and keep the selected one selected; nothing is run.
TEST_F(LogTest, ListsTheTreesChangeSetsAndNarrowsThem)
{
    MakeHistory();
    m_tools->Clear();
    TestModalHook noMessages;
    const std::unique_ptr<KestrowLog> dialog = OpenRead();
    LogWindowAccess controls(dialog.get());
    EXPECT_EQ(dialog->GetTitle(), "Log of " + Wx(m_dir));
    EXPECT_EQ(LogWindowAccess::Rows(controls.Sets()),
              (std::vector<std::vector<std::string>>{
                  {"2026/03/05 12:00", TestUser, "Ports", "1"},
                  {"2026/03/02 09:00", OtherUser, "Tune", "1"},
                  {"2026/03/01 10:02", TestUser, "Ports", "2"},
              }));
    EXPECT_EQ(controls.Progress()->GetLabel(), "3 changes, 4 revisions");
    EXPECT_FALSE(controls.Stop()->IsShown());
    // The newest set is selected, its files shown.
    EXPECT_TRUE(controls.SavePatch()->IsEnabled());
    EXPECT_EQ(LogWindowAccess::Rows(controls.Files()),
              (std::vector<std::vector<std::string>>{{"sub", "b.conf", "1.2", "1.1"}}));
    EXPECT_TRUE(controls.History()->IsEnabled()) << "a set of one file has it chosen";
    EXPECT_TRUE(controls.Changes()->IsEnabled());

    LogWindowAccess::Select(controls.Sets(), 2);
    EXPECT_EQ(LogWindowAccess::Rows(controls.Files()),
              (std::vector<std::vector<std::string>>{{"", "a.conf", "1.1", ""},
                                                     {"sub", "b.conf", "1.1", ""}}));
    EXPECT_TRUE(controls.SavePatch()->IsEnabled());
    EXPECT_FALSE(controls.History()->IsEnabled()) << "two files, none chosen";
    LogWindowAccess::Select(controls.Files(), 1);
    EXPECT_TRUE(controls.History()->IsEnabled());
    EXPECT_TRUE(controls.Changes()->IsEnabled()) << "the built-in window shows what a set added";

    const struct
    {
        const char* search;
        const char* since;
        std::vector<std::string> dates;
        bool selected; // the set of 10:02 still selected
    } cases[] = {
        {"B.CONF", "", {"2026/03/05 12:00", "2026/03/01 10:02"}, true},
        {TestUser, "", {"2026/03/05 12:00", "2026/03/01 10:02"}, true},
        {"", "2026-03", {"2026/03/05 12:00", "2026/03/02 09:00", "2026/03/01 10:02"}, true},
        {"tune", "", {"2026/03/02 09:00"}, false},
        {"", "2026-03-02", {"2026/03/05 12:00", "2026/03/02 09:00"}, false},
        {"", "2026-03-02T09:01", {"2026/03/05 12:00"}, false},
        {"nothing like it", "", {}, false},
        {"", "", {"2026/03/05 12:00", "2026/03/02 09:00", "2026/03/01 10:02"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.search) + " " + c.since);
        controls.Search()->SetValue(c.search);
        controls.Since()->SetValue(c.since);
        Flush();
        EXPECT_EQ(Column(controls.Sets(), 0), c.dates);
        EXPECT_EQ(controls.SavePatch()->IsEnabled(), c.selected);
        EXPECT_EQ(LogWindowAccess::Rows(controls.Files()).size(), c.selected ? 2u : 0u);
    }
    EXPECT_TRUE(m_tools->Runs().empty());
    noMessages.CheckUnmetExpectations();
}

// Without subfolders, the folder's own archives alone.
TEST_F(LogTest, WithoutSubfoldersTheFoldersOwnFilesAlone)
{
    MakeHistory();
    const std::unique_ptr<KestrowLog> dialog = OpenRead(false);
    LogWindowAccess controls(dialog.get());
    EXPECT_EQ(Column(controls.Sets(), 0),
              (std::vector<std::string>{"2026/03/02 09:00", "2026/03/01 10:00"}));
}

// Save as patch writes the set's changes, which patch -p0 applies to the
// older texts; Changes compares a file's revision with the one it was made
// from.
TEST_F(LogTest, SaveAsPatchAndChangesOfASet)
{
    MakeHistory();
    CheckIn("a.conf", "2026/03/06 08:00:00", TestUser, "Both", "port = 443\n");
    CheckIn("sub/b.conf", "2026/03/06 08:01:00", TestUser, "Both", "proxy = tls\n");
    App().m_settings.diffTool = "/bin/true";
    const std::unique_ptr<KestrowLog> dialog = OpenRead();
    LogWindowAccess controls(dialog.get());
    LogWindowAccess::Select(controls.Sets(), 0);
    ASSERT_EQ(Column(controls.Files(), 1), (std::vector<std::string>{"a.conf", "b.conf"}));

    const std::string target = Path("both.patch");
    TestModalHook hook;
    ExpectFileChoice choice(
        {"Save as patch", "Patches (*.patch;*.diff)|*.patch;*.diff|All files (*)|*",
         "changes.patch", Wx(m_dir), wxFD_SAVE | wxFD_OVERWRITE_PROMPT, Wx(target)});
    hook.AddExpectation(choice);
    Press(controls.SavePatch());
    hook.CheckUnmetExpectations();

    const std::string older = Path("older");
    MakeDirectory(older + "/sub");
    WriteFile(older + "/a.conf", "port = 8080\n");
    WriteFile(older + "/sub/b.conf", "proxy = off\n");
    RunPlace place;
    place.folder = older;
    const CapturedRun applied =
        RunCaptured({"/bin/sh", "-c", "exec /usr/bin/patch -p0 -s < \"$0\"", target}, place);
    EXPECT_EQ(applied.status, 0) << applied.out << applied.err << ReadFile(target);
    EXPECT_EQ(ReadFile(older + "/a.conf"), "port = 443\n");
    EXPECT_EQ(ReadFile(older + "/sub/b.conf"), "proxy = tls\n");

    LogWindowAccess::Select(controls.Files(), 0);
    ASSERT_TRUE(controls.Changes()->IsEnabled());
    EXPECT_EQ(RevisionsComparedBy(controls.Changes()),
              (std::vector<std::string>{"-r1.3", "-r1.2"}));
    // A comparison program has nothing to compare a first revision with.
    LogWindowAccess::Select(controls.Sets(), 3);
    LogWindowAccess::Select(controls.Files(), 0);
    EXPECT_FALSE(controls.Changes()->IsEnabled());
}

// With no comparison program, Changes opens one window on every file of
// the set, the selected one first; its patch is the log's own, and a
// first revision is compared with nothing.
TEST_F(LogTest, ChangesOfASetInOneWindow)
{
    MakeHistory();
    CheckIn("a.conf", "2026/03/06 08:00:00", TestUser, "Both", "port = 443\n");
    CheckIn("sub/b.conf", "2026/03/06 08:01:00", TestUser, "Both", "proxy = tls\n");
    App().m_settings.diffOrder = true;
    const std::unique_ptr<KestrowLog> dialog = OpenRead();
    LogWindowAccess controls(dialog.get());
    const std::string fromLog = Path("log.patch");
    const std::string fromWindow = Path("window.patch");
    TestModalHook hook;
    ExpectFileChoice logChoice(
        {"Save as patch", "Patches (*.patch;*.diff)|*.patch;*.diff|All files (*)|*",
         "changes.patch", Wx(m_dir), wxFD_SAVE | wxFD_OVERWRITE_PROMPT, Wx(fromLog)});
    ExpectFileChoice windowChoice(
        {"Save as patch", "Patches (*.patch;*.diff)|*.patch;*.diff|All files|*", "changes.patch",
         Wx(m_dir), wxFD_SAVE | wxFD_OVERWRITE_PROMPT, Wx(fromWindow)});
    hook.AddExpectation(logChoice);
    hook.AddExpectation(windowChoice);

    LogWindowAccess::Select(controls.Sets(), 0);
    LogWindowAccess::Select(controls.Files(), 1);
    Press(controls.SavePatch());
    Press(controls.Changes());
    ASSERT_EQ(ComparisonWindows().size(), 1u);
    KestrowComparisonWindow* shown = ComparisonWindows()[0];
    EXPECT_EQ(shown->GetParent(), MainWindow()) << "it outlives the log";
    ASSERT_TRUE(Eventually([shown] { return !shown->Reading(); }));
    Flush();
    ComparisonWindowAccess window(shown);
    EXPECT_EQ(window.FileRows(),
              (std::vector<std::vector<std::string>>{{"a.conf", "1"}, {"sub/b.conf", "1"}}));
    EXPECT_EQ(window.d->GetTitle(), "sub/b.conf: 1.2 and 1.3");
    EXPECT_EQ(window.Right()->GetValue(), "1  proxy = tls\n");
    Press(window.SavePatch());
    hook.CheckUnmetExpectations();
    EXPECT_EQ(ReadFile(fromWindow), ReadFile(fromLog));
    EXPECT_NE(ReadFile(fromWindow).find("+++ sub/b.conf\t"), std::string::npos);
    window.d->Destroy();
    Flush();

    LogWindowAccess::Select(controls.Sets(), 3);
    Press(controls.Changes());
    ASSERT_EQ(ComparisonWindows().size(), 1u);
    shown = ComparisonWindows()[0];
    ASSERT_TRUE(Eventually([shown] { return !shown->Reading(); }));
    Flush();
    ComparisonWindowAccess first(shown);
    EXPECT_EQ(first.d->GetTitle(), "a.conf: nothing and 1.1");
    EXPECT_EQ(first.Left()->GetValue(), " \n");
    EXPECT_EQ(first.Right()->GetValue(), "1  port = 80\n");
    EXPECT_EQ(first.FileRows(),
              (std::vector<std::vector<std::string>>{{"a.conf", "1"}, {"sub/b.conf", "1"}}));
    EXPECT_TRUE(KeptCopies().empty());
    first.d->Destroy();
    Flush();
}

// The selected set's whole message, every line of it, reads below the sets
// (whose cells show its first line), in a read-only text; the dates say
// that they are UTC.
TEST_F(LogTest, TheSelectedSetsWholeMessageReadsBelowTheSets)
{
    const std::string message = "Log rotation weekly\nKeep four weeks.\nRequested in ticket "
                                "OPS-1432.";
    CheckIn("a.conf", "2026/03/01 10:00:00", TestUser, "Tune", "port = 80\n");
    CheckIn("sub/b.conf", "2026/03/02 10:00:00", TestUser, message, "rotate = 4\n");
    TestModalHook noMessages;
    const std::unique_ptr<KestrowLog> dialog = OpenRead();
    LogWindowAccess controls(dialog.get());
    EXPECT_EQ(controls.Sets()->GetColumn(0)->GetTitle(), "Date (UTC)");
    EXPECT_EQ(Column(controls.Sets(), 2),
              (std::vector<std::string>{"Log rotation weekly", "Tune"}));
    EXPECT_TRUE(controls.Message()->IsMultiLine());
    EXPECT_FALSE(controls.Message()->IsEditable());
    const struct
    {
        unsigned row;
        std::string shown;
    } steps[] = {{0, message}, {1, "Tune"}};
    for (const auto& step : steps) {
        LogWindowAccess::Select(controls.Sets(), step.row);
        EXPECT_EQ(controls.Message()->GetValue().utf8_string(), step.shown);
    }
    noMessages.CheckUnmetExpectations();
}
