// Tests of the work on any revision: searching the history, editing a
// message, checking out a revision for work and checking it in onto a
// branch, and merging revisions into the working file, against the real
// rlog, ci, co and rcsmerge.

#include "FileOperations.h"
#include "FolderReading.h"
#include "Process.h"
#include "RcsFiles.h"
#include "RecordingTools.h"
#include "RevisionWork.h"
#include "TestEnvironment.h"

#include <clocale>
#include <sstream>
#include <sys/stat.h>

namespace {

// Splits at line feeds, the form ParseRevisionLog takes. A final line feed adds no empty line:
// "a\nb\n" gives two lines, and empty text gives none.
wxArrayString Lines(const std::string& text)
{
    wxArrayString lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.Add(wxString::FromUTF8(line));
    return lines;
}

// The calls under test reach the RCS tools through m_settings, which points at the recording
// tools. Preparing an archive (RunRcs) and reading it back (Log, Revision) go past them, so Runs()
// holds just what the program itself started.
class RevisionWorkTest : public TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        m_dir = Path("work");
        MakeDirectory(m_dir + "/RCS");
        m_tools = std::make_unique<RecordingTools>(Path("tools"));
        m_settings.rcsDir = wxString::FromUTF8(m_tools->Dir());
    }

    // f.txt with revisions 1.1 to 1.3 of the lines one to three, with the
    // head checked out read-only.
    void MakeTrunk()
    {
        // Each ci -l stores the text and takes the lock again at once, which the next round needs
        // to check in on top. -t-f and -m supply the description and the message, so ci has
        // nothing to ask for.
        for (const char* text : {"one\n", "one\ntwo\n", "one\ntwo\nthree\n"}) {
            WriteFile(File(), text);
            RunRcs({"ci", "-q", "-l", "-t-f", std::string("-mmade ") + text, File()}, TestUser);
        }
        // Gives back the lock the last ci left on 1.3. -f overwrites the still writable working
        // file without asking.
        RunRcs({"co", "-q", "-f", "-u", File()}, TestUser);
    }

    std::string File() const { return m_dir + "/f.txt"; }

    // The file as the list targets it, with its status read now.
    FileTarget Target() const
    {
        // Call this anew after each step: checking out, checking in and reverting change the
        // file's status, and a kept target would carry the old one.
        FileRow row;
        row.name = "f.txt";
        RowReader().Read(m_dir + "/", row, nullptr);
        return {wxString::FromUTF8(m_dir), "f.txt", row.status};
    }

    RevisionLog Log() const
    {
        return ParseRevisionLog(Lines(RunProgram({"/usr/bin/rlog", File()}).output));
    }

    // The text comes from co's standard output (-p), so neither the working file nor a lock
    // changes, and a test may call it between any two steps.
    std::string Revision(const std::string& revision) const
    {
        return RunProgram({"/usr/bin/co", "-q", "-p" + revision, File()}).output;
    }

    std::string m_dir;
    std::unique_ptr<RecordingTools> m_tools;
    ToolSettings m_settings;
};

// The locks as "holder:revision" in the log's order, parted by spaces, or "" when nobody holds
// one. Comparing the whole string also shows a lock too many.
std::string Locks(const RevisionLog& log)
{
    std::string out;
    for (const RevisionLock& lock : log.locks)
        out += (out.empty() ? "" : " ") + (lock.holder + ":" + lock.revision).utf8_string();
    return out;
}

// Only the message is read as UTF-8. The other texts are converted by the current locale, so keep
// them ASCII.
RevisionLogRow Row(const char* revision, const char* author, const char* tags, const char* message)
{
    RevisionLogRow row;
    row.revision = revision;
    row.author = author;
    row.tags = tags;
    row.message = wxString::FromUTF8(message);
    return row;
}

} // namespace

