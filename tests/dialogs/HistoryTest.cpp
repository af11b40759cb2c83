#include "Modal.h"
#include "ToolsTest.h"
#include "WindowAccess.h"

#include "TemporaryFiles.h"
#include "rcsfuncs.h"

#include <wx/uiaction.h>

#include <ctime>
#include <filesystem>
#include <memory>
#include <set>

namespace {

const wxString RcsFailure = "Failure running the RCS tool.\nVerify the path in the settings.";

// The three revisions every history file gets, oldest first.
struct Revision
{
    const char* number;
    const char* date; // as ci -d takes it and rlog prints it, in UTC
    const char* content;
    const char* message;
};
const Revision Revisions[] = {
    {"1.1", "2023/05/15 09:00:00", "one\n", "First"},
    {"1.2", "2023/05/16 10:30:45", "one\ntwo\n", "Second\n\nwith a blank line"},
    {"1.3", "2023/05/17 14:03:22", "one\ntwo\nthree\n", "Third"},
};

time_t UtcTime(const char* date)
{
    struct tm parts = {};
    strptime(date, "%Y/%m/%d %H:%M:%S", &parts);
    return timegm(&parts);
}

// What the export chooser offers, and what the user chooses there.
// The export chooser, opening in folder and offering name, answered with
// path.
FileChoice ExportChoice(const std::string& folder, const wxString& offeredName,
                        const wxString& path)
{
    return {"Export file",
            "All files (*)|*",
            offeredName,
            wxString::FromUTF8(folder),
            wxFD_SAVE | wxFD_OVERWRITE_PROMPT,
            path};
}

class HistoryTest : public ToolsTest
{
protected:
    void SetUp() override
    {
        ToolsTest::SetUp();
        MakeDirectory(m_dir + "/RCS");
        m_comparer =
            std::make_unique<RecordingComparer>(TempDirTest::Path("compare tool/diff prog"));
        App().m_diffTool = Wx("\"" + m_comparer->Path() + "\"");
    }

    // Checks in the three revisions of name in m_dir, with two tags on 1.2.
    void MakeHistory(const std::string& name)
    {
        const std::string path = File(name);
        for (const Revision& revision : Revisions) {
            WriteFile(path, revision.content);
            RunRcs({"ci", "-q", "-l", "-t-A file with a history", std::string("-d") + revision.date,
                    std::string("-m") + revision.message, path},
                   TestUser);
        }
        RunRcs({"rcs", "-q", "-nREL_1:1.2", "-nstable:1.2", path}, TestUser);
        m_tools->Clear();
    }

    // Initialises the dialog on name of m_dir as showing it does.
    static void Open(KestrowHistory& dialog, const std::string& dir, const std::string& name)
    {
        dialog.Directory = Wx(dir);
        dialog.FileName = Wx(name);
        dialog.InitDialog();
    }

    static std::vector<std::vector<std::string>> Rows(HistoryAccess& controls)
    {
        std::vector<std::vector<std::string>> rows;
        for (long row = 0; row < controls.List()->GetItemCount(); ++row) {
            rows.emplace_back();
            for (int column = 0; column < controls.List()->GetColumnCount(); ++column)
                rows.back().push_back(controls.List()->CellText(row, column).utf8_string());
        }
        return rows;
    }

    // The dialog on the three revisions of main.c, with one row selected.
    // A window for the dialogs to belong to, as the main window is.
    wxWindow* MainWindow()
    {
        if (!m_mainWindow) {
            m_mainWindow = new wxFrame(nullptr, wxID_ANY, "main window");
            m_mainWindow->Show();
        }
        return m_mainWindow;
    }

    std::unique_ptr<KestrowHistory> OpenOnMainWithRow(long row)
    {
        MakeHistory("main.c");
        auto dialog = std::make_unique<KestrowHistory>(MainWindow());
        Open(*dialog, m_dir, "main.c");
        HistoryAccess controls(dialog.get());
        Select(controls, row);
        return dialog;
    }

    static void Select(HistoryAccess& controls, long row)
    {
        controls.List()->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        Flush();
    }

    static void ExpectButtons(HistoryAccess& controls, bool changes, bool exportable)
    {
        EXPECT_EQ(controls.Changes()->IsEnabled(), changes);
        EXPECT_EQ(controls.Export()->IsEnabled(), exportable);
    }

