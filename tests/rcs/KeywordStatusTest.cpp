// Tests that the status of files with keywords agrees with rcsdiff.

#include "RcsFiles.h"
#include "TestEnvironment.h"
#include "archive_header.h"

#include <functional>

namespace {

// Each case's file is made by the real ci and co; the real rcsdiff then
// says whether it differs from its head revision, and the reader must say
// the same.
class KeywordStatusTest : public TempDirTest
{
public:
    void SetUp() override
    {
        TempDirTest::SetUp();
        m_work = Path("work");
        // ci puts a new archive into an RCS directory beside the working file when there is one,
        // so the archive of work/f0.txt becomes work/RCS/f0.txt,v.
        MakeDirectory(m_work + "/RCS");
    }

    std::string File(const std::string& name) const { return m_work + "/" + name; }

    // Checks in content as the first revision, then one more revision per
    // message of later (each appending a line), leaving a read-only copy.
    void CheckIn(const std::string& name, const std::string& content,
                 const std::vector<std::string>& later = {}, const std::string& mode = "")
    {
        const std::string path = File(name);
        WriteFile(path, content);
        // With -l the file stays locked and writable, which the append and the next ci in the loop
        // need. The blank line in the message gives $Log$ an empty line to write out.
        RunRcs({"ci", "-q", "-l", "-t-Keywords", "-mFirst\n\nwith a blank line", path}, TestUser);
        // The mode is set only after the first check-in has filled in the keywords in the working
        // file. The next revision therefore stores the values written for 1.1, and mode o later
        // writes those out as they are.
        if (!mode.empty())
            RunRcs({"rcs", "-q", "-k" + mode, path}, TestUser);
        int line = 0;
        for (const std::string& message : later) {
            AppendToFile(path, "added " + std::to_string(++line) + "\n");
            RunRcs({"ci", "-q", "-l", "-m" + message, path}, TestUser);
        }
        // -f overwrites the writable copy left by ci -l without asking; -u gives up the lock and
        // leaves the new copy read-only.
        RunRcs({"co", "-q", "-f", "-u", path}, TestUser);
    }

    bool RcsdiffSaysUnchanged(const std::string& name)
    {
        const ToolResult run = RunProgram({"/usr/bin/rcsdiff", "-q", "--brief", File(name)});
        // rcsdiff exits with 0 for no differences, 1 for differences and 2 for trouble. Trouble
        // fails the test here instead of passing for a changed file.
        EXPECT_TRUE(run.status == 0 || run.status == 1) << run.output;
        return run.status == 0;
    }

    uint32_t Status(const std::string& name)
    {
        ArchiveHeader header{};
        // Only the status is wanted, so no room for symbols is given. The path is the working
        // file's, as its bytes are what the status judges.
        EXPECT_EQ(ReadArchiveHeader(File(name).c_str(), nullptr, 0, &header), ARCHIVE_OK);
        return header.status;
    }

    std::string m_work;
};

// co -u leaves the copy read-only. Changing the permissions leaves the archive alone, so the edits
// that follow are made with no lock held.
void MakeWritable(const std::string& path)
{
    chmod(path.c_str(), 0644);
}

} // namespace

