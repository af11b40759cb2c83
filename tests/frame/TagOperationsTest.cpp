// Tests of adding and exporting tags over the listed directory.

#include "Modal.h"
#include "ToolsTest.h"
#include "WindowAccess.h"

#include <filesystem>

namespace {

// The message texts are written out again here instead of being taken from the program, so a
// change of wording there has to be repeated here.
const wxString LocalChanges = "One or more files has local changes.\nPlease check-in all changed "
                              "files before adding a tag.";
const wxString Overwrite = "One or more files already exists in the output directory.\nContinue "
                           "(and overwrite these files)?.";
const wxString RcsFailure = "Failure running the RCS tool.\nVerify the path in the settings.";

// The versioned files of the test directory, in list order, and the one
// that has a second revision.
const std::vector<std::string> Versioned = {"a.txt", "b.txt", "c.txt", "d.txt"};
// Content of revision 1.2 of a.txt. Revision 1.1 lacks the third line, which is how the export
// tests tell the two apart.
const std::string SecondRevision = "first line\nsecond line\nthird line\n";

class TagOperationsTest : public ToolsTest
{
protected:
    // a.txt has revisions 1.1 and 1.2; b.txt exists only in its archive,
    // c.txt is locked by someone else, d.txt changed without a lock, n.txt
    // not versioned.
    void MakeFiles(const std::string& dir)
    {
        MakeRcsFiles(dir, {{"a.txt", FileState::Unmodified},
                           {"b.txt", FileState::Missing},
                           {"c.txt", FileState::LockedByOther},
                           {"d.txt", FileState::ChangedUnlocked},
                           {"n.txt", FileState::NotVersioned}});
        // co -l takes the lock that ci needs to deposit another revision; ci then numbers it 1.2
        // and, with -u, gives the lock back. With a.txt at 1.2 and the other archives at 1.1,
        // tagging the heads needs two different revisions.
        RunRcs({"co", "-q", "-l", dir + "/a.txt"}, TestUser);
        WriteFile(dir + "/a.txt", SecondRevision);
        RunRcs({"ci", "-q", "-u", "-mSecond", dir + "/a.txt"}, TestUser);
    }

    void SetUp() override
    {
        ToolsTest::SetUp();
        MakeFiles(m_dir);
    }

    // Opens the main window on m_dir unless it is open, and presses Tags;
    // act drives the tags dialog and must end it.
    void RunTags(std::function<void(KestrowTags&, TagsAccess&)> act)
    {
        if (!W().f)
            OpenOn(m_dir);
        m_tools->Clear();
        WhenShown<KestrowTags>([act](KestrowTags& dialog) {
            TagsAccess controls(&dialog);
            act(dialog, controls);
        });
        Click(W().Tags());
        // A command that changed the tags has the folder listed again.
        WaitForTheListing();
    }

    static std::function<void(KestrowTags&, TagsAccess&)> Add(const wxString& name)
    {
        // The name is copied into the action, which so does not depend on how long the caller's
        // string lives.
        return [name](KestrowTags&, TagsAccess& controls) {
            controls.Text()->SetValue(name);
            Press(controls.Add());
        };
    }

    // Exports the listed tag name into dir; the directory chooser must be
    // expected by the running hook.
    static std::function<void(KestrowTags&, TagsAccess&)> Export(const wxString& name)
    {
        return [name](KestrowTags&, TagsAccess& controls) {
            // FindString ignores case unless told otherwise, so REL_1 is also found when the list
            // spells it rel_1.
            const int index = controls.Choice()->FindString(name);
            ASSERT_NE(index, wxNOT_FOUND) << name;
            controls.Choice()->SetSelection(index);
            // SetSelection sends no event of its own; the dialog hears of the choice through this
            // one, as it would from a user.
            wxCommandEvent choice(wxEVT_CHOICE, controls.Choice()->GetId());
            choice.SetEventObject(controls.Choice());
            controls.Choice()->ProcessWindowEvent(choice);
            Press(controls.Export());
        };
    }

    // Exports REL_1 into dir; the overwrite question, when one is expected,
    // gets the answer given.
    void ExportRel1Into(const std::string& dir, int overwriteAnswer = wxID_NONE)
    {
        TestModalHook hook;
        ExpectDirectoryChoice choose(Wx(dir), Wx(m_dir));
        ExpectMessage question(Overwrite, overwriteAnswer);
        hook.AddExpectation(choose);
        // Expectations are added in the order the dialogs come: first the directory, then the
        // question. With wxID_NONE the question is left out, and the export has to go through
        // without it.
        if (overwriteAnswer != wxID_NONE)
            hook.AddExpectation(question);
        RunTags(Export("REL_1"));
        hook.CheckUnmetExpectations();
    }

    std::vector<std::string> Paths(const std::string& dir,
                                   const std::vector<std::string>& names) const
    {
        std::vector<std::string> paths;
        for (const std::string& name : names)
            paths.push_back(dir + "/" + name);
        return paths;
    }