    std::string Archive(const std::string& name) const { return m_dir + "/RCS/" + name + ",v"; }

    static std::string Temporary(const std::string& name, const std::string& revision = "")
    {
        return TemporaryPath(Wx(name), Wx(revision)).utf8_string();
    }

    // The names of the copies in the run's temporary directory.
    static std::set<std::string> TemporaryCopies()
    {
        std::set<std::string> names;
        const std::string dir = Temporary("any");
        for (const auto& entry : std::filesystem::directory_iterator(dir.substr(0, dir.rfind('/'))))
            names.insert(entry.path().filename().string());
        return names;
    }

    static std::string BaseName(const std::string& path)
    {
        return path.substr(path.rfind('/') + 1);
    }

    std::unique_ptr<RecordingComparer> m_comparer;
    wxFrame* m_mainWindow = nullptr;
};

} // namespace

TEST_F(HistoryTest, ListsEveryRevisionNewestFirstWithItsTags)
{
    MakeHistory("main.c");
    TestModalHook noMessages;
    KestrowHistory dialog(nullptr);
    HistoryAccess controls(&dialog);
    EXPECT_EQ(controls.StaticFile()->GetLabel(), "-");
    Open(dialog, m_dir, "main.c");
    noMessages.CheckUnmetExpectations();

    EXPECT_EQ(dialog.GetTitle(), "History");
    EXPECT_TRUE(dialog.HasFlag(wxRESIZE_BORDER));
    EXPECT_GE(dialog.GetSize().GetWidth(), 500);
    EXPECT_EQ(controls.StaticFile()->GetLabel(), "main.c");
    EXPECT_TRUE(controls.StaticFile()->GetFont().GetWeight() == wxFONTWEIGHT_BOLD);
    EXPECT_EQ(controls.Changes()->GetToolTipText(),
              "Compare this revision with the previous one.\nShow the changes of this revision.");
    EXPECT_EQ(controls.Export()->GetToolTipText(), "Save this revision into a file.");
    EXPECT_EQ(controls.Close()->GetLabel(), "Close");
    EXPECT_TRUE(controls.List()->HasFlag(wxLC_SINGLE_SEL));
    EXPECT_TRUE(controls.List()->HasFlag(wxLC_HRULES));

    std::vector<std::string> headings;
    for (int column = 0; column < controls.List()->GetColumnCount(); ++column) {
        wxListItem heading;
        heading.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_FORMAT);
        controls.List()->GetColumn(column, heading);
        EXPECT_EQ(heading.GetAlign(), wxLIST_FORMAT_LEFT);
        headings.push_back(heading.GetText().utf8_string());
    }
    EXPECT_EQ(headings,
              (std::vector<std::string>{"Version", "Description", "Date", "Author", "Tags"}));
    EXPECT_EQ(Rows(controls), (std::vector<std::vector<std::string>>{
                                  {"1.3", "Third", "2023/05/17 14:03", TestUser, ""},
                                  {"1.2", "Second  with a blank line", "2023/05/16 10:30", TestUser,
                                   "stable, REL_1"},
                                  {"1.1", "First", "2023/05/15 09:00", TestUser, ""},
                              }));
    EXPECT_EQ(dialog.Symbols,
              wxArrayString(2, std::vector<wxString>{"stable:1.2", "REL_1:1.2"}.data()));
    EXPECT_EQ(m_tools->Runs(), (std::vector<RecordedRun>{{"rlog", File("main.c")}}));
    ExpectButtons(controls, false, false);
}

