// Tests of the check-in dialog.

#include "Modal.h"
#include "ToolsTest.h"
#include "WindowAccess.h"

#include "archive_header.h"

namespace {

// Drives the check-in dialog through its controls and judges it by the rcs, ci and co command
// lines that m_tools records, by what rlog then reports of the archive, and by the working file's
// write bits. RunCheckIn queues a callback that fills the controls and presses a button, then
// blocks in ShowModal until that callback has ended the dialog. The cases that run tools first
// prepare files in the state their flags claim, and where that used the tools, clear the record
// before opening the dialog. Two tests never show the dialog: they call InitDialog themselves and
// read the controls.
const wxString RcsFailure = "Failure running the RCS tool.\nVerify the path in the settings.";
const long NewFile = STATUS_NOT_VERSIONED;
// The test hands these flags to the dialog; they are not derived from the file. A case that runs
// the tools must therefore put a file in the matching state on disk, or ci will see something else
// than the dialog was told.
const long ChangedAndLocked = STATUS_LOCALLY_CHANGED | STATUS_LOCKED_BY_CURRENT_USER;
const long LockedUnchanged = STATUS_UNMODIFIED | STATUS_LOCKED_BY_CURRENT_USER;

// Fixture for one-file check-ins. Tests with several files, or that only look at the controls,
// build the dialog themselves.
class CheckInTest : public ToolsTest
{
protected:
    // Shows the dialog for a file of m_dir, lets fill set its controls,
    // presses OK and returns the dialog's result.
    int RunCheckIn(
        const std::string& name, long flags,
        std::function<void(CheckInAccess&)> fill = [](CheckInAccess&) {}, bool pressOk = true)
    {
        KestrowCheckIn dialog(nullptr, {{Wx(m_dir), Wx(name), static_cast<uint32_t>(flags)}},
                              Work(), Messages());
        // Has to be set up before ShowModal, which returns only once the dialog is ended. The
        // button press at the end of the callback is what ends it, so fill must leave the dialog
        // open.
        WhenShown<KestrowCheckIn>([fill, pressOk](KestrowCheckIn& shown) {
            CheckInAccess controls(&shown);
            fill(controls);
            Press(pressOk ? controls.OK() : controls.Cancel());
        });
        return dialog.ShowModal();
    }

    // Makes a fill step that writes the text whether or not the field is enabled. For a locked,
    // unchanged file the field is disabled and preset, so such a case needs a step of its own that
    // looks at IsEnabled first.
    static std::function<void(CheckInAccess&)> Fill(const std::string& text, bool keepLocked)
    {
        // Captures by value: the returned function runs later, inside ShowModal, when the string
        // passed as text may already be gone.
        return [=](CheckInAccess& controls) {
            controls.TextModifications()->SetValue(Wx(text));
            controls.KeepLocked()->SetValue(keepLocked);
        };
    }
};

// One row: the name, flags and binarySetting go in, the other fields are what the controls must
// show once the dialog is initialised.
struct InitialState
{
    const char* name;
    long flags;
    // Extensions that make a new file binary, separated by spaces or tabs.
    const char* binarySetting;
    const char* label;
    bool textEnabled;
    const char* text;
    bool keepLocked;
    const char* keepLabel;
    bool binaryEnabled;
    // For a file already in an archive this is shown in a disabled box.
    bool binaryTicked;
};

} // namespace

