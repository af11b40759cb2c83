// Tests of the history dialog: its list, comparisons and saved revisions.

#include "Modal.h"
#include "Theme.h"
#include "ToolsTest.h"
#include "WindowAccess.h"

#include "FolderReading.h"
#include "KestrowCheckIn.h"
#include "RcsNames.h"
#include "RevisionGraph.h"
#include "RevisionGraphPicture.h"
#include "TextBytes.h"

#include <wx/dcmemory.h>
#include <wx/uiaction.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <linux/fs.h>
#include <memory>
#include <set>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// A folder nobody may write into: read-only for a user, and immutable for
// root, who may write into any folder that is merely read-only.
class UnwritableFolder
{
public:
    // The order matters: the folder is made, loses its write bits, gets the immutable flag when
    // running as root, and only then is probed. The probe's outcome counts, not the success of the
    // steps before it, so a file system that ignores the flag shows up as an empty Refusal().
    explicit UnwritableFolder(const std::string& path) : m_path(path)
    {
        MakeDirectory(path);
        chmod(path.c_str(), 0555);
        // Permission bits do not stop root from creating files, so mode 0555 alone would leave the
        // folder writable there; an ordinary user is stopped by the mode and may not set the flag
        // anyway.
        if (geteuid() == 0)
            SetImmutable(true);
        const std::string probe = path + "/probe";
        // O_EXCL makes success mean that this very call created the file, so an existing one
        // cannot pass for a writable folder. The error text is taken on the next line, before
        // another system call can change errno.
        const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        m_refusal = fd < 0 ? std::strerror(errno) : "";
        // A probe that succeeded is removed again, so the folder is empty for the test either way.
        if (fd >= 0) {
            close(fd);
            unlink(probe.c_str());
        }
    }

    // Undoes the constructor in reverse: the flag has to go first, because an immutable folder
    // refuses chmod, and it could not be removed along with the test's other files either.
    ~UnwritableFolder()
    {
        if (geteuid() == 0)
            SetImmutable(false);
        chmod(m_path.c_str(), 0755);
    }

    // What the system says to a file made there; empty when one can be.
    const std::string& Refusal() const { return m_refusal; }

private:
    // Reads the folder's flags, changes the one bit and writes them back, so other flags the file
    // system keeps there survive. Failures are not reported here; the constructor's probe shows
    // whether the flag took effect.
    void SetImmutable(bool on) const
    {
        // A descriptor opened for reading is enough for both ioctl calls, and it can still be had
        // once the folder is mode 0555.
        const int fd = open(m_path.c_str(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
            ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        if (fd >= 0)
            close(fd);
    }

    std::string m_path;
    std::string m_refusal;
};

// The text expected when a tool cannot be started at all, as opposed to a tool that runs and
// refuses the file, which the tests express with ExpectRefusal.
const wxString RcsFailure = "Failure running the RCS tool.\nVerify the path in the settings.";

// The three revisions every history file gets, oldest first.
struct Revision
{
    const char* number;
    const char* date; // as ci -d takes it and rlog prints it, in UTC
    const char* content;
    const char* message;
};
// The index runs against the list's rows: Revisions[0] is 1.1, but row 0 of the dialog is 1.3.
// Each content adds one line to the one before, so a file's text tells which revision it came
// from. The second message has a blank line to show how the list joins lines and how the editor
// keeps them.
const Revision Revisions[] = {
    {"1.1", "2023/05/15 09:00:00", "one\n", "First"},
    {"1.2", "2023/05/16 10:30:45", "one\ntwo\n", "Second\n\nwith a blank line"},
    {"1.3", "2023/05/17 14:03:22", "one\ntwo\nthree\n", "Third"},
};

// Converts with timegm, not mktime, so the result does not depend on the time zone of the machine
// running the tests. For example, "2023/05/15 09:00:00" gives 1684141200. The zeroed structure
// leaves no field undefined that strptime does not set.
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
    // An empty path stands for the user cancelling the chooser, as ExportCancelledRunsNothing uses
    // it; otherwise path is the file chosen, which need not carry the offered name.
    return {"Export file",
            "All files (*)|*",
            offeredName,
            wxString::FromUTF8(folder),
            wxFD_SAVE | wxFD_OVERWRITE_PROMPT,
            path};
}

// Fixture whose tests drive a real dialog over archives made by the real RCS tools. Two recorders
// say what happened: m_tools holds the RCS commands run, m_comparer the starts of the comparison
// program. Both accumulate, so a test empties them just before the action it examines, or counts
// the earlier runs in.
class HistoryTest : public ToolsTest
{
protected:
    // The base class goes first, since the rest builds on its folder and settings. With an RCS
    // folder present, ci puts its archives there instead of beside the working files, and
    // Archive() relies on that.
    void SetUp() override
    {
        ToolsTest::SetUp();
        MakeDirectory(m_dir + "/RCS");
        m_comparer =
            std::make_unique<RecordingComparer>(TempDirTest::Path("compare tool/diff prog"));
        // The program's path has spaces in both its folder and its name, so the setting needs the
        // quotes to be read as one program and not as a program with arguments.
        App().m_settings.diffTool = Wx("\"" + m_comparer->Path() + "\"");
    }

    // Checks in the three revisions of name in m_dir, with two tags on 1.2.
    void MakeHistory(const std::string& name)
    {
        const std::string path = File(name);
        // Each ci uses -l, which keeps the new revision locked and the working file in place. The
        // next ci needs that lock, and after the loop TestUser still holds the one on 1.3, which
        // several tests count on or first give back.
        for (const Revision& revision : Revisions) {
            WriteFile(path, revision.content);
            RunRcs({"ci", "-q", "-l", "-t-A file with a history", std::string("-d") + revision.date,
                    std::string("-m") + revision.message, path},
                   TestUser);
        }
        // Both tags go on 1.2, in the middle, so a mix-up of rows shows. The list is expected to
        // name them as rlog does, the last one added first: "stable, REL_1".
        RunRcs({"rcs", "-q", "-nREL_1:1.2", "-nstable:1.2", path}, TestUser);
        // Forgets what has been recorded so far, so that a test sees the dialog's own commands
        // from here on.
        m_tools->Clear();
    }

    // Reads the model's columns 0 to 4, the texts of number, description, date, author and tags.
    // Column 5, which feeds the graph, is left out and checked separately.
    static std::vector<std::vector<std::string>> Rows(HistoryAccess& controls)
    {
        std::vector<std::vector<std::string>> rows;
        for (unsigned row = 0; row < controls.RowCount(); ++row) {
            rows.emplace_back();
            for (unsigned column = 0; column < 5; ++column)
                rows.back().push_back(controls.Cell(row, column));
        }
        return rows;
    }

    // The dialog on the three revisions of main.c, with one row selected.
    // A window for the dialogs to belong to, as the main window is.
    wxWindow* MainWindow()
    {
        // Made on the first call and reused after that, so tests that pass nullptr as the dialog's
        // parent run without any main window.
        if (!m_mainWindow) {
            m_mainWindow = new wxFrame(nullptr, wxID_ANY, "main window");
            m_mainWindow->Show();
        }
        return m_mainWindow;
    }

