// Annotations agree with the peer that users compare them with: Debian's
// rcs-blame, on archives made by the real tools, revision by revision.

#include "Annotate.h"
#include "RcsFiles.h"
#include "TestEnvironment.h"

#include <sys/stat.h>

#include <functional>
#include <map>
#include <random>
#include <regex>
#include <sstream>

namespace {

// Builds RCS histories in a temporary directory and holds AnnotateArchive against what blame and
// co print for the same revision. CheckIn makes the revisions, Revisions lists them, and
// ExpectAgreement compares each line with the one that Peer puts together from the two programs.
// Further tests cover archives that cannot be annotated, and the log messages and predecessors
// given by ReadRevisionNotes. A file stays locked from one check-in to the next, so a change of
// user needs a change of lock first.
class AnnotateTest : public TempDirTest
{
public:
    void SetUp() override
    {
        TempDirTest::SetUp();
        m_dir = Path("work");
        // ci puts a new archive into the directory RCS if there is one, and beside the file
        // otherwise. Archive counts on the first.
        MakeDirectory(m_dir + "/RCS");
    }

    std::string File(const std::string& name) const { return m_dir + "/" + name; }
    std::string Archive(const std::string& name) const { return m_dir + "/RCS/" + name + ",v"; }

    // Checks content in as the next revision (or as revision) as user,
    // who takes the lock first; the file stays locked.
    void CheckIn(const std::string& name, const std::string& content,
                 const std::string& revision = "", const std::string& user = TestUser)
    {
        // The lock may still be another user's: -u breaks it, -M keeps rcs from sending that user
        // mail about it, and -l then takes it for the new one.
        if (user != TestUser) {
            RunRcs({"rcs", "-q", "-M", "-u", File(name)}, user);
            RunRcs({"rcs", "-q", "-l", File(name)}, user);
        }
        // Makes an existing file writable for the text that follows. Before the first check-in
        // there is no file, and the call fails without effect.
        chmod(File(name).c_str(), 0644);
        WriteFile(File(name), content);
        // -l keeps the lock for the next check-in; -t- and -m supply description and log message,
        // so that ci asks for neither.
        std::vector<std::string> argv = {"ci", "-q", "-l", "-t-", "-mChange"};
        if (!revision.empty())
            argv.push_back("-r" + revision);
        argv.push_back(File(name));
        RunRcs(argv, user);
    }

    std::vector<std::string> Revisions(const std::string& name)
    {
        const std::string log = RunProgram({"/usr/bin/rlog", File(name)}).output;
        std::vector<std::string> revisions;
        // The newline before the word ties it to the start of a line. The number ends at the first
        // other character, so "locked by" after it does no harm.
        const std::regex entry("\nrevision ([0-9.]+)");
        for (std::sregex_iterator it(log.begin(), log.end(), entry); it != std::sregex_iterator();
             ++it)
            revisions.push_back((*it)[1]);
        return revisions;
    }

    std::string m_dir;
};

// Joined from two programs: revision and author come from blame, the text from co.
struct PeerLine
{
    std::string revision;
    std::string author; // cut to eight characters
    std::string text;
};

// What blame says of each line of a revision (the checked-out one when
// empty), and the text that co -p writes of it, keywords as stored.
std::vector<PeerLine> Peer(const std::string& file, const std::string& revision)
{
    std::vector<std::string> blame = {"/usr/bin/blame", "-ko"};
    std::vector<std::string> co = {"/usr/bin/co", "-q", "-ko", "-p"};
    if (!revision.empty()) {
        blame.push_back("-r" + revision);
        // The revision has to follow -p directly, as in "-p1.2". This works while -p is still the
        // last argument, so the file name is added afterwards.
        co.back() += revision;
    }
    blame.push_back(file);
    co.push_back(file);
    std::istringstream annotations(RunProgram(blame).output);
    std::istringstream text(RunProgram(co).output);
    std::vector<PeerLine> lines;
    const std::regex line(R"(^([0-9.]+) +\(([^ ]*) +[^)]*\): (.*)$)");
    for (std::string annotation; std::getline(annotations, annotation);) {
        std::smatch found;
        // Skipped before a line of text is taken, so that both streams stay in step: the n-th
        // annotation goes with the n-th line of co.
        if (!std::regex_match(annotation, found, line))
            continue;
        std::string stored;
        std::getline(text, stored);
        lines.push_back({found[1], found[2], stored});
    }
    return lines;
}

void ExpectAgreement(const std::string& archive, const std::string& file,
                     const std::string& revision)
{
    SCOPED_TRACE("revision " + (revision.empty() ? std::string("checked out") : revision));
    std::vector<AnnotatedLine> lines;
    std::string error;
    // A failed assertion leaves this helper only; the caller goes on with the next revision.
    ASSERT_TRUE(AnnotateArchive(archive, revision, lines, error)) << error;
    const std::vector<PeerLine> peer = Peer(file, revision);
    // Equal counts are needed before the loop, which indexes both lists with one counter.
    ASSERT_EQ(lines.size(), peer.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE("line " + std::to_string(i + 1));
        EXPECT_EQ(lines[i].revision, peer[i].revision);
        // The peer cuts names to eight characters, so the full name is cut likewise; a shorter one
        // stays as it is.
        EXPECT_EQ(lines[i].author.substr(0, 8), peer[i].author);
        EXPECT_EQ(lines[i].text, peer[i].text);
        // Only the form of the date is checked, not its value.
        EXPECT_TRUE(
            std::regex_match(lines[i].date, std::regex(R"(\d{4}/\d\d/\d\d \d\d:\d\d:\d\d)")))
            << lines[i].date;
    }
}

} // namespace