TEST(RevisionSearchTest, FindsRevisionsByAnyTextInAnyCase)
{
    RevisionLog log;
    log.rows = {Row("1.3", "alice", "", "Fix the Übergang\nsecond line"),
                Row("1.2", "bob", "REL_1, stable", "Initial import"),
                Row("1.2.1.1", "carol", "", "on a branch")};
    const struct
    {
        const char* text;
        std::vector<size_t> rows;
    } cases[] = {
        {"", {0, 1, 2}},         {"FIX", {0}},     {"übergang", {0}},  {"second", {0}},
        {"ALICE", {0}},          {"1.2", {1, 2}},  {"rel_1", {1}},     {"stable", {1}},
        {"nothing like it", {}}, {"a", {0, 1, 2}}, {"gang\nsec", {0}},
    };
    // Letter case beyond ASCII is the user's locale's, as in the program.
    const std::string locale = setlocale(LC_CTYPE, nullptr);
    // The locale belongs to the whole process, so its name was copied into a string first: the
    // pointer setlocale returns may not outlast the next call. If this call fails, the locale is
    // unchanged and there is nothing to put back.
    ASSERT_NE(setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(RevisionsMatching(log, wxString::FromUTF8(c.text)), c.rows);
    }
    setlocale(LC_CTYPE, locale.c_str());
}

TEST_F(RevisionWorkTest, EditedMessageReadsBackWithRlog)
{
    MakeTrunk();
    const wxString message = wxString::FromUTF8("-starts with a dash: and\nhas two lines, ü");
    const ToolProblems problems = EditRevisionMessage(m_settings, Target(), "1.2", message);
    // Lines()[0] is evaluated only when the expectation fails, so an empty list is not indexed
    // here.
    EXPECT_FALSE(problems.Any()) << problems.Lines()[0];
    const RevisionLog log = Log();
    ASSERT_EQ(log.rows.size(), 3u);
    EXPECT_EQ(log.rows[1].revision, "1.2");
    EXPECT_EQ(log.rows[1].message, message);
    EXPECT_EQ(log.rows[2].message, "made one"); // the others as they were
    // One run, with revision and message in a single argument. The first colon ends the revision,
    // so the message may have a colon, a leading dash and a line break of its own.
    EXPECT_EQ(m_tools->Runs(),
              (std::vector<RecordedRun>{{"rcs", "-q", "-m1.2:" + message.utf8_string(), File()}}));
}