    // The archive has to exist before InitDialog, which runs rlog and fills the list, and a row
    // can be selected only after that. The dialog is not shown. The rlog run stays in m_tools: a
    // caller that compares runs clears it or counts it. Row 0 is 1.3, row 1 is 1.2, row 2 is 1.1.
    std::unique_ptr<KestrowHistory> OpenOnMainWithRow(unsigned row)
    {
        MakeHistory("main.c");
        auto dialog =
            std::make_unique<KestrowHistory>(MainWindow(), FileTarget{Wx(m_dir), "main.c"}, Work());
        dialog->InitDialog();
        HistoryAccess controls(dialog.get());
        Select(controls, row);
        return dialog;
    }

    // Flush lets the pending events through, so the buttons have followed the new selection by the
    // time the caller looks at them.
    static void Select(HistoryAccess& controls, const std::vector<unsigned>& rows)
    {
        controls.Select(rows);
        Flush();
    }

    static void Select(HistoryAccess& controls, unsigned row)
    {
        Select(controls, std::vector<unsigned>{row});
    }

    // The two are given separately because they differ: two selected revisions can be compared but
    // not exported, and the oldest one can be exported but has nothing to be compared with.
    static void ExpectButtons(HistoryAccess& controls, bool changes, bool exportable)
    {
        EXPECT_EQ(controls.Changes()->IsEnabled(), changes);
        EXPECT_EQ(controls.Export()->IsEnabled(), exportable);
    }

    // Answers the message editor: checks what it shows, then writes text and
    // presses OK (or Cancel when text is null).
    static void AnswerMessageEdit(const char* revision, const wxString& shown, const char* text)
    {
        // Only registers the answer, so it has to be called before the press that opens the
        // editor, which blocks until the editor closes. The handler runs after this function has
        // returned and therefore captures by value; the two char pointers must still point to live
        // text then.
        WhenShown<KestrowMessageEdit>([=](KestrowMessageEdit& editor) {
            MessageEditAccess controls(&editor);
            EXPECT_EQ(editor.GetTitle(), "Edit message");
            EXPECT_EQ(controls.StaticRevision()->GetLabel(),
                      wxString("Log message of revision ") + revision);
            EXPECT_EQ(controls.Message()->GetValue(), shown);
            EXPECT_TRUE(controls.OK()->IsEnabled());
            // Text of blanks and line breaks alone has to switch OK off. It also leaves the editor
            // changed, so the Cancel path below shows that an altered text is dropped and not
            // stored.
            controls.Message()->SetValue(" \n ");
            EXPECT_FALSE(controls.OK()->IsEnabled()) << "an empty message is none";
            if (!text) {
                editor.EndModal(wxID_CANCEL);
                return;
            }
            controls.Message()->SetValue(wxString::FromUTF8(text));
            EXPECT_TRUE(controls.OK()->IsEnabled());
            Press(controls.OK());
        });
    }

    // The absolute path by which the dialog is expected to name the archive to co, also used to
    // delete an archive behind an open dialog's back.
    std::string Archive(const std::string& name) const { return m_dir + "/RCS/" + name + ",v"; }

    static std::string BaseName(const std::string& path)
    {
        // Works without a slash too: rfind then gives npos, and npos + 1 wraps to 0, so the whole
        // string comes back. With one, "/tmp/x/main-1.1.c" gives "main-1.1.c".
        return path.substr(path.rfind('/') + 1);
    }

    std::unique_ptr<RecordingComparer> m_comparer;
    // Null until MainWindow() is first called.
    wxFrame* m_mainWindow = nullptr;
};

} // namespace

// Checks the dialog as it stands right after loading: titles, flags, tooltips, headings, texts,
// and that a single rlog run supplied all of it.
TEST_F(HistoryTest, ListsEveryRevisionNewestFirstWithItsTags)
{
    MakeHistory("main.c");
    TestModalHook noMessages;
    KestrowHistory dialog(nullptr, {Wx(m_dir), "main.c"}, Work());
    HistoryAccess controls(&dialog);
    // Before InitDialog the label still holds its placeholder, which shows that loading is
    // InitDialog's work and not the constructor's.
    EXPECT_EQ(controls.StaticFile()->GetLabel(), "-");
    dialog.InitDialog();
    noMessages.CheckUnmetExpectations();

    EXPECT_EQ(dialog.GetTitle(), "History");
    EXPECT_TRUE(dialog.HasFlag(wxRESIZE_BORDER));
    EXPECT_GE(dialog.GetSize().GetWidth(), 500);
    EXPECT_EQ(controls.StaticFile()->GetLabel(), "main.c");
    EXPECT_TRUE(controls.StaticFile()->GetFont().GetWeight() == wxFONTWEIGHT_BOLD);
    EXPECT_EQ(controls.Changes()->GetToolTipText(),
              "Compare this revision with the previous one, or the two selected revisions with "
              "each other.\nShow the changes of this revision.");
    EXPECT_EQ(controls.Export()->GetToolTipText(), "Save this revision into a file.");
    EXPECT_EQ(controls.Close()->GetLabel(), "Close");
    EXPECT_TRUE(controls.List()->HasFlag(wxDV_MULTIPLE));
    EXPECT_FALSE(controls.List()->HasFlag(wxDV_HORIZ_RULES)) << "rules would cut the graph";

    std::vector<std::string> headings;
    for (unsigned column = 0; column < controls.List()->GetColumnCount(); ++column) {
        const wxDataViewColumn* heading = controls.List()->GetColumn(column);
        // The list shows the graph first although it is the model's last column. So column 0 of
        // the list reads model column 5, and columns 1 to 5 read model columns 0 to 4; "Date", for
        // instance, is column 3 in the list and 2 in the model.
        EXPECT_EQ(heading->GetModelColumn(), column == 0 ? 5 : column - 1);
        EXPECT_EQ(heading->GetAlignment(), wxALIGN_LEFT);
        headings.push_back(heading->GetTitle().utf8_string());
    }
    EXPECT_EQ(headings, (std::vector<std::string>{"Graph", "Version", "Description", "Date",
                                                  "Author", "Tags"}));
    // The date loses its seconds without rounding: 10:30:45 shows as 10:30. Each line break of a
    // message becomes one space, so the blank line in the second message leaves two spaces in a
    // row.
    EXPECT_EQ(Rows(controls), (std::vector<std::vector<std::string>>{
                                  {"1.3", "Third", "2023/05/17 14:03", TestUser, ""},
                                  {"1.2", "Second  with a blank line", "2023/05/16 10:30", TestUser,
                                   "stable, REL_1"},
                                  {"1.1", "First", "2023/05/15 09:00", TestUser, ""},
                              }));
    // Symbols() keeps each tag with its revision, in the order of the Tags column. The array
    // copies its strings from the temporary vector, which lives until the end of the whole
    // expression.
    EXPECT_EQ(dialog.Symbols(),
              wxArrayString(2, std::vector<wxString>{"stable:1.2", "REL_1:1.2"}.data()));
    EXPECT_EQ(m_tools->Runs(), (std::vector<RecordedRun>{{"rlog", File("main.c")}}));
    EXPECT_EQ(controls.Count()->GetLabel(), "3 revisions");
    // Loading selects no row, so there is nothing yet for either button to act on.
    ExpectButtons(controls, false, false);
}

