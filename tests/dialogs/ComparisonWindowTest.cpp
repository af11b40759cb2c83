// Kestrow's own comparison window: how it lines up and shows two texts, how
// it goes from change to change, its options, the patch it saves, binary
// files, and how Compare and the history's Changes reach it when no
// comparison program is set.

#include "ColumnFitter.h"
#include "CommandsTest.h"
#include "Modal.h"
#include "Theme.h"
#include "WindowAccess.h"

#include <set>

#include <wx/uiaction.h>

#include <gtk/gtk.h>

namespace {

// The keys and controls of a comparison window, as a user works them.
template <typename Base> class ComparisonKeys : public Base
{
protected:
    static long CaretRow(wxTextCtrl* pane)
    {
        long column = 0;
        long row = -1;
        pane->PositionToXY(pane->GetInsertionPoint(), &column, &row);
        return row;
    }

    static void Toggle(wxCheckBox* box, bool value)
    {
        box->SetValue(value);
        wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
        event.SetEventObject(box);
        event.SetInt(value);
        box->ProcessWindowEvent(event);
    }

    // Drags the splitter's sash by dx pixels with the mouse, as a user does.
    static void DragSash(wxSplitterWindow* splitter, int dx)
    {
        const wxPoint sash = splitter->ClientToScreen(
            wxPoint(splitter->GetSashPosition() + splitter->GetSashSize() / 2,
                    splitter->GetClientSize().y / 2));
        wxUIActionSimulator mouse;
        mouse.MouseMove(sash);
        Base::Flush();
        mouse.MouseDown();
        Base::Flush();
        for (int step = 1; step <= 4; ++step) {
            mouse.MouseMove(sash + wxPoint(dx * step / 4, 0));
            wxMilliSleep(10);
            Base::Flush();
        }
        mouse.MouseUp();
        for (int round = 0; round < 10; ++round) {
            wxMilliSleep(10);
            Base::Flush();
        }
    }

    static void PressKey(wxWindow* window, int key, int modifiers = wxMOD_NONE)
    {
        window->Raise();
        window->SetFocus();
        Base::Flush();
        wxUIActionSimulator().Char(key, modifiers);
        for (int round = 0; round < 20; ++round) {
            wxMilliSleep(10);
            Base::Flush();
        }
    }
};

class ComparisonWindowTest : public ComparisonKeys<ToolsTest>
{
protected:
    // A window on two texts written to files, as the comparisons leave
    // them.
    KestrowComparisonWindow* Open(const std::string& older, const std::string& newer,
                                  bool olderOnLeft = true, bool binaryArchive = false)
    {
        WriteFile(Path("older"), older);
        WriteFile(Path("newer"), newer);
        auto* window = new KestrowComparisonWindow(
            nullptr, Wx(m_root), "notes.conf",
            {"1.3", older, PatchHeader("notes.conf", Path("older"))},
            {"working file", newer, PatchHeader("notes.conf", Path("newer"))}, binaryArchive,
            olderOnLeft);
        window->Show();
        Flush();
        return window;
    }
};

} // namespace

// Lines stand side by side with their numbers, fillers across from what one
// side alone has; a carriage return and a missing last line end are shown.
TEST_F(ComparisonWindowTest, PanesLineUpTheTwoTexts)
{
    const struct
    {
        const char* what;
        std::string older;
        std::string newer;
        bool olderOnLeft;
        const char* left;
        const char* right;
        const char* changes;
    } cases[] = {
        {"an insertion and a change", "a\nb\nc\n", "a\nB\nc\nd\n", true, "1  a\n2  b\n3  c\n \n",
         "1  a\n2  B\n3  c\n4  d\n", "2 changes"},
        {"the newer on the left", "a\nb\nc\n", "a\nB\nc\nd\n", false, "1  a\n2  B\n3  c\n4  d\n",
         "1  a\n2  b\n3  c\n \n", "2 changes"},
        {"all deleted", "x\ny\n", "", true, "1  x\n2  y\n", " \n \n", "1 change"},
        {"both empty", "", "", true, "", "", "No changes"},
        {"CR LF, Latin-1 and no last line end", "caf\xe9\r\nok\n", "caf\xe9\nok", true,
         "1  caf\u00e9\u240d\n2  ok\n", "1  caf\u00e9\n2  ok  [no line end]\n", "1 change"},
        {"UTF-8", "gr\u00fc\u00dfe\n", "gr\u00fc\u00dfe\nneu\n", true, "1  gr\u00fc\u00dfe\n \n",
         "1  gr\u00fc\u00dfe\n2  neu\n", "1 change"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ComparisonWindowAccess window(Open(c.older, c.newer, c.olderOnLeft));
        EXPECT_EQ(window.d->GetTitle(), "notes.conf: 1.3 and working file");
        EXPECT_EQ(window.StaticLeft()->GetLabel(), c.olderOnLeft ? "1.3" : "working file");
        EXPECT_EQ(window.StaticRight()->GetLabel(), c.olderOnLeft ? "working file" : "1.3");
        EXPECT_EQ(window.Left()->GetValue(), wxString::FromUTF8(c.left));
        EXPECT_EQ(window.Right()->GetValue(), wxString::FromUTF8(c.right));
        EXPECT_EQ(window.Changes()->GetLabel(), c.changes);
        window.d->Destroy();
        Flush();
    }
}

namespace {

// The background the pane shows under the character at offset: a word's
// tint over its line's, or none (an invalid colour).
wxColour TintAt(wxTextCtrl* pane, long offset)
{
    GtkTextView* view = GTK_TEXT_VIEW(pane->GetConnectWidget());
    GtkTextIter at;
    gtk_text_buffer_get_iter_at_offset(gtk_text_view_get_buffer(view), &at,
                                       static_cast<gint>(offset));
    wxColour line, word;
    GSList* tags = gtk_text_iter_get_tags(&at);
    for (GSList* tag = tags; tag; tag = tag->next) {
        for (const char* property : {"paragraph-background-rgba", "background-rgba"}) {
            GdkRGBA* rgba = nullptr;
            g_object_get(tag->data, property, &rgba, nullptr);
            if (!rgba)
                continue;
            const wxColour colour(*rgba);
            (std::string(property) == "background-rgba" ? word : line) = colour;
            gdk_rgba_free(rgba);
        }
    }
    g_slist_free(tags);
    return word.IsOk() ? word : line;
}

} // namespace

// Every tint (lines only in one text, changed lines, changed words,
// fillers) keeps the text on it readable, in the light theme and the dark
// one.
TEST_F(ComparisonWindowTest, EveryTintKeepsItsTextReadable)
{
    ExpectTheRunsTheme();
    ComparisonWindowAccess window(
        Open("a\nkeep this line\nc\nd\n", "a\nkeep that line\nc\ne\nf\n"));
    const wxColour ink = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
    std::set<std::string> tints;
    for (wxTextCtrl* pane : {window.Left(), window.Right()}) {
        const long length = static_cast<long>(pane->GetValue().length());
        for (long offset = 0; offset < length; ++offset) {
            const wxColour on = TintAt(pane, offset);
            if (!on.IsOk())
                continue;
            tints.insert(on.GetAsString(wxC2S_HTML_SYNTAX).utf8_string());
            EXPECT_GE(ContrastRatio(ink, on), ReadableContrast)
                << on.GetAsString(wxC2S_HTML_SYNTAX) << " at " << offset;
        }
    }
    // Added, changed, the changed words on either side, fillers.
    EXPECT_EQ(tints.size(), 5u);
    window.d->Destroy();
    Flush();
}

// The first change is shown at once; the buttons and the keys go on and
// back, and stop at the ends.
TEST_F(ComparisonWindowTest, NextAndPreviousGoFromChangeToChange)
{
    std::string older;
    std::string newer;
    for (int line = 0; line < 200; ++line) {
        older += "line " + std::to_string(line) + "\n";
        newer += (line == 20 || line == 100 || line == 180 ? "changed " : "line ") +
                 std::to_string(line) + "\n";
    }
    ComparisonWindowAccess window(Open(older, newer));
    EXPECT_EQ(window.Changes()->GetLabel(), "3 changes");
    auto expectAt = [&window](long row, bool previous, bool next) {
        EXPECT_EQ(CaretRow(window.Left()), row);
        EXPECT_EQ(CaretRow(window.Right()), row);
        EXPECT_EQ(window.Previous()->IsEnabled(), previous);
        EXPECT_EQ(window.Next()->IsEnabled(), next);
    };
    expectAt(20, false, true);
    Press(window.Next());
    expectAt(100, true, true);
    PressKey(window.Left(), WXK_F7);
    expectAt(180, true, false);
    Press(window.Next());
    expectAt(180, true, false);
    PressKey(window.Right(), WXK_UP, wxMOD_ALT);
    expectAt(100, true, true);
    PressKey(window.Left(), WXK_F7, wxMOD_SHIFT);
    expectAt(20, false, true);
    PressKey(window.Left(), WXK_DOWN, wxMOD_ALT);
    expectAt(100, true, true);
}

// Keyword values are ignored at first, so that a file the status calls
// unmodified shows nothing; white space counts unless asked otherwise.
TEST_F(ComparisonWindowTest, OptionsDecideWhatCountsAsAChange)
{
    ComparisonWindowAccess window(Open("$Id: notes.conf,v 1.3 2026/01/01 alice Exp $\nport = 80\n",
                                       "$Id: notes.conf,v 1.3 2026/01/01 alice Exp bob $\n"
                                       "port  =\t80\n"));
    const struct
    {
        bool keywords;
        bool whiteSpace;
        const char* changes;
    } cases[] = {
        {true, false, "1 change"},
        {true, true, "No changes"},
        {false, true, "1 change"},
        {false, false, "1 change"},
    };
    EXPECT_TRUE(window.Keywords()->GetValue());
    EXPECT_FALSE(window.WhiteSpace()->GetValue());
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.keywords) + std::to_string(c.whiteSpace));
        Toggle(window.Keywords(), c.keywords);
        Toggle(window.WhiteSpace(), c.whiteSpace);
        EXPECT_EQ(window.Changes()->GetLabel(), c.changes);
        EXPECT_EQ(window.Next()->IsEnabled(), false) << "one change at most";
        // The texts stay as they are, whatever counts as a change.
        EXPECT_EQ(window.Right()->GetValue(),
                  "1  $Id: notes.conf,v 1.3 2026/01/01 alice Exp bob $\n2  port  =\t80\n");
    }
}