TEST_F(AnnotateTest, EveryRevisionAgreesWithBlameAndCo)
{
    using Make = std::function<void(AnnotateTest&, const std::string&)>;
    const struct
    {
        const char* name;
        Make make;
    } archives[] = {
        {"trunk.c",
         [](AnnotateTest& t, const std::string& n) {
             t.CheckIn(n, "one\ntwo\nthree\n");
             t.CheckIn(n, "zero\none\nTWO\nthree\n", "", OtherUser);
             // OtherUser holds the lock after the second revision. CheckIn changes locks just for
             // users other than TestUser, so it is taken back by hand.
             RunRcs({"rcs", "-q", "-M", "-u", t.File(n)}, TestUser);
             RunRcs({"rcs", "-q", "-l", t.File(n)}, TestUser);
             t.CheckIn(n, "zero\none\nTWO\nthree\nfour\n");
             // Ends without a newline, adds a line in the middle and drops the first, all in one
             // revision.
             t.CheckIn(n, "one\nTWO\n2.5\nthree\nfour");
         }},
        {"branch.c",
         [](AnnotateTest& t, const std::string& n) {
             t.CheckIn(n, "a\nb\nc\nd\n");
             t.CheckIn(n, "a\nB\nc\nd\n");
             t.CheckIn(n, "a\nB\nc\nD\n");
             t.CheckIn(n, "a\nb on branch\nc\nd\nbranch end\n", "1.2.1");
             t.CheckIn(n, "first\na\nb on branch\nd\nbranch end\n", "1.2.1");
             t.CheckIn(n, "first\nnested\nb on branch\nd\n", "1.2.1.2.1");
         }},
        {"readded.c",
         [](AnnotateTest& t, const std::string& n) {
             // The line is missing from 1.2, so in 1.3 it is new and must not be credited to 1.1,
             // where the same text stood.
             t.CheckIn(n, "keep\ngone and back\nkeep too\n");
             t.CheckIn(n, "keep\nkeep too\n");
             t.CheckIn(n, "keep\ngone and back\nkeep too\n");
         }},
        {"empty.c",
         [](AnnotateTest& t, const std::string& n) {
             // The middle revision has no lines at all, and both sides must come out empty.
             t.CheckIn(n, "text\n");
             t.CheckIn(n, "");
             t.CheckIn(n, "text again\n");
         }},
        {"keywords.c",
         [](AnnotateTest& t, const std::string& n) {
             // Both programs are run with -ko, which leaves keywords as stored, so AnnotateArchive
             // has to give them unexpanded.
             t.CheckIn(n, "$Id$\n$Log$\nbody\n");
             t.CheckIn(n, "$Id$\n$Log$\nbody\nmore\n");
         }},
        {"vendor.c",
         [](AnnotateTest& t, const std::string& n) {
             t.CheckIn(n, "vendor\nconfig\n");
             t.CheckIn(n, "local\nconfig\n");
             t.CheckIn(n, "vendor 2\nconfig\n", "1.1.1");
             RunRcs({"rcs", "-q", "-b1.1.1", t.File(n)}, TestUser);
         }},
    };
    for (const auto& a : archives) {
        SCOPED_TRACE(a.name);
        a.make(*this, a.name);
        for (const std::string& revision : Revisions(a.name))
            ExpectAgreement(Archive(a.name), File(a.name), revision);
        ExpectAgreement(Archive(a.name), File(a.name), "");
    }
}

