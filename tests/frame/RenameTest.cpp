// Tests of Rename in the main window: a file and its archive renamed or
// moved into another folder from the dialog, the rows that go and come,
// and what is refused.

#include "Modal.h"
#include "ToolsTest.h"

#include <wx/uiaction.h>

namespace {

class RenameTest : public ToolsTest
{
protected:
    std::string StatusOf(const std::string& name) { return Cell(RowOf(name), 4); }
    std::string LockOf(const std::string& name) { return Cell(RowOf(name), 5); }

    // What rlog says of a file after its paths (which may hold line
    // breaks): the history and the locks.
    static std::string History(const std::string& path)
    {
        const std::string log = Rlog(path);
        const size_t head = log.find("\nhead: ");
        return head == std::string::npos ? log : log.substr(head);
    }
};

} // namespace

// F2 on a file opens the dialog on its name; the file and its archive get
// the new one, with the same history and lock, and the row of the old name
// gives way to the new one's. No RCS tool runs.
TEST_F(RenameTest, F2RenamesTheFileWithItsArchive)
{
    MakeRcsFiles(m_dir, {{"mine.c", FileState::LockedChanged}, {"plain.c", FileState::Unmodified}});
    const std::string history = History(File("mine.c"));
    const std::string text = ReadFile(File("mine.c"));
    OpenOn(m_dir);
    Select(RowOf("mine.c"));
    m_tools->Clear();

    bool shown = false;
    WhenShown<KestrowRename>([this, &shown](KestrowRename& dialog) {
        RenameAccess controls(&dialog);
        shown = true;
        EXPECT_EQ(dialog.GetTitle(), "Rename");
        EXPECT_EQ(controls.StaticFile()->GetLabel(), "mine.c");
        EXPECT_EQ(controls.StaticTo()->GetLabel(), "New name");
        EXPECT_EQ(controls.To()->GetValue(), "mine.c");
        long from = 0, to = 0;
        controls.To()->GetSelection(&from, &to);
        EXPECT_EQ(from, 0);
        EXPECT_EQ(to, 6);
        EXPECT_EQ(controls.Relative()->GetLabel(),
                  "A path that does not begin with / is read from " + Wx(m_dir) + ".");
        controls.To()->SetValue("ours.c");
        Press(controls.OK());
    });
    TestModalHook noMessages;
    W().f->Raise();
    W().List()->SetFocus();
    Flush();
    wxUIActionSimulator().Char(WXK_F2);
    ASSERT_TRUE(Eventually([&] { return shown && RowOf("mine.c") == -1; }));
    noMessages.CheckUnmetExpectations();

    EXPECT_TRUE(m_tools->Runs().empty());
    EXPECT_FALSE(PathExists(File("mine.c")));
    EXPECT_FALSE(PathExists(m_dir + "/RCS/mine.c,v"));
    EXPECT_EQ(ReadFile(File("ours.c")), text);
    EXPECT_TRUE(PathExists(m_dir + "/RCS/ours.c,v"));
    EXPECT_EQ(History(File("ours.c")), history);
    EXPECT_EQ(Names(), (std::vector<std::string>{"ours.c", "plain.c"}));
    EXPECT_EQ(StatusOf("ours.c"), "Locally changed");
    EXPECT_EQ(LockOf("ours.c"), TestUser);
}

// Several files move into the folder typed, read from the listed folder,
// their archives into its RCS folder; they leave the listed folder's rows.
TEST_F(RenameTest, SeveralFilesMoveIntoTheFolderTyped)
{
    MakeRcsFiles(m_dir, {{"a.c", FileState::Unmodified},
                         {"b.c", FileState::LockedByOther},
                         {"c.c", FileState::Unmodified}});
    MakeRcsFiles(m_dir + "/lib", {{"other.c", FileState::Unmodified}});
    OpenOn(m_dir);
    SelectOnly({"a.c", "b.c"});
    TestModalHook noMessages;
    WhenShown<KestrowRename>([](KestrowRename& dialog) {
        RenameAccess controls(&dialog);
        EXPECT_EQ(controls.StaticFile()->GetLabel(), "2 files");
        EXPECT_EQ(controls.StaticTo()->GetLabel(), "Into folder");
        EXPECT_EQ(controls.To()->GetValue(), "");
        EXPECT_FALSE(controls.OK()->IsEnabled());
        controls.To()->SetValue("./lib/");
        EXPECT_TRUE(controls.OK()->IsEnabled());
        Press(controls.OK());
    });
    ChooseFromMenu(ID_RENAME);
    noMessages.CheckUnmetExpectations();

    for (const char* name : {"a.c", "b.c"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(PathExists(File(name)));
        EXPECT_TRUE(PathExists(m_dir + "/lib/" + name));
        EXPECT_TRUE(PathExists(m_dir + "/lib/RCS/" + name + ",v"));
    }
    EXPECT_NE(Rlog(m_dir + "/lib/b.c", "-h").find(std::string("\t") + OtherUser + ": 1.1"),
              std::string::npos);
    EXPECT_EQ(Names(), (std::vector<std::string>{"c.c"}));
}

// A file edited without its lock is not moved: the message says why, and
// the row stays.
TEST_F(RenameTest, AFileWithChangesNobodyCheckedInStays)
{
    MakeRcsFiles(m_dir, {{"edited.c", FileState::ChangedUnlocked}});
    OpenOn(m_dir);
    Select(RowOf("edited.c"));
    WhenShown<KestrowRename>([](KestrowRename& dialog) {
        RenameAccess controls(&dialog);
        controls.To()->SetValue("moved.c");
        Press(controls.OK());
    });
    TestModalHook hook;
    ExpectRefusal refusal({"edited.c has changes that are not checked in, and you hold no lock on "
                           "it: lock it or check it in first"});
    hook.AddExpectation(refusal);
    ChooseFromMenu(ID_RENAME);
    hook.CheckUnmetExpectations();
    EXPECT_TRUE(PathExists(File("edited.c")));
    EXPECT_FALSE(PathExists(File("moved.c")));
    EXPECT_EQ(Names(), (std::vector<std::string>{"edited.c"}));
}