// The cases are collected in a table first and made only in the loop at the end. Their lambdas
// therefore capture by value, as the loop variables they use are gone by then.
TEST_F(KeywordStatusTest, StatusAgreesWithRcsdiff)
{
    const std::vector<std::string> keywords = {"Author",   "Date",   "Header", "Id",
                                               "Locker",   "Log",    "Name",   "RCSfile",
                                               "Revision", "Source", "State"};
    struct Case
    {
        std::string name;
        // Gets the file's name within the work directory and must leave both an archive and a
        // working file there.
        std::function<void(KeywordStatusTest&, const std::string&)> make;
        bool unchanged; // what rcsdiff is expected to say, checked too
    };
    std::vector<Case> cases;
    for (const std::string& keyword : keywords)
        cases.push_back({"alone-" + keyword,
                         [keyword](KeywordStatusTest& t, const std::string& name) {
                             t.CheckIn(name, "text\n$" + keyword + "$\nmore\n");
                         },
                         true});
    const std::string several = "/* $Id$ */\n# $Revision$ by $Author$ on $Date$\n$Source$\n";
    cases.push_back(
        {"several",
         [several](KeywordStatusTest& t, const std::string& n) { t.CheckIn(n, several); }, true});
    // co -l adds the locker's name to values such as that of $Id$. The copy differs from an
    // unlocked one, yet must still count as unchanged.
    cases.push_back({"locked-unchanged",
                     [several](KeywordStatusTest& t, const std::string& n) {
                         t.CheckIn(n, several);
                         RunRcs({"co", "-q", "-f", "-l", t.File(n)}, TestUser);
                     },
                     true});
    cases.push_back({"edited-outside",
                     [several](KeywordStatusTest& t, const std::string& n) {
                         t.CheckIn(n, several);
                         MakeWritable(t.File(n));
                         AppendToFile(t.File(n), "edited\n");
                     },
                     false});
    cases.push_back({"edited-on-keyword-line",
                     [](KeywordStatusTest& t, const std::string& n) {
                         t.CheckIn(n, "before $Id$ after\n");
                         MakeWritable(t.File(n));
                         std::string text = ReadFile(t.File(n));
                         // The new word has the same length and the keyword's value stays intact,
                         // so only a comparison of the text around the keyword can find this
                         // change.
                         text.replace(0, 6, "BEFORE");
                         WriteFile(t.File(n), text);
                     },
                     false});
    for (const char* prefix : {"# ", " * ", "-- ", "/* "}) {
        for (size_t revisions : {1u, 2u, 5u}) {
            const std::string suffix = std::string(prefix) == "/* " ? " */" : "";
            std::vector<std::string> later;
            // CheckIn makes the first revision itself, so counting starts at 1: for 5 revisions
            // there are four later messages, "Change 1" to "Change 4".
            for (size_t i = 1; i < revisions; ++i)
                later.push_back("Change " + std::to_string(i) + "\nsecond line\n\nfourth");
            cases.push_back(
                {"log-" + std::to_string(revisions) + "-'" + prefix + "'",
                 [prefix, suffix, later](KeywordStatusTest& t, const std::string& n) {
                     t.CheckIn(n, std::string("start\n") + prefix + "$Log$" + suffix + "\nend\n",
                               later);
                 },
                 true});
        }
    }
    cases.push_back({"log-edited-entry",
                     [](KeywordStatusTest& t, const std::string& n) {
                         t.CheckIn(n, "# $Log$\nend\n", {"Second"});
                         MakeWritable(t.File(n));
                         std::string text = ReadFile(t.File(n));
                         // The word comes from the archive's log message, not from the text
                         // checked in. An edit within the inserted entry must count although the
                         // entry follows a keyword.
                         text.replace(text.find("Second"), 6, "Secund");
                         WriteFile(t.File(n), text);
                     },
                     false});
    // Every keyword in every mode, checked out plain and locked.
    std::string all = "# ";
    for (const std::string& keyword : keywords)
        all += "$" + keyword + "$ ";
    // $Log$ now occurs twice: among the other keywords on the first line, with all of them before
    // it as its prefix, and alone in a block comment.
    all += "\nline\n/* $Log$ */\nend\n";
    for (const char* mode : {"kv", "kvl", "k", "v", "o", "b"}) {
        cases.push_back({std::string("mode-") + mode,
                         [mode](KeywordStatusTest& t, const std::string& n) {
                             // Here $Log$ starts its line, so its entries have no prefix at all.
                             t.CheckIn(n, "$Id$\n$Log$\nx\n", {"Second"}, mode);
                         },
                         true});
        cases.push_back({std::string("all-") + mode,
                         [mode, all](KeywordStatusTest& t, const std::string& n) {
                             t.CheckIn(n, all, {"Second"}, mode);
                         },
                         true});
        if (std::string(mode) != "v") // co locks no values-only file
            cases.push_back({std::string("all-locked-") + mode,
                             [mode, all](KeywordStatusTest& t, const std::string& n) {
                                 t.CheckIn(n, all, {"Second"}, mode);
                                 RunRcs({"co", "-q", "-f", "-l", t.File(n)}, TestUser);
                             },
                             true});
    }
    // A value edited or collapsed by hand is a change, as rcsdiff says.
    const auto editedValue = [all](const std::string& from, const std::string& to,
                                   const char* mode) {
        // from and to are references to arguments that no longer exist when the case is run, hence
        // the copies in the inner lambda.
        return [all, from, to, mode](KeywordStatusTest& t, const std::string& n) {
            t.CheckIn(n, all, {"Second"}, mode);
            MakeWritable(t.File(n));
            std::string text = ReadFile(t.File(n));
            const size_t at = text.find(from);
            // A failure here ends only this lambda. The loop then finds the file unedited, and its
            // check against rcsdiff fails as well.
            ASSERT_NE(at, std::string::npos) << text;
            text.replace(at, from.size(), to);
            WriteFile(t.File(n), text);
        };
    };
    cases.push_back({"edited-revision-value",
                     editedValue("$Revision: 1.2 $", "$Revision: 1.3 $", "kv"), false});
    cases.push_back(
        {"collapsed-value", editedValue("$Revision: 1.2 $", "$Revision$", "kv"), false});
    // The pattern stops before the closing " $", which stays in place, so the keyword remains well
    // formed and only its value differs.
    cases.push_back({"edited-author-value",
                     editedValue("$Author: " + std::string(TestUser), "$Author: someone", "kv"),
                     false});
    // Mode v writes bare values without dollar signs, so there is no keyword to search for. The
    // first " 1.2 " is the revision number within the value of $Header$.
    cases.push_back({"values-only-edited", editedValue(" 1.2 ", " 1.3 ", "v"), false});
    cases.push_back(
        {"keywords-only-with-a-value", editedValue("$Revision$", "$Revision: 1.2 $", "k"), false});
    // co -ko and -kk write the keywords as the archive stores them: the
    // revision's own bytes, yet not what co writes by default, unless the
    // archive's mode writes no values anyway.
    for (const char* option : {"-ko", "-kk"}) {
        cases.push_back({std::string("checked-out") + option,
                         [option](KeywordStatusTest& t, const std::string& n) {
                             t.CheckIn(n, "a\n$Id$\nz\n");
                             RunRcs({"co", "-q", "-f", option, t.File(n)}, TestUser);
                         },
                         false});
        cases.push_back({std::string("mode-k-checked-out") + option,
                         [option](KeywordStatusTest& t, const std::string& n) {
                             t.CheckIn(n, "a\n$Id$\nz\n", {}, "k");
                             RunRcs({"co", "-q", "-f", option, t.File(n)}, TestUser);
                         },
                         true});
    }
    // The dollar of "$5" begins no keyword and is plain text; the $Id$ after it on the same line
    // must still be recognised.
    cases.push_back(
        {"lone-dollar",
         [](KeywordStatusTest& t, const std::string& n) { t.CheckIn(n, "costs $5 and $Id$\n"); },
         true});
    // A keyword needs its closing dollar on the same line. "$Id: " and "$Date: open" stay plain
    // text, while $Revision$ between them is still filled in.
    cases.push_back({"unterminated",
                     [](KeywordStatusTest& t, const std::string& n) {
                         t.CheckIn(n, "x $Id: \nnext $Revision$\n$Date: open\n");
                     },
                     true});
    // Without a closing dollar the "x" is ordinary text and not a keyword's value, so adding it is
    // a change.
    cases.push_back({"unterminated-edited",
                     [](KeywordStatusTest& t, const std::string& n) {
                         t.CheckIn(n, "$Id: \nnext\n");
                         MakeWritable(t.File(n));
                         WriteFile(t.File(n), "$Id: x\nnext\n");
                     },
                     false});

    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const std::string name = "f" + std::to_string(i) + ".txt";
        c.make(*this, name);
        // The table is checked against rcsdiff first. If they disagree, the case does not set up
        // what it claims, and the test stops before judging the reader by it.
        ASSERT_EQ(RcsdiffSaysUnchanged(name), c.unchanged) << ReadFile(File(name));
        const uint32_t status = Status(name);
        // Only this bit is compared, since the locked cases may set others.
        EXPECT_EQ((status & STATUS_UNMODIFIED) != 0, c.unchanged) << "status " << status << "\n"
                                                                  << ReadFile(File(name));
    }
}

