// Tests of the commands on a file's RCS keywords in the main window: the
// archive's keyword mode, and a line that asks for $Id$.

#include "Modal.h"
#include "ToolsTest.h"

#include <sys/stat.h>

namespace {

// An image's bytes, with a string that co takes for a keyword.
const std::string Image("\x89PNG\r\n\x1a\n\0$Id$\0\xff\n", 17);

class KeywordCommandsTest : public ToolsTest
{
protected:
    std::string StatusOf(const std::string& name) { return Cell(RowOf(name), 4); }

    // How the archive expands keywords, as rlog says it.
    static std::string ModeOf(const std::string& path)
    {
        const std::string log = Rlog(path, "-h");
        const std::string field = "keyword substitution: ";
        const size_t at = log.find(field);
        return at == std::string::npos
                   ? ""
                   : log.substr(at + field.size(), log.find('\n', at) - at - field.size());
    }

    static struct stat Stat(const std::string& path)
    {
        struct stat st = {};
        stat(path.c_str(), &st);
        return st;
    }
};

} // namespace

// An image stored as text is checked out with its keyword expanded, so its
// own bytes differ from what co writes; once the archive is -kb, co writes
// them as they are, and the row reads Unmodified. The working file is not
// touched.
TEST_F(KeywordCommandsTest, BinaryModeMakesAnImageStoredAsTextUnmodified)
{
    MakeRcsFiles(m_dir, {{"logo.png", FileState::Unmodified, Image}});
    WriteFile(File("logo.png"), Image);
    chmod(File("logo.png").c_str(), 0444);
    ASSERT_NE(RunProgram({"/usr/bin/co", "-q", "-p", File("logo.png")}).output, Image);
    OpenOn(m_dir);
    EXPECT_NE(StatusOf("logo.png"), "Unmodified");
    const struct stat before = Stat(File("logo.png"));
    m_tools->Clear();

    Select(RowOf("logo.png"));
    TestModalHook noMessages;
    WhenShown<KestrowKeywordMode>([](KestrowKeywordMode& dialog) {
        KeywordModeAccess controls(&dialog);
        EXPECT_EQ(dialog.GetTitle(), "Keyword mode");
        EXPECT_EQ(controls.StaticFile()->GetLabel(), "logo.png");
        EXPECT_EQ(controls.Chosen(), 0) << "-kkv, the archive's";
        EXPECT_FALSE(controls.Mixed()->IsShown());
        ASSERT_EQ(controls.Modes().size(), 6u);
        EXPECT_EQ(controls.Modes()[4]->GetLabel(), "Binary (-kb)");
        EXPECT_EQ(controls.Meanings()[4]->GetLabel().BeforeFirst(':'),
                  "For files that are really binary, such as images");
        controls.Modes()[4]->SetValue(true);
        Press(controls.OK());
    });
    ChooseFromMenu(ID_KEYWORD_MODE);
    noMessages.CheckUnmetExpectations();

    EXPECT_EQ(m_tools->Runs(), (std::vector<RecordedRun>{{"rlog", "-h", File("logo.png")},
                                                         {"rcs", "-q", "-kb", File("logo.png")}}));
    EXPECT_EQ(ModeOf(File("logo.png")), "b");
    EXPECT_EQ(RunProgram({"/usr/bin/co", "-q", "-p", File("logo.png")}).output, Image);
    EXPECT_EQ(ReadFile(File("logo.png")), Image);
    const struct stat after = Stat(File("logo.png"));
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_mtime, before.st_mtime);
    EXPECT_EQ(StatusOf("logo.png"), "Unmodified");
    EXPECT_EQ(W().SelectedRow(), RowOf("logo.png"));
}

// Every mode the dialog offers is the one rcs -k sets, and the dialog
// opens on the mode the archive has; of several files whose modes differ
// it says so, and each gets the mode chosen.
TEST_F(KeywordCommandsTest, EachModeOfferedIsTheOneSet)
{
    MakeRcsFiles(m_dir, {{"a.c", FileState::Unmodified},
                         {"b.c", FileState::Unmodified},
                         {"new.c", FileState::NotVersioned}});
    OpenOn(m_dir);
    const char* const modes[] = {"kv", "kvl", "k", "o", "b", "v", "kv"};
    int previous = 0;
    for (int i = 0; i < 7; ++i) {
        const int choice = i % 6;
        SCOPED_TRACE(modes[i]);
        Select(RowOf("a.c"));
        TestModalHook noMessages;
        WhenShown<KestrowKeywordMode>([previous, choice](KestrowKeywordMode& dialog) {
            KeywordModeAccess controls(&dialog);
            EXPECT_EQ(controls.Chosen(), previous);
            controls.Modes()[static_cast<size_t>(choice)]->SetValue(true);
            Press(controls.OK());
        });
        ChooseFromMenu(ID_KEYWORD_MODE);
        noMessages.CheckUnmetExpectations();
        EXPECT_EQ(ModeOf(File("a.c")), modes[i]);
        previous = choice;
    }

    RunRcs({"rcs", "-q", "-kb", File("a.c")}, TestUser);
    SelectOnly({"a.c", "b.c"});
    WhenShown<KestrowKeywordMode>([](KestrowKeywordMode& dialog) {
        KeywordModeAccess controls(&dialog);
        EXPECT_EQ(controls.StaticFile()->GetLabel(), "2 files");
        EXPECT_EQ(controls.Chosen(), 4) << "the first file's";
        EXPECT_TRUE(controls.Mixed()->IsShown());
        controls.Modes()[2]->SetValue(true);
        Press(controls.OK());
    });
    ChooseFromMenu(ID_KEYWORD_MODE);
    EXPECT_EQ(ModeOf(File("a.c")), "k");
    EXPECT_EQ(ModeOf(File("b.c")), "k");

    // Cancel sets nothing; a file without an archive has no mode.
    m_tools->Clear();
    WhenShown<KestrowKeywordMode>(
        [](KestrowKeywordMode& dialog) { Press(KeywordModeAccess(&dialog).Cancel()); });
    ChooseFromMenu(ID_KEYWORD_MODE);
    EXPECT_EQ(m_tools->Runs().size(), 1u) << "rlog alone";
    SelectOnly({"a.c", "new.c"});
    EXPECT_FALSE(W().FileMenu()->FindItem(ID_KEYWORD_MODE)->IsEnabled());
}