TEST_F(CheckInTest, OpensWithControlsThatFitTheFile)
{
    // The names probe how the extension is found. Logo.PNG matches "png" whatever its case;
    // archive.tar.gz counts by its last part, "gz", which here follows a tab. README has no dot
    // and .profile only a leading one, so neither has an extension, even though the setting holds
    // the same word. Among the versioned files, image.raw is ticked through STATUS_BINARY although
    // "raw" is not in the setting.
    const InitialState cases[] = {
        {"notes.txt", NewFile, "png zip", "Description", true, "", true, "Lock file", true, false},
        {"Logo.PNG", NewFile, "png zip", "Description", true, "", true, "Lock file", true, true},
        {"archive.tar.gz", NewFile, "zip\tgz", "Description", true, "", true, "Lock file", true,
         true},
        {"README", NewFile, "README png", "Description", true, "", true, "Lock file", true, false},
        {".profile", NewFile, "profile", "Description", true, "", true, "Lock file", true, false},
        {"main.c", LockedUnchanged, "c", "Modifications", false, "no changes", false, "Keep locked",
         false, true},
        {"main.c", ChangedAndLocked, "png", "Modifications", true, "", true, "Keep locked", false,
         false},
        {"image.raw", LockedUnchanged | STATUS_BINARY, "png", "Modifications", false, "no changes",
         false, "Keep locked", false, true},
    };
    for (const InitialState& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " flags " + std::to_string(c.flags));
        // Set before the dialog is built, since the binary box is filled from it.
        App().m_settings.binaryExtensions = c.binarySetting;
        KestrowCheckIn dialog(nullptr, {{Wx(m_dir), c.name, static_cast<uint32_t>(c.flags)}},
                              Work(), Messages());
        CheckInAccess controls(&dialog);
        EXPECT_EQ(dialog.GetTitle(), "Check in");
        // The placeholder stands until InitDialog fills the controls. The dialog is never shown
        // here, so nothing else would call InitDialog before the checks below.
        EXPECT_EQ(controls.StaticFile()->GetLabel(), "-");
        dialog.InitDialog();

        EXPECT_EQ(controls.StaticFile()->GetLabel(), c.name);
        EXPECT_TRUE(controls.StaticFile()->GetFont().GetWeight() == wxFONTWEIGHT_BOLD);
        EXPECT_EQ(controls.StaticModifications()->GetLabel(), c.label);
        EXPECT_EQ(controls.TextModifications()->IsEnabled(), c.textEnabled);
        EXPECT_EQ(controls.TextModifications()->GetValue(), c.text);
        // Only a new file's text is a description, so the other rows expect an empty tooltip.
        EXPECT_EQ(controls.TextModifications()->GetToolTipText(),
                  c.flags == NewFile ? "An (optional) description for the file." : "");
        EXPECT_EQ(controls.KeepLocked()->GetValue(), c.keepLocked);
        EXPECT_EQ(controls.KeepLocked()->GetLabel(), c.keepLabel);
        EXPECT_EQ(controls.Binary()->IsEnabled(), c.binaryEnabled);
        EXPECT_EQ(controls.Binary()->GetValue(), c.binaryTicked);
    }
}

// One new file to check in: how the controls are set, and whether the archive must come out
// binary.
struct NewFileCase
{
    const char* name;
    bool rcsSubdirectory;
    const char* description;
    bool tickBinary; // ticked by hand, beyond what the extension decides
    bool keepLocked;
    // Expected result, not an input: Logo.PNG gets there by its extension alone, data.raw only
    // because the box is ticked by hand.
    bool binaryArchive;
};