// No column is narrower than its heading or its texts, even with a short
// author's name and no tags at all.
TEST_F(HistoryTest, DescriptionTakesTheRoomTheOtherColumnsLeave)
{
    MakeHistory("main.c");
    MakeHistory("wide.c");
    // Three more long tags on 1.2 make the Tags column alone wider than the list, the case in
    // which no room is left for the description.
    RunRcs({"rcs", "-q", "-nthe_first_of_several_long_release_names:1.2",
            "-nand_the_second_of_several_long_names:1.2",
            "-nwith_a_third_one_that_is_longer_still:1.2", File("wide.c")},
           TestUser);
    WriteFile(File("short.c"), "x\n");
    // The other extreme: one revision by a two-letter author, with a one-character message and no
    // tags, so the headings and not the cells decide how wide the columns must be.
    RunRcs({"ci", "-q", "-u", "-wbo", "-t-", "-m1", File("short.c")}, TestUser);

    for (const std::string name : {"main.c", "wide.c", "short.c"}) {
        SCOPED_TRACE(name);
        KestrowHistory dialog(nullptr, {Wx(m_dir), Wx(name)}, Work());
        HistoryAccess controls(&dialog);
        dialog.Show(); // the list measures its columns once it is on the screen
        Flush();
        wxDataViewCtrl* list = controls.List();
        const auto headingWidth = [list](unsigned column) {
            return list->GetTextExtent(list->GetColumn(column)->GetTitle()).GetWidth();
        };

        // The list's columns: the graph, then the model's columns 0 to 4.
        int others = controls.GraphColumn()->GetWidth();
        EXPECT_GT(others, 0);
        // Column 2, the description, is skipped, because its width is the result under test. The
        // others are summed up, and each must exceed both its heading and every cell; column - 1
        // turns the list's column into the model's.
        for (unsigned column : {1, 3, 4, 5}) {
            const int width = list->GetColumn(column)->GetWidth();
            others += width;
            EXPECT_GT(width, headingWidth(column)) << "column " << column;
            for (unsigned row = 0; row < controls.RowCount(); ++row)
                EXPECT_GT(width, list->GetTextExtent(Wx(controls.Cell(row, column - 1))).GetWidth())
                    << "column " << column << " row " << row;
        }
        // What the client area leaves once the other columns have their widths. With the long tags
        // of wide.c it may even be negative, so only its being less than the heading is checked
        // there.
        const int room = list->GetClientSize().GetWidth() - others;
        const int description = list->GetColumn(2)->GetWidth();
        if (name != "wide.c") {
            EXPECT_GT(room, headingWidth(2));
            EXPECT_EQ(description, room);
        } else {
            // Tags wider than the list leave the description its heading.
            EXPECT_LT(room, headingWidth(2));
            EXPECT_GT(description, headingWidth(2));
            // The upper bound shows that the description falls back to about its heading's width
            // instead of that of its texts. With a heading 80 pixels wide, anything from 81 to 199
            // passes.
            EXPECT_LT(description, 2 * headingWidth(2) + 40);
        }
    }
}

// One dialog serves all the cases, so each starts from the selection the one before it left; the
// later {0} shows that the buttons come back after a selection of three rows had switched them
// off.
TEST_F(HistoryTest, ButtonsFollowTheSelection)
{
    MakeHistory("main.c");
    KestrowHistory dialog(nullptr, {Wx(m_dir), "main.c"}, Work());
    HistoryAccess controls(&dialog);
    dialog.InitDialog();

    // One revision: all but Merge, and Changes where a revision is below
    // it; two: Changes and Merge.
    const struct
    {
        // Row 2 is 1.1, the first revision, so Changes has nothing below it to compare with.
        std::vector<unsigned> rows;
        bool changes;
        // Expected of Export, Annotate, Edit message and Check out for work alike, all of which
        // act on exactly one revision.
        bool one;
        bool merge;
    } cases[] = {
        {{0}, true, true, false},    {{1}, true, true, false},         {{2}, false, true, false},
        {{0, 2}, true, false, true}, {{0, 1, 2}, false, false, false}, {{0}, true, true, false},
        {{}, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.rows));
        Select(controls, c.rows);
        EXPECT_EQ(controls.List()->GetSelectedItemsCount(), static_cast<int>(c.rows.size()));
        ExpectButtons(controls, c.changes, c.one);
        for (wxButton* button :
             {controls.Annotate(), controls.EditMessage(), controls.CheckOutForWork()})
            EXPECT_EQ(button->IsEnabled(), c.one) << button->GetLabel();
        EXPECT_EQ(controls.Merge()->IsEnabled(), c.merge);
    }
}

// Uses the real mouse pointer, so the dialog has to be on the screen and the point has to be given
// in screen coordinates.
TEST_F(HistoryTest, ClickInEmptySpaceClearsTheSelection)
{
    MakeHistory("main.c");
    KestrowHistory dialog(nullptr, {Wx(m_dir), "main.c"}, Work());
    HistoryAccess controls(&dialog);
    dialog.Show();
    Flush();
    // Row 2 is selected first so that there is something to clear: Export must be on here for its
    // going off below to mean anything.
    Select(controls, 2);
    ExpectButtons(controls, false, true);

    const wxRect last =
        controls.List()->GetItemRect(controls.Model()->GetItem(2), controls.List()->GetColumn(0));
    // A point 40 pixels below the last row. The check that follows makes sure it still lies inside
    // the list, as a click further down would reach some other control and prove nothing.
    const wxPoint below(last.GetLeft() + 10, last.GetBottom() + 40);
    ASSERT_LT(below.y, controls.List()->GetClientSize().GetHeight());
    wxUIActionSimulator mouse;
    mouse.MouseMove(controls.List()->ClientToScreen(below));
    // The movement is handled before the click, so the click arrives with the pointer already over
    // the list.
    Flush();
    mouse.MouseClick();
    Flush();

    EXPECT_EQ(controls.List()->GetSelectedItemsCount(), 0);
    ExpectButtons(controls, false, false);
}

// Covers the two ways loading can fail: the tool cannot be started, or it runs and refuses the
// file. In both the dialog must come up empty but usable.
TEST_F(HistoryTest, RlogThatFailsLeavesTheListEmptyAndSaysWhy)
{
    MakeHistory("main.c");
    WriteFile(File("plain.txt"), "never checked in\n");
    const std::string noTools = TempDirTest::Path("no such tools");
    // Both expectations are made before the table, because its entries hold references to them and
    // they have to outlive the loop.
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
        // Set for every case, so the second one gets the working tools back after the first has
        // pointed the setting at a folder that does not exist.
        App().m_settings.rcsDir = Wx(c.tools);
        TestModalHook hook;
        hook.AddExpectation(c.message);

        // The message goes over the main window: the dialog is not shown yet.
        KestrowHistory dialog(MainWindow(), {Wx(m_dir), Wx(c.name)}, Work());
        HistoryAccess controls(&dialog);
        dialog.InitDialog();
        hook.CheckUnmetExpectations();

        // The six columns are there even though nothing was read, so a failed load leaves an empty
        // list with its headings.
        EXPECT_EQ(controls.List()->GetColumnCount(), 6u);
        EXPECT_EQ(controls.RowCount(), 0u);
        ExpectButtons(controls, false, false);
    }
}

