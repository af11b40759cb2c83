// Tests of the check-out dialog.

#include "Modal.h"
#include "ToolsTest.h"
#include "WindowAccess.h"

#include "archive_header.h"

namespace {

// Runs the check-out dialog on a.txt and checks the questions it asks, the co and rcs command
// lines recorded by m_tools, and the lock and write bits left behind. RunCheckOut builds the
// dialog from the flags, adds a lock holder if they name one, and lets a callback work the
// controls while ShowModal blocks. The callback must end the dialog itself, which lets a test
// answer No, look at the state in between and press OK again. What the dialog is told and what is
// on disk are set separately, and some tests make them differ on purpose.
const wxString LockQuestionText =
    "This file is locked by someone else!\notheruser holds the lock on 1.1.\nLocking it will "
    "break the other lock, possibly losing the other person's changes.\n\nIts holder is not "
    "told: no mail transport is installed where the file is.\n\nAre you sure?";
const wxString OverwriteQuestion = "The working file has changes that are not checked in.\n"
                                   "Checking it out will overwrite these changes.\n\nContinue?";
const long Unlocked = STATUS_UNMODIFIED;
const long LockedByOther = STATUS_UNMODIFIED | STATUS_LOCKED_BY_SOMEONE_ELSE;

// Fixture for check-outs of a single file, a.txt; m_dir may be changed between runs, and Working
// follows it.
class CheckOutTest : public ToolsTest
{
protected:
    // Shows the dialog for a.txt of m_dir, seen as locked by OtherUser when
    // the flags say so; act sets the controls and presses the buttons it
    // wants (it must end the dialog).
    int RunCheckOut(long flags, std::function<void(CheckOutAccess&)> act)
    {
        const bool others = flags & STATUS_LOCKED_BY_SOMEONE_ELSE;
        // The last two values name the lock's holder and the locked revision, which the question
        // about breaking a lock quotes. Both stay empty when the flags speak of no other holder.
        KestrowCheckOut dialog(nullptr,
                               {{Wx(m_dir), "a.txt", static_cast<uint32_t>(flags),
                                 others ? OtherUser : "", others ? "1.1" : ""}},
                               Work());
        WhenShown<KestrowCheckOut>([act](KestrowCheckOut& shown) {
            CheckOutAccess controls(&shown);
            act(controls);
        });
        return dialog.ShowModal();
    }

    // Makes a callback that sets the box and presses OK once. It suits runs that ask nothing or
    // are answered Yes; after a No the dialog would stay open with nobody to end it.
    static std::function<void(CheckOutAccess&)> Lock(bool lock)
    {
        return [lock](CheckOutAccess& controls) {
            controls.Lock()->SetValue(lock);
            Press(controls.OK());
        };
    }

    std::string Working() const { return File("a.txt"); }
};

} // namespace