TEST_F(CheckInTest, NewFileGetsItsArchiveAndFirstRevision)
{
    const NewFileCase cases[] = {
        {"notes.txt", true, "", false, true, false},
        {"two words.txt", false, "First line\nsecond \"quoted\" \\ line", false, false, false},
        {"Logo.PNG", true, "A logo", false, true, true},
        {"data.raw", false, "", true, false, true},
    };
    // m_dir is changed in each round; building from the saved base keeps the names from growing by
    // one case after the other.
    const std::string base = m_dir;
    for (const NewFileCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A directory of its own: an RCS subdirectory left by another case
        // would take the archive whatever the setting says.
        m_dir = base + " " + c.name;
        App().m_settings.useRcsSubdir = c.rcsSubdirectory;
        MakeDirectory(m_dir);
        const std::string path = File(c.name);
        WriteFile(path, "content\n");
        // Drops whatever was recorded so far, so that the comparison with expected sees the
        // dialog's own commands only.
        m_tools->Clear();

        TestModalHook noMessages;
        // Capturing the case by reference is enough, because RunCheckIn returns only after the
        // callback has run.
        const int result = RunCheckIn(c.name, NewFile, [&](CheckInAccess& controls) {
            Fill(c.description, c.keepLocked)(controls);
            if (c.tickBinary)
                controls.Binary()->SetValue(true);
        });
        noMessages.CheckUnmetExpectations();
        EXPECT_EQ(result, wxID_OK);

        // The commands are compared as argument lists, in order. For data.raw they are: rcs -i -kb
        // "-t-(no description)" path, then ci path, then co -M -u path. The description is one
        // argument with its "-t-" prefix, so quotes, backslashes and line breaks must arrive
        // unchanged.
        RecordedRun createArchive = {"rcs", "-i"};
        if (c.binaryArchive)
            createArchive.push_back("-kb");
        createArchive.push_back(std::string("-t-") +
                                (*c.description ? c.description : "(no description)"));
        createArchive.push_back(path);
        std::vector<RecordedRun> expected = {createArchive};
        // A kept lock needs one step, as ci -l leaves a writable working file. Plain ci removes
        // the working file, so co -u has to bring it back, read-only and without a lock; leaving
        // that step out would make the file vanish from the folder.
        if (c.keepLocked) {
            expected.push_back({"ci", "-l", "-M", path});
        } else {
            expected.push_back({"ci", path});
            expected.push_back({"co", "-M", "-u", path});
        }
        EXPECT_EQ(m_tools->Runs(), expected);

        // With the setting on, notes.txt is archived as RCS/notes.txt,v; with it off, "two
        // words.txt" gets "two words.txt,v" beside it.
        const std::string archive =
            c.rcsSubdirectory ? m_dir + "/RCS/" + c.name + ",v" : path + ",v";
        EXPECT_TRUE(PathExists(archive));
        const std::string log = Rlog(path);
        EXPECT_NE(log.find("head: 1.1"), std::string::npos) << log;
        EXPECT_NE(log.find(std::string("description:\n") +
                           (*c.description ? c.description : "(no description)")),
                  std::string::npos)
            << log;
        EXPECT_EQ(log.find("keyword substitution: b\n") != std::string::npos, c.binaryArchive);
        EXPECT_EQ(log.find("locked by: kestrowtester") != std::string::npos, c.keepLocked);
        // 0222 covers the write bits of owner, group and others: a locked file must have at least
        // one of them, an unlocked file none.
        EXPECT_EQ((Mode(path) & 0222) != 0, c.keepLocked);
    }
}

// One versioned file: its state on disk, the flags the dialog is told, the entries made, and the
// expected commands and archive.
struct ChangedFileCase
{
    const char* title;
    // Must agree with flags: this one shapes the files, the other the dialog.
    FileState state;
    long flags;
    const char* message;
    bool keepLocked;
    std::vector<RecordedRun> runs; // with P standing for the file's path
    const char* head;
    const char* logText;
};