// Each file goes through both settings of diffOrder, which decides only the order in which the
// comparison program gets the two files, not the order of the co runs.
TEST_F(HistoryTest, ChangesComparesTheRevisionWithTheOneBelowIt)
{
    // The revision goes before the extension, so that the comparison program still sees the file's
    // type: "main.c" becomes "main-1.3.c". A name without an extension just gets it at the end, as
    // in "README-1.3".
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
        for (bool olderFirst : {true, false}) {
            SCOPED_TRACE(olderFirst ? "older first" : "newer first");
            App().m_settings.diffOrder = olderFirst;
            KestrowHistory dialog(nullptr, {Wx(m_dir), Wx(file.name)}, Work());
            HistoryAccess controls(&dialog);
            dialog.InitDialog();
            Select(controls, 0);
            // The comparer and its log are shared by all four rounds, so the log is emptied before
            // each; otherwise the run expected below would come after those of earlier rounds.
            WriteFile(m_comparer->Path() + ".log", "");
            m_tools->Clear();
            // Keeps the comparison program running, so the copies are still there to be inspected;
            // they may go once Release() lets it end.
            m_comparer->Hold();

            TestModalHook noMessages;
            Press(controls.Changes());
            noMessages.CheckUnmetExpectations();

            // Both revisions go through a scratch file of the file's own
            // name in a folder of the comparison's own.
            const std::vector<std::string> copies = KeptCopies();
            // Has to stop the test on failure, since the lines below take the folder from
            // copies[0].
            ASSERT_EQ(copies.size(), 2u);
            const std::string folder = copies[0].substr(0, copies[0].rfind('/'));
            const std::string older = folder + "/" + file.older;
            const std::string newer = folder + "/" + file.newer;
            const std::string scratch = folder + "/" + file.name;
            EXPECT_EQ(copies,
                      (std::vector<std::string>{std::min(older, newer), std::max(older, newer)}));
            // Both co runs write to the same scratch name, the newer revision first, so the first
            // result must have moved to its own name before the second run starts. The -M gives
            // each file the date of its revision, which the modification times below confirm.
            EXPECT_EQ(m_tools->Runs(),
                      (std::vector<RecordedRun>{
                          {"co", "-M", "-f", "-r1.3", Archive(file.name), scratch},
                          {"co", "-M", "-f", "-r1.2", Archive(file.name), scratch}}));
            EXPECT_EQ(m_comparer->Runs(), (std::vector<RecordedRun>{
                                              olderFirst ? RecordedRun{"compare", older, newer}
                                                         : RecordedRun{"compare", newer, older}}));
            EXPECT_EQ(ReadFile(older), Revisions[1].content);
            EXPECT_EQ(ReadFile(newer), Revisions[2].content);
            EXPECT_EQ(Mode(older), 0444u);
            EXPECT_EQ(Mode(newer), 0444u);
            EXPECT_EQ(ModificationTime(older), UtcTime(Revisions[1].date));
            EXPECT_EQ(ModificationTime(newer), UtcTime(Revisions[2].date));
            // The copies stay while the program shows them.
            m_comparer->Release();
            EXPECT_TRUE(Eventually([this] { return KeptCopies().empty(); }));
        }
        // The working file and the archive are left alone.
        EXPECT_EQ(ReadFile(File(file.name)), Revisions[2].content);
        // The lock that MakeHistory left on 1.3 is still there: comparing only reads the archive,
        // and fetches nothing over the working file.
        EXPECT_NE(Rlog(File(file.name)).find("locked by: kestrowtester"), std::string::npos);
    }
}

// The dialog has its list in memory, so Changes is still enabled after the archive is gone, and
// the failure comes only when co runs.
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

    // The second co runs even though the first was refused, yet the hook expects one message for
    // the pair.
    EXPECT_EQ(m_tools->Runs().size(), 3u) << "rlog, then co for both revisions";
    EXPECT_TRUE(KeptCopies().empty());
    EXPECT_TRUE(m_comparer->Runs(0).empty());
}

// Close, Escape and the window's close box all close the window; the
// copies it handed the comparison program stay until that program ends.
TEST_F(HistoryTest, ClosingLeavesTheComparedRevisionsToTheComparisonProgram)
{
    MakeHistory("main.c");
    App().m_settings.diffOrder = true;
    // The three ways of closing, each run on a fresh dialog. Escape goes through simulated
    // keyboard input, so the window is raised and focused first for the key to reach it.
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
        m_comparer->Hold();
        KestrowHistory dialog(nullptr, {Wx(m_dir), "main.c"}, Work());
        // Registered before ShowModal, which does not return until this handler has closed the
        // dialog. Capturing close by reference is sound because the call ends within the same
        // round of the loop.
        WhenShown<KestrowHistory>([this, &close](KestrowHistory& shown) {
            HistoryAccess controls(&shown);
            // The dialog opens wide enough for these short messages.
            wxDataViewCtrl* list = controls.List();
            EXPECT_GT(list->GetColumn(2)->GetWidth(),
                      list->GetTextExtent(Wx(controls.Cell(1, 1))).GetWidth());
            Select(controls, 1);
            Press(controls.Changes());
            EXPECT_EQ(KeptCopies().size(), 2u);
            // Starting the comparison neither closes the dialog nor waits for the program, which
            // is still held at this point.
            EXPECT_TRUE(shown.IsModal());
            close(shown, controls);
        });
        TestModalHook noMessages;
        EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
        noMessages.CheckUnmetExpectations();

        const std::vector<std::string> copies = KeptCopies();
        ASSERT_EQ(copies.size(), 2u);
        // The dialog has closed by now, and the held program still has both files. The copies come
        // back sorted by name, and with diffOrder on the older revision is passed first, so
        // copies[0] is 1.1 in both checks.
        EXPECT_EQ(m_comparer->Runs(),
                  (std::vector<RecordedRun>{{"compare", copies[0], copies[1]}}));
        EXPECT_EQ(BaseName(copies[0]), "main-1.1.c");
        EXPECT_EQ(BaseName(copies[1]), "main-1.2.c");
        m_comparer->Release();
        EXPECT_TRUE(Eventually([this] { return KeptCopies().empty(); }));
    }
}

// Exports 1.2 twice, to a new file and over an existing one. The chooser is expected first, and
// then a single co into a scratch file, whose content ends up at the target.
TEST_F(HistoryTest, ExportWritesTheRevisionWhereTheUserChose)
{
    const std::unique_ptr<KestrowHistory> dialog = OpenOnMainWithRow(1);
    HistoryAccess controls(dialog.get());
    MakeDirectory(Path("exports"));
    // Fixes the umask so the mode expected below holds whatever the environment: 0666 without the
    // bits of 022 is 0644. The former value is put back at the end, because the umask belongs to
    // the whole process.
    const mode_t umaskBefore = umask(022);

    // A new file without an extension, then a read-only file replaced.
    const std::string targets[] = {Path("exports/second"), Path("exports/existing.c")};
    WriteFile(targets[1], "older text\n");
    // Read-only, so an export that merely opened the old file for writing would fail for an
    // ordinary user; the result must also not inherit 0444.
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

        const std::vector<RecordedRun> runs = m_tools->Runs();
        ASSERT_EQ(runs.size(), 1u);
        // The scratch folder's name is not known beforehand, so the path is taken from the
        // recorded command, which has it as its last argument, and then checked by its base name.
        const std::string scratch = runs[0].back();
        EXPECT_EQ(BaseName(scratch), "main.c");
        EXPECT_EQ(runs[0], (RecordedRun{"co", "-f", "-r1.2", Archive("main.c"), scratch}));
        EXPECT_EQ(ReadFile(target), Revisions[1].content);
        // Writable as the umask allows, not by everybody.
        EXPECT_EQ(Mode(target), 0644u);
        // An exported file is dated when it is saved, not when its revision was checked in, unlike
        // the copies made for comparing: co runs without -M here. The two clock readings around
        // the export bound the time in whole seconds.
        EXPECT_GE(ModificationTime(target), before);
        EXPECT_LE(ModificationTime(target), time(nullptr));
        EXPECT_FALSE(PathExists(scratch));
    }
    EXPECT_TRUE(KeptCopies().empty());
    umask(umaskBefore);
}

