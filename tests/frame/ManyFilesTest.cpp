// Several files at once: which commands a selection allows, checking a
// mixed set in and out through the dialogs with the real tools, the filter
// and the messages offered again.

#include "Modal.h"
#include "ToolsTest.h"

#include <wx/uiaction.h>

#include <array>

namespace {

// Drives the main window on a folder of seven files in different lock and change states and checks
// what can be done with several at once. SetUp writes the files before the window opens on them,
// then empties the record of tool runs, so a test compares m_tools->Runs() with what its own
// clicks started. Tests that open a dialog register a WhenShown handler first and click
// afterwards; the handler fills in the dialog and presses its button. Results are read back from
// the list cells, the recorded runs, the rlog output, the settings and the files.
class ManyFilesTest : public ToolsTest
{
protected:
    void SetUp() override
    {
        ToolsTest::SetUp();
        // The filter counts and button states below follow from this table: five versioned files
        // and two not, three locks of which one is someone else's, and two files with changes, one
        // locked and one not. A file added here changes those numbers.
        MakeRcsFiles(m_dir, {{"changed.txt", FileState::LockedChanged},
                             {"edited.txt", FileState::ChangedUnlocked},
                             {"logo.png", FileState::NotVersioned, "\x89PNG\r\n"},
                             {"new.txt", FileState::NotVersioned},
                             {"other.txt", FileState::LockedByOther},
                             {"plain.txt", FileState::Unmodified},
                             {"same.txt", FileState::LockedUnchanged}});
        OpenOn(m_dir);
        m_tools->Clear();
    }

    std::string Status(const std::string& name) { return Cell(RowOf(name), 4); }
};

} // namespace