TEST_F(CheckInTest, VersionedFileGetsItsRevisionAndLock)
{
    // In the last row the text field is disabled, so its preset "no changes" must not reach ci as
    // a message. ci finds nothing new, makes no revision and only gives up the lock, which is why
    // the head stays 1.1 with its first log text. Where a changed file gets no message, rlog shows
    // its own "*** empty log message ***".
    const ChangedFileCase cases[] = {
        {"changed, message, unlocked",
         FileState::LockedChanged,
         ChangedAndLocked,
         "Fixed \"the\" bug\n\nin two lines",
         false,
         {{"ci", "-mFixed \"the\" bug\n\nin two lines", "P"}, {"co", "-M", "-u", "P"}},
         "1.2",
         "Fixed \"the\" bug\n\nin two lines\n"},
        {"changed, no message",
         FileState::LockedChanged,
         ChangedAndLocked,
         "",
         false,
         {{"ci", "P"}, {"co", "-M", "-u", "P"}},
         "1.2",
         "*** empty log message ***\n"},
        {"changed, kept locked",
         FileState::LockedChanged,
         ChangedAndLocked,
         "kept",
         true,
         {{"ci", "-l", "-M", "-mkept", "P"}},
         "1.2",
         "kept\n"},
        {"locked, unchanged",
         FileState::LockedUnchanged,
         LockedUnchanged,
         "no changes",
         false,
         {{"ci", "P"}, {"co", "-M", "-u", "P"}},
         "1.1",
         "First revision\n"},
    };
    int number = 0;
    for (const ChangedFileCase& c : cases) {
        SCOPED_TRACE(c.title);
        // A fresh name for each round, file1.txt, file2.txt and so on, so that every case starts
        // from an archive of its own in the shared m_dir.
        const std::string name = "file" + std::to_string(++number) + ".txt";
        MakeRcsFiles(m_dir, {{name, c.state}});
        const std::string path = File(name);
        m_tools->Clear();

        TestModalHook noMessages;
        EXPECT_EQ(RunCheckIn(name, c.flags,
                             [&](CheckInAccess& controls) {
                                 // Leaves the preset text of a disabled field alone, as a user
                                 // would have to.
                                 if (controls.TextModifications()->IsEnabled())
                                     controls.TextModifications()->SetValue(Wx(c.message));
                                 controls.KeepLocked()->SetValue(c.keepLocked);
                             }),
                  wxID_OK);
        noMessages.CheckUnmetExpectations();

        std::vector<RecordedRun> expected = c.runs;
        // Puts the real path in place of "P". It replaces the last argument whatever that is, so
        // each run in the table must end with "P".
        for (RecordedRun& run : expected)
            run.back() = path;
        EXPECT_EQ(m_tools->Runs(), expected);
        const std::string log = Rlog(path);
        EXPECT_NE(log.find(std::string("head: ") + c.head), std::string::npos) << log;
        EXPECT_NE(log.find(c.logText), std::string::npos) << log;
        EXPECT_EQ(log.find("locked by: kestrowtester") != std::string::npos, c.keepLocked) << log;
        EXPECT_EQ((Mode(path) & 0222) != 0, c.keepLocked);
    }
}

