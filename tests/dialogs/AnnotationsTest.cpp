// The annotate window: what it shows of each line, how it groups and tints
// the lines, the log message and changes of a line's revision, how it is
// reached, and what it says of files that it cannot annotate.

#include "Modal.h"
#include "Theme.h"
#include "ToolsTest.h"
#include "WindowAccess.h"

#include <wx/settings.h>
#include <wx/uiaction.h>

#include <cmath>

namespace {

// The revisions of notes.conf, oldest first; the second is OtherUser's.
struct Step
{
    // True when OtherUser checks the revision in, which makes MakeNotes() hand the lock over
    // before the check-in and back after it.
    bool other;
    // Goes to ci as it stands, and the Date column is expected to show the same text.
    const char* date;
    const char* content;
    const char* message;
};
const Step Steps[] = {
    {false, "2023/05/15 09:00:00", "# settings\nhost = a\nport = 80\n\tindented\n", "First"},
    {true, "2023/05/16 10:30:45", "# settings\nhost = a\nport = 8080\nworkers = 4\n\tindented\n",
     "Second\n\nwith a blank line"},
    {false, "2023/05/17 14:03:22",
     "# settings\nhost = a\nport = 8080\nworkers = 4\n\tindented\ntimeout = 30\n", "Third"},
};

class AnnotationsTest : public ToolsTest
{
protected:
    void SetUp() override
    {
        ToolsTest::SetUp();
        // With an RCS folder there, ci puts the archive into it instead of beside the working
        // file.
        MakeDirectory(m_dir + "/RCS");
        // The path has a space in both its folder and its file name, so the setting below works
        // only with the quotes around it.
        m_comparer =
            std::make_unique<RecordingComparer>(TempDirTest::Path("compare tool/diff prog"));
        App().m_settings.diffTool = Wx("\"" + m_comparer->Path() + "\"");
        // The comparison test expects the older copy as the first argument and the newer as the
        // second.
        App().m_settings.diffOrder = true;
    }

    // Builds the archive one check-in per step. Since ci -l leaves the new revision locked by
    // whoever checked it in, TestUser holds the lock at the start of each step after the first.
    void MakeNotes()
    {
        const std::string path = File("notes.conf");
        for (const Step& step : Steps) {
            const std::string user = step.other ? OtherUser : TestUser;
            if (step.other) {
                // TestUser's lock from the step before has to go first, or OtherUser could not
                // take it. The archive must already exist here, so the first step cannot be
                // OtherUser's.
                RunRcs({"rcs", "-q", "-u", path}, TestUser);
                RunRcs({"rcs", "-q", "-l", path}, user);
            }
            // The result goes unchecked: on the first step there is no file yet to change, and
            // WriteFile() makes it.
            chmod(path.c_str(), 0644);
            WriteFile(path, step.content);
            // The description, date and message are all given as arguments, so ci has nothing to
            // ask for and the revisions come out the same on each run.
            RunRcs({"ci", "-q", "-l", "-t-Notes", std::string("-d") + step.date,
                    std::string("-m") + step.message, path},
                   user);
            // Gives the lock back, so that TestUser can check in the next step: after 1.2,
            // TestUser locks it and makes 1.3.
            if (step.other) {
                RunRcs({"rcs", "-q", "-u", path}, user);
                RunRcs({"rcs", "-q", "-l", path}, TestUser);
            }
        }
        // The check that no tool was run counts from here, not from the making of the archive.
        m_tools->Clear();
    }

    // Makes and shows the frame on the first call and returns the same one afterwards, so the
    // windows of one test share their parent.
    wxWindow* MainWindow()
    {
        if (!m_mainWindow) {
            m_mainWindow = new wxFrame(nullptr, wxID_ANY, "main window");
            m_mainWindow->Show();
        }
        return m_mainWindow;
    }

    // Shows the window on revision of name (the checked-out one when
    // empty), runs action on it, and closes it.
    void ShowAnnotations(const std::string& name, const wxString& revision,
                         std::function<void(KestrowAnnotations&, AnnotationsAccess&)> action)
    {
        KestrowAnnotations dialog(MainWindow(), {m_dir, name}, revision, Work());
        // The return value alone cannot tell whether the window opened: ShowModal() also gives
        // wxID_CANCEL when the file cannot be annotated.
        bool shown = false;
        // Registered before ShowModal(), which returns only once the window is closed. A failed
        // ASSERT inside action leaves just action, so the Close button is still pressed and the
        // test does not hang.
        WhenShown<KestrowAnnotations>([&](KestrowAnnotations& window) {
            shown = true;
            AnnotationsAccess controls(&window);
            action(window, controls);
            Press(controls.Close());
        });
        TestModalHook noMessages;
        EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
        noMessages.CheckUnmetExpectations();
        EXPECT_TRUE(shown);
    }