TEST_F(ManyFilesTest, CommandsFitEverySelectedFile)
{
    // A command must fit every file of the selection. plain.txt rules out Check In and new.txt
    // rules out Check Out, so that pair allows neither, while other.txt with edited.txt allows
    // both. Compare and History are on only in the row with a single file.
    const struct
    {
        std::vector<std::string> names;
        bool checkIn, checkOut, compare, history;
        const char* said;
    } cases[] = {
        {{}, false, false, false, false, "No file selected"},
        {{"changed.txt"}, true, false, true, true, "1 file selected"},
        {{"changed.txt", "same.txt"}, true, false, false, false, "2 files selected"},
        {{"changed.txt", "new.txt", "logo.png"}, true, false, false, false, "3 files selected"},
        {{"plain.txt", "other.txt", "edited.txt"}, false, true, false, false, "3 files selected"},
        {{"other.txt", "edited.txt"}, true, true, false, false, "2 files selected"},
        {{"new.txt", "plain.txt"}, false, false, false, false, "2 files selected"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        SelectOnly(c.names);
        EXPECT_EQ(W().SelectedFiles().size(), c.names.size());
        EXPECT_EQ(W().CheckIn()->IsEnabled(), c.checkIn);
        EXPECT_EQ(W().CheckOut()->IsEnabled(), c.checkOut);
        EXPECT_EQ(W().Compare()->IsEnabled(), c.compare);
        EXPECT_EQ(W().History()->IsEnabled(), c.history);
        EXPECT_EQ(W().StaticSelection()->GetLabel(), c.said);
    }
}

// One dialog lists the files, takes one message for the changed ones and
// one description for the new ones; the tools run batched, the rows show
// the new states and the message is offered next time.
TEST_F(ManyFilesTest, CheckInOfAMixedSetThroughOneDialog)
{
    SelectOnly({"changed.txt", "logo.png", "new.txt", "same.txt"});
    // The expectations inside the handler run only if the dialog opens, so this flag makes the
    // test fail when it does not.
    bool shown = false;
    WhenShown<KestrowCheckIn>([&shown](KestrowCheckIn& dialog) {
        shown = true;
        CheckInAccess controls(&dialog);
        EXPECT_EQ(controls.StaticFile()->GetLabel(), "4 files");
        EXPECT_TRUE(controls.ListSelected()->IsShown());
        // The temporary array lives until the end of the whole expression, long enough for
        // wxArrayString to copy the four strings from it.
        EXPECT_EQ(controls.ListSelected()->GetStrings(),
                  wxArrayString(4, std::array<wxString, 4>{"changed.txt (changed)",
                                                           "logo.png (new, binary)",
                                                           "new.txt (new)", "same.txt (unchanged)"}
                                       .data()));
        EXPECT_TRUE(controls.TextDescription()->IsShown());
        // The box stays off although the set holds a binary file; logo.png is still registered
        // with substitution b, as its rlog shows below.
        EXPECT_FALSE(controls.Binary()->GetValue());
        controls.TextModifications()->SetValue("Tune the settings\nfor [prod]; a = b");
        controls.TextDescription()->SetValue("Deployment files");
        controls.KeepLocked()->SetValue(false);
        Press(controls.OK());
    });
    TestModalHook noMessages;
    Click(W().CheckIn());
    noMessages.CheckUnmetExpectations();
    ASSERT_TRUE(shown);

    // Each run is reduced to the tool's name and its number of arguments, since run[0] is the tool
    // itself: rcs -M -u with one file would read "rcs 3". Comparing the whole vector also fixes
    // the order, with rcs before ci and co last.
    std::vector<std::string> tools;
    for (const RecordedRun& run : m_tools->Runs())
        tools.push_back(run[0] + " " + std::to_string(run.size() - 1));
    EXPECT_EQ(tools, (std::vector<std::string>{"rcs 3", "rcs 4", "ci 2", "ci 3", "co 6"}))
        << "rcs -i for the text and the binary file, ci with and without the message, one co";
    for (const char* name : {"changed.txt", "logo.png", "new.txt", "same.txt"})
        EXPECT_EQ(Status(name), "Unmodified") << name;
    EXPECT_NE(Rlog(File("logo.png")).find("keyword substitution: b\n"), std::string::npos);
    EXPECT_NE(Rlog(File("new.txt")).find("Deployment files"), std::string::npos);
    EXPECT_NE(Rlog(File("changed.txt")).find("Tune the settings\nfor [prod]; a = b\n"),
              std::string::npos);
    // The same four files stay selected, and nothing else.
    EXPECT_EQ(W().SelectedFiles().size(), 4u);
    EXPECT_EQ(W().StaticSelection()->GetLabel(), "4 files selected");
    // The message with its line break is kept as one entry, not as one entry for each line.
    EXPECT_EQ(
        Messages().Load(),
        wxArrayString(1, std::array<wxString, 1>{"Tune the settings\nfor [prod]; a = b"}.data()));
}

// Before anything runs, one question names every file whose lock someone
// else holds and one every writable file with changes never checked in;
// No to either runs nothing, Yes to both checks the set out.
TEST_F(ManyFilesTest, CheckOutOfASetAsksOnceForEachRisk)
{
    // The expected question says that no mail transport is installed, so its text holds only on
    // such a machine.
    SKIP_WHERE_A_MAIL_TRANSPORT_IS_INSTALLED();
    const wxString locks = "These files are locked by someone else:\n\nother.txt: otheruser "
                           "holds the lock on 1.1\n\nLocking them will break the other locks, "
                           "possibly losing the other persons' changes.\n\nIts holder is not "
                           "told: no mail transport is installed where the file is.\n\nAre you "
                           "sure?";
    const wxString edits = "These working files have changes that are not checked in:\n\n"
                           "edited.txt\n\nChecking them out will overwrite these changes.\n\n"
                           "Continue?";
    // The refusing cases must come first. The record of runs is not cleared between rounds, and
    // the last round changes the files' states, so a refusal after it would find neither an empty
    // record nor the same questions. A No to the locks ends the round before the second question.
    const struct
    {
        std::vector<std::pair<wxString, int>> answers;
        bool runs;
    } cases[] = {
        {{{locks, wxID_NO}}, false},
        {{{locks, wxID_YES}, {edits, wxID_NO}}, false},
        {{{locks, wxID_YES}, {edits, wxID_YES}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answers.size());
        SelectOnly({"edited.txt", "other.txt", "plain.txt"});
        WhenShown<KestrowCheckOut>([](KestrowCheckOut& dialog) {
            CheckOutAccess controls(&dialog);
            EXPECT_EQ(controls.StaticFile()->GetLabel(), "3 files");
            EXPECT_FALSE(controls.Lock()->GetValue()) << "someone else holds a lock";
            controls.Lock()->SetValue(true);
            Press(controls.OK());
            // A dialog that is still modal after OK is closed with Cancel, so that its modal loop
            // ends and the click that opened it returns.
            if (dialog.IsModal())
                Press(controls.Cancel());
        });
        TestModalHook hook;
        // Holding each expectation by pointer keeps its address fixed while the vector grows, so
        // the references handed to the hook stay valid through the check below.
        std::vector<std::unique_ptr<ExpectMessage>> questions;
        for (const auto& answer : c.answers) {
            questions.push_back(std::make_unique<ExpectMessage>(answer.first, answer.second));
            hook.AddExpectation(*questions.back());
        }
        Click(W().CheckOut());
        hook.CheckUnmetExpectations();
        EXPECT_EQ(m_tools->Runs().empty(), !c.runs);
    }
    const std::string other = File("other.txt"), edited = File("edited.txt"),
                      plain = File("plain.txt");
    // The other user's lock has to be broken before co -l can take it, so rcs -u runs first, on
    // other.txt alone, and -M keeps it from sending mail. One co then locks all three files, with
    // -f to overwrite the writable edited.txt. The exact match also shows that the two refused
    // rounds left no run behind.
    EXPECT_EQ(m_tools->Runs(),
              (std::vector<RecordedRun>{{"rcs", "-M", "-u", other},
                                        {"co", "-f", "-l", edited, other, plain}}));
    for (const char* name : {"edited.txt", "other.txt", "plain.txt"})
        EXPECT_EQ(Cell(RowOf(name), 5), TestUser) << name;
    // The unsaved changes are gone: the file holds the checked-in text again.
    EXPECT_EQ(ReadFile(edited), "first line\nsecond line\n");
}

// Each choice shows its count and only its files; Ctrl+A then selects what
// the filter shows, and the choice is kept in the settings as the filter's
// own number (the choices added later are stored after the first four).
TEST_F(ManyFilesTest, FilterShowsWhatMattersWithItsCount)
{
    // Changed counts files with or without a lock, here changed.txt and edited.txt. The three
    // locked files split into two of the user's own and one of another's.
    const char* const labels[] = {"All files (7)",    "Versioned (5)",    "Changed (2)",
                                  "Locked (3)",       "Locked by me (2)", "Locked by others (1)",
                                  "Not versioned (2)"};
    ASSERT_EQ(W().Filter()->GetCount(), 7u);
    for (unsigned choice = 0; choice < 7; ++choice)
        EXPECT_EQ(W().Filter()->GetString(choice), labels[choice]);

    const std::vector<std::vector<std::string>> shown = {
        {"changed.txt", "edited.txt", "logo.png", "new.txt", "other.txt", "plain.txt", "same.txt"},
        {"changed.txt", "edited.txt", "other.txt", "plain.txt", "same.txt"},
        {"changed.txt", "edited.txt"},
        {"changed.txt", "other.txt", "same.txt"},
        {"changed.txt", "same.txt"},
        {"other.txt"},
        {"logo.png", "new.txt"},
    };
    // Indexed by position in the box: Versioned, at position 1, is stored as 6, and Not versioned,
    // at position 6, as 3. Renumbering would make settings already saved select a different
    // filter.
    const int stored[] = {0, 6, 1, 2, 4, 5, 3};
    // All files comes last, so the list has to grow back from the two files of choice 6 to all
    // seven.
    for (int choice : {1, 2, 3, 4, 5, 6, 0}) {
        SCOPED_TRACE(choice);
        W().Filter()->SetSelection(choice);
        // SetSelection sends no event, so the one a user's choice would cause is built and
        // dispatched by hand.
        wxCommandEvent chosen(wxEVT_CHOICE, W().Filter()->GetId());
        chosen.SetInt(choice);
        W().Filter()->ProcessWindowEvent(chosen);
        Flush();
        std::vector<std::string> names;
        for (unsigned row = 0; row < W().Model()->ShownCount(); ++row)
            names.push_back(Cell(row, 0));
        EXPECT_EQ(names, shown[static_cast<size_t>(choice)]);
        EXPECT_EQ(App().m_settings.fileFilter, stored[choice]);
    }

    W().Filter()->SetSelection(2);
    wxCommandEvent changedOnly(wxEVT_CHOICE, W().Filter()->GetId());
    W().Filter()->ProcessWindowEvent(changedOnly);
    // The simulated keys go to whatever window has the focus, so the frame is raised and the list
    // focused before Ctrl+A.
    W().f->Raise();
    W().List()->SetFocus();
    Flush();
    wxUIActionSimulator().Char('A', wxMOD_CONTROL);
    // The key press arrives through the event loop at its own time, so this polls for up to 20
    // rounds of 10 ms and stops once two files are selected. A selection of more than two also
    // ends the loop and fails the comparison of names.
    for (int round = 0; round < 20 && W().SelectedFiles().size() < 2; ++round) {
        wxMilliSleep(10);
        Flush();
    }
    std::vector<std::string> selected;
    // The selection holds file ids, not rows, so each id is turned into its current position
    // before the name is read.
    for (FileId file : W().SelectedFiles())
        selected.push_back(W().Files().Row(W().Files().PositionOf(file)).name);
    EXPECT_EQ(selected, (std::vector<std::string>{"changed.txt", "edited.txt"}));
    EXPECT_EQ(W().StaticSelection()->GetLabel(), "2 files selected");

    // A file that stops being changed leaves the list, and its count goes down.
    RunRcs({"ci", "-q", "-u", "-mDone", File("changed.txt")}, TestUser);
    ClearSelection();
    // The check-in above ran outside the window, so the folder is scanned again, and the listing
    // must finish before the counts are read. Only edited.txt is then left under Changed.
    W().Rescan();
    WaitForTheListing();
    EXPECT_EQ(W().Model()->ShownCount(), 1u);
    EXPECT_EQ(W().Filter()->GetString(2), "Changed (1)");
}

// The last messages survive a restart, most recent first, line breaks and
// characters that mean something in an INI file included; picking one puts
// it in the message box.
TEST_F(ManyFilesTest, EarlierMessagesAreOfferedAcrossARestart)
{
    // Holds what could break a line-based store: a section heading, a key with a comment, a
    // backslash followed by the letter n, which must not come back as a line break, and a real CR
    // LF pair.
    const wxString odd = "[Settings]\nDiff=/bin/evil ; comment\n\\n is not a line break\r\nend";
    for (int n = 1; n <= 22; ++n)
        Messages().Remember(wxString::Format("Message %d", n));
    Messages().Remember(odd);
    Messages().Remember("Message 21");
    Messages().Remember("   ");

    // Twenty messages are kept. The odd one goes on top of 22, 21, 20 and so on, then Message 21
    // moves to the front instead of appearing twice, and the blank one is ignored. That gives 21,
    // odd, 22, then 20 down to 4, so Message 4 is last.
    const wxArrayString kept = Messages().Load();
    ASSERT_EQ(kept.size(), 20u);
    EXPECT_EQ(kept[0], "Message 21");
    EXPECT_EQ(kept[1], odd);
    EXPECT_EQ(kept[2], "Message 22");
    EXPECT_EQ(kept[19], "Message 4");
    EXPECT_EQ(ReadFile(App().MessagesPath().utf8_string()).find("[Settings]\n"), std::string::npos)
        << "no message line can start a section";

    SelectOnly({"changed.txt"});
    WhenShown<KestrowCheckIn>([&odd](KestrowCheckIn& dialog) {
        CheckInAccess controls(&dialog);
        EXPECT_FALSE(controls.ListSelected()->IsShown());
        ASSERT_EQ(controls.EarlierMessages()->GetCount(), 20u);
        // The box shows only the first line of a longer message, with dots for the rest; picking
        // it must still put in the full text, line breaks included.
        EXPECT_EQ(controls.EarlierMessages()->GetString(1), "[Settings] ...");
        controls.EarlierMessages()->SetSelection(1);
        wxCommandEvent picked(wxEVT_CHOICE, controls.EarlierMessages()->GetId());
        picked.SetInt(1);
        controls.EarlierMessages()->ProcessWindowEvent(picked);
        EXPECT_EQ(controls.TextModifications()->GetValue(), odd);
        Press(controls.Cancel());
    });
    Click(W().CheckIn());
}