// Options in RCSINIT may change what co writes (a -z, its dates): the
// values are then left out of the comparison, and co's words stand.
TEST_F(KeywordStatusTest, WithRcsinitSetValuesAreLeftOut)
{
    setenv("RCSINIT", "-zLT", 1);
    CheckIn("zone.c", "$Date$\n$Id$\n");
    const bool unchanged = RcsdiffSaysUnchanged("zone.c");
    const uint32_t status = Status("zone.c");
    // Unset before the first ASSERT, which would leave the test on failure and let the variable
    // reach later tests in the same process.
    unsetenv("RCSINIT");
    ASSERT_TRUE(unchanged);
    EXPECT_EQ(status, uint32_t(STATUS_UNMODIFIED));
}

// A working file exactly as co wrote it for a tag or for someone else's
// lock reads as unmodified, though rcsdiff would not write it so.
TEST_F(KeywordStatusTest, WhatCoWroteForATagOrSomeoneElsesLockIsUnmodified)
{
    CheckIn("tagged.c", "$Name$ $Id$\n");
    RunRcs({"rcs", "-q", "-nrelease_2:1.1", File("tagged.c")}, TestUser);
    RunRcs({"co", "-q", "-f", "-rrelease_2", File("tagged.c")}, TestUser);
    // co fills in $Name$ only when the revision is asked for by a symbolic name. This makes sure
    // the tag is in the file, as the status check would prove nothing without it.
    ASSERT_NE(ReadFile(File("tagged.c")).find("$Name: release_2 $"), std::string::npos);
    EXPECT_EQ(Status("tagged.c"), uint32_t(STATUS_UNMODIFIED));

    CheckIn("theirs.c", "$Locker$ $Header$\n");
    RunRcs({"co", "-q", "-f", "-l", File("theirs.c")}, OtherUser);
    ASSERT_NE(ReadFile(File("theirs.c")).find(std::string("$Locker: ") + OtherUser),
              std::string::npos);
    // The whole status is compared: the other user's lock must be reported, and the name it put
    // into the file must not count as an edit.
    EXPECT_EQ(Status("theirs.c"), STATUS_UNMODIFIED | STATUS_LOCKED_BY_SOMEONE_ELSE);
}