    // The cast is unchecked and holds only while the list's model is a virtual list model. The
    // helpers need that type to turn row numbers into items and back.
    static wxDataViewVirtualListModel* Model(AnnotationsAccess& controls)
    {
        return static_cast<wxDataViewVirtualListModel*>(controls.List()->GetModel());
    }

    static wxDataViewItem Item(AnnotationsAccess& controls, unsigned row)
    {
        return Model(controls)->GetItem(row);
    }

    // What the list shows, row by row.
    static std::vector<std::vector<std::string>> Rows(AnnotationsAccess& controls)
    {
        std::vector<std::vector<std::string>> rows;
        for (unsigned row = 0; row < Model(controls)->GetCount(); ++row) {
            rows.emplace_back();
            for (unsigned column = 0; column < 5; ++column) {
                wxVariant value;
                Model(controls)->GetValue(value, Item(controls, row), column);
                rows.back().push_back(value.GetString().utf8_string());
            }
        }
        return rows;
    }

    // The result of GetAttr() is not needed: a cell given no attributes leaves attr at its
    // defaults, neither bold nor coloured.
    static wxDataViewItemAttr Attr(AnnotationsAccess& controls, unsigned row, unsigned column)
    {
        wxDataViewItemAttr attr;
        Model(controls)->GetAttr(Item(controls, row), column, attr);
        return attr;
    }

    // The user picks a line, as a click does.
    static void SelectLine(AnnotationsAccess& controls, unsigned row)
    {
        controls.List()->Select(Item(controls, row));
        // The event is built and delivered by hand, so the window's handler runs without relying
        // on Select() to send one.
        wxDataViewEvent changed(wxEVT_DATAVIEW_SELECTION_CHANGED, controls.List(),
                                controls.List()->GetSelection());
        controls.List()->ProcessWindowEvent(changed);
        Flush();
    }

    // Gives -1 when nothing is selected, as an invalid item has no row to ask for.
    static int SelectedRow(AnnotationsAccess& controls)
    {
        const wxDataViewItem item = controls.List()->GetSelection();
        return item.IsOk() ? static_cast<int>(Model(controls)->GetRow(item)) : -1;
    }

    std::unique_ptr<RecordingComparer> m_comparer;
    wxFrame* m_mainWindow = nullptr;
};

// Sums the differences of the three channels, from 0 for equal colours to 765 between black and
// white. For example, (255, 255, 255) and (245, 250, 255) are 10 + 5 + 0 = 15 apart.
double Distance(const wxColour& a, const wxColour& b)
{
    return std::abs(a.Red() - b.Red()) + std::abs(a.Green() - b.Green()) +
           std::abs(a.Blue() - b.Blue());
}

} // namespace