// The patch is of the exact texts, whatever the options hide: patch makes
// the newer file from the older one.
TEST_F(ComparisonWindowTest, SavedPatchGivesTheNewerFileThroughPatch)
{
    const std::string older = "# settings\nport = 80\nhost = a\r\n\nend";
    const std::string newer = "# settings\nport =  8080\nhost = a\n\nend\nmore\n";
    ComparisonWindowAccess window(Open(older, newer));
    Toggle(window.WhiteSpace(), true);
    EXPECT_EQ(window.SavePatch()->GetToolTipText(),
              "Write the differences as a unified diff that patch applies to the older file.");

    TestModalHook hook;
    ExpectFileChoice choice({"Save as patch", "Patches (*.patch;*.diff)|*.patch;*.diff|All files|*",
                             "notes.conf.patch", Wx(m_root), wxFD_SAVE | wxFD_OVERWRITE_PROMPT,
                             Wx(Path("saved.patch"))});
    hook.AddExpectation(choice);
    Press(window.SavePatch());
    hook.CheckUnmetExpectations();

    const std::string patch = ReadFile(Path("saved.patch"));
    EXPECT_EQ(patch.rfind("--- notes.conf\t", 0), 0u) << patch;
    EXPECT_NE(patch.find("\n+++ notes.conf\t"), std::string::npos) << patch;
    const ToolResult run = RunProgram(
        {"/usr/bin/patch", "-s", "-o", Path("patched"), Path("older"), Path("saved.patch")});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(ReadFile(Path("patched")), newer);

    window.d->Destroy();
    ComparisonWindowAccess same(Open(older, older));
    EXPECT_FALSE(same.SavePatch()->IsEnabled()) << "nothing to patch";
}