// No column is narrower than its heading, even with a short author's
// name and no tags at all.
TEST_F(HistoryTest, DescriptionTakesTheRoomTheOtherColumnsLeave)
{
    MakeHistory("main.c");
    MakeHistory("wide.c");
    RunRcs({"rcs", "-q", "-nthe_first_of_several_long_release_names:1.2",
            "-nand_the_second_of_several_long_names:1.2",
            "-nwith_a_third_one_that_is_longer_still:1.2", File("wide.c")},
           TestUser);
    WriteFile(File("short.c"), "x\n");
    RunRcs({"ci", "-q", "-u", "-wbo", "-t-", "-m1", File("short.c")}, TestUser);

    for (const std::string name : {"main.c", "wide.c", "short.c"}) {
        SCOPED_TRACE(name);
        KestrowHistory dialog(nullptr);
        HistoryAccess controls(&dialog);
        Open(dialog, m_dir, name);
        FileListCtrl* list = controls.List();

        int others = 0;
        for (int column : {0, 2, 3, 4}) {
            const int width = list->GetColumnWidth(column);
            others += width;
            EXPECT_GE(width, list->HeadingWidth(column)) << "column " << column;
            for (long row = 0; row < list->GetItemCount(); ++row)
                EXPECT_GT(width, list->GetTextExtent(list->CellText(row, column)).GetWidth())
                    << "column " << column << " row " << row;
        }
        EXPECT_GE(list->GetColumnWidth(0), list->HeadingWidth(0));
        const int room = list->GetClientSize().GetWidth() - others;
        if (name != "wide.c") {
            EXPECT_GT(room, list->HeadingWidth(1));
            EXPECT_EQ(list->GetColumnWidth(1), room);
        } else {
            // Tags wider than the list leave the description its heading.
            EXPECT_LT(room, list->HeadingWidth(1));
            EXPECT_EQ(list->GetColumnWidth(1), list->HeadingWidth(1));
        }
    }
}