    std::string Archive(const std::string& dir, const std::string& name) const
    {
        return dir + "/RCS/" + name + ",v";
    }
};

// The command line of one run over several files: {"rcs", "-q", "-nREL_2:1.1"} and three paths
// give six arguments. The order of the files counts when runs are compared.
RecordedRun BatchedRun(std::vector<std::string> head, const std::vector<std::string>& files)
{
    head.insert(head.end(), files.begin(), files.end());
    return head;
}

} // namespace

TEST_F(TagOperationsTest, AddIsBlockedByOneFileWithLocalChanges)
{
    // Made before the window opens, so the list has it. The lock matters: d.txt is changed too,
    // but without a lock, and does not keep the other tests from adding a tag.
    MakeRcsFiles(m_dir, {{"e.txt", FileState::LockedChanged}});
    TestModalHook hook;
    ExpectMessage blocked(LocalChanges);
    hook.AddExpectation(blocked);
    RunTags(Add("REL_2"));
    hook.CheckUnmetExpectations();
    // The refusal comes before any tool runs, so the unchanged files are not tagged either.
    EXPECT_TRUE(m_tools->Runs().empty());
    EXPECT_EQ(Rlog(File("a.txt")).find("REL_2"), std::string::npos);
}

// The batched runs leave the archives exactly as one run per file does.
TEST_F(TagOperationsTest, AddTagsEveryVersionedFileAtItsHeadAsOneRunPerFileWould)
{
    // Copied before the tag is added, so both trees start from the same archives.
    const std::string twin = TempDirTest::Path("twin");
    std::filesystem::copy(m_dir, twin, std::filesystem::copy_options::recursive);

    TestModalHook noMessages;
    RunTags(Add("REL_2"));
    noMessages.CheckUnmetExpectations();

    // Files are grouped by head revision: a.txt at 1.2 makes one run, the three files at 1.1 share
    // the other.
    EXPECT_EQ(m_tools->Runs(),
              (std::vector<RecordedRun>{BatchedRun({"rcs", "-q", "-nREL_2:1.2"}, {File("a.txt")}),
                                        BatchedRun({"rcs", "-q", "-nREL_2:1.1"},
                                                   Paths(m_dir, {"b.txt", "c.txt", "d.txt"}))}));
    for (const std::string& name : Versioned) {
        SCOPED_TRACE(name);
        const std::string head = name == "a.txt" ? "1.2" : "1.1";
        EXPECT_NE(Rlog(File(name), "-h").find("REL_2: " + head), std::string::npos);
        RunRcs({"rcs", "-nREL_2:" + head, twin + "/" + name}, TestUser);
        // The archives can be compared byte for byte because adding a symbolic name records no
        // time.
        EXPECT_EQ(ReadFile(Archive(m_dir, name)), ReadFile(Archive(twin, name)));
    }
    EXPECT_FALSE(PathExists(Archive(m_dir, "n.txt")));
    EXPECT_NE(W().TagNames().Index("REL_2"), wxNOT_FOUND) << "ready to be exported at once";
}

TEST_F(TagOperationsTest, AddThatOneArchiveRefusesIsReported)
{
    // Opened before the tag is bound below; RunTags then keeps this window and its older list of
    // tags.
    OpenOn(m_dir);
    // Bound elsewhere after the list was read, so the dialog does not know it.
    RunRcs({"rcs", "-q", "-nTAKEN:1.1", File("a.txt")}, TestUser);
    TestModalHook hook;
    ExpectRefusal refusal({"TAKEN", "already bound", "a.txt"});
    hook.AddExpectation(refusal);
    RunTags(Add("TAKEN"));
    hook.CheckUnmetExpectations();

    // rcs -n does not move a name that is already bound, so TAKEN stays at 1.1 although the head
    // of a.txt is 1.2.
    EXPECT_NE(Rlog(File("a.txt"), "-h").find("TAKEN: 1.1"), std::string::npos);
    // The refusal for a.txt does not keep the tag from the other files.
    EXPECT_NE(Rlog(File("b.txt"), "-h").find("TAKEN: 1.1"), std::string::npos);
    EXPECT_NE(W().TagNames().Index("TAKEN"), wxNOT_FOUND);
}