// Binary files have no lines: one sentence says whether they are the same,
// and nothing else is offered.
TEST_F(ComparisonWindowTest, BinaryFilesAreOnlySaidToBeTheSameOrNot)
{
    const std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    const struct
    {
        const char* what;
        std::string older;
        std::string newer;
        bool binaryArchive;
        const char* verdict;
    } cases[] = {
        {"the same", png, png, false, "The binary files are identical."},
        {"a byte apart", png, png + "x", false, "The binary files differ."},
        {"a NUL in the newer only", "text\n", "text\n" + std::string(1, '\0'), false,
         "The binary files differ."},
        {"text in a binary archive", "a\n", "a\n", true, "The binary files are identical."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ComparisonWindowAccess window(Open(c.older, c.newer, true, c.binaryArchive));
        EXPECT_EQ(window.Changes()->GetLabel(), c.verdict);
        EXPECT_EQ(window.Left()->GetValue(), "");
        EXPECT_EQ(window.Right()->GetValue(), "");
        for (wxWindow* control :
             {static_cast<wxWindow*>(window.Previous()), static_cast<wxWindow*>(window.Next()),
              static_cast<wxWindow*>(window.WhiteSpace()),
              static_cast<wxWindow*>(window.SavePatch())})
            EXPECT_FALSE(control->IsEnabled());
        window.d->Destroy();
        Flush();
    }
}

using BuiltInComparisonTest = ComparisonKeys<CommandsTest>;

// With no comparison program set, Compare opens the window on the head
// revision and the working file, and starts nothing; with one set, the
// program starts as before.
TEST_F(BuiltInComparisonTest, CompareOpensTheWindowWhenNoProgramIsSet)
{
    App().m_settings.diffTool = "";
    App().m_settings.diffOrder = true;
    Select(RowOf("changed.txt"));
    TestModalHook noMessages;
    Click(W().Compare());
    noMessages.CheckUnmetExpectations();
    ASSERT_EQ(ComparisonWindows().size(), 1u);
    ComparisonWindowAccess window(ComparisonWindows()[0]);
    EXPECT_EQ(window.d->GetTitle(), "changed.txt: 1.1 and working file");
    EXPECT_TRUE(window.d->IsShown());
    EXPECT_EQ(window.Left()->GetValue(), "1  first line\n2  second line\n \n");
    EXPECT_EQ(window.Right()->GetValue(), "1  first line\n2  second line\n3  an edit\n");
    EXPECT_TRUE(m_comparer->Runs(0).empty());
    // The window holds the texts: the copy went as soon as it was read.
    EXPECT_TRUE(KeptCopies().empty());

    // A second one opens beside the first.
    Click(W().Compare());
    EXPECT_EQ(ComparisonWindows().size(), 2u);

    App().m_settings.diffTool = Wx("\"" + m_comparer->Path() + "\"");
    Click(W().Compare());
    EXPECT_EQ(ComparisonWindows().size(), 2u);
    EXPECT_EQ(m_comparer->Runs(1).size(), 1u);
}

// The history's Changes opens the window on the two revisions; it stays
// open, with its texts, once the history is closed and its copies gone.
TEST_F(BuiltInComparisonTest, ChangesInTheHistoryOpenTheWindowOnTwoRevisions)
{
    App().m_settings.diffTool = "";
    App().m_settings.diffOrder = true;
    const std::string path = File("plain.txt");
    RunRcs({"co", "-q", "-l", path}, TestUser);
    WriteFile(path, "unmodified content\nand a second line\n");
    RunRcs({"ci", "-q", "-u", "-mSecond", path}, TestUser);

    KestrowHistory history(W().f, {m_dir, "plain.txt"}, Work());
    WhenShown<KestrowHistory>([](KestrowHistory& shown) {
        HistoryAccess controls(&shown);
        controls.Select({0});
        Flush();
        Press(controls.Changes());
        Press(controls.Close());
    });
    TestModalHook noMessages;
    history.ShowModal();
    noMessages.CheckUnmetExpectations();
    Flush();

    ASSERT_EQ(ComparisonWindows().size(), 1u);
    ComparisonWindowAccess window(ComparisonWindows()[0]);
    EXPECT_EQ(window.d->GetTitle(), "plain.txt: 1.1 and 1.2");
    EXPECT_EQ(window.Changes()->GetLabel(), "1 change");
    EXPECT_EQ(window.Right()->GetValue(), "1  unmodified content\n2  and a second line\n");
    EXPECT_TRUE(m_comparer->Runs(0).empty());
}

// A head revision that co refuses to write is not shown: the refusal is
// told, no window opens, and no copy stays.
TEST_F(BuiltInComparisonTest, RefusedCheckOutOpensNoWindow)
{
    App().m_settings.diffTool = "";
    Select(RowOf("changed.txt"));
    std::remove((m_dir + "/RCS/changed.txt,v").c_str());

    TestModalHook hook;
    ExpectRefusal refusal({"co", "changed.txt"});
    hook.AddExpectation(refusal);
    Click(W().Compare());
    hook.CheckUnmetExpectations();
    EXPECT_TRUE(ComparisonWindows().empty());
    EXPECT_TRUE(KeptCopies().empty());
}

// Compare on several files opens one window on those that are modified,
// listed beside the panes with their counts of changes; Ctrl+Page Down
// and Ctrl+Page Up go from file to file, and the change navigation goes on
// into the next file and back.
TEST_F(BuiltInComparisonTest, CompareOfSeveralFilesOpensOneWindowOnThem)
{
    App().m_settings.diffTool = "";
    App().m_settings.diffOrder = true;
    MakeDirectory(m_dir + "/more");
    MakeRcsFiles(m_dir + "/more", {{"two.txt", FileState::LockedChanged}});
    WriteFile(m_dir + "/more/two.txt", "first line\nan edit\nsecond line\nmore\n");
    App().m_settings.subfolders = true;
    OpenOn(m_dir);
    ASSERT_TRUE(Eventually([this] { return !W().Scanning(); }));
    SelectOnly({"changed.txt", "more/two.txt", "plain.txt"});
    TestModalHook noMessages;
    Click(W().Compare());
    ASSERT_EQ(ComparisonWindows().size(), 1u);
    KestrowComparisonWindow* shown = ComparisonWindows()[0];
    ASSERT_TRUE(Eventually([shown] { return !shown->Reading(); }));
    Flush();
    noMessages.CheckUnmetExpectations();
    ComparisonWindowAccess window(shown);
    ASSERT_TRUE(window.Files()->IsShown());
    EXPECT_EQ(window.FileRows(),
              (std::vector<std::vector<std::string>>{{"changed.txt", "1"}, {"more/two.txt", "2"}}));
    EXPECT_TRUE(KeptCopies().empty());
    EXPECT_TRUE(m_comparer->Runs(0).empty());

    const struct
    {
        const char* what;
        int key;
        int modifiers;
        const char* title;
        long caretRow;
        bool previous;
        bool next;
    } steps[] = {
        {"shown first", 0, 0, "changed.txt: 1.1 and working file", 2, false, true},
        {"on into the next file", WXK_F7, wxMOD_NONE, "more/two.txt: 1.1 and working file", 1, true,
         true},
        {"its second change", WXK_F7, wxMOD_NONE, "more/two.txt: 1.1 and working file", 3, true,
         false},
        {"nothing further", WXK_F7, wxMOD_NONE, "more/two.txt: 1.1 and working file", 3, true,
         false},
        {"back", WXK_F7, wxMOD_SHIFT, "more/two.txt: 1.1 and working file", 1, true, true},
        {"back into the file before, at its last change", WXK_F7, wxMOD_SHIFT,
         "changed.txt: 1.1 and working file", 2, false, true},
        {"the next file", WXK_PAGEDOWN, wxMOD_CONTROL, "more/two.txt: 1.1 and working file", 1,
         true, true},
        {"the file before", WXK_PAGEUP, wxMOD_CONTROL, "changed.txt: 1.1 and working file", 2,
         false, true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.key)
            PressKey(window.Left(), step.key, step.modifiers);
        EXPECT_EQ(window.d->GetTitle(), step.title);
        EXPECT_EQ(window.Files()->GetSelectedRow(), std::string(step.title)[0] == 'm' ? 1 : 0);
        EXPECT_EQ(CaretRow(window.Left()), step.caretRow);
        EXPECT_EQ(window.Previous()->IsEnabled(), step.previous);
        EXPECT_EQ(window.Next()->IsEnabled(), step.next);
    }

    // A choice in the list shows that file.
    ComparisonWindowAccess::Choose(window.Files(), 1);
    EXPECT_EQ(window.Right()->GetValue(), "1  first line\n2  an edit\n3  second line\n4  more\n");
}

// A file whose archive binds a symbolic name is compared like any other,
// alone and among several.
TEST_F(BuiltInComparisonTest, TaggedFileIsComparedAloneAndAmongOthers)
{
    App().m_settings.diffTool = "";
    App().m_settings.diffOrder = true;
    MakeRcsFiles(m_dir, {{"two.txt", FileState::LockedChanged}});
    WriteFile(File("two.txt"), "first line\nan edit\nsecond line\n");
    for (const char* name : {"changed.txt", "two.txt"})
        RunRcs({"rcs", "-q", "-nRELEASE:1.1", File(name)}, TestUser);
    OpenOn(m_dir);
    const std::string changedHead = "1  first line\n2  second line\n \n";
    const std::string changedWorking = "1  first line\n2  second line\n3  an edit\n";

    Select(RowOf("changed.txt"));
    TestModalHook noMessages;
    Click(W().Compare());
    ASSERT_EQ(ComparisonWindows().size(), 1u);
    ComparisonWindowAccess alone(ComparisonWindows()[0]);
    EXPECT_EQ(alone.d->GetTitle(), "changed.txt: 1.1 and working file");
    EXPECT_EQ(alone.Left()->GetValue(), changedHead);
    EXPECT_EQ(alone.Right()->GetValue(), changedWorking);
    alone.d->Destroy();
    Flush();

    SelectOnly({"changed.txt", "plain.txt", "two.txt"});
    Click(W().Compare());
    ASSERT_EQ(ComparisonWindows().size(), 1u);
    KestrowComparisonWindow* shown = ComparisonWindows()[0];
    ASSERT_TRUE(Eventually([shown] { return !shown->Reading(); }));
    Flush();
    noMessages.CheckUnmetExpectations();
    ComparisonWindowAccess several(shown);
    EXPECT_EQ(several.FileRows(),
              (std::vector<std::vector<std::string>>{{"changed.txt", "1"}, {"two.txt", "1"}}));
    EXPECT_EQ(several.Left()->GetValue(), changedHead);
    EXPECT_EQ(several.Right()->GetValue(), changedWorking);
    ComparisonWindowAccess::Choose(several.Files(), 1);
    EXPECT_EQ(several.d->GetTitle(), "two.txt: 1.1 and working file");
    EXPECT_EQ(several.Left()->GetValue(), "1  first line\n \n2  second line\n");
    EXPECT_EQ(several.Right()->GetValue(), "1  first line\n2  an edit\n3  second line\n");
    EXPECT_TRUE(KeptCopies().empty());
    EXPECT_TRUE(m_comparer->Runs(0).empty());
}

// A file whose head cannot be taken out stays in the list as not read,
// and what co said is told once the others are read; with none modified,
// nothing opens.
TEST_F(BuiltInComparisonTest, SeveralFilesTellWhatCouldNotBeRead)
{
    App().m_settings.diffTool = "";
    MakeRcsFiles(m_dir, {{"two.txt", FileState::LockedChanged}});
    OpenOn(m_dir);
    SelectOnly({"changed.txt", "two.txt"});
    std::remove((m_dir + "/RCS/two.txt,v").c_str());
    TestModalHook hook;
    ExpectRefusal refusal({"co", "two.txt"});
    hook.AddExpectation(refusal);
    Click(W().Compare());
    ASSERT_EQ(ComparisonWindows().size(), 1u);
    KestrowComparisonWindow* shown = ComparisonWindows()[0];
    ASSERT_TRUE(Eventually([shown] { return !shown->Reading(); }));
    Flush();
    hook.CheckUnmetExpectations();
    ComparisonWindowAccess window(shown);
    EXPECT_EQ(window.FileRows(), (std::vector<std::vector<std::string>>{{"changed.txt", "1"},
                                                                        {"two.txt", "not read"}}));
    ComparisonWindowAccess::Choose(window.Files(), 1);
    EXPECT_EQ(window.Changes()->GetLabel(), "The files to compare could not be read.");
    EXPECT_FALSE(window.Next()->IsEnabled());
    EXPECT_TRUE(window.Previous()->IsEnabled());
    EXPECT_TRUE(KeptCopies().empty());
    window.d->Destroy();
    Flush();

    SelectOnly({"plain.txt", "new.txt"});
    TestModalHook unmodified;
    ExpectMessage none("No modifications.\nThe selected files are identical to the head of the "
                       "repository.");
    unmodified.AddExpectation(none);
    Click(W().Compare());
    unmodified.CheckUnmetExpectations();
    EXPECT_TRUE(ComparisonWindows().empty());
}

// The file list is as wide as its names and counts need, up to a third of
// the window, fitted again as the window grows, until the user drags its
// sash: that width stays, and the next window opens with it.
TEST_F(BuiltInComparisonTest, FileListFitsItsNamesUntilTheUserDragsItsSash)
{
    App().m_settings.diffTool = "";
    App().m_settings.comparisonFilesWidth = 0;
    const std::string longFolder = "apt/apt.conf.d";
    const std::string longerFolder = std::string(40, 'x') + "/" + std::string(60, 'y');
    for (const std::string& folder : {longFolder, longerFolder}) {
        MakeDirectory(m_dir + "/" + folder.substr(0, folder.find('/')));
        MakeDirectory(m_dir + "/" + folder);
        MakeRcsFiles(m_dir + "/" + folder, {{"50unattended-upgrades", FileState::LockedChanged}});
        WriteFile(m_dir + "/" + folder + "/50unattended-upgrades", "an edit\n");
    }
    App().m_settings.subfolders = true;
    OpenOn(m_dir);
    ASSERT_TRUE(Eventually([this] { return !W().Scanning(); }));
    const auto open = [this](std::vector<std::string> names) {
        SelectOnly(names);
        Click(W().Compare());
        KestrowComparisonWindow* shown = ComparisonWindows().back();
        EXPECT_TRUE(Eventually([shown] { return !shown->Reading(); }));
        Flush();
        return shown;
    };
    const auto listWidth = [](const ComparisonWindowAccess& window) {
        return window.Splitter()->GetSashPosition();
    };

    const std::string shortName = longFolder + "/50unattended-upgrades";
    ComparisonWindowAccess fitting(open({"changed.txt", shortName}));
    ASSERT_TRUE(fitting.Splitter()->IsSplit());
    ColumnFitter fitter(fitting.Files());
    wxDataViewColumn* names = fitting.Files()->GetColumn(0);
    wxDataViewColumn* counts = fitting.Files()->GetColumn(1);
    EXPECT_GE(names->GetWidth(), fitter.Text(wxString::FromUTF8(shortName)));
    EXPECT_GE(counts->GetWidth(), fitter.Text(_("Changes")));
    EXPECT_GE(fitting.Files()->GetClientSize().x, names->GetWidth() + counts->GetWidth());
    EXPECT_LE(listWidth(fitting), fitting.d->GetClientSize().x / 3);
    const int fitted = listWidth(fitting);

    fitting.d->SetSize(fitting.d->GetSize() + wxSize(200, 0));
    ASSERT_TRUE(Eventually([&] { return Flush(), listWidth(fitting) == fitted; }));
    fitting.d->Destroy();
    Flush();

    ComparisonWindowAccess capped(open({"changed.txt", longerFolder + "/50unattended-upgrades"}));
    EXPECT_NEAR(listWidth(capped), capped.d->GetClientSize().x / 3, 2);
    capped.d->SetSize(capped.d->GetSize() + wxSize(300, 0));
    EXPECT_TRUE(Eventually([&] {
        Flush();
        return std::abs(listWidth(capped) - capped.d->GetClientSize().x / 3) <= 2;
    }));

    capped.d->Raise();
    Flush();
    const int before = listWidth(capped);
    DragSash(capped.Splitter(), 120);
    const int dragged = listWidth(capped);
    EXPECT_NEAR(dragged, before + 120, 4);
    EXPECT_EQ(App().m_settings.comparisonFilesWidth, dragged);
    capped.d->SetSize(capped.d->GetSize() - wxSize(200, 0));
    Flush();
    EXPECT_EQ(listWidth(capped), dragged);
    capped.d->Destroy();
    Flush();

    ComparisonWindowAccess next(open({"changed.txt", shortName}));
    EXPECT_EQ(listWidth(next), dragged);
}

namespace {

// A line-wise change of a text, for building the texts of a test: the
// lines [at, at + removed) of the head replaced by added.
struct LineChange
{
    size_t at;
    size_t removed;
    std::vector<std::string> added;
};

// The head's lines with the changes made (each counted on the head's
// lines), as bytes; the last line without its line feed unless
// finalNewline.
std::string WithChanges(const std::vector<std::string>& head,
                        const std::vector<LineChange>& changes, bool finalNewline = true)
{
    std::vector<std::string> lines = head;
    std::vector<LineChange> sorted = changes;
    std::sort(sorted.begin(), sorted.end(),
              [](const LineChange& a, const LineChange& b) { return a.at > b.at; });
    for (const LineChange& change : sorted) {
        lines.erase(lines.begin() + static_cast<long>(change.at),
                    lines.begin() + static_cast<long>(change.at + change.removed));
        lines.insert(lines.begin() + static_cast<long>(change.at), change.added.begin(),
                     change.added.end());
    }
    std::string bytes;
    for (size_t i = 0; i < lines.size(); ++i)
        bytes += lines[i] + (i + 1 < lines.size() || finalNewline ? "\n" : "");
    return bytes;
}

std::vector<std::string> NumberedLines(int count)
{
    std::vector<std::string> lines;
    for (int line = 1; line <= count; ++line)
        lines.push_back("option_" + std::to_string(line) + " = " + std::to_string(line * 7));
    return lines;
}

// The comparison window on a working file and its head, as Compare in the
// main window opens it, edited as a user edits it.
class ComparisonEditTest : public ComparisonKeys<CommandsTest>
{
protected:
    // A folder of its own (folder) holding notes.conf, checked in with the
    // text head and locked by the test user, its working file holding
    // working; the main window on it, and the window Compare opens there.
    KestrowComparisonWindow* CompareInFolder(const std::string& folder, const std::string& head,
                                             const std::string& working, bool olderOnLeft = true)
    {
        App().m_settings.diffTool = "";
        App().m_settings.diffOrder = olderOnLeft;
        m_folder = TempDirTest::Path(folder);
        MakeRcsFiles(m_folder, {{"notes.conf", FileState::LockedChanged, head}});
        WriteFile(Notes(), working);
        OpenOn(m_folder);
        Select(RowOf("notes.conf"));
        Click(W().Compare());
        const std::vector<KestrowComparisonWindow*> windows = ComparisonWindows();
        EXPECT_FALSE(windows.empty());
        return windows.empty() ? nullptr : windows.back();
    }

    std::string Notes() const { return m_folder + "/notes.conf"; }

    // Saves, and waits until the window has heard how it went.
    void SaveAndWait(KestrowComparisonWindow* window)
    {
        ASSERT_TRUE(ComparisonWindowAccess(window).Save()->IsEnabled());
        Press(ComparisonWindowAccess(window).Save());
        EXPECT_TRUE(Eventually([window] { return Flush(), !window->Waiting(); }));
    }

    // The status of notes.conf's row, once it is read again.
    bool RowSays(const std::string& status)
    {
        return Eventually([&] {
            Flush();
            return Cell(RowOf("notes.conf"), FileListModel::ColumnStatus) == status;
        });
    }

    // Types text into the pane at its caret, key by key, as a user does.
    void Type(wxTextCtrl* pane, const wxString& text)
    {
        pane->SetFocus();
        Flush();
        wxUIActionSimulator keys;
        for (wxUniChar c : text) {
            keys.Char(static_cast<int>(c.GetValue()));
            Flush();
        }
        for (int round = 0; round < 10; ++round) {
            wxMilliSleep(5);
            Flush();
        }
    }

    // Puts the caret of the pane on the row, column characters into its text.
    static void PutCaret(wxTextCtrl* pane, long row, long column)
    {
        const wxString line = pane->GetLineText(row);
        const long numbers = line.find_first_not_of(' ');
        const long text = line.find("  ", static_cast<size_t>(numbers)) + 2;
        pane->SetInsertionPoint(pane->XYToPosition(text + column, row));
    }

    std::string m_folder;
};

} // namespace

// Copying the head's lines of a change over the working file's reverts
// that change alone: the first, one in the middle that removed lines, the
// last that added some, in a file that ends without a line break and in
// one whose head does; the working file on either side. Saved, the file
// holds exactly what the changes left but the one reverted; with every
// change reverted, the head's bytes, and its row reads "Unmodified".
TEST_F(ComparisonEditTest, CopyingAChangeOfTheHeadRevertsItInTheSavedFile)
{
    const std::vector<std::string> head = NumberedLines(12);
    // In the order the window finds them, each apart from the next.
    const std::vector<LineChange> changes = {
        {0, 1, {"option_1 = changed"}},
        {4, 2, {}},
        {12, 0, {"added_1 = new", "added_2 = new"}},
    };
    const LineChange lastLineChanged = {11, 1, {"option_12 = changed"}};
    const LineChange lastLineKept = {11, 1, {head[11]}};
    const struct
    {
        const char* what;
        std::vector<LineChange> changes;
        bool headEnds;    // the head's last line ends with a line feed
        bool workingEnds; // and the working file's
        int reverted;     // the change reverted, -1 for every one of them
    } cases[] = {
        {"the first change", changes, true, true, 0},
        {"a change that removed lines", changes, true, true, 1},
        {"the last change, which added lines", changes, true, true, 2},
        {"a working file without a last line break", {changes[0], lastLineChanged}, true, false, 1},
        {"a last line break taken away", {changes[1], lastLineKept}, true, false, 1},
        {"a change before a last line without its break",
         {changes[1], lastLineKept},
         true,
         false,
         0},
        {"a head without a last line break", changes, false, true, 2},
        {"every change", changes, true, true, -1},
    };
    int folders = 0;
    for (bool olderOnLeft : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (olderOnLeft ? ", head on the left" : ""));
            const std::string headBytes = WithChanges(head, {}, c.headEnds);
            const std::string working = WithChanges(head, c.changes, c.workingEnds);
            KestrowComparisonWindow* shown = CompareInFolder("copies" + std::to_string(++folders),
                                                             headBytes, working, olderOnLeft);
            ASSERT_NE(shown, nullptr);
            ComparisonWindowAccess window(shown);
            wxButton* revert = olderOnLeft ? window.CopyRight() : window.CopyLeft();
            wxButton* overHead = olderOnLeft ? window.CopyLeft() : window.CopyRight();
            EXPECT_FALSE(overHead->IsEnabled()) << "the head revision is not written";
            EXPECT_TRUE(revert->GetToolTipText().StartsWith("Revert this change: the lines of "
                                                            "1.1 replace the working file's"))
                << revert->GetToolTipText();

            std::string expected = headBytes;
            if (c.reverted >= 0) {
                std::vector<LineChange> kept = c.changes;
                kept.erase(kept.begin() + c.reverted);
                const bool lastChange = static_cast<size_t>(c.reverted) + 1 == c.changes.size();
                expected = WithChanges(head, kept, lastChange ? c.headEnds : c.workingEnds);
                for (int step = 0; step < c.reverted; ++step)
                    Press(window.Next());
                Press(revert);
                const size_t left = c.changes.size() - 1;
                EXPECT_EQ(window.Changes()->GetLabel(),
                          wxString::Format(left == 1 ? "%zu change" : "%zu changes", left))
                    << "the changes are found again";
                // On to the next change, where there is one.
                EXPECT_EQ(revert->IsEnabled(), !lastChange);
            } else {
                for (size_t step = 0; step < c.changes.size(); ++step)
                    Press(revert);
                EXPECT_EQ(window.Changes()->GetLabel(), "No changes");
            }
            EXPECT_TRUE(shown->Edited());
            EXPECT_EQ(shown->GetTitle(), "*notes.conf: 1.1 and working file");
            EXPECT_EQ(ReadFile(Notes()), working) << "nothing is written before Save";

            TestModalHook noMessages;
            SaveAndWait(shown);
            noMessages.CheckUnmetExpectations();
            EXPECT_EQ(ReadFile(Notes()), expected);
            EXPECT_FALSE(shown->Edited());
            EXPECT_EQ(shown->GetTitle(), "notes.conf: 1.1 and working file");
            struct stat st;
            ASSERT_EQ(stat(Notes().c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, 0644u) << "written as the lock leaves it";
            EXPECT_TRUE(RowSays(c.reverted >= 0 ? "Locally changed" : "Unmodified"));
            shown->Destroy();
            W().f->Destroy();
            Flush();
        }
    }
}

