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