// The chooser comes before any tool runs, so cancelling it leaves nothing to undo.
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

// The revision cannot be put where the user chose: the message says so in
// the system's words, and nothing is left behind.
TEST_F(HistoryTest, ExportIntoAFolderThatCannotBeWrittenSaysWhy)
{
    const std::unique_ptr<KestrowHistory> dialog = OpenOnMainWithRow(1);
    HistoryAccess controls(dialog.get());
    const UnwritableFolder locked(Path("locked"));
    // An empty refusal means the probe could create a file, so the export would succeed and the
    // failure under test could not occur.
    if (locked.Refusal().empty())
        GTEST_SKIP() << "this file system lets root write into any folder";
    const std::string target = Path("locked/main-1.2.c");

    TestModalHook hook;
    ExpectFileChoice choice(ExportChoice(m_dir, "main-1.2.c", Wx(target)));
    // Uses the words the probe got, since they depend on what blocks the write: the folder's mode
    // for a user, the immutable flag for root.
    ExpectMessage failure("The revision could not be saved as " + Wx(target) + ":\n" +
                          Wx(locked.Refusal()));
    hook.AddExpectation(choice);
    hook.AddExpectation(failure);
    Press(controls.Export());
    hook.CheckUnmetExpectations();

    EXPECT_FALSE(PathExists(target));
    EXPECT_TRUE(KeptCopies().empty());
}