TEST_F(CheckOutTest, LockIsOfferedUnlessOnlySomeoneElseHoldsIt)
{
    // In the last row both the user and someone else hold a lock: the user's own lock decides, and
    // the box is ticked. Only a lock held by others alone leaves it unticked.
    const struct
    {
        long flags;
        bool ticked;
    } cases[] = {
        {Unlocked, true},
        {LockedByOther, false},
        {STATUS_MISSING, true},
        {STATUS_UPDATED_ON_SERVER | STATUS_LOCKED_BY_SOMEONE_ELSE | STATUS_LOCKED_BY_CURRENT_USER,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        KestrowCheckOut dialog(nullptr, {{Wx(m_dir), "name.txt", static_cast<uint32_t>(c.flags)}},
                               Work());
        CheckOutAccess controls(&dialog);
        EXPECT_EQ(dialog.GetTitle(), "Check Out");
        dialog.InitDialog();
        EXPECT_EQ(controls.StaticFile()->GetLabel(), "name.txt");
        EXPECT_EQ(controls.Lock()->GetValue(), c.ticked);
        EXPECT_EQ(controls.Lock()->GetToolTipText(),
                  "Lock the file, so that you can edit or change it.");
    }
}

TEST_F(CheckOutTest, CheckOutLockedOrReadOnly)
{
    for (bool lock : {true, false}) {
        SCOPED_TRACE(lock ? "locked" : "read-only");
        // Built from the test's root rather than from m_dir, so the second round does not nest in
        // the first, and each starts with an unlocked archive.
        m_dir = TempDirTest::Path(lock ? "locked" : "read-only");
        MakeRcsFiles(m_dir, {{"a.txt", FileState::Unmodified}});
        m_tools->Clear();

        TestModalHook noMessages;
        EXPECT_EQ(RunCheckOut(Unlocked, Lock(lock)), wxID_OK);
        noMessages.CheckUnmetExpectations();

        // -f lets co replace a working file that is already there. -l takes the lock and leaves
        // the file writable; -r without a number fetches the latest revision read-only.
        EXPECT_EQ(m_tools->Runs(),
                  (std::vector<RecordedRun>{{"co", "-f", lock ? "-l" : "-r", Working()}}));
        EXPECT_EQ(Rlog(Working()).find("locked by: kestrowtester") != std::string::npos, lock);
        EXPECT_EQ((Mode(Working()) & 0222) != 0, lock);
    }
}

TEST_F(CheckOutTest, FileLockedBySomeoneElseIsCheckedOutReadOnlyWithoutQuestion)
{
    MakeRcsFiles(m_dir, {{"a.txt", FileState::LockedByOther}});
    TestModalHook noMessages;
    EXPECT_EQ(RunCheckOut(LockedByOther,
                          [](CheckOutAccess& controls) {
                              // The box is left as the dialog preset it: accepting the defaults
                              // must neither ask nor touch the other person's lock.
                              EXPECT_FALSE(controls.Lock()->GetValue());
                              Press(controls.OK());
                          }),
              wxID_OK);
    noMessages.CheckUnmetExpectations();
    EXPECT_EQ(m_tools->Runs(), (std::vector<RecordedRun>{{"co", "-f", "-r", Working()}}));
    EXPECT_NE(Rlog(Working()).find("locked by: otheruser"), std::string::npos);
}

TEST_F(CheckOutTest, TakingSomeoneElsesLockAsksThenBreaksIt)
{
    // The expected question says that no mail transport is installed, which is true only on such a
    // machine.
    SKIP_WHERE_A_MAIL_TRANSPORT_IS_INSTALLED();
    MakeRcsFiles(m_dir, {{"a.txt", FileState::LockedByOther}});
    TestModalHook hook;
    // One answer for each press of OK: the first No, the second Yes.
    ExpectMessage no(LockQuestionText, wxID_NO), yes(LockQuestionText, wxID_YES);
    hook.AddExpectation(no);
    hook.AddExpectation(yes);

    EXPECT_EQ(RunCheckOut(LockedByOther,
                          [this](CheckOutAccess& controls) {
                              controls.Lock()->SetValue(true);
                              // Press returns after the question has been answered, so the lines
                              // below see the state that No leaves: dialog open, nothing run.
                              Press(controls.OK());
                              EXPECT_TRUE(controls.d->IsModal()) << "No must keep the dialog open";
                              EXPECT_TRUE(m_tools->Runs().empty());
                              Press(controls.OK());
                          }),
              wxID_OK);
    hook.CheckUnmetExpectations();

    // The foreign lock has to be broken first, since co -l refuses a revision that someone else
    // has locked. -M stops rcs from asking for a message and mailing the holder.
    EXPECT_EQ(m_tools->Runs(), (std::vector<RecordedRun>{{"rcs", "-M", "-u", Working()},
                                                         {"co", "-f", "-l", Working()}}));
    const std::string log = Rlog(Working());
    EXPECT_NE(log.find("locked by: kestrowtester"), std::string::npos) << log;
    EXPECT_EQ(log.find("otheruser;"), std::string::npos) << log;
}

TEST_F(CheckOutTest, LocalChangesAreOverwrittenOnlyAfterConfirmation)
{
    MakeRcsFiles(m_dir, {{"a.txt", FileState::ChangedUnlocked}});
    // Kept to show that answering No leaves the edits byte for byte.
    const std::string edited = ReadFile(Working());
    TestModalHook hook;
    ExpectMessage no(OverwriteQuestion, wxID_NO), yes(OverwriteQuestion, wxID_YES);
    hook.AddExpectation(no);
    hook.AddExpectation(yes);

    // The flags do not call the file unmodified, and on disk it is writable with edits, so the
    // question must come. The box is ticked by default for these flags, hence the -l expected
    // below.
    EXPECT_EQ(RunCheckOut(STATUS_UPDATED_ON_SERVER,
                          [&](CheckOutAccess& controls) {
                              Press(controls.OK());
                              EXPECT_TRUE(controls.d->IsModal());
                              EXPECT_TRUE(m_tools->Runs().empty());
                              EXPECT_EQ(ReadFile(Working()), edited);
                              Press(controls.OK());
                          }),
              wxID_OK);
    hook.CheckUnmetExpectations();

    EXPECT_EQ(m_tools->Runs(), (std::vector<RecordedRun>{{"co", "-f", "-l", Working()}}));
    EXPECT_EQ(ReadFile(Working()), "first line\nsecond line\n");
}

TEST_F(CheckOutTest, ReadOnlyOrUnchangedFilesAreCheckedOutWithoutQuestion)
{
    MakeRcsFiles(m_dir, {{"a.txt", FileState::ChangedUnlocked}});
    // The content still differs from the archive, but the file is read-only, and that alone must
    // suppress the overwrite question.
    chmod(Working().c_str(), 0444);
    TestModalHook noMessages;
    EXPECT_EQ(RunCheckOut(STATUS_UPDATED_ON_SERVER, Lock(false)), wxID_OK);
    noMessages.CheckUnmetExpectations();
    EXPECT_EQ(ReadFile(Working()), "first line\nsecond line\n");

    // Now the opposite: the file is writable again, since co -r had left it read-only, but the
    // flags say unmodified, so again nothing is asked.
    chmod(Working().c_str(), 0644);
    EXPECT_EQ(RunCheckOut(Unlocked, Lock(false)), wxID_OK);
    noMessages.CheckUnmetExpectations();
    // The record is not cleared between the two check-outs, so it holds one co for each.
    EXPECT_EQ(m_tools->Runs().size(), 2u);
}

TEST_F(CheckOutTest, CancelRunsNothing)
{
    MakeRcsFiles(m_dir, {{"a.txt", FileState::Unmodified}});
    TestModalHook noMessages;
    EXPECT_EQ(RunCheckOut(Unlocked, [](CheckOutAccess& controls) { Press(controls.Cancel()); }),
              wxID_CANCEL);
    EXPECT_TRUE(m_tools->Runs().empty());
}

TEST_F(CheckOutTest, LockTakenMeanwhileIsReportedAsRefusal)
{
    MakeRcsFiles(m_dir, {{"a.txt", FileState::Unmodified}});
    // Locks the file behind the dialog's back: the flags still say unlocked, so no question about
    // breaking a lock comes first, and co -l is what finds the other lock.
    RunRcs({"co", "-q", "-l", Working()}, OtherUser);

    TestModalHook hook;
    ExpectRefusal refusal({"locked by otheruser"});
    hook.AddExpectation(refusal);
    // OK ends the dialog even though co refused; the refusal is told through the message the hook
    // expects.
    EXPECT_EQ(RunCheckOut(Unlocked, Lock(true)), wxID_OK);
    hook.CheckUnmetExpectations();
    // The other user's lock must still stand: a refused co is not followed by an attempt to break
    // it.
    EXPECT_NE(Rlog(Working()).find("locked by: otheruser"), std::string::npos);
}
