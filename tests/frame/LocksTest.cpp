// Tests of the lock commands in the main window: lock in place, check-in
// of a file edited without the lock, revert, break lock, stale lock files,
// hard links, the Show choices and the Lock cell's tooltip.

#include "Messages.h"
#include "Modal.h"
#include "ToolsTest.h"

#include <wx/settings.h>
#include <wx/uiaction.h>

#include <gtk/gtk.h>

#include <ctime>
#include <unistd.h>
#include <utime.h>

namespace {

// The main window on a folder with a file edited without a check-out, one
// locked and changed by the user, one locked by someone else, a plain one
// and a missing one.
class LocksTest : public ToolsTest
{
protected:
    void SetUp() override
    {
        ToolsTest::SetUp();
        MakeRcsFiles(m_dir, {{"edited.c", FileState::ChangedUnlocked},
                             {"gone.c", FileState::Missing},
                             {"mine.c", FileState::LockedChanged},
                             {"plain.c", FileState::Unmodified},
                             {"theirs.c", FileState::LockedByOther}});
    }

    void Open()
    {
        OpenOn(m_dir);
        m_tools->Clear();
    }

    // The context menu's entry, as the user chooses it.
    void Choose(int id)
    {
        const std::unique_ptr<wxMenu> menu = W().FileMenu();
        ASSERT_TRUE(menu->FindItem(id)->IsEnabled());
        wxCommandEvent chosen(wxEVT_MENU, id);
        W().f->ProcessWindowEvent(chosen);
        Flush();
    }

    std::string StatusOf(const std::string& name) { return Cell(RowOf(name), 4); }
    std::string LockOf(const std::string& name) { return Cell(RowOf(name), 5); }

    // A file left read-only at 1.1 while 1.2 was checked in elsewhere.
    void MakeStale(const std::string& name)
    {
        MakeRcsFiles(m_dir, {{name, FileState::Unmodified}});
        const std::string first = ReadFile(File(name));
        RunRcs({"co", "-q", "-l", File(name)}, OtherUser);
        AppendToFile(File(name), "their line\n");
        RunRcs({"ci", "-q", "-u", "-mTheirs", File(name)}, OtherUser);
        WriteFile(File(name), first);
    }

    std::string Locks(const std::string& name)
    {
        const std::string log = Rlog(File(name), "-h");
        const size_t from = log.find("locks:");
        return log.substr(from, log.find("access list:") - from);
    }
};

void SetAge(const std::string& path, time_t seconds)
{
    const time_t when = time(nullptr) - seconds;
    const struct utimbuf times = {when, when};
    utime(path.c_str(), &times);
}

} // namespace

// Each lock command is offered where it fits every selected file.
TEST_F(LocksTest, TheMenuOffersEachLockCommandWhereItFits)
{
    Open();
    const struct
    {
        std::vector<std::string> names;
        bool lock, revert, breakLock, removeLockFile;
    } cases[] = {
        {{"edited.c"}, true, true, false, false},
        {{"mine.c"}, false, true, false, false},
        {{"theirs.c"}, false, true, true, false},
        {{"plain.c"}, false, false, false, false},
        {{"gone.c"}, false, true, false, false},
        {{"edited.c", "mine.c"}, false, true, false, false},
        {{"plain.c", "mine.c"}, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.names[0] + (c.names.size() > 1 ? " and more" : ""));
        SelectOnly(c.names);
        const std::unique_ptr<wxMenu> menu = W().FileMenu();
        EXPECT_EQ(menu->FindItem(ID_LOCK)->IsEnabled(), c.lock);
        EXPECT_EQ(menu->FindItem(ID_REVERT)->IsEnabled(), c.revert);
        EXPECT_EQ(menu->FindItem(ID_BREAK_LOCK)->IsEnabled(), c.breakLock);
        EXPECT_EQ(menu->FindItem(ID_REMOVE_LOCK_FILE)->IsEnabled(), c.removeLockFile);
    }
}