// The user is asked for the target before co runs, so the chooser still appears and the refusal
// follows it; the chosen file must not be created, not even empty.
TEST_F(HistoryTest, ExportThatTheArchiveRefusesWritesNothing)
{
    const std::unique_ptr<KestrowHistory> dialog = OpenOnMainWithRow(0);
    HistoryAccess controls(dialog.get());
    std::remove(Archive("main.c").c_str());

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

// The search narrows the list to the revisions whose message, author,
// number or tags hold the text; a selected revision stays selected while
// it is shown.
TEST_F(HistoryTest, SearchNarrowsTheListAndCountsWhatItShows)
{
    MakeHistory("main.c");
    KestrowHistory dialog(nullptr, {Wx(m_dir), "main.c"}, Work());
    HistoryAccess controls(&dialog);
    dialog.InitDialog();
    // Selects 1.2, the revision whose survival the selected field of the cases follows.
    Select(controls, 1u);

    // The order of the cases matters, as one dialog goes through all of them. "ir" is found in
    // "First" and "Third" but not in "Second", so 1.2 disappears and loses its selection; clearing
    // the search afterwards brings its row back unselected. When everything matches, the count
    // drops its "of 3".
    const struct
    {
        const char* text;
        std::vector<std::string> revisions;
        const char* count;
        bool selected; // 1.2 still selected
    } cases[] = {
        {"BLANK LINE", {"1.2"}, "1 of 3 revisions", true},
        {"stable", {"1.2"}, "1 of 3 revisions", true},
        {"1.", {"1.3", "1.2", "1.1"}, "3 revisions", true},
        {TestUser, {"1.3", "1.2", "1.1"}, "3 revisions", true},
        {"ir", {"1.3", "1.1"}, "2 of 3 revisions", false},
        {"nothing like it", {}, "0 of 3 revisions", false},
        {"", {"1.3", "1.2", "1.1"}, "3 revisions", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        controls.Search()->SetValue(c.text);
        Flush();
        std::vector<std::string> shown;
        for (unsigned row = 0; row < controls.RowCount(); ++row)
            shown.push_back(controls.Cell(row, 0));
        EXPECT_EQ(shown, c.revisions);
        EXPECT_EQ(controls.Count()->GetLabel(), c.count);
        EXPECT_EQ(controls.List()->GetSelectedItemsCount(), c.selected ? 1 : 0);
        EXPECT_EQ(controls.Export()->IsEnabled(), c.selected);
    }
}

// The colour the list shows at a point of a row's cell in the graph's
// column, read back from the window as the screen shows it.
wxColour ShownColour(wxDataViewCtrl* list, wxDataViewColumn* column, unsigned row,
                     const std::function<wxPoint(const wxRect&)>& at)
{
    // Works on the GTK tree view inside the control, where a cell's rectangle and the drawn pixels
    // use the same coordinates: both belong to the view's bin window.
    GtkTreeView* view = GTK_TREE_VIEW(list->GtkGetTreeView());
    // The list is flat, so a single index makes the path; -1 ends the argument list. The path is
    // freed as soon as the rectangle is known.
    GtkTreePath* path = gtk_tree_path_new_from_indices(static_cast<gint>(row), -1);
    GdkRectangle cell;
    gtk_tree_view_get_cell_area(view, path, GTK_TREE_VIEW_COLUMN(column->GetGtkHandle()), &cell);
    gtk_tree_path_free(path);
    const wxPoint point = at(wxRect(cell.x, cell.y, cell.width, cell.height));
    GdkPixbuf* pixels =
        gdk_pixbuf_get_from_window(gtk_tree_view_get_bin_window(view), point.x, point.y, 1, 1);
    // Without pixels the colour returned is an invalid one, which equals no line colour, so the
    // caller's check fails instead of the function reading through a null pointer.
    if (!pixels)
        return wxColour();
    // The buffer belongs to the pixbuf, so the colour is built from its first three bytes before
    // the pixbuf is released.
    const guchar* rgb = gdk_pixbuf_get_pixels(pixels);
    const wxColour colour(rgb[0], rgb[1], rgb[2]);
    g_object_unref(pixels);
    return colour;
}

// The list is in the graph's order, each branch right above its branch
// point, and each row's cell in the graph's column draws that row's node,
// level with the row, and the line on to the node below; the search keeps
// the order. Changes compares a revision with the one it grew from.
TEST_F(HistoryTest, ListIsInTheGraphsOrderWithEachNodeBesideItsRow)
{
    MakeHistory("main.c");
    const auto commit = [this](const char* lock, const char* text, const char* message) {
        RunRcs({"co", "-q", "-f", std::string("-l") + lock, File("main.c")}, TestUser);
        WriteFile(File("main.c"), text);
        RunRcs({"ci", "-q", "-u", std::string("-m") + message, File("main.c")}, TestUser);
    };
    // Gives back the lock left by MakeHistory. With two locks held by the same user, ci could not
    // tell which revision the new one follows.
    RunRcs({"rcs", "-q", "-u1.3", File("main.c")}, TestUser);
    commit("1.2", "one\ntwo\non a branch\n", "On a branch");
    commit("1.2.1", "one\ntwo\non a branch, again\n", "On a branch again");
    commit("1.1", "one\nelsewhere\n", "Elsewhere");
    commit("1.3", "one\ntwo\nthree\nfour\n", "Fourth");
    // Leaves exactly one revision locked, for the check of the hollow node.
    RunRcs({"rcs", "-q", "-l1.1.1.1", File("main.c")}, TestUser);
    KestrowHistory dialog(nullptr, {Wx(m_dir), "main.c"}, Work());
    HistoryAccess controls(&dialog);
    // Large enough for all seven rows to be on the screen, since the colours are read from what
    // the window has drawn.
    dialog.SetSize(900, 500);
    dialog.Show();
    Flush();
    const auto shown = [&controls](unsigned column) {
        std::vector<std::string> cells;
        for (unsigned row = 0; row < controls.RowCount(); ++row)
            cells.push_back(controls.Cell(row, column));
        return cells;
    };
    EXPECT_EQ(controls.List()->GetColumn(0), controls.GraphColumn());
    EXPECT_EQ(controls.GraphColumn()->GetTitle(), "Graph");
    EXPECT_EQ(shown(0), (std::vector<std::string>{"1.4", "1.3", "1.2.1.2", "1.2.1.1", "1.2",
                                                  "1.1.1.1", "1.1"}));
    // The model's column 5 is the row's place in the whole graph. It stays with the revision when
    // the search hides rows, so the cell still knows which node to draw.
    EXPECT_EQ(shown(5), (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6"}));

    // On the screen: every node in its row's middle, in its lane, the
    // branches' right of the trunk's; the trunk's line runs on between
    // the rows past the branches to 1.2.
    const RevisionGraph graph =
        LayOutRevisionGraph(ParseRevisionLog(wxSplit(Wx(Rlog(File("main.c"))), '\n', '\0')));
    const RevisionGraphPicture picture(graph, controls.List());
    for (unsigned row = 0; row < controls.RowCount(); ++row) {
        SCOPED_TRACE(controls.Cell(row, 0));
        const int lane = graph.nodes[row].column;
        EXPECT_EQ(lane, controls.Cell(row, 0).size() > 3 ? 1 : 0);
        const wxColour node =
            ShownColour(controls.List(), controls.GraphColumn(), row,
                        [&](const wxRect& cell) { return picture.NodeCentre(cell, row); });
        if (graph.nodes[row].lockHolder.empty())
            EXPECT_EQ(node, picture.LineColour(lane));
        else
            EXPECT_EQ(node, picture.Background()) << "a locked revision is drawn hollow";
    }
    for (unsigned row : {2u, 3u}) {
        const wxColour trunk =
            ShownColour(controls.List(), controls.GraphColumn(), row, [&](const wxRect& cell) {
                // Borrows the horizontal place of 1.3's node, which is on the trunk, and takes the
                // top edge of the branch row's cell, so the point lies on the passing line and not
                // on a node.
                return wxPoint(picture.NodeCentre(cell, 1).x, cell.y);
            });
        EXPECT_EQ(trunk, picture.LineColour(0)) << "row " << row;
    }

    // The search narrows, in the same order.
    controls.Search()->SetValue("branch");
    Flush();
    EXPECT_EQ(shown(0), (std::vector<std::string>{"1.2.1.2", "1.2.1.1"}));
    EXPECT_EQ(shown(5), (std::vector<std::string>{"2", "3"}));
    // All seven rows are needed again, because the tables below address the revisions by row.
    controls.Search()->SetValue("");
    Flush();

    // Changes: the revision it grew from, on its own line or at its
    // branch point.
    const struct
    {
        // Row 3 is the first revision of its branch, so its older one is the branch point 1.2 and
        // not the row's neighbour by number; row 6 is where the history starts and has none.
        unsigned row;
        const char* newer;
        const char* older; // null: Changes is off
    } cases[] = {
        {0, "1.4", "1.3"}, {2, "1.2.1.2", "1.2.1.1"}, {3, "1.2.1.1", "1.2"},
        {4, "1.2", "1.1"}, {5, "1.1.1.1", "1.1"},     {6, "1.1", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.newer);
        Select(controls, c.row);
        ASSERT_EQ(controls.Changes()->IsEnabled(), c.older != nullptr);
        if (!c.older)
            continue;
        EXPECT_EQ(
            RevisionsComparedBy(controls.Changes()),
            (std::vector<std::string>{std::string("-r") + c.newer, std::string("-r") + c.older}));
    }

    // Two revisions: the older by the graph first, the one the other grew
    // from, or of two on lines apart the one made first.
    const struct
    {
        std::vector<unsigned> rows;
        const char* newer;
        const char* older;
    } pairs[] = {
        {{0, 6}, "1.4", "1.1"},     {{2, 4}, "1.2.1.2", "1.2"}, {{3, 2}, "1.2.1.2", "1.2.1.1"},
        {{0, 2}, "1.4", "1.2.1.2"}, {{5, 1}, "1.1.1.1", "1.3"},
    };
    // The rows are given in different orders, as in {3, 2} and {5, 1}, to show that the order of
    // selecting does not decide which revision counts as the newer.
    for (const auto& pair : pairs) {
        SCOPED_TRACE(std::string(pair.newer) + " and " + pair.older);
        Select(controls, pair.rows);
        ASSERT_TRUE(controls.Changes()->IsEnabled());
        EXPECT_EQ(RevisionsComparedBy(controls.Changes()),
                  (std::vector<std::string>{std::string("-r") + pair.newer,
                                            std::string("-r") + pair.older}));
    }
}

// Opens the editor twice on 1.2: cancelling must run nothing, and OK must rewrite the message in
// the archive and reload the list with the same row selected.
TEST_F(HistoryTest, EditMessageRewritesTheRevisionsLog)
{
    const std::unique_ptr<KestrowHistory> dialog = OpenOnMainWithRow(1);
    HistoryAccess controls(dialog.get());
    m_tools->Clear();

    AnswerMessageEdit("1.2", "Second\n\nwith a blank line", nullptr);
    TestModalHook noMessages;
    Press(controls.EditMessage());
    EXPECT_TRUE(m_tools->Runs().empty());

    // Has a letter outside ASCII and a line break, to check that both reach the archive unchanged;
    // only the list's cell joins the lines.
    const char* const reworded = "Reworded: über\nand a second line";
    AnswerMessageEdit("1.2", "Second\n\nwith a blank line", reworded);
    Press(controls.EditMessage());
    noMessages.CheckUnmetExpectations();

    // The whole message travels in one argument, line break included, and rlog runs afterwards so
    // that the list shows what the archive now holds.
    EXPECT_EQ(m_tools->Runs(), (std::vector<RecordedRun>{
                                   {"rcs", "-q", std::string("-m1.2:") + reworded, File("main.c")},
                                   {"rlog", File("main.c")}}));
    EXPECT_NE(Rlog(File("main.c")).find(reworded), std::string::npos);
    EXPECT_EQ(controls.Cell(1, 1), "Reworded: über and a second line");
    EXPECT_EQ(controls.Cell(0, 1), "Third");
    EXPECT_EQ(controls.List()->GetSelectedItemsCount(), 1);
    EXPECT_TRUE(controls.EditMessage()->IsEnabled());
}

// Another user's lock on the revision is broken once the user agrees; the
// check-in afterwards says, and makes, the new branch.
TEST_F(HistoryTest, CheckOutForWorkThenCheckInMakesABranch)
{
    SKIP_WHERE_A_MAIL_TRANSPORT_IS_INSTALLED();
    MakeHistory("main.c");
    // At this point two users hold locks: otheruser on 1.2, and TestUser still on 1.3 from
    // MakeHistory. Both have to be gone afterwards, leaving TestUser's lock on 1.2.
    RunRcs({"rcs", "-q", "-l1.2", File("main.c")}, "otheruser");
    KestrowHistory dialog(MainWindow(), {Wx(m_dir), "main.c"}, Work());
    HistoryAccess controls(&dialog);
    dialog.InitDialog();
    Select(controls, 1u);
    EXPECT_FALSE(dialog.WorkingFileChanged());

    TestModalHook hook;
    ExpectMessage breakLock("This file is locked by someone else!\notheruser holds the lock on "
                            "1.2.\nLocking it will break the other lock, possibly losing the "
                            "other person's changes.\n\nIts holder is not told: no mail "
                            "transport is installed where the file is.\n\nAre you sure?",
                            wxID_YES);
    hook.AddExpectation(breakLock);
    Press(controls.CheckOutForWork());
    hook.CheckUnmetExpectations();

    EXPECT_TRUE(dialog.WorkingFileChanged());
    EXPECT_EQ(ReadFile(File("main.c")), Revisions[1].content);
    // The header alone is enough here, since it lists each lock on a line of its own as a tab, the
    // user and the revision.
    const std::string log = Rlog(File("main.c"), "-h");
    EXPECT_NE(log.find(std::string("\n\t") + TestUser + ": 1.2\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("otheruser"), std::string::npos) << log;
    EXPECT_EQ(log.find(std::string("\t") + TestUser + ": 1.3"), std::string::npos)
        << "the lock on the head is given back";

    // Gives the check-in a real difference from 1.2 to store.
    AppendToFile(File("main.c"), "on the branch\n");
    FileRow row;
    row.name = "main.c";
    // Reads the file's state afresh after the checkout and the change, because the check-in dialog
    // is given its status through the target.
    RowReader().Read(m_dir + "/", row, nullptr);
    WhenShown<KestrowCheckIn>([](KestrowCheckIn& checkIn) {
        CheckInAccess parts(&checkIn);
        EXPECT_TRUE(parts.StaticNewRevision()->IsShown());
        EXPECT_EQ(parts.StaticNewRevision()->GetLabel(), "Will create 1.2.1.1, a new branch.");
        EXPECT_FALSE(parts.StaticLockFirst()->IsShown());
        parts.TextModifications()->SetValue("Work on 1.2");
        parts.KeepLocked()->SetValue(false);
        Press(parts.OK());
    });
    KestrowCheckIn checkIn(MainWindow(), {FileTarget{Wx(m_dir), "main.c", row.status}}, Work(),
                           MessageHistory(Wx(m_home + "/messages")));
    TestModalHook noMessages;
    EXPECT_EQ(checkIn.ShowModal(), wxID_OK);
    noMessages.CheckUnmetExpectations();
    const std::string after = Rlog(File("main.c"));
    // The line break right after the number also shows that the lock was given up, as asked for
    // with KeepLocked: for a locked revision rlog goes on with "locked by:" on the same line.
    EXPECT_NE(after.find("revision 1.2.1.1\n"), std::string::npos) << after;
    EXPECT_NE(after.find("Work on 1.2"), std::string::npos) << after;
    EXPECT_EQ(ReadFile(File("main.c")), std::string(Revisions[1].content) + "on the branch\n");
}

// Where a mail transport is installed, the holder of the lock on the
// revision checked out for work is told by mail, with the reason given.
TEST_F(HistoryTest, CheckOutForWorkTellsTheHolderOfTheLockBroken)
{
    // In place before the lock is broken and kept for the whole test, so the question asks for a
    // reason and the mail is caught here.
    const RecordingMailer mailer(Path("mail"));
    MakeHistory("main.c");
    RunRcs({"rcs", "-q", "-l1.2", File("main.c")}, "otheruser");
    KestrowHistory dialog(MainWindow(), {Wx(m_dir), "main.c"}, Work());
    HistoryAccess controls(&dialog);
    dialog.InitDialog();
    Select(controls, 1u);
    // The answer is registered before the press, because the question blocks until it is closed.
    WhenShown<KestrowLockQuestion>([](KestrowLockQuestion& question) {
        LockQuestionAccess asked(&question);
        EXPECT_TRUE(asked.Question()->GetLabel().StartsWith(
            "This file is locked by someone else!\notheruser holds the lock on 1.2."));
        asked.Reason()->SetValue("A branch from 1.2");
        Press(asked.Yes());
    });
    TestModalHook noMessages;
    Press(controls.CheckOutForWork());
    noMessages.CheckUnmetExpectations();

    // The lock itself must be gone as well; the mail alone would not prove that.
    EXPECT_EQ(Rlog(File("main.c"), "-h").find("otheruser"), std::string::npos);
    ASSERT_EQ(mailer.Messages().size(), 1u);
    EXPECT_EQ(mailer.Messages()[0],
              "To: otheruser\nSubject: Broken lock on main.c,v\n\nYour lock on revision 1.2 of "
              "file " +
                  Archive("main.c") + "\nhas been broken by " + TestUser +
                  " for the following reason:\nA branch from 1.2\n");
}

// The changes between two revisions, or of a branch, go into the working
// file; overlapping ones are counted and shown in the comparison.
TEST_F(HistoryTest, MergeIntoWorkingFileSaysWhatItDid)
{
    MakeHistory("main.c");
    WriteFile(File("main.c"), "ONE\ntwo\nthree\n");
    RunRcs({"ci", "-q", "-r1.3.1", "-mCapitals", File("main.c")}, TestUser);
    RunRcs({"co", "-q", "-f", "-l1.3", File("main.c")}, TestUser);

    // The first case adds a fourth line, away from the branch's change of line one, so both
    // changes fit. The second changes line one itself, "uno" against "ONE", which conflicts. It
    // also selects only the branch's revision, and the merge then starts from the branch point
    // 1.3.
    const struct
    {
        const char* title;
        const char* working;
        std::vector<unsigned> rows; // 0 1.3.1.1, 1 1.3, 2 1.2, 3 1.1
        const char* message;
        // Null where a conflict is expected: the file is then searched for the marker instead of
        // being compared as a whole.
        const char* merged;
        bool compared;
    } cases[] = {
        {"two revisions, apart from the working file's changes",
         "one\ntwo\nthree\nfour\n",
         {0, 1},
         "The changes from 1.3 to 1.3.1.1 are merged into main.c.\nNothing is checked in.",
         "ONE\ntwo\nthree\nfour\n",
         false},
        {"a branch onto a change of the same line",
         "uno\ntwo\nthree\n",
         {0},
         "The changes from 1.3 to 1.3.1.1 are merged into main.c, with 1 conflict: the file "
         "marks it between <<<<<<< and >>>>>>>.\nNothing is checked in.",
         nullptr,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        WriteFile(File("main.c"), c.working);
        KestrowHistory dialog(MainWindow(), {Wx(m_dir), "main.c"}, Work());
        HistoryAccess controls(&dialog);
        dialog.InitDialog();
        Select(controls, c.rows);
        ASSERT_TRUE(controls.Merge()->IsEnabled());
        // Emptied for each case, so the count below covers just this merge.
        WriteFile(m_comparer->Path() + ".log", "");

        TestModalHook hook;
        ExpectMessage said(c.message);
        hook.AddExpectation(said);
        Press(controls.Merge());
        hook.CheckUnmetExpectations();

        EXPECT_TRUE(dialog.WorkingFileChanged());
        const std::string text = ReadFile(File("main.c"));
        if (c.merged) {
            EXPECT_EQ(text, c.merged);
        } else {
            EXPECT_NE(text.find("<<<<<<< "), std::string::npos) << text;
        }
        const std::vector<RecordedRun> compared = m_comparer->Runs(c.compared ? 1 : 0);
        ASSERT_EQ(compared.size(), c.compared ? 1u : 0u);
        if (c.compared) {
            // The comparison after a conflict has to include the working file itself, not only
            // copies, as that is where the conflict is marked.
            EXPECT_NE(std::find(compared[0].begin(), compared[0].end(), File("main.c")),
                      compared[0].end());
        }
        // The trunk still ends at 1.3: the merge changes the working file and leaves the check-in
        // to the user.
        EXPECT_EQ(Rlog(File("main.c")).find("revision 1.4"), std::string::npos);
    }
}

// The graph draws in the theme's colours: every line's colour reads on the
// list's background, light or dark, and on the selection's colour; each
// row draws its node in its lane, and the lines run on through the spacing
// between the rows, as the list clips each row's cell to its row.
TEST_F(HistoryTest, GraphDrawsInTheThemesColours)
{
    ExpectTheRunsTheme();
    // A log made by hand, with only the numbers and the head that the layout is given here, so no
    // archive or tool is involved. 1.1 has two branches and 1.2 has one.
    RevisionLog log;
    for (const char* revision : {"1.3", "1.2", "1.1", "1.2.1.1", "1.1.2.1", "1.1.1.1"}) {
        RevisionLogRow row;
        row.revision = revision;
        log.rows.push_back(row);
    }
    log.head = "1.3";
    wxFrame frame(nullptr, wxID_ANY, "graph");
    const RevisionGraph graph = LayOutRevisionGraph(log);
    const RevisionGraphPicture picture(graph, &frame);
    const wxColour selection = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
    EXPECT_EQ(picture.Background(), ListBackground());
    // Asks for more columns than this graph has lanes, so colours used only by wider histories are
    // checked too. The second check takes the variant for selected rows against the selection's
    // colour, because a colour that reads on one background may not on the other.
    for (int column = 0; column < 8; ++column) {
        EXPECT_GE(ContrastRatio(picture.LineColour(column), picture.Background()), ReadableContrast)
            << "column " << column;
        EXPECT_GE(ContrastRatio(picture.LineColour(column, true), selection), ReadableContrast)
            << "column " << column << " selected";
    }
    EXPECT_NE(picture.LineColour(0), picture.LineColour(1));

    // Rows of cells with spacing between them; row 1 selected.
    const int rows = static_cast<int>(graph.nodes.size());
    const int height = frame.GetCharHeight() + 4;
    const int spacing = 2;
    // Half the spacing goes above each cell and half below. With a height of 20, the cells start
    // at y 1, 23 and 45, leaving two pixels between them.
    const auto cell = [&](int row) {
        return wxRect(0, spacing / 2 + row * (height + spacing), picture.Width(), height);
    };
    wxBitmap bitmap(picture.Width(), rows * (height + spacing));
    {
        // The inner block ends the drawing context before the bitmap is converted, since a bitmap
        // should not be read while it is still selected into one.
        wxMemoryDC dc(bitmap);
        dc.SetBackground(wxBrush(picture.Background()));
        dc.Clear();
        for (int row = 0; row < rows; ++row) {
            // The cell with its share of the spacing: for a height of 20, row 0 covers y 0 to 21
            // and row 1 covers 22 to 43. The bands meet without overlapping, so a gap in a line
            // can only come from the drawing.
            const wxRect band = cell(row).Inflate(0, spacing / 2);
            wxDCClipper clip(dc, band);
            if (row == 1) {
                dc.SetBrush(wxBrush(selection));
                dc.SetPen(*wxTRANSPARENT_PEN);
                dc.DrawRectangle(band);
            }
            picture.DrawRow(dc, cell(row), row, row == 1);
        }
    }
    const wxImage image = bitmap.ConvertToImage();
    const auto colourAt = [&image](const wxPoint& point) {
        return wxColour(image.GetRed(point.x, point.y), image.GetGreen(point.x, point.y),
                        image.GetBlue(point.x, point.y));
    };
    for (int row = 0; row < rows; ++row) {
        SCOPED_TRACE(graph.nodes[row].revision);
        EXPECT_EQ(colourAt(picture.NodeCentre(cell(row), row)),
                  picture.LineColour(graph.nodes[row].column, row == 1));
    }
    // The trunk's line from 1.2 down to 1.1 crosses the branches' rows and
    // the spacing between them.
    const int trunk = picture.NodeCentre(cell(0), 0).x;
    // Just above a cell is the first pixel of its band, inside the spacing, where a line drawn
    // only within the cells would be broken. The selected row 1 lies above 1.2, so the plain trunk
    // colour is right for all of these rows.
    for (int row = graph.RowOf("1.2") + 1; row < graph.RowOf("1.1"); ++row)
        EXPECT_EQ(colourAt(wxPoint(trunk, cell(row).y - 1)), picture.LineColour(0)) << row;
    // Near the right edge of the top row nothing is drawn, so the background must show through:
    // the picture draws its lines and does not paint the cell.
    EXPECT_EQ(colourAt(wxPoint(picture.Width() - 2, cell(0).y + 1)), picture.Background());
}

// The selected revision's whole message, every line of it, reads below the
// list (whose Description joins its lines), in a read-only text; with none
// or several selected it is empty.
TEST_F(HistoryTest, TheSelectedRevisionsWholeMessageReadsBelowTheList)
{
    const std::string path = File("fstab");
    // Three lines, so a text that stopped after the first line or joined them with spaces, as the
    // list does, would not match.
    const std::string message = "tmpfs for /tmp\nSmaller than the default.\nRequested in ticket "
                                "OPS-1432.";
    WriteFile(path, "one\n");
    RunRcs({"ci", "-q", "-l", "-t-fstab", "-mFirst", path}, TestUser);
    AppendToFile(path, "two\n");
    RunRcs({"ci", "-q", "-l", "-m" + message, path}, TestUser);
    TestModalHook noMessages;
    KestrowHistory dialog(nullptr, {Wx(m_dir), "fstab"}, Work());
    dialog.InitDialog();
    HistoryAccess controls(&dialog);
    EXPECT_FALSE(controls.Message()->IsEditable());
    // The empty selections come after ones that showed a message, so they also prove that the old
    // text is cleared and not left standing.
    const struct
    {
        std::vector<unsigned> rows;
        std::string shown;
    } steps[] = {{{0}, message}, {{1}, "First"}, {{0, 1}, ""}, {{}, ""}};
    for (const auto& step : steps) {
        controls.Select(step.rows);
        EXPECT_EQ(controls.Message()->GetValue().utf8_string(), step.shown);
    }
    noMessages.CheckUnmetExpectations();
}

// The graph's column is wide enough for the marks beside its nodes, the
// lock of a long user name included, measured as they are drawn.
TEST_F(HistoryTest, GraphColumnFitsTheMarksBesideItsNodes)
{
    const std::string path = File("fstab");
    WriteFile(path, "one\n");
    RunRcs({"ci", "-q", "-u", "-t-fstab", "-mFirst", path}, TestUser);
    // Locked by a user with a longer name than TestUser, which makes the text beside the node
    // wide; the check-in before it used -u and so left the revision free to be locked.
    RunRcs({"co", "-q", "-f", "-l", path}, "administrator");
    TestModalHook noMessages;
    KestrowHistory dialog(nullptr, {Wx(m_dir), "fstab"}, Work());
    dialog.InitDialog();
    // The list has its final column widths only once it is on the screen, so the width is read
    // after showing it and handling the pending events.
    dialog.Show();
    Flush();
    noMessages.CheckUnmetExpectations();
    HistoryAccess controls(&dialog);
    const wxString marks = "locked by administrator  (checked out)";
    // The extra character height stands for the node drawn to the left of the text: a column just
    // as wide as the marks would still cut them off.
    EXPECT_GT(controls.GraphColumn()->GetWidth(),
              controls.List()->GetTextExtent(marks).x + controls.List()->GetCharHeight());
}