// The Revision field gives ci its number (-r): the line above says which
// revision that makes, as it is typed, and ci's refusal of a number too low
// is said in its words.
TEST_F(CheckInTest, TheRevisionAskedIsTheOneMade)
{
    // A versioned file starts with head 1.2 and the name "next" bound to branch 1.2.1. A bare "2"
    // is completed to 2.1, and the branch 1.2.1, by number or by name, to its first revision
    // 1.2.1.1. Asking for 1.2 is still announced as such, although ci then refuses it.
    const struct
    {
        const char* asked;
        bool isNew;
        const char* said;
        const char* made; // null: ci refuses
    } cases[] = {
        {"2.1", false, "Will create 2.1.", "2.1"},
        {" 2 ", false, "Will create 2.1.", "2.1"},
        {"1.5", false, "Will create 1.5.", "1.5"},
        {"1.2.1", false, "Will create 1.2.1.1, a new branch.", "1.2.1.1"},
        {"next", false, "Will create 1.2.1.1, a new branch.", "1.2.1.1"},
        {"1.2", false, "Will create 1.2.", nullptr},
        {"3", true, "Will create 3.1.", "3.1"},
    };
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        const std::string name = "file" + std::to_string(++number) + ".c";
        MakeRcsFiles(m_dir, {{name, c.isNew ? FileState::NotVersioned : FileState::LockedChanged}});
        const std::string path = File(name);
        if (!c.isNew) {
            // Adds revision 1.2 and keeps the lock. The name "next" is then bound to a branch that
            // has no revision yet, and the appended line gives ci a change to check in against
            // 1.2.
            RunRcs({"ci", "-q", "-l", "-mSecond", path}, TestUser);
            RunRcs({"rcs", "-q", "-nnext:1.2.1", path}, TestUser);
            AppendToFile(path, "a third line\n");
        }
        m_tools->Clear();
        wxString before, said;
        TestModalHook hook;
        // Expected only in the row that ci refuses; in the others the hook is left without
        // expectations.
        ExpectRefusal refusal({"revision 1.2 too low; must be higher than 1.2"});
        if (!c.made)
            hook.AddExpectation(refusal);
        // The dialog ends with wxID_OK in the refused case too: the result tells which button was
        // pressed, not whether ci succeeded.
        EXPECT_EQ(RunCheckIn(name, c.isNew ? NewFile : ChangedAndLocked,
                             [&](CheckInAccess& controls) {
                                 // Read before anything is typed into the Revision field. A hidden
                                 // label counts as empty, whatever text it still holds.
                                 before = controls.StaticNewRevision()->IsShown()
                                              ? controls.StaticNewRevision()->GetLabel()
                                              : wxString();
                                 controls.TextModifications()->SetValue("Numbered");
                                 controls.KeepLocked()->SetValue(false);
                                 // SetValue sends the text event before it returns, so the label
                                 // can be read straight afterwards.
                                 controls.TextRevision()->SetValue(Wx(c.asked));
                                 EXPECT_TRUE(controls.StaticNewRevision()->IsShown());
                                 said = controls.StaticNewRevision()->GetLabel();
                             }),
                  wxID_OK);
        hook.CheckUnmetExpectations();
        EXPECT_EQ(before, "");
        EXPECT_EQ(said, c.said);

        // ci is given what was typed, trimmed but not completed: " 2 " must arrive as -r2, and ci
        // itself makes 2.1 of it.
        const std::string trimmed = wxString(c.asked).Strip(wxString::both).utf8_string();
        bool asked = false;
        for (const RecordedRun& run : m_tools->Runs())
            if (run[0] == "ci")
                asked = std::find(run.begin(), run.end(), "-r" + trimmed) != run.end();
        EXPECT_TRUE(asked);
        const std::string log = Rlog(path);
        if (c.made) {
            // Matches the whole line, so that a longer number with the same beginning does not
            // pass. rlog also adds the holder to the line of a locked revision, so the match needs
            // the lock to be gone.
            EXPECT_NE(log.find(std::string("\nrevision ") + c.made + "\n"), std::string::npos)
                << log;
        } else {
            // The log message is the trace a revision would have left; its absence shows that the
            // refusal changed nothing in the archive.
            EXPECT_EQ(log.find("Numbered"), std::string::npos) << log;
        }
    }
}

// Of several files, each says what it gets.
TEST_F(CheckInTest, TheRevisionAskedIsSaidForEachFile)
{
    MakeRcsFiles(m_dir, {{"a.c", FileState::LockedChanged}, {"b.c", FileState::LockedChanged}});
    // Only b.c gets a revision 1.2 and the name "next", bound to branch 1.1.1. The two files thus
    // differ in head and names, and "next" can be resolved for b.c alone.
    RunRcs({"ci", "-q", "-l", "-mSecond", File("b.c")}, TestUser);
    RunRcs({"rcs", "-q", "-nnext:1.1.1", File("b.c")}, TestUser);
    AppendToFile(File("b.c"), "again\n");
    KestrowCheckIn dialog(
        nullptr, {{Wx(m_dir), "a.c", ChangedAndLocked}, {Wx(m_dir), "b.c", ChangedAndLocked}},
        Work(), Messages());
    CheckInAccess controls(&dialog);
    dialog.InitDialog();
    const struct
    {
        const char* asked;
        const char* said;
    } cases[] = {
        {"2", "a.c: Will create 2.1.\nb.c: Will create 2.1."},
        {"1.1.1", "a.c: Will create 1.1.1.1, a new branch.\nb.c: Will create 1.1.1.1, a new "
                  "branch."},
        {"next", "b.c: Will create 1.1.1.1, a new branch."},
        {"", ""},
    };
    // One dialog serves all rows, so each value replaces the one before. A file for which the name
    // means nothing gets no line, and the empty entry at the end must hide the label again.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        controls.TextRevision()->SetValue(c.asked);
        EXPECT_EQ(controls.StaticNewRevision()->IsShown() ? controls.StaticNewRevision()->GetLabel()
                                                          : wxString(),
                  c.said);
    }
}