// Each step checks a revision out for work, changes it, and checks it in:
// the revision ci made is the one foretold, the working file holds it, and
// the user holds no lock afterwards.
TEST_F(RevisionWorkTest, CheckOutForWorkThenCheckInGrowsTheRightLine)
{
    MakeTrunk();
    // The user's lock on the head is given back; another user's lock on
    // the revision taken is broken.
    RunRcs({"rcs", "-q", "-l1.3", File()}, TestUser);
    RunRcs({"rcs", "-q", "-l1.2", File()}, "otheruser");
    const struct
    {
        const char* revision;
        const char* created;
        bool newBranch;
    } steps[] = {
        {"1.2", "1.2.1.1", true},         {"1.2", "1.2.2.1", true}, {"1.2.1.1", "1.2.1.2", false},
        {"1.2.1.1", "1.2.1.1.1.1", true}, {"1.3", "1.4", false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.revision);
        const ToolProblems checkedOut = CheckOutForWork(m_settings, Target(), step.revision, Log());
        EXPECT_FALSE(checkedOut.Any()) << checkedOut.Lines()[0];
        EXPECT_EQ(ReadFile(File()), Revision(step.revision));
        const RevisionLog log = Log();
        // Exactly one lock is left. In the first step this shows that both locks made above are
        // gone.
        EXPECT_EQ(Locks(log), std::string(TestUser) + ":" + step.revision);
        EXPECT_EQ(OwnLockedRevision(log), step.revision);

        const NewRevision foretold = RevisionCheckInCreates(log, step.revision);
        EXPECT_EQ(foretold.revision, step.created);
        EXPECT_EQ(foretold.newBranch, step.newBranch);

        // The text must change, as ci makes no new revision from an unchanged file.
        AppendToFile(File(), std::string("work on ") + step.revision + "\n");
        const std::string text = ReadFile(File());
        CheckInChoices choices;
        choices.text = wxString("from ") + step.revision;
        const ToolProblems checkedIn =
            CheckInFiles(m_settings, {Target()}, choices, [](const FileTarget&) { return false; });
        EXPECT_FALSE(checkedIn.Any()) << checkedIn.Lines()[0];
        const RevisionLog after = Log();
        EXPECT_EQ(Locks(after), "");
        EXPECT_EQ(Revision(step.created), text);
        // Holds because the text has no RCS keywords, which a check-out would expand.
        EXPECT_EQ(ReadFile(File()), text);
        struct stat st;
        ASSERT_EQ(stat(File().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0222, 0u);
        bool found = false;
        // Looked up by number, because rlog lists the trunk before the branches and the new row's
        // place differs from step to step.
        for (const RevisionLogRow& row : after.rows)
            if (row.revision == step.created) {
                found = true;
                EXPECT_EQ(row.message, choices.text);
            }
        EXPECT_TRUE(found);
    }
}

// Revert after a check-out for work gives back that lock too, and puts
// the head back.
TEST_F(RevisionWorkTest, RevertGivesBackTheLockOfACheckOutForWork)
{
    MakeTrunk();
    EXPECT_FALSE(CheckOutForWork(m_settings, Target(), "1.2", Log()).Any());
    AppendToFile(File(), "unwanted\n");
    m_tools->Clear();

    const ToolProblems problems = RevertFiles(m_settings, {Target()});
    EXPECT_FALSE(problems.Any()) << problems.Lines()[0];
    // The order matters: rlog finds which revision is locked, and rcs unlocks that one by number.
    // The co -u that follows takes the head, 1.3, and would leave a lock on 1.2 in place.
    EXPECT_EQ(m_tools->Runs(), (std::vector<RecordedRun>{{"rlog", "-h", File()},
                                                         {"rcs", "-q", "-u1.2", File()},
                                                         {"co", "-f", "-u", File()}}));
    EXPECT_EQ(Locks(Log()), "");
    EXPECT_EQ(ReadFile(File()), Revision("1.3"));
    struct stat st;
    ASSERT_EQ(stat(File().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0222, 0u);
}

// The working file gets what the real rcsmerge makes of it, and the
// overlapping changes are counted.
TEST_F(RevisionWorkTest, MergeAppliesTheChangesBetweenTwoRevisions)
{
    const struct
    {
        const char* title;
        const char* working; // the head, locked, then changed to this
        const char* older;
        const char* newer;
        int conflicts;
    } cases[] = {
        {"changes apart", "one\ntwo\nthree\n", "1.1", "1.1.1.1", 0},
        {"changes that overlap", "ONE\ntwo\n", "1.1", "1.1.1.1", 1},
        {"two changes that overlap", "ONE\ntwo\nEND\n", "1.1", "1.1.1.2", 2},
        {"a branch's own change onto the trunk", "one\ntwo\n", "1.1.1.1", "1.1.1.2", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        RunProgram({"/bin/rm", "-rf", m_dir});
        MakeDirectory(m_dir + "/RCS");
        WriteFile(File(), "one\ntwo\n");
        RunRcs({"ci", "-q", "-l", "-t-f", "-mfirst", File()}, TestUser);
        RunRcs({"co", "-q", "-f", "-l1.1", File()}, TestUser);
        WriteFile(File(), "uno\ntwo\n");
        RunRcs({"ci", "-q", "-mbranch 1", "-r1.1.1", File()}, TestUser);
        RunRcs({"co", "-q", "-f", "-l1.1.1.1", File()}, TestUser);
        WriteFile(File(), "uno\ntwo\nend\n");
        RunRcs({"ci", "-q", "-mbranch 2", File()}, TestUser);
        RunRcs({"co", "-q", "-f", "-l", File()}, TestUser);
        WriteFile(File(), c.working);
        chmod(File().c_str(), 0660);

        const std::string copy = Path("reference");
        WriteFile(copy, c.working);
        const ToolResult reference =
            RunProgram({"/usr/bin/rcsmerge", "-q", "-p", "-kk", std::string("-r") + c.older,
                        std::string("-r") + c.newer, File()});
        ASSERT_EQ(reference.status, c.conflicts ? 1 : 0) << reference.output;

        const MergeResult merged = MergeIntoWorkingFile(m_settings, Target(), c.older, c.newer);
        EXPECT_TRUE(merged.merged);
        EXPECT_FALSE(merged.problems.Any());
        EXPECT_EQ(merged.conflicts, c.conflicts);
        EXPECT_EQ(ReadFile(File()), reference.output);
        struct stat st;
        ASSERT_EQ(stat(File().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0660u);
        // Nothing was checked in.
        EXPECT_EQ(Log().rows.size(), 3u);
    }

    const MergeResult refused = MergeIntoWorkingFile(m_settings, Target(), "1.1", "nosuch");
    EXPECT_FALSE(refused.merged);
    EXPECT_TRUE(refused.problems.Any());
}

// A branch and the trunk each changed a line of a file whose first line is
// $Id$: its value differs in every revision, and yet the merge meets no
// conflict there, as rcsmerge without collapsed keywords does.
TEST_F(RevisionWorkTest, KeywordsThatDifferOnlyInTheirValuesMergeWithoutConflict)
{
    WriteFile(File(), "$Id$\none\ntwo\nthree\n");
    RunRcs({"ci", "-q", "-l", "-t-f", "-mfirst", File()}, TestUser);
    WriteFile(File(), "$Id$\nONE\ntwo\nthree\n");
    RunRcs({"ci", "-q", "-l", "-mon the trunk", File()}, TestUser);
    RunRcs({"co", "-q", "-f", "-l1.1", File()}, TestUser);
    WriteFile(File(), "$Id$\none\ntwo\nTHREE\n");
    RunRcs({"ci", "-q", "-r1.1.1", "-mon the branch", File()}, TestUser);
    RunRcs({"co", "-q", "-f", "-l", File()}, TestUser);
    const std::string head = ReadFile(File());
    const std::string idLine = head.substr(0, head.find('\n') + 1);
    ASSERT_NE(idLine.find("$Id: f.txt,v 1.2 "), std::string::npos) << idLine;
    ASSERT_EQ(RunProgram({"/usr/bin/rcsmerge", "-q", "-p", "-r1.1", "-r1.1.1.1", File()}).status, 1)
        << "the values of $Id$ overlap when the keywords are expanded";

    const MergeResult merged = MergeIntoWorkingFile(m_settings, Target(), "1.1", "1.1.1.1");
    EXPECT_TRUE(merged.merged);
    EXPECT_FALSE(merged.problems.Any());
    EXPECT_EQ(merged.conflicts, 0);
    EXPECT_EQ(ReadFile(File()), idLine + "ONE\ntwo\nTHREE\n");
    EXPECT_EQ(m_tools->Runs().back(),
              (RecordedRun{"rcsmerge", "-q", "-kk", "-r1.1", "-r1.1.1.1", File()}));
}

// The answers come in the order of the files asked for. f.txt has the user's lock on 1.2, g.txt is
// locked by another user and none.txt has no archive, so the last two give "".
TEST_F(RevisionWorkTest, OwnLocksAreReadForManyFilesInOneRun)
{
    MakeTrunk();
    MakeDirectory(m_dir + "/sub/RCS");
    const std::string other = m_dir + "/sub/g.txt";
    WriteFile(other, "g\n");
    RunRcs({"ci", "-q", "-l", "-t-g", "-mg", other}, "otheruser");
    RunRcs({"rcs", "-q", "-l1.2", File()}, TestUser);
    m_tools->Clear();

    ToolProblems problems;
    const std::vector<wxString> locks =
        OwnLockedRevisions(m_settings,
                           {Target(),
                            {wxString::FromUTF8(m_dir + "/sub"), "g.txt", 0},
                            {wxString::FromUTF8(m_dir), "none.txt", 0}},
                           problems);
    EXPECT_EQ(locks, (std::vector<wxString>{"1.2", "", ""}));
    EXPECT_EQ(m_tools->Runs().size(), 1u);
}