// Lock takes the head's lock and nothing else: the edits stay, and the row
// now reads as the user's changed file.
TEST_F(LocksTest, LockKeepsTheEditsAndMakesThemTheUsers)
{
    Open();
    EXPECT_EQ(StatusOf("edited.c"), "Updated on server");
    Select(RowOf("edited.c"));
    TestModalHook noMessages;
    Choose(ID_LOCK);
    noMessages.CheckUnmetExpectations();

    EXPECT_EQ(m_tools->Runs(), (std::vector<RecordedRun>{{"rcs", "-l", File("edited.c")}}));
    EXPECT_EQ(Locks("edited.c"), std::string("locks: strict\n\t") + TestUser + ": 1.1\n");
    EXPECT_EQ(ReadFile(File("edited.c")), "first line\nsecond line\nan edit\n");
    EXPECT_EQ(StatusOf("edited.c"), "Locally changed");
    EXPECT_EQ(LockOf("edited.c"), TestUser);
}

// Check In of a file edited without a check-out says in the dialog that the
// lock is taken first; of one that someone else holds, it asks first.
TEST_F(LocksTest, CheckInOfAFileEditedWithoutTheLock)
{
    SKIP_WHERE_A_MAIL_TRANSPORT_IS_INSTALLED();
    AppendToFile(File("theirs.c"), "their edit\n");
    Open();
    for (const char* name : {"edited.c", "theirs.c"}) {
        SCOPED_TRACE(name);
        Select(RowOf(name));
        ASSERT_TRUE(W().CheckIn()->IsEnabled());
        wxString said;
        WhenShown<KestrowCheckIn>([&said](KestrowCheckIn& dialog) {
            CheckInAccess controls(&dialog);
            said = controls.StaticLockFirst()->IsShown() ? controls.StaticLockFirst()->GetLabel()
                                                         : wxString();
            controls.TextModifications()->SetValue("Edited in place");
            Press(controls.OK());
        });
        TestModalHook hook;
        ExpectMessage question(
            "This file is locked by someone else!\notheruser holds the lock on 1.1.\nLocking it "
            "will break the other lock, possibly losing the other person's changes.\n\nIts holder "
            "is not told: no mail transport is installed where the file is.\n\nAre you sure?",
            wxID_YES);
        if (std::string(name) == "theirs.c")
            hook.AddExpectation(question);
        Click(W().CheckIn());
        hook.CheckUnmetExpectations();
        EXPECT_EQ(said, "Not locked: Kestrow locks the file before it checks it in.");
        const std::string log = Rlog(File(name));
        EXPECT_NE(log.find("head: 1.2\n"), std::string::npos) << log;
        EXPECT_NE(log.find("Edited in place\n"), std::string::npos) << log;
        // Kept locked, as the dialog offers after changes.
        EXPECT_EQ(Locks(name), std::string("locks: strict\n\t") + TestUser + ": 1.2\n");
        EXPECT_EQ(StatusOf(name), "Unmodified");
        EXPECT_EQ(LockOf(name), TestUser);
    }
}

// Ctrl+R reverts the selected files after one question that names the
// files whose changes would be lost; No leaves everything as it was.
TEST_F(LocksTest, RevertAsksOnceNamingWhatWouldBeLost)
{
    Open();
    SelectOnly({"edited.c", "gone.c", "mine.c"});
    const wxString question = "Revert 3 files to their head revision and give back your locks?"
                              "\n\nThe changes that are not checked in will be lost in:\n\n"
                              "edited.c\nmine.c\n";
    for (int answer : {wxID_NO, wxID_YES}) {
        SCOPED_TRACE(answer);
        TestModalHook hook;
        ExpectMessage asked(question, answer);
        hook.AddExpectation(asked);
        W().f->Raise();
        W().List()->SetFocus();
        Flush();
        wxUIActionSimulator().Char('R', wxMOD_CONTROL);
        EXPECT_TRUE(Eventually([&] {
            Flush();
            return answer == wxID_NO || !m_tools->Runs().empty();
        }));
        hook.CheckUnmetExpectations();
        if (answer == wxID_NO) {
            EXPECT_TRUE(m_tools->Runs().empty());
            EXPECT_EQ(ReadFile(File("mine.c")), "first line\nsecond line\nan edit\n");
        }
    }
    // rlog first asks whether a file whose head the user does not hold was
    // checked out for work; none was.
    EXPECT_EQ(m_tools->Runs(),
              (std::vector<RecordedRun>{
                  {"rlog", "-h", File("edited.c"), File("gone.c")},
                  {"co", "-f", "-u", File("edited.c"), File("gone.c"), File("mine.c")}}));
    for (const char* name : {"edited.c", "gone.c", "mine.c"}) {
        EXPECT_EQ(StatusOf(name), "Unmodified") << name;
        EXPECT_EQ(LockOf(name), "") << name;
        EXPECT_EQ(ReadFile(File(name)), "first line\nsecond line\n") << name;
    }
    EXPECT_EQ(Locks("mine.c"), "locks: strict\n");
}