// What is typed into the working file's pane is an edit of its text: the
// changes are found again as it is typed, a line break splits a line and
// Backspace at a line's start joins it to the one before; the head's pane
// takes nothing. Saved, the file holds what was typed.
TEST_F(ComparisonEditTest, TypingIntoThePaneFindsTheChangesAgain)
{
    KestrowComparisonWindow* shown = CompareInFolder("typing", "caf\xc3\xa9 alpha\nbeta\ngamma\n",
                                                     "caf\xc3\xa9 alpha\nBETA\ngamma\ndelta\n");
    ASSERT_NE(shown, nullptr);
    ComparisonWindowAccess window(shown);
    EXPECT_EQ(window.Changes()->GetLabel(), "2 changes");
    EXPECT_TRUE(window.Right()->IsEditable());
    EXPECT_FALSE(window.Left()->IsEditable());

    const struct
    {
        const char* what;
        long row;
        long column;
        std::vector<int> keys;
        wxString typed;
        const char* left;
        const char* right;
        const char* changes;
    } steps[] = {
        {"a line typed anew",
         1,
         4,
         {WXK_BACK, WXK_BACK, WXK_BACK, WXK_BACK},
         "beta",
         "1  caf\xc3\xa9 alpha\n2  beta\n3  gamma\n \n",
         "1  caf\xc3\xa9 alpha\n2  beta\n3  gamma\n4  delta\n",
         "1 change"},
        {"Backspace at a line's start",
         3,
         0,
         {WXK_BACK},
         "",
         "1  caf\xc3\xa9 alpha\n2  beta\n3  gamma\n",
         "1  caf\xc3\xa9 alpha\n2  beta\n3  gammadelta\n",
         "1 change"},
        {"a line break",
         2,
         5,
         {WXK_RETURN},
         "",
         "1  caf\xc3\xa9 alpha\n2  beta\n3  gamma\n \n",
         "1  caf\xc3\xa9 alpha\n2  beta\n3  gamma\n4  delta\n",
         "1 change"},
        {"Delete at a line's end",
         2,
         5,
         {WXK_DELETE},
         "",
         "1  caf\xc3\xa9 alpha\n2  beta\n3  gamma\n",
         "1  caf\xc3\xa9 alpha\n2  beta\n3  gammadelta\n",
         "1 change"},
        {"typed after a character of two bytes",
         0,
         5,
         {},
         "all ",
         "1  caf\xc3\xa9 alpha\n2  beta\n3  gamma\n",
         "1  caf\xc3\xa9 all alpha\n2  beta\n3  gammadelta\n",
         "2 changes"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        PutCaret(window.Right(), step.row, step.column);
        for (int key : step.keys)
            PressKey(window.Right(), key);
        if (!step.typed.empty())
            Type(window.Right(), wxString::FromUTF8(step.typed));
        EXPECT_EQ(window.Left()->GetValue(), wxString::FromUTF8(step.left));
        EXPECT_EQ(window.Right()->GetValue(), wxString::FromUTF8(step.right));
        EXPECT_EQ(window.Changes()->GetLabel(), step.changes);
    }

    const wxString head = window.Left()->GetValue();
    PutCaret(window.Left(), 0, 0);
    Type(window.Left(), "x");
    PressKey(window.Left(), WXK_BACK);
    EXPECT_EQ(window.Left()->GetValue(), head) << "a revision takes no typing";

    TestModalHook noMessages;
    SaveAndWait(shown);
    noMessages.CheckUnmetExpectations();
    EXPECT_EQ(ReadFile(Notes()), "caf\xc3\xa9 all alpha\nbeta\ngammadelta\n");
}

// Ctrl+Z takes back a copy and a line's typing, step by step, until the
// texts are as read; Ctrl+Shift+Z does them again. The file list's count
// follows. Going to another file with edits not saved asks, and so does
// closing the window: Cancel keeps the edits, Discard drops them and
// leaves the file as it is, Save writes them first.
TEST_F(ComparisonEditTest, UndoRedoAndTheQuestionsBeforeEditsGo)
{
    App().m_settings.diffTool = "";
    App().m_settings.diffOrder = true;
    m_folder = TempDirTest::Path("undo");
    const std::vector<std::string> head = NumberedLines(12);
    const std::string headBytes = WithChanges(head, {});
    MakeRcsFiles(m_folder, {{"a.conf", FileState::LockedChanged, headBytes},
                            {"b.conf", FileState::LockedChanged, headBytes}});
    const std::string aWorking =
        WithChanges(head, {{0, 1, {"first = 1"}}, {5, 1, {}}, {9, 1, {"tenth = 10"}}});
    const std::string bWorking = WithChanges(head, {{3, 0, {"more = 1"}}});
    WriteFile(m_folder + "/a.conf", aWorking);
    WriteFile(m_folder + "/b.conf", bWorking);
    OpenOn(m_folder);
    SelectOnly({"a.conf", "b.conf"});
    Click(W().Compare());
    ASSERT_EQ(ComparisonWindows().size(), 1u);
    KestrowComparisonWindow* shown = ComparisonWindows()[0];
    ASSERT_TRUE(Eventually([shown] { return !shown->Reading(); }));
    Flush();
    ComparisonWindowAccess window(shown);
    using Rows = std::vector<std::vector<std::string>>;
    EXPECT_EQ(window.FileRows(), (Rows{{"a.conf", "3"}, {"b.conf", "1"}}));
    const wxString readLeft = window.Left()->GetValue();
    const wxString readRight = window.Right()->GetValue();
    EXPECT_FALSE(window.Undo()->IsEnabled());
    EXPECT_FALSE(window.Save()->IsEnabled());

    Press(window.CopyRight());
    EXPECT_EQ(window.FileRows(), (Rows{{"a.conf", "2"}, {"b.conf", "1"}}));
    const wxString copied = window.Right()->GetValue();
    PutCaret(window.Right(), 3, 0);
    Type(window.Right(), "x");
    Type(window.Right(), "y");
    EXPECT_EQ(window.FileRows(), (Rows{{"a.conf", "3"}, {"b.conf", "1"}}));
    const wxString typed = window.Right()->GetValue();
    EXPECT_TRUE(window.Save()->IsEnabled());

    PressKey(window.Right(), 'z', wxMOD_CONTROL);
    EXPECT_EQ(window.Right()->GetValue(), copied) << "the line's typing, in one step";
    PressKey(window.Right(), 'z', wxMOD_CONTROL);
    EXPECT_EQ(window.Right()->GetValue(), readRight);
    EXPECT_EQ(window.Left()->GetValue(), readLeft);
    EXPECT_EQ(window.FileRows(), (Rows{{"a.conf", "3"}, {"b.conf", "1"}}));
    EXPECT_FALSE(shown->Edited());
    EXPECT_EQ(shown->GetTitle(), "a.conf: 1.1 and working file");
    EXPECT_FALSE(window.Undo()->IsEnabled());
    EXPECT_FALSE(window.Save()->IsEnabled());
    EXPECT_TRUE(window.Redo()->IsEnabled());

    PressKey(window.Right(), 'z', wxMOD_CONTROL | wxMOD_SHIFT);
    EXPECT_EQ(window.Right()->GetValue(), copied);
    Press(window.Redo());
    EXPECT_EQ(window.Right()->GetValue(), typed);
    EXPECT_FALSE(window.Redo()->IsEnabled());
    EXPECT_EQ(shown->GetTitle(), "*a.conf: 1.1 and working file");

    const wxString question = "a.conf has changes that are not saved.\n\nSave them?";
    {
        TestModalHook hook;
        ExpectMessage cancel(question, wxID_CANCEL);
        hook.AddExpectation(cancel);
        PressKey(window.Right(), WXK_PAGEDOWN, wxMOD_CONTROL);
        hook.CheckUnmetExpectations();
    }
    EXPECT_EQ(shown->GetTitle(), "*a.conf: 1.1 and working file");
    EXPECT_EQ(window.Files()->GetSelectedRow(), 0);
    EXPECT_EQ(window.Right()->GetValue(), typed);
    {
        TestModalHook hook;
        ExpectMessage discard(question, wxID_NO);
        hook.AddExpectation(discard);
        ComparisonWindowAccess::Choose(window.Files(), 1);
        hook.CheckUnmetExpectations();
    }
    EXPECT_EQ(shown->GetTitle(), "b.conf: 1.1 and working file");
    EXPECT_EQ(window.FileRows(), (Rows{{"a.conf", "3"}, {"b.conf", "1"}}));
    EXPECT_EQ(ReadFile(m_folder + "/a.conf"), aWorking);

    Press(window.CopyRight());
    TestModalHook hook;
    ExpectMessage save("b.conf has changes that are not saved.\n\nSave them?", wxID_YES);
    hook.AddExpectation(save);
    Press(window.Close());
    ASSERT_TRUE(Eventually([] { return Flush(), ComparisonWindows().empty(); }));
    hook.CheckUnmetExpectations();
    EXPECT_EQ(ReadFile(m_folder + "/b.conf"), headBytes);
    EXPECT_TRUE(Eventually([this] {
        Flush();
        return Cell(RowOf("b.conf"), FileListModel::ColumnStatus) == "Unmodified";
    }));
}

// A working file whose revision the user holds no lock on (read-only, as
// co leaves it, and written by root all the same) is locked first, after
// a question: with Yes, rcs locks it and the file is written with the
// owner's write bit the lock gives; with No, nothing is locked or
// written. Someone else's lock is named, and nothing is written.
TEST_F(ComparisonEditTest, SavingAFileWithoutTheUsersLockAsksToLockItFirst)
{
    const std::string head = "port = 22\nlisten = any\n";
    const std::string edited = "port = 2222\nlisten = any\n";
    const wxString question = "You hold no lock on notes.conf.\n\nLock it and save your changes?";
    for (int answer : {wxID_NO, wxID_YES}) {
        SCOPED_TRACE(answer == wxID_YES ? "locked" : "not locked");
        KestrowComparisonWindow* shown =
            CompareInFolder(answer == wxID_YES ? "lock-yes" : "lock-no", head, edited);
        ASSERT_NE(shown, nullptr);
        RunRcs({"rcs", "-q", "-u", Notes()}, TestUser);
        ASSERT_EQ(chmod(Notes().c_str(), 0444), 0);
        shown->Destroy();
        W().f->Destroy();
        Flush();
        OpenOn(m_folder);
        EXPECT_EQ(Cell(RowOf("notes.conf"), FileListModel::ColumnStatus), "Updated on server");
        Select(RowOf("notes.conf"));
        Click(W().Compare());
        ASSERT_EQ(ComparisonWindows().size(), 1u);
        shown = ComparisonWindows()[0];
        ComparisonWindowAccess window(shown);
        EXPECT_TRUE(window.Right()->IsEditable()) << "a working file, whatever its mode";
        Press(window.CopyRight());

        TestModalHook hook;
        ExpectMessage asked(question, answer);
        hook.AddExpectation(asked);
        SaveAndWait(shown);
        hook.CheckUnmetExpectations();
        const std::string locks = RunProgram({"/usr/bin/rlog", "-L", "-h", Notes()}).output;
        struct stat st;
        ASSERT_EQ(stat(Notes().c_str(), &st), 0);
        if (answer == wxID_YES) {
            EXPECT_NE(locks.find("\t" + std::string(TestUser) + ": 1.1"), std::string::npos)
                << locks;
            EXPECT_EQ(ReadFile(Notes()), head);
            EXPECT_EQ(st.st_mode & 07777, 0644u);
            EXPECT_FALSE(shown->Edited());
        } else {
            EXPECT_EQ(locks, "") << "rlog -L lists no file without a lock";
            EXPECT_EQ(ReadFile(Notes()), edited);
            EXPECT_EQ(st.st_mode & 07777, 0444u);
            EXPECT_TRUE(shown->Edited());
        }
        shown->Destroy();
        W().f->Destroy();
        Flush();
    }

    KestrowComparisonWindow* shown = CompareInFolder("theirs", head, edited);
    ASSERT_NE(shown, nullptr);
    RunRcs({"rcs", "-q", "-u", Notes()}, TestUser);
    RunRcs({"rcs", "-q", "-l", Notes()}, OtherUser);
    Press(ComparisonWindowAccess(shown).CopyRight());
    TestModalHook hook;
    ExpectMessage theirs(wxString::Format("notes.conf: %s holds the lock on 1.1\n\nNothing was "
                                          "written: the lock is someone else's.",
                                          OtherUser));
    hook.AddExpectation(theirs);
    SaveAndWait(shown);
    hook.CheckUnmetExpectations();
    EXPECT_EQ(ReadFile(Notes()), edited);
    EXPECT_TRUE(shown->Edited());
}

// A file written beside the window, behind its back: with edits shown,
// Save says so and offers Reload, and writes nothing over it; Cancel
// keeps the edits, Reload (after a question) shows the file as it is now.
// Unedited, the window shows a file's new text of itself.
TEST_F(ComparisonEditTest, AFileChangedOnDiskIsNeverWrittenOver)
{
    KestrowComparisonWindow* shown =
        CompareInFolder("disk", "one\ntwo\nthree\n", "one\n2\nthree\n");
    ASSERT_NE(shown, nullptr);
    ComparisonWindowAccess window(shown);
    PutCaret(window.Right(), 1, 1);
    Type(window.Right(), "x");
    EXPECT_TRUE(shown->Edited());
    WriteFile(Notes(), "written beside\n");

    const wxString reload = "notes.conf changed on disk since it was shown here: saving would "
                            "write over what you have not seen.\n\nReload shows it as it is now.";
    {
        TestModalHook hook;
        ExpectMessage cancel(reload, wxID_NO);
        hook.AddExpectation(cancel);
        SaveAndWait(shown);
        hook.CheckUnmetExpectations();
    }
    EXPECT_EQ(ReadFile(Notes()), "written beside\n");
    EXPECT_TRUE(shown->Edited());
    EXPECT_EQ(window.Right()->GetValue(), "1  one\n2  2x\n3  three\n");
    EXPECT_EQ(window.Changes()->GetLabel(),
              "1 change (the file changed on disk since it was shown)");
    {
        TestModalHook hook;
        ExpectMessage again(reload, wxID_YES);
        ExpectMessage drop("Drop your changes to notes.conf and show it as it is now?", wxID_YES);
        hook.AddExpectation(again);
        hook.AddExpectation(drop);
        SaveAndWait(shown);
        hook.CheckUnmetExpectations();
    }
    EXPECT_TRUE(Eventually([&] { return Flush(), !shown->Waiting(); }));
    EXPECT_EQ(window.Right()->GetValue(), "1  written beside\n \n \n");
    EXPECT_FALSE(shown->Edited());
    EXPECT_EQ(ReadFile(Notes()), "written beside\n");

    WriteFile(Notes(), "written again\none\n");
    EXPECT_TRUE(Eventually(
        [&] { return Flush(), window.Right()->GetValue() == "1  written again\n2  one\n \n \n"; },
        10 * KestrowComparisonWindow::ChangeCheckInterval));
    EXPECT_FALSE(shown->Edited());
}

// A working file that goes while the window shows it unedited keeps its
// text there, marked as changed on disk, and no message comes at each look
// for changes; back again, it is shown as it is now once the user comes
// back to the window.
TEST_F(ComparisonEditTest, AWorkingFileGoneBesideTheWindowIsMarkedWithoutMessages)
{
    KestrowComparisonWindow* shown = CompareInFolder("gone", "one\ntwo\n", "one\n2\n");
    ASSERT_NE(shown, nullptr);
    ComparisonWindowAccess window(shown);
    const wxString before = window.Right()->GetValue();
    const int interval = KestrowComparisonWindow::ChangeCheckInterval;
    TestModalHook hook;
    ASSERT_EQ(std::remove(Notes().c_str()), 0);

    const wxString marked = "1 change (the file changed on disk since it was shown)";
    EXPECT_TRUE(
        Eventually([&] { return Flush(), window.Changes()->GetLabel() == marked; }, 10 * interval));
    const wxLongLong ticksLater = wxGetLocalTimeMillis() + 3 * interval;
    while (wxGetLocalTimeMillis() < ticksLater) {
        wxMilliSleep(20);
        Flush();
    }
    EXPECT_EQ(window.Changes()->GetLabel(), marked);
    EXPECT_EQ(window.Right()->GetValue(), before);
    EXPECT_FALSE(shown->Edited());

    WriteFile(Notes(), "one\nback\n");
    wxActivateEvent cameBack(wxEVT_ACTIVATE, true, shown->GetId());
    shown->ProcessWindowEvent(cameBack);
    EXPECT_TRUE(Eventually([&] {
        Flush();
        return window.Right()->GetValue() == "1  one\n2  back\n" &&
               window.Changes()->GetLabel() == "1 change";
    }));
    hook.CheckUnmetExpectations();
}

// A revision cannot be written: in a comparison of two revisions neither
// pane takes typing, no copy, undo or save is offered, and the buttons say
// why.
TEST_F(ComparisonWindowTest, ARevisionsSideOffersNoEditing)
{
    ComparisonWindowAccess window(Open("a\nb\n", "a\nc\n"));
    EXPECT_EQ(window.Changes()->GetLabel(), "1 change");
    for (wxTextCtrl* pane : {window.Left(), window.Right()})
        EXPECT_FALSE(pane->IsEditable());
    for (wxButton* button :
         {window.CopyLeft(), window.CopyRight(), window.Undo(), window.Redo(), window.Save()})
        EXPECT_FALSE(button->IsEnabled()) << button->GetLabel();
    EXPECT_EQ(window.CopyLeft()->GetToolTipText(),
              "The left side is not a working file: it cannot be changed.");
    EXPECT_EQ(window.CopyRight()->GetToolTipText(),
              "The right side is not a working file: it cannot be changed.");
    const wxString right = window.Right()->GetValue();
    Press(window.CopyRight());
    PressKey(window.Right(), 's', wxMOD_CONTROL);
    EXPECT_EQ(window.Right()->GetValue(), right);
    window.d->Destroy();
    Flush();
}