TEST_F(AnnotationsTest, EachLineShowsTheRevisionThatBroughtItIn)
{
    MakeNotes();
    ShowAnnotations("notes.conf", "", [](KestrowAnnotations& window, AnnotationsAccess& controls) {
        EXPECT_EQ(window.GetTitle(), "Annotate");
        EXPECT_TRUE(window.HasFlag(wxRESIZE_BORDER));
        EXPECT_EQ(controls.StaticFile()->GetLabel(), "notes.conf");
        EXPECT_EQ(controls.StaticRevision()->GetLabel(), "1.3");
        const char* const headings[] = {"Line", "Revision", "Author", "Date", "Text"};
        ASSERT_EQ(controls.List()->GetColumnCount(), 5u);
        for (unsigned column = 0; column < 5; ++column) {
            wxDataViewColumn* shown = controls.List()->GetColumn(column);
            EXPECT_EQ(shown->GetTitle(), headings[column]);
            EXPECT_EQ(shown->GetModelColumn(), column);
            EXPECT_EQ(shown->GetAlignment(), column == 0 ? wxALIGN_RIGHT : wxALIGN_LEFT);
            // Wide enough for its heading and every text it holds.
            EXPECT_GT(shown->GetWidth(), controls.List()->GetTextExtent(headings[column]).x);
        }

        const std::string a = TestUser, b = OtherUser;
        const std::string first = "2023/05/15 09:00:00", second = "2023/05/16 10:30:45",
                          third = "2023/05/17 14:03:22";
        EXPECT_EQ(Rows(controls), (std::vector<std::vector<std::string>>{
                                      {"1", "1.1", a, first, "# settings"},
                                      {"2", "1.1", a, first, "host = a"},
                                      {"3", "1.2", b, second, "port = 8080"},
                                      {"4", "1.2", b, second, "workers = 4"},
                                      {"5", "1.1", a, first, "        indented"},
                                      {"6", "1.3", a, third, "timeout = 30"},
                                  }));

        // A run of one revision's lines: its first line names the revision
        // in bold, the others in grey; the text column is never marked.
        const bool startsRun[] = {true, false, true, false, true, true};
        for (unsigned row = 0; row < 6; ++row) {
            SCOPED_TRACE(row);
            for (unsigned column : {1u, 2u, 3u}) {
                const wxDataViewItemAttr attr = Attr(controls, row, column);
                EXPECT_EQ(attr.GetBold(), startsRun[row]);
                EXPECT_EQ(attr.HasColour(), !startsRun[row]);
            }
            EXPECT_FALSE(Attr(controls, row, 4).GetBold());
            EXPECT_FALSE(Attr(controls, row, 4).HasColour());
        }
        // The newer the revision, the stronger its tint.
        const wxColour background = wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOX);
        // Rows 0, 2 and 5 are the first lines of 1.1, 1.2 and 1.3, and their distance from the
        // plain list background measures the tint.
        const double oldest = Distance(Attr(controls, 0, 4).GetBackgroundColour(), background);
        const double middle = Distance(Attr(controls, 2, 4).GetBackgroundColour(), background);
        const double newest = Distance(Attr(controls, 5, 4).GetBackgroundColour(), background);
        EXPECT_LT(oldest, middle);
        EXPECT_LT(middle, newest);
        // Both rows are of 1.1 but in different runs and columns: the tint follows the revision
        // alone.
        EXPECT_EQ(Attr(controls, 1, 0).GetBackgroundColour(),
                  Attr(controls, 4, 2).GetBackgroundColour());
        // Every text reads on its tint, in the light theme and the dark one.
        ExpectTheRunsTheme();
        for (unsigned row = 0; row < 6; ++row)
            for (unsigned column = 0; column < 5; ++column) {
                const wxDataViewItemAttr attr = Attr(controls, row, column);
                // A cell without a colour of its own is drawn in the list's text colour, so the
                // contrast is measured with that.
                const wxColour text = attr.HasColour()
                                          ? attr.GetColour()
                                          : wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOXTEXT);
                EXPECT_GE(ContrastRatio(text, attr.GetBackgroundColour()), ReadableContrast)
                    << row << ", " << column;
            }

        // The first line is selected, its revision's message below.
        EXPECT_EQ(SelectedRow(controls), 0);
        EXPECT_EQ(controls.Log()->GetValue(), "First");
        EXPECT_FALSE(controls.Changes()->IsEnabled()) << "1.1 was made from nothing";
        SelectLine(controls, 5);
        EXPECT_EQ(controls.Log()->GetValue(), "Third");
        EXPECT_TRUE(controls.Changes()->IsEnabled());
    });
    EXPECT_TRUE(m_tools->Runs().empty()) << "the archive is read directly";
}

// The keyboard starts in the list; typing finds a line by any part of its
// text and shows the log message of its revision.
TEST_F(AnnotationsTest, TypingInTheListFindsALineByItsText)
{
    MakeNotes();
    ShowAnnotations("notes.conf", "", [](KestrowAnnotations& window, AnnotationsAccess& controls) {
        window.Raise();
        Flush();
        wxWindow* focus = wxWindow::FindFocus();
        // The focus may be on the list itself or on a child window inside it, depending on how the
        // platform builds the control.
        ASSERT_TRUE(focus == controls.List() || (focus && focus->GetParent() == controls.List()));
        // Simulated keys go to whatever has the focus, hence the check before. "8080" stands at
        // the end of "port = 8080", so a search of line beginnings would miss it.
        wxUIActionSimulator().Text("8080");
        // The keys arrive through the event loop, so this waits up to 30 rounds of 10 ms and stops
        // once row 2 is selected. Running out of rounds shows in the check after it.
        for (int round = 0; round < 30 && SelectedRow(controls) != 2; ++round) {
            wxMilliSleep(10);
            Flush();
        }
        EXPECT_EQ(SelectedRow(controls), 2);
        EXPECT_EQ(controls.Log()->GetValue(), "Second\n\nwith a blank line");
        EXPECT_TRUE(controls.Changes()->IsEnabled());
    });
}