TEST_F(CheckInTest, CancelRunsNothing)
{
    MakeRcsFiles(m_dir, {{"a.txt", FileState::LockedChanged}});
    TestModalHook noMessages;
    EXPECT_EQ(RunCheckIn("a.txt", ChangedAndLocked, Fill("message", false), false), wxID_CANCEL);
    noMessages.CheckUnmetExpectations();
    EXPECT_TRUE(m_tools->Runs().empty());
    // The lock survives, so Cancel left the archive as it was.
    EXPECT_NE(Rlog(File("a.txt")).find("locked by: kestrowtester"), std::string::npos);
}

// rcs, ci and co all fail to start: the user is told once.
TEST_F(CheckInTest, ToolsThatCannotRunAreReportedOnce)
{
    MakeDirectory(m_dir);
    WriteFile(File("new.txt"), "new\n");
    // A folder that does not exist, so none of the three programs can be started.
    App().m_settings.rcsDir = Wx(Path("no such tools"));

    TestModalHook hook;
    ExpectMessage failure(RcsFailure);
    hook.AddExpectation(failure);
    // Not keeping the lock makes this the longest sequence, rcs, ci and co. All three fail, yet
    // the hook expects a single message.
    EXPECT_EQ(RunCheckIn("new.txt", NewFile, Fill("", false)), wxID_OK);
    hook.CheckUnmetExpectations();
    EXPECT_FALSE(PathExists(m_dir + "/RCS/new.txt,v"));
}

TEST_F(CheckInTest, ToolThatIsNotExecutableIsReported)
{
    MakeRcsFiles(m_dir, {{"a.txt", FileState::LockedChanged}});
    // Without its execute bits ci cannot be started, while rcs and co still can.
    chmod((m_tools->Dir() + "/ci").c_str(), 0644);

    TestModalHook hook;
    ExpectMessage ci(RcsFailure);
    hook.AddExpectation(ci);
    // The lock is kept so that ci is the only command needed; otherwise co would follow and be
    // recorded, and the check for no runs would not hold.
    EXPECT_EQ(RunCheckIn("a.txt", ChangedAndLocked, Fill("kept", true)), wxID_OK);
    hook.CheckUnmetExpectations();
    EXPECT_TRUE(m_tools->Runs().empty());
}

TEST_F(CheckInTest, RefusalOfABrokenLockIsShownOnceAfterAllSteps)
{
    MakeRcsFiles(m_dir, {{"a.txt", FileState::LockedChanged}});
    // Another user breaks the lock after the file was prepared, -M keeping rcs from sending mail
    // about it. The dialog is still told that the current user holds the lock, so the refusal
    // comes from ci.
    RunRcs({"rcs", "-q", "-M", "-u", File("a.txt")}, OtherUser);

    TestModalHook hook;
    ExpectRefusal refusal({"no lock set by kestrowtester"});
    hook.AddExpectation(refusal);
    EXPECT_EQ(RunCheckIn("a.txt", ChangedAndLocked, Fill("lost", false)), wxID_OK);
    hook.CheckUnmetExpectations();
    // co runs even though ci refused: both steps are recorded, and the one refusal covers them.
    EXPECT_EQ(m_tools->Runs().size(), 2u);
    EXPECT_NE(Rlog(File("a.txt")).find("head: 1.1"), std::string::npos);
}