// Return on a question whose Yes would lose someone's lock or changes
// answers No: the archives and the working files stay as they were, and
// nothing but the tools' own looks runs.
TEST_F(LocksTest, ReturnOnAQuestionThatWouldLoseSomethingChangesNothing)
{
    SKIP_WHERE_A_MAIL_TRANSPORT_IS_INSTALLED();
    AppendToFile(File("theirs.c"), "their edit\n");
    Open();
    // The dialogs' OK asks the question; its No leaves the dialog open.
    const auto confirmCheckOut = [] {
        WhenShown<KestrowCheckOut>([](KestrowCheckOut& dialog) {
            CheckOutAccess controls(&dialog);
            controls.Lock()->SetValue(true);
            Press(controls.OK());
            Press(controls.Cancel());
        });
    };
    const auto confirmCheckIn = [] {
        WhenShown<KestrowCheckIn>([](KestrowCheckIn& dialog) {
            CheckInAccess controls(&dialog);
            controls.TextModifications()->SetValue("Edited in place");
            Press(controls.OK());
            Press(controls.Cancel());
        });
    };
    const struct
    {
        const char* name;
        std::function<void()> prepare;
        std::function<void()> command;
        wxString question; // its beginning
    } cases[] = {
        {"theirs.c", confirmCheckOut, [this] { Click(W().CheckOut()); },
         "This file is locked by someone else!\notheruser holds the lock on 1.1."},
        {"theirs.c", confirmCheckIn, [this] { Click(W().CheckIn()); },
         "This file is locked by someone else!\notheruser holds the lock on 1.1."},
        {"edited.c", confirmCheckOut, [this] { Click(W().CheckOut()); },
         "The working file has changes that are not checked in."},
        {"theirs.c", [] {}, [this] { Choose(ID_BREAK_LOCK); }, "Break this lock?"},
        {"mine.c", [] {}, [this] { Choose(ID_REVERT); }, "Revert mine.c"},
    };
    const auto state = [this] {
        std::string all;
        for (const char* name : {"edited.c", "mine.c", "theirs.c"})
            all += Rlog(File(name)) + ReadFile(File(name)) + std::to_string(Mode(File(name)));
        return all;
    };
    const std::string before = state();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.question.utf8_string());
        Select(RowOf(c.name));
        m_tools->Clear();
        c.prepare();
        const wxString asked = ReturnOnQuestionOf(c.command);
        Flush();
        EXPECT_TRUE(asked.StartsWith(c.question)) << asked;
        for (const RecordedRun& run : m_tools->Runs())
            EXPECT_EQ(run[0], "rlog") << "ran " << run[0];
        EXPECT_EQ(state(), before);
    }
}