// Insert $Id$ line puts the keyword at the top of each selected file, in
// its comment syntax and after what must stay first, keeping the file's
// owner, group and mode; the next check-in expands it.
TEST_F(KeywordCommandsTest, InsertIdLineAsksForTheKeywordTheNextCheckInExpands)
{
    MakeRcsFiles(m_dir, {{"main.c", FileState::LockedChanged},
                         {"run", FileState::NotVersioned, "#!/bin/sh\necho hi\n"},
                         {"settings.ini", FileState::NotVersioned, "[main]\r\nsize=1\r\n"},
                         {"page.xml", FileState::NotVersioned, "<?xml version=\"1.0\"?>\n<p/>\n"},
                         {"plain.c", FileState::Unmodified}});
    ASSERT_EQ(chown(File("run").c_str(), 0, 42), 0);
    ASSERT_EQ(chmod(File("run").c_str(), 0750), 0);
    OpenOn(m_dir);
    Select(RowOf("plain.c"));
    EXPECT_FALSE(W().FileMenu()->FindItem(ID_INSERT_ID_LINE)->IsEnabled());
    SelectOnly({"main.c", "run", "settings.ini", "page.xml"});
    m_tools->Clear();

    TestModalHook noMessages;
    ChooseFromMenu(ID_INSERT_ID_LINE);
    noMessages.CheckUnmetExpectations();

    EXPECT_TRUE(m_tools->Runs().empty());
    EXPECT_EQ(ReadFile(File("main.c")), "/* $Id$ */\nfirst line\nsecond line\nan edit\n");
    EXPECT_EQ(ReadFile(File("run")), "#!/bin/sh\n# $Id$\necho hi\n");
    EXPECT_EQ(ReadFile(File("settings.ini")), "; $Id$\r\n[main]\r\nsize=1\r\n");
    EXPECT_EQ(ReadFile(File("page.xml")), "<?xml version=\"1.0\"?>\n<!-- $Id$ -->\n<p/>\n");
    const struct stat run = Stat(File("run"));
    EXPECT_EQ(run.st_mode & 07777, 0750u);
    EXPECT_EQ(run.st_uid, 0u);
    EXPECT_EQ(run.st_gid, 42u);
    EXPECT_EQ(StatusOf("main.c"), "Locally changed");

    RunRcs({"ci", "-q", "-u", "-mWith its keyword", File("main.c")}, TestUser);
    const std::string checkedOut = RunProgram({"/usr/bin/co", "-q", "-p", File("main.c")}).output;
    EXPECT_EQ(checkedOut.rfind("/* $Id: main.c,v 1.2 ", 0), 0u) << checkedOut;
}

// A file that holds the keyword already, or whose comments Kestrow cannot
// tell, is left as it is, and said why.
TEST_F(KeywordCommandsTest, InsertIdLineSaysWhyAFileIsLeftAlone)
{
    MakeRcsFiles(m_dir, {{"notes", FileState::NotVersioned, "Some notes\n"},
                         {"old.sh", FileState::NotVersioned, "# $Id: old.sh,v 1.1 $\nls\n"},
                         {"new.sh", FileState::NotVersioned, "ls\n"}});
    OpenOn(m_dir);
    SelectOnly({"new.sh", "notes", "old.sh"});
    TestModalHook hook;
    ExpectRefusal refusal({"Kestrow does not know how comments are written in notes",
                           "old.sh holds an $Id$ keyword already"});
    hook.AddExpectation(refusal);
    ChooseFromMenu(ID_INSERT_ID_LINE);
    hook.CheckUnmetExpectations();
    EXPECT_EQ(ReadFile(File("notes")), "Some notes\n");
    EXPECT_EQ(ReadFile(File("old.sh")), "# $Id: old.sh,v 1.1 $\nls\n");
    EXPECT_EQ(ReadFile(File("new.sh")), "# $Id$\nls\n");
}