// Three hundred revisions of random edits: every tenth, and the last.
TEST_F(AnnotateTest, ALongHistoryAgreesWithBlame)
{
    std::mt19937 random(300);
    std::vector<std::string> lines;
    for (int i = 0; i < 40; ++i)
        lines.push_back("line " + std::to_string(i));
    // Three edits each add or remove one line, so the number of lines changes by 1 or 3 and no
    // text equals the one before. That matters because ci makes no new revision of an unchanged
    // file, and round n has to become revision 1.n.
    for (int revision = 1; revision <= 300; ++revision) {
        for (int edit = 0; edit < 3; ++edit) {
            // One more than the number of lines, so that a line can be added at the end. There is
            // nothing to erase at that place, and a round that would erase there inserts instead,
            // which also works on an empty list.
            const size_t at = random() % (lines.size() + 1);
            if (random() % 2 && at < lines.size())
                lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(at));
            else
                lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at),
                             "r" + std::to_string(revision) + " e" + std::to_string(edit));
        }
        std::string text;
        for (const std::string& line : lines)
            text += line + "\n";
        CheckIn("long.c", text);
    }
    for (int revision = 10; revision <= 300; revision += 10)
        ExpectAgreement(Archive("long.c"), File("long.c"), "1." + std::to_string(revision));
}

TEST_F(AnnotateTest, WhatCannotBeAnnotatedSaysWhyInOneSentence)
{
    MakeRcsFiles(m_dir, {{"logo.png", FileState::Binary}, {"text.c", FileState::Unmodified}});
    // The first 120 bytes of a good archive stand for one that was cut short.
    WriteFile(File("damaged,v"), ReadFile(Archive("text.c")).substr(0, 120));
    ASSERT_EQ(mkfifo(File("pipe,v").c_str(), 0644), 0); // no writer: opening it must not wait
    const struct
    {
        std::string archive;
        std::string revision;
        // An empty text means that the message is not compared whole, but must contain "cannot be
        // read".
        const char* error;
    } cases[] = {
        {Archive("logo.png"), "",
         "The archive holds a binary file, which has no lines to annotate."},
        {Archive("text.c"), "1.7", "The archive has no revision 1.7."},
        {File("damaged,v"), "", "The archive is damaged or cut short."},
        {File("nothing here,v"), "", ""},
        {File("pipe,v"), "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.archive);
        // Starts with an entry in it, to show that a failed call empties the list.
        std::vector<AnnotatedLine> lines = {{"x", "x", "x", "x"}};
        std::string error;
        EXPECT_FALSE(AnnotateArchive(c.archive, c.revision, lines, error));
        EXPECT_TRUE(lines.empty());
        if (*c.error)
            EXPECT_EQ(error, c.error);
        else
            EXPECT_NE(error.find("cannot be read"), std::string::npos) << error;
        EXPECT_EQ(std::count(error.begin(), error.end(), '.') >= 1, true);
    }
}

// The window beside the annotations shows each revision's log message and
// offers its changes against the revision it was made from.
TEST_F(AnnotateTest, RevisionNotesGiveLogAndPredecessor)
{
    const auto checkIn = [this](const std::string& content, const std::string& revision,
                                const std::string& message) {
        WriteFile(File("notes.c"), content);
        RunRcs({"ci", "-q", "-l", "-t-", "-m" + message, "-r" + revision, File("notes.c")},
               TestUser);
    };
    checkIn("a\n", "1.1", "First");
    // RCS encloses texts in @ and doubles any @ inside. The address must come back with one, and
    // the "@@" of the last message, stored as four, with two.
    checkIn("a\nb\n", "1.2", "Mail root@example.org\nabout it");
    checkIn("a\nb\nc\n", "1.3", "Third");
    checkIn("a\nbranch\n", "1.2.1", "On the branch");
    checkIn("a\nbranch 2\n", "1.2.1", "Again");
    checkIn("nested\n", "1.2.1.2.1", "Nested @@ twice");

    RevisionNotes read;
    std::string error;
    ASSERT_TRUE(ReadRevisionNotes(Archive("notes.c"), read, error)) << error;
    // The trunk's newest revision, although the last check-ins went to branches: no default branch
    // is set.
    EXPECT_EQ(read.checkedOut, "1.3");
    std::map<std::string, RevisionNote>& notes = read.revisions;
    const struct
    {
        const char* revision;
        const char* predecessor;
        const char* log;
    } expected[] = {
        {"1.1", "", "First\n"},
        {"1.2", "1.1", "Mail root@example.org\nabout it\n"},
        {"1.3", "1.2", "Third\n"},
        {"1.2.1.1", "1.2", "On the branch\n"},
        {"1.2.1.2", "1.2.1.1", "Again\n"},
        {"1.2.1.2.1.1", "1.2.1.2", "Nested @@ twice\n"},
    };
    EXPECT_EQ(notes.size(), std::size(expected));
    for (const auto& e : expected) {
        SCOPED_TRACE(e.revision);
        EXPECT_EQ(notes[e.revision].predecessor, e.predecessor);
        EXPECT_EQ(notes[e.revision].log, e.log);
    }

    // read still holds the notes of the archive above, and the failed call has to clear them.
    EXPECT_FALSE(ReadRevisionNotes(File("absent,v"), read, error));
    EXPECT_TRUE(read.revisions.empty());
    EXPECT_EQ(error, "The archive " + File("absent,v") + " cannot be read.");
}