// A file that differs without the user's lock says below the list which
// story "Updated on server" tells; it can be compared, and locked as it is
// (also read-only, as root leaves a file it edited), to be checked in.
TEST_F(LocksTest, AFileLeftAtAnOlderRevisionIsComparedAndLockedToBeCheckedIn)
{
    MakeStale("stale.c");
    const RecordingComparer comparer(Path("compare tool/diff"));
    App().m_settings.diffTool = wxString::FromUTF8("\"" + comparer.Path() + "\"");
    App().m_settings.diffOrder = true; // the head first
    Open();
    ASSERT_EQ(Mode(File("stale.c")) & 0222, 0u);
    Select(RowOf("edited.c"));
    EXPECT_EQ(W().StaticSelection()->GetLabel(), "edited.c: changed without a lock");
    Select(RowOf("stale.c"));
    EXPECT_EQ(StatusOf("stale.c"), "Updated on server");
    EXPECT_EQ(W().StaticSelection()->GetLabel(),
              "stale.c: newer revision 1.2 checked in; your file is 1.1");

    ASSERT_TRUE(W().Compare()->IsEnabled());
    TestModalHook noMessages;
    // The head's copy stays while the program runs.
    comparer.Hold();
    Click(W().Compare());
    const std::vector<RecordedRun> runs = comparer.Runs();
    ASSERT_EQ(runs.size(), 1u);
    ASSERT_EQ(runs[0].size(), 3u);
    EXPECT_EQ(ReadFile(runs[0][1]), "first line\nsecond line\ntheir line\n") << "the head";
    EXPECT_EQ(runs[0][2], File("stale.c"));
    comparer.Release();

    m_tools->Clear();
    Choose(ID_LOCK);
    noMessages.CheckUnmetExpectations();
    EXPECT_EQ(m_tools->Runs(), (std::vector<RecordedRun>{{"rcs", "-l", File("stale.c")}}));
    EXPECT_EQ(Locks("stale.c"), std::string("locks: strict\n\t") + TestUser + ": 1.2\n");
    EXPECT_EQ(ReadFile(File("stale.c")), "first line\nsecond line\n");
    EXPECT_EQ(StatusOf("stale.c"), "Locally changed");
    EXPECT_TRUE(W().CheckIn()->IsEnabled());
}