TEST_F(HistoryTest, ButtonsFollowTheSelection)
{
    MakeHistory("main.c");
    KestrowHistory dialog(nullptr);
    HistoryAccess controls(&dialog);
    Open(dialog, m_dir, "main.c");

    const struct
    {
        long row;
        bool changes;
    } cases[] = {{0, true}, {1, true}, {2, false}, {0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        Select(controls, c.row);
        EXPECT_EQ(controls.List()->GetSelectedItemCount(), 1);
        ExpectButtons(controls, c.changes, true);
    }
    controls.List()->SetItemState(0, 0, wxLIST_STATE_SELECTED);
    Flush();
    ExpectButtons(controls, false, false);
}

TEST_F(HistoryTest, ClickInEmptySpaceClearsTheSelection)
{
    MakeHistory("main.c");
    KestrowHistory dialog(nullptr);
    HistoryAccess controls(&dialog);
    dialog.Directory = Wx(m_dir);
    dialog.FileName = "main.c";
    dialog.Show();
    Flush();
    Select(controls, 2);
    ExpectButtons(controls, false, true);

    wxRect last;
    controls.List()->GetItemRect(2, last);
    const wxPoint below(last.GetLeft() + 10, last.GetBottom() + 40);
    ASSERT_LT(below.y, controls.List()->GetClientSize().GetHeight());
    wxUIActionSimulator mouse;
    mouse.MouseMove(controls.List()->ClientToScreen(below));
    Flush();
    mouse.MouseClick();
    Flush();

    EXPECT_EQ(controls.List()->GetSelectedItemCount(), 0);
    ExpectButtons(controls, false, false);
}

TEST_F(HistoryTest, RlogThatFailsLeavesTheListEmptyAndSaysWhy)
{
    MakeHistory("main.c");
    WriteFile(File("plain.txt"), "never checked in\n");
    const std::string noTools = TempDirTest::Path("no such tools");
    ExpectMessage cannotRun(RcsFailure);
    ExpectRefusal refused({"rlog", "plain.txt"});
    const struct
    {
        const char* title;
        std::string name;
        std::string tools;
        wxModalExpectation& message;
    } cases[] = {
        {"rlog cannot be started", "main.c", noTools, cannotRun},
        {"rlog refuses a file without archive", "plain.txt", m_tools->Dir(), refused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        App().m_rcsDir = Wx(c.tools);
        TestModalHook hook;
        hook.AddExpectation(c.message);

        // The message goes over the main window: the dialog is not shown yet.
        KestrowHistory dialog(MainWindow());
        HistoryAccess controls(&dialog);
        Open(dialog, m_dir, c.name);
        hook.CheckUnmetExpectations();

        EXPECT_EQ(controls.List()->GetColumnCount(), 5);
        EXPECT_EQ(controls.List()->GetItemCount(), 0);
        ExpectButtons(controls, false, false);
    }
}

TEST_F(HistoryTest, ChangesComparesTheRevisionWithTheOneBelowIt)
{
    const struct
    {
        std::string name;
        std::string older;
        std::string newer;
    } files[] = {
        {"main.c", "main-1.2.c", "main-1.3.c"},
        {"README", "README-1.2", "README-1.3"},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        MakeHistory(file.name);
        KestrowHistory dialog(nullptr);
        HistoryAccess controls(&dialog);
        Open(dialog, m_dir, file.name);
        Select(controls, 0);

        const std::string older = Temporary(file.name, "1.2");
        const std::string newer = Temporary(file.name, "1.3");
        EXPECT_EQ(older.substr(older.rfind('/') + 1), file.older);
        EXPECT_EQ(newer.substr(newer.rfind('/') + 1), file.newer);
        for (bool olderFirst : {true, false}) {
            SCOPED_TRACE(olderFirst ? "older first" : "newer first");
            App().m_diffOrder = olderFirst;
            WriteFile(m_comparer->Path() + ".log", "");
            m_tools->Clear();
            // Left from another comparison, and removed before this one.
            const std::string earlier = Temporary("earlier.txt");
            WriteFile(earlier, "x\n");

            TestModalHook noMessages;
            Press(controls.Changes());
            noMessages.CheckUnmetExpectations();

            const std::string scratch = Temporary(file.name);
            EXPECT_EQ(m_tools->Runs(),
                      (std::vector<RecordedRun>{
                          {"co", "-M", "-f", "-r1.3", Archive(file.name), scratch},
                          {"co", "-M", "-f", "-r1.2", Archive(file.name), scratch}}));
            EXPECT_EQ(m_comparer->Runs(), (std::vector<RecordedRun>{
                                              olderFirst ? RecordedRun{"compare", older, newer}
                                                         : RecordedRun{"compare", newer, older}}));
            EXPECT_FALSE(PathExists(earlier));
            EXPECT_FALSE(PathExists(scratch));
            EXPECT_EQ(TemporaryCopies(), (std::set<std::string>{BaseName(newer), BaseName(older)}));
            EXPECT_EQ(ReadFile(older), Revisions[1].content);
            EXPECT_EQ(ReadFile(newer), Revisions[2].content);
            EXPECT_EQ(Mode(older), 0444u);
            EXPECT_EQ(Mode(newer), 0444u);
            EXPECT_EQ(ModificationTime(older), UtcTime(Revisions[1].date));
            EXPECT_EQ(ModificationTime(newer), UtcTime(Revisions[2].date));
        }
        // The working file and the archive are left alone.
        EXPECT_EQ(ReadFile(File(file.name)), Revisions[2].content);
        EXPECT_NE(Rlog(File(file.name)).find("locked by: kestrowtester"), std::string::npos);
    }
}

TEST_F(HistoryTest, ChangesThatTheArchiveRefusesAreReportedOnce)
{
    const std::unique_ptr<KestrowHistory> dialog = OpenOnMainWithRow(1);
    HistoryAccess controls(dialog.get());
    std::remove(Archive("main.c").c_str());

    TestModalHook hook;
    ExpectRefusal refusal({"co", "main.c"});
    hook.AddExpectation(refusal);
    Press(controls.Changes());
    hook.CheckUnmetExpectations();

    EXPECT_EQ(m_tools->Runs().size(), 3u) << "rlog, then co for both revisions";
    EXPECT_TRUE(TemporaryCopies().empty());
    EXPECT_TRUE(m_comparer->Runs(0).empty());
}

// Close, Escape and the window's close box all remove the copies.
TEST_F(HistoryTest, ClosingRemovesTheComparedRevisions)
{
    MakeHistory("main.c");
    App().m_diffOrder = true;
    const std::function<void(KestrowHistory&, HistoryAccess&)> ways[] = {
        [](KestrowHistory&, HistoryAccess& controls) { Press(controls.Close()); },
        [](KestrowHistory& shown, HistoryAccess&) {
            shown.Raise();
            shown.SetFocus();
            Flush();
            wxUIActionSimulator().Char(WXK_ESCAPE);
        },
        [](KestrowHistory& shown, HistoryAccess&) { shown.Close(); },
    };
    for (const auto& close : ways) {
        WriteFile(m_comparer->Path() + ".log", "");
        KestrowHistory dialog(nullptr);
        dialog.Directory = Wx(m_dir);
        dialog.FileName = "main.c";
        WhenShown<KestrowHistory>([this, &close](KestrowHistory& shown) {
            HistoryAccess controls(&shown);
            // The dialog opens wide enough for these short messages.
            FileListCtrl* list = controls.List();
            EXPECT_GT(list->GetColumnWidth(1),
                      list->GetTextExtent(list->CellText(1, 1)).GetWidth());
            Select(controls, 1);
            Press(controls.Changes());
            EXPECT_EQ(TemporaryCopies().size(), 2u);
            EXPECT_TRUE(shown.IsModal());
            close(shown, controls);
        });
        TestModalHook noMessages;
        EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
        noMessages.CheckUnmetExpectations();

        EXPECT_TRUE(TemporaryCopies().empty());
        EXPECT_EQ(m_comparer->Runs(),
                  (std::vector<RecordedRun>{
                      {"compare", Temporary("main.c", "1.1"), Temporary("main.c", "1.2")}}));
    }
}

TEST_F(HistoryTest, ExportWritesTheRevisionWhereTheUserChose)
{
    const std::unique_ptr<KestrowHistory> dialog = OpenOnMainWithRow(1);
    HistoryAccess controls(dialog.get());
    MakeDirectory(Path("exports"));
    const mode_t umaskBefore = umask(022);

    // A new file without an extension, then a read-only file replaced.
    const std::string targets[] = {Path("exports/second"), Path("exports/existing.c")};
    WriteFile(targets[1], "older text\n");
    chmod(targets[1].c_str(), 0444);
    for (const std::string& target : targets) {
        SCOPED_TRACE(target);
        m_tools->Clear();
        const time_t before = time(nullptr);

        TestModalHook hook;
        ExpectFileChoice choice(ExportChoice(m_dir, "main-1.2.c", Wx(target)));
        hook.AddExpectation(choice);
        Press(controls.Export());
        hook.CheckUnmetExpectations();

        const std::string scratch = Temporary("main.c");
        EXPECT_EQ(m_tools->Runs(),
                  (std::vector<RecordedRun>{{"co", "-f", "-r1.2", Archive("main.c"), scratch}}));
        EXPECT_EQ(ReadFile(target), Revisions[1].content);
        // Writable as the umask allows, not by everybody.
        EXPECT_EQ(Mode(target), 0644u);
        EXPECT_GE(ModificationTime(target), before);
        EXPECT_LE(ModificationTime(target), time(nullptr));
        EXPECT_FALSE(PathExists(scratch));
    }
    EXPECT_TRUE(TemporaryCopies().empty());
    umask(umaskBefore);
}

TEST_F(HistoryTest, ExportCancelledRunsNothing)
{
    const std::unique_ptr<KestrowHistory> dialog = OpenOnMainWithRow(2);
    HistoryAccess controls(dialog.get());
    m_tools->Clear();

    TestModalHook hook;
    ExpectFileChoice cancel(ExportChoice(m_dir, "main-1.1.c", ""));
    hook.AddExpectation(cancel);
    Press(controls.Export());
    hook.CheckUnmetExpectations();
    EXPECT_TRUE(m_tools->Runs().empty());
}

TEST_F(HistoryTest, ExportThatTheArchiveRefusesWritesNothing)
{
    const std::unique_ptr<KestrowHistory> dialog = OpenOnMainWithRow(0);
    HistoryAccess controls(dialog.get());
    std::remove(Archive("main.c").c_str());
    // What an earlier check-out left in the scratch file must not be
    // passed off as the revision.
    WriteFile(Temporary("main.c"), "left over\n");

    const std::string target = Path("exported.c");
    TestModalHook hook;
    ExpectFileChoice choice(ExportChoice(m_dir, "main-1.3.c", Wx(target)));
    ExpectRefusal refusal({"co"});
    hook.AddExpectation(choice);
    hook.AddExpectation(refusal);
    Press(controls.Export());
    hook.CheckUnmetExpectations();
    EXPECT_FALSE(PathExists(target));
}