TEST_F(AnnotationsTest, ChangesComparesTheLineRevisionWithTheOneItWasMadeFrom)
{
    MakeNotes();
    ShowAnnotations("notes.conf", "", [this](KestrowAnnotations&, AnnotationsAccess& controls) {
        // Row 3 is "workers = 4", brought in by 1.2, so the comparison is of 1.1 with 1.2 and
        // leaves out the shown revision, 1.3.
        SelectLine(controls, 3);
        // Has to come before the press: a program that ended at once could take the copies with it
        // before they are read.
        m_comparer->Hold();
        Press(controls.Changes());
        const std::vector<std::string> copies = KeptCopies();
        ASSERT_EQ(copies.size(), 2u);
        const std::string older = copies[0];
        const std::string newer = copies[1];
        // The revision goes before the extension, so the copy still ends in .conf.
        EXPECT_EQ(older.substr(older.rfind('/')), "/notes-1.1.conf");
        EXPECT_EQ(newer.substr(newer.rfind('/')), "/notes-1.2.conf");
        EXPECT_EQ(m_comparer->Runs(), (std::vector<RecordedRun>{{"compare", older, newer}}));
        EXPECT_EQ(ReadFile(older), Steps[0].content);
        EXPECT_EQ(ReadFile(newer), Steps[1].content);
    });
    // The copies outlive the window while the program shows them.
    EXPECT_EQ(KeptCopies().size(), 2u);
    m_comparer->Release();
    // The copies go some time after the program ends, so their absence is waited for.
    EXPECT_TRUE(Eventually([this] { return KeptCopies().empty(); }));
}

// The history's Annotate button shows the revision selected there.
TEST_F(AnnotationsTest, TheHistoryAnnotatesItsSelectedRevision)
{
    MakeNotes();
    KestrowHistory history(MainWindow(), {m_dir, "notes.conf"}, Work());
    history.InitDialog();
    HistoryAccess controls(&history);
    EXPECT_FALSE(controls.Annotate()->IsEnabled());
    // The middle one of three revisions is 1.2, whichever end the list starts from.
    controls.Select({1});
    Flush();
    ASSERT_TRUE(controls.Annotate()->IsEnabled());
    EXPECT_EQ(controls.Annotate()->GetToolTipText(),
              "Show which revision brought in each line of this revision.");

    bool shown = false;
    WhenShown<KestrowAnnotations>([&shown](KestrowAnnotations& window) {
        shown = true;
        AnnotationsAccess lines(&window);
        EXPECT_EQ(lines.StaticRevision()->GetLabel(), "1.2");
        const auto rows = Rows(lines);
        // Not an ASSERT, which would leave this function before Close is pressed and keep the
        // modal window open. The size check below guards the index instead.
        EXPECT_EQ(rows.size(), 5u);
        if (rows.size() > 2) {
            EXPECT_EQ(rows[2][1], "1.2");
        }
        Press(lines.Close());
    });
    TestModalHook noMessages;
    Press(controls.Annotate());
    noMessages.CheckUnmetExpectations();
    EXPECT_TRUE(shown);
}

// Each is said in one message over the window the user came from, and no
// annotate window opens.
TEST_F(AnnotationsTest, WhatCannotBeAnnotatedIsExplained)
{
    MakeRcsFiles(m_dir, {{"logo.png", FileState::Binary},
                         {"new.txt", FileState::NotVersioned},
                         {"plain.txt", FileState::Unmodified}});
    const struct
    {
        const char* name;
        const char* revision;
        const char* message;
    } cases[] = {
        {"logo.png", "", "The archive holds a binary file, which has no lines to annotate."},
        {"new.txt", "", "The file new.txt has no archive to annotate."},
        {"plain.txt", "1.9", "The archive has no revision 1.9."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KestrowAnnotations dialog(MainWindow(), {m_dir, c.name}, c.revision, Work());
        TestModalHook hook;
        ExpectMessage message(c.message);
        hook.AddExpectation(message);
        // The same result as an ordinary close, so the expected message and the IsShown() check
        // are what tell the two apart.
        EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
        hook.CheckUnmetExpectations();
        EXPECT_FALSE(dialog.IsShown());
    }
}