// Break lock names each holder and checks nothing out; where no mail
// transport is installed, it says that the holder is not told.
TEST_F(LocksTest, BreakLockNamesTheHolder)
{
    SKIP_WHERE_A_MAIL_TRANSPORT_IS_INSTALLED();
    Open();
    Select(RowOf("theirs.c"));
    TestModalHook hook;
    ExpectMessage asked("Break this lock? Its holder may lose changes that are not checked in. "
                        "Nothing is checked out.\n\n"
                        "theirs.c: otheruser holds the lock on 1.1\n\n"
                        "Its holder is not told: no mail transport is installed where the file "
                        "is.",
                        wxID_YES);
    hook.AddExpectation(asked);
    const struct stat before = [this] {
        struct stat st;
        stat(File("theirs.c").c_str(), &st);
        return st;
    }();
    Choose(ID_BREAK_LOCK);
    hook.CheckUnmetExpectations();

    EXPECT_EQ(m_tools->Runs(), (std::vector<RecordedRun>{{"rcs", "-M", "-u", File("theirs.c")}}));
    EXPECT_EQ(Locks("theirs.c"), "locks: strict\n");
    EXPECT_EQ(LockOf("theirs.c"), "");
    struct stat after;
    ASSERT_EQ(stat(File("theirs.c").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
}

namespace {

// The mail rcs -u sends to the holder of a lock it breaks.
std::string BrokenLockMail(const std::string& archive, const std::string& reason)
{
    const std::string name = archive.substr(archive.rfind('/') + 1);
    return std::string("To: ") + OtherUser + "\nSubject: Broken lock on " + name +
           "\n\nYour lock on revision 1.1 of file " + archive + "\nhas been broken by " + TestUser +
           " for the following reason:\n" + reason + (reason.empty() ? "" : "\n");
}

} // namespace

// With a mail transport, breaking someone's lock asks for a reason and
// tells the holder by mail, as rcs -u does: Break lock, and Check Out and
// Check In after their question. The lock is broken as without one.
TEST_F(LocksTest, TheHolderOfABrokenLockIsToldByMail)
{
    const RecordingMailer mailer(Path("mail"));
    MakeRcsFiles(m_dir, {{"out.c", FileState::LockedByOther}, {"in.c", FileState::LockedByOther}});
    AppendToFile(File("in.c"), "an edit of mine\n");
    Open();
    const struct
    {
        const char* name;
        std::function<void()> command;
        const char* question; // its beginning
        const char* reason;
    } cases[] = {
        {"theirs.c", [this] { Choose(ID_BREAK_LOCK); }, "Break this lock?", "Release tonight"},
        {"out.c",
         [this] {
             WhenShown<KestrowCheckOut>([](KestrowCheckOut& dialog) {
                 CheckOutAccess(&dialog).Lock()->SetValue(true);
                 Press(CheckOutAccess(&dialog).OK());
             });
             Click(W().CheckOut());
         },
         "This file is locked by someone else!", ""},
        {"in.c",
         [this] {
             WhenShown<KestrowCheckIn>([](KestrowCheckIn& dialog) {
                 CheckInAccess(&dialog).TextModifications()->SetValue("Mine now");
                 Press(CheckInAccess(&dialog).OK());
             });
             Click(W().CheckIn());
         },
         "This file is locked by someone else!", "Yours had\nstood for a week."},
    };
    size_t mails = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Select(RowOf(c.name));
        wxString asked;
        WhenShown<KestrowLockQuestion>([&asked, &c](KestrowLockQuestion& dialog) {
            LockQuestionAccess controls(&dialog);
            asked = controls.Question()->GetLabel();
            EXPECT_EQ(dialog.GetTitle(), "Kestrow");
            EXPECT_EQ(controls.ReasonLabel()->GetLabel(), "&Reason (optional)");
            controls.Reason()->SetValue(wxString::FromUTF8(c.reason));
            Press(controls.Yes());
        });
        TestModalHook noMessages;
        c.command();
        noMessages.CheckUnmetExpectations();
        EXPECT_TRUE(asked.StartsWith(c.question)) << asked;
        EXPECT_NE(asked.Find("Its holder is told by mail, with the reason you give."), wxNOT_FOUND)
            << asked;
        EXPECT_EQ(Locks(c.name).find(OtherUser), std::string::npos) << Locks(c.name);
        ++mails;
        ASSERT_EQ(mailer.Runs().size(), mails);
        EXPECT_EQ(mailer.Runs().back(), (RecordedRun{"sendmail", "-oi", "-t"}));
        EXPECT_EQ(mailer.Messages().back(),
                  BrokenLockMail(m_dir + "/RCS/" + c.name + ",v", c.reason));
    }
}

// No, Escape's answer and the default, breaks nothing and mails nobody; a
// mail the transport refuses is said in its words, the lock broken.
TEST_F(LocksTest, AHolderWhoCannotBeToldIsSaid)
{
    const RecordingMailer mailer(Path("mail"));
    Open();
    Select(RowOf("theirs.c"));
    WhenShown<KestrowLockQuestion>([](KestrowLockQuestion& dialog) {
        EXPECT_EQ(dialog.GetDefaultItem(), LockQuestionAccess(&dialog).No());
        EXPECT_EQ(dialog.GetEscapeId(), wxID_NO);
        Press(LockQuestionAccess(&dialog).No());
    });
    Choose(ID_BREAK_LOCK);
    EXPECT_TRUE(m_tools->Runs().empty());
    EXPECT_NE(Locks("theirs.c").find(OtherUser), std::string::npos);
    EXPECT_TRUE(mailer.Runs().empty());

    mailer.Refuse("sendmail: the mail hub cannot be reached\n");
    WhenShown<KestrowLockQuestion>(
        [](KestrowLockQuestion& dialog) { Press(LockQuestionAccess(&dialog).Yes()); });
    TestModalHook hook;
    ExpectRefusal refusal({"otheruser could not be told by mail that their lock on " + Wx(m_dir) +
                               "/RCS/theirs.c,v was broken:",
                           "sendmail: the mail hub cannot be reached"});
    hook.AddExpectation(refusal);
    Choose(ID_BREAK_LOCK);
    hook.CheckUnmetExpectations();
    EXPECT_EQ(Locks("theirs.c"), "locks: strict\n");
    EXPECT_EQ(mailer.Runs().size(), 1u);
}

// A lock file that has stood for over a minute makes the row read "Archive
// busy" as the clock passes the minute, first in the status order; the one
// command then is removing it, after a question that says its age.
TEST_F(LocksTest, AStaleLockFileMakesTheArchiveBusyUntilItIsRemoved)
{
    const std::string lockFile = m_dir + "/RCS/,plain.c,";
    WriteFile(lockFile, "");
    SetAge(lockFile, StaleLockSeconds - 1);
    Open();
    EXPECT_EQ(StatusOf("plain.c"), "Unmodified");

    // The minute passes; the place's clock notices.
    EXPECT_TRUE(Eventually([this] { return StatusOf("plain.c") == "Archive busy"; }));
    EXPECT_EQ(RowColour(RowOf("plain.c")), wxColour(176, 0, 96));
    Select(RowOf("plain.c"));
    EXPECT_FALSE(W().CheckOut()->IsEnabled());
    EXPECT_FALSE(W().CheckIn()->IsEnabled());
    W().SortBy(FileListModel::ColumnStatus);
    EXPECT_EQ(Cell(0, 0), "plain.c");

    TestModalHook hook;
    ExpectMessage asked("An RCS tool left this lock file and no longer works on the archive; "
                        "until the file goes, every tool refuses the archive as in use.\n\n" +
                            wxString::FromUTF8(lockFile) + ", left 1 minute ago\n\nRemove it?",
                        wxID_YES);
    hook.AddExpectation(asked);
    Choose(ID_REMOVE_LOCK_FILE);
    hook.CheckUnmetExpectations();
    EXPECT_FALSE(PathExists(lockFile));
    EXPECT_EQ(StatusOf("plain.c"), "Unmodified");
}

// The tools write a new file in place of a hard-linked one: Kestrow names
// the files and asks first. The other name keeps the old text.
TEST_F(LocksTest, HardLinksAreNamedBeforeTheyBreak)
{
    const std::string other = Path("elsewhere.c");
    ASSERT_EQ(link(File("mine.c").c_str(), other.c_str()), 0);
    Open();
    Select(RowOf("mine.c"));
    const wxString links = "This file has other hard links:\n\nmine.c\n\nThe RCS tools write a "
                           "new file in its place, which breaks its links: the other names keep "
                           "the old text.\n\nContinue?";
    const wxString revert = "Revert mine.c to its head revision and give back your lock?\n\n"
                            "Its changes that are not checked in will be lost.";
    for (int answer : {wxID_NO, wxID_YES}) {
        TestModalHook hook;
        ExpectMessage askedRevert(revert, wxID_YES), askedLinks(links, answer);
        hook.AddExpectation(askedRevert);
        hook.AddExpectation(askedLinks);
        Choose(ID_REVERT);
        hook.CheckUnmetExpectations();
        EXPECT_EQ(m_tools->Runs().empty(), answer == wxID_NO);
    }
    EXPECT_EQ(ReadFile(File("mine.c")), "first line\nsecond line\n");
    EXPECT_EQ(ReadFile(other), "first line\nsecond line\nan edit\n");
}

// Over a tree, Show counts and shows the files locked by the user and by
// others in every folder.
TEST_F(LocksTest, ShowLockedByMeAndByOthersOverTheTree)
{
    MakeRcsFiles(m_dir + "/sub",
                 {{"deep.c", FileState::LockedChanged}, {"far.c", FileState::LockedByOther}});
    App().m_settings.subfolders = true;
    Open();
    ASSERT_TRUE(Eventually([this] { return !W().Scanning(); }));
    W().UpdateButtons();
    EXPECT_EQ(W().Filter()->GetString(4), "Locked by me (2)");
    EXPECT_EQ(W().Filter()->GetString(5), "Locked by others (2)");
    W().Filter()->SetSelection(5);
    wxCommandEvent chosen(wxEVT_CHOICE, W().Filter()->GetId());
    W().Filter()->ProcessWindowEvent(chosen);
    Flush();
    std::vector<std::string> shown;
    for (unsigned row = 0; row < W().Model()->ShownCount(); ++row)
        shown.push_back(Cell(row, FileListModel::ColumnFolder) + "/" + Cell(row, 0));
    EXPECT_EQ(shown, (std::vector<std::string>{"/theirs.c", "sub/far.c"}));
}

// What could not be put back after the tools rewrote a file is said, file
// by file, in its own message.
TEST_F(LocksTest, WhatCouldNotBeKeptIsSaid)
{
    Open();
    ToolProblems problems;
    problems.NotKept("/etc/shadow: group shadow could not be kept (now root)");
    TestModalHook hook;
    ExpectMessage said("The RCS tools wrote these working files anew, and not everything could "
                       "be put back as it was:\n\n/etc/shadow: group shadow could not be kept "
                       "(now root)");
    hook.AddExpectation(said);
    ReportProblems(W().f, problems);
    hook.CheckUnmetExpectations();
}

namespace {

// The text of the tooltip window GTK shows, or "".
wxString ShownTooltip()
{
    wxString text;
    GList* windows = gtk_window_list_toplevels();
    for (GList* window = windows; window; window = window->next) {
        GtkWidget* widget = GTK_WIDGET(window->data);
        if (!gtk_widget_get_visible(widget) ||
            std::string(G_OBJECT_TYPE_NAME(widget)) != "GtkTooltipWindow")
            continue;
        std::vector<GtkWidget*> pending = {widget};
        while (!pending.empty()) {
            GtkWidget* at = pending.back();
            pending.pop_back();
            if (GTK_IS_LABEL(at))
                text += wxString::FromUTF8(gtk_label_get_text(GTK_LABEL(at)));
            if (GTK_IS_CONTAINER(at))
                gtk_container_forall(
                    GTK_CONTAINER(at),
                    [](GtkWidget* child, gpointer list) {
                        static_cast<std::vector<GtkWidget*>*>(list)->push_back(child);
                    },
                    &pending);
        }
    }
    g_list_free(windows);
    return text;
}

} // namespace

// Resting the pointer on a cell shows what its column does not say: on a
// Lock cell who holds the lock and when the archive last changed (RCS keeps
// no time for the lock itself),
// on the Status cell of a "failure" why the archive cannot be read, which
// the line below the list says too when that file is selected.
TEST_F(LocksTest, CellTooltipsSayWhoLockedAndWhyAnArchiveCannotBeRead)
{
    SetAge(File("RCS/theirs.c,v"), 3600);
    WriteFile(File("broken.c"), "text\n");
    WriteFile(File("RCS/broken.c,v"), "not an archive\n");
    MakeStale("stale.c");
    Open();
    const struct
    {
        const char* name;
        unsigned column;
        wxString tip;
    } cases[] = {
        {"theirs.c", FileListModel::ColumnLock,
         wxString::Format("Locked by otheruser; the archive last changed at %s",
                          wxDateTime(time(nullptr) - 3600).Format("%Y-%m-%d %H:%M"))},
        {"broken.c", FileListModel::ColumnStatus, "not an RCS archive"},
        {"edited.c", FileListModel::ColumnStatus, "changed without a lock"},
        {"stale.c", FileListModel::ColumnStatus, "newer revision 1.2 checked in; your file is 1.1"},
    };
    GtkTreeView* view = GTK_TREE_VIEW(W().List()->GtkGetTreeView());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GtkTreeViewColumn* column = nullptr;
        for (unsigned i = 0; i < W().List()->GetColumnCount(); ++i)
            if (W().List()->GetColumn(i)->GetModelColumn() == c.column)
                column = GTK_TREE_VIEW_COLUMN(W().List()->GetColumn(i)->GetGtkHandle());
        ASSERT_NE(column, nullptr);
        GtkTreePath* path = gtk_tree_path_new_from_indices(static_cast<int>(RowOf(c.name)), -1);
        GdkRectangle cell;
        gtk_tree_view_get_cell_area(view, path, column, &cell);
        gtk_tree_path_free(path);
        int x = 0, y = 0, left = 0, top = 0;
        gtk_tree_view_convert_bin_window_to_widget_coords(view, cell.x + cell.width / 2,
                                                          cell.y + cell.height / 2, &x, &y);
        GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(view));
        ASSERT_TRUE(gtk_widget_translate_coordinates(GTK_WIDGET(view), window, x, y, &x, &y));
        gdk_window_get_origin(gtk_widget_get_window(window), &left, &top);

        W().f->Raise();
        wxUIActionSimulator mouse;
        mouse.MouseMove(left + x - 3, top + y);
        Flush();
        mouse.MouseMove(left + x, top + y);
        EXPECT_TRUE(Eventually([&] {
            Flush();
            return ShownTooltip() == c.tip;
        })) << ShownTooltip();
        mouse.MouseMove(left - 50, top - 50);
        Flush();
    }

    Select(RowOf("broken.c"));
    EXPECT_EQ(StatusOf("broken.c"), "failure");
    EXPECT_EQ(W().StaticSelection()->GetLabel(), "broken.c cannot be read: not an RCS archive");
}