TEST_F(TagOperationsTest, ExportWritesTheTaggedStateAsOneRunPerFileWould)
{
    RunRcs({"rcs", "-q", "-nREL_1:1.1", File("a.txt"), File("c.txt")}, TestUser);
    RunRcs({"rcs", "-q", "-nrel_1:1.1", File("b.txt")}, TestUser);
    const std::string out = TempDirTest::Path("out");
    const std::string twin = TempDirTest::Path("twin");
    MakeDirectory(out);
    MakeDirectory(twin);
    const mode_t umaskBefore = umask(022);
    ExportRel1Into(out);

    // d.txt has no tag and is left out without a word; n.txt is no file of
    // the archive's. co writes each file under its own name in a folder of
    // the temporary folder's, from where it is put into the export.
    const std::vector<std::string> exported = {"a.txt", "b.txt", "c.txt"};
    const std::vector<RecordedRun> runs = m_tools->Runs();
    ASSERT_EQ(runs.size(), 1u);
    std::vector<std::string> pairs;
    for (size_t i = 0; i < exported.size(); ++i) {
        const std::string written = runs[0].size() > 6 + 2 * i ? runs[0][6 + 2 * i] : "";
        EXPECT_EQ(written.rfind(m_temp + "/", 0), 0u) << written;
        EXPECT_EQ(written.substr(written.rfind('/')), "/" + exported[i]);
        pairs.push_back(Archive(m_dir, exported[i]));
        pairs.push_back(written);
    }
    EXPECT_EQ(runs,
              (std::vector<RecordedRun>{BatchedRun({"co", "-q", "-M", "-f", "-r1.1"}, pairs)}));
    EXPECT_EQ(KeptCopies(), std::vector<std::string>());
    for (const std::string& name : exported) {
        SCOPED_TRACE(name);
        RunRcs({"co", "-q", "-M", "-f", "-r1.1", Archive(m_dir, name), twin + "/" + name},
               TestUser);
        EXPECT_EQ(ReadFile(out + "/" + name), ReadFile(twin + "/" + name));
        EXPECT_EQ(ReadFile(out + "/" + name), "first line\nsecond line\n");
        EXPECT_EQ(ModificationTime(out + "/" + name), ModificationTime(twin + "/" + name));
        EXPECT_EQ(Mode(out + "/" + name), 0644u);
    }
    EXPECT_FALSE(PathExists(out + "/d.txt"));
    EXPECT_FALSE(PathExists(out + "/n.txt"));
    // The listed files stay as they were.
    EXPECT_EQ(ReadFile(File("a.txt")), SecondRevision);
    umask(umaskBefore);
}

TEST_F(TagOperationsTest, ExportOverExistingFilesAsksOnce)
{
    RunRcs({"rcs", "-q", "-nREL_1:1.1", File("a.txt"), File("b.txt")}, TestUser);
    const std::string out = TempDirTest::Path("out");
    MakeDirectory(out);
    WriteFile(out + "/a.txt", "mine\n");
    WriteFile(out + "/b.txt", "mine too\n");

    // No comes first: it has to leave both files in place for the second round to ask about and
    // overwrite.
    for (int answer : {wxID_NO, wxID_YES}) {
        SCOPED_TRACE(answer == wxID_YES ? "yes" : "no");
        // One question is expected although two files are in the way.
        ExportRel1Into(out, answer);
        const bool yes = answer == wxID_YES;
        EXPECT_EQ(m_tools->Runs().size(), yes ? 1u : 0u);
        EXPECT_EQ(ReadFile(out + "/a.txt"), yes ? "first line\nsecond line\n" : "mine\n");
    }
}

TEST_F(TagOperationsTest, ExportIntoTheListedDirectoryRollsBackAndShowsIt)
{
    RunRcs({"rcs", "-q", "-nREL_1:1.1", File("a.txt")}, TestUser);
    ExportRel1Into(m_dir, wxID_YES);

    EXPECT_EQ(ReadFile(File("a.txt")), "first line\nsecond line\n");
    // The folder is listed again: the working file no longer is the head.
    ASSERT_TRUE(Eventually([this] { return !W().Scanning(); }));
    EXPECT_NE(Cell(RowOf("a.txt"), 4), "Unmodified");
    EXPECT_EQ(Cell(RowOf("a.txt"), 3), "1.2");
}

TEST_F(TagOperationsTest, ExportWithoutTheRcsToolsSaysSoOnce)
{
    RunRcs({"rcs", "-q", "-nREL_1:1.1", File("b.txt"), File("c.txt")}, TestUser);
    // Tags at two revisions, 1.2 here and 1.1 above, would take more than one run, yet one message
    // is expected.
    RunRcs({"rcs", "-q", "-nREL_1:1.2", File("a.txt")}, TestUser);
    const std::string out = TempDirTest::Path("out");
    MakeDirectory(out);
    OpenOn(m_dir);
    // Changed after the window opened, so the list and its tags were read with the tools still in
    // reach.
    App().m_settings.rcsDir = Wx(TempDirTest::Path("no such tools"));

    TestModalHook hook;
    ExpectDirectoryChoice choose(Wx(out), Wx(m_dir));
    ExpectMessage failure(RcsFailure);
    hook.AddExpectation(choose);
    hook.AddExpectation(failure);
    WhenShown<KestrowTags>([](KestrowTags& dialog) {
        TagsAccess controls(&dialog);
        Export("REL_1")(dialog, controls);
    });
    Click(W().Tags());
    hook.CheckUnmetExpectations();
    // The failed export leaves no empty or partial files behind.
    EXPECT_TRUE(std::filesystem::is_empty(out));
}