// A lock on another revision than the head is a lock: the Lock column names
// its revision, the Show choices count it, a changed file the user holds
// one on is locally changed, Lock is not offered beside it, Check In
// builds on it, and Check Out of the head leaves another user's lock on an
// older revision alone.
TEST_F(LocksTest, ALockOnAnotherRevisionIsShownCountedAndKnown)
{
    MakeRcsFiles(m_dir,
                 {{"work.c", FileState::LockedChanged}, {"old.c", FileState::LockedChanged}});
    for (const char* name : {"work.c", "old.c"})
        RunRcs({"ci", "-q", "-u", "-mSecond", File(name)}, TestUser);
    RunRcs({"co", "-q", "-f", "-l1.1", File("work.c")}, TestUser);
    AppendToFile(File("work.c"), "work on 1.1\n");
    RunRcs({"rcs", "-q", "-l1.1", File("old.c")}, OtherUser);
    Open();

    EXPECT_EQ(LockOf("work.c"), std::string(TestUser) + " (1.1)");
    EXPECT_EQ(StatusOf("work.c"), "Locally changed");
    EXPECT_EQ(LockOf("old.c"), std::string(OtherUser) + " (1.1)");
    EXPECT_EQ(StatusOf("old.c"), "Unmodified");
    EXPECT_EQ(W().Filter()->GetString(4), "Locked by me (2)");
    EXPECT_EQ(W().Filter()->GetString(5), "Locked by others (2)");

    SelectOnly({"work.c"});
    std::unique_ptr<wxMenu> menu = W().FileMenu();
    EXPECT_FALSE(menu->FindItem(ID_LOCK)->IsEnabled()) << "a second lock ci would refuse";
    EXPECT_TRUE(menu->FindItem(ID_REVERT)->IsEnabled());
    EXPECT_FALSE(W().CheckOut()->IsEnabled());
    ASSERT_TRUE(W().CheckIn()->IsEnabled());
    WhenShown<KestrowCheckIn>([](KestrowCheckIn& dialog) {
        CheckInAccess controls(&dialog);
        controls.TextModifications()->SetValue("Work on the old revision");
        Press(controls.OK());
    });
    {
        TestModalHook noMessages;
        Click(W().CheckIn());
        noMessages.CheckUnmetExpectations();
    }
    for (const RecordedRun& run : m_tools->Runs())
        EXPECT_NE(run.front(), "rcs") << "no lock taken first";
    EXPECT_NE(Rlog(File("work.c")).find("\nrevision 1.1.1.1\t"), std::string::npos)
        << "ci built on the locked revision:\n"
        << Rlog(File("work.c"));

    SelectOnly({"old.c"});
    menu = W().FileMenu();
    EXPECT_FALSE(menu->FindItem(ID_LOCK)->IsEnabled());
    ASSERT_TRUE(W().CheckOut()->IsEnabled());
    m_tools->Clear();
    WhenShown<KestrowCheckOut>(
        [](KestrowCheckOut& dialog) { Press(CheckOutAccess(&dialog).OK()); });
    {
        TestModalHook noQuestion;
        Click(W().CheckOut());
        noQuestion.CheckUnmetExpectations();
    }
    EXPECT_EQ(m_tools->Runs(), (std::vector<RecordedRun>{{"co", "-f", "-l", File("old.c")}}));
    EXPECT_EQ(Locks("old.c"),
              std::string("locks: strict\n\t") + OtherUser + ": 1.1\n\t" + TestUser + ": 1.2\n");
    EXPECT_EQ(LockOf("old.c"), TestUser);
}
