// The change log: the grouping rule on its own, and every revision of a
// tree read from archives the real tools made, checked against rlog.

#include "ChangeLog.h"
#include "ChangeSetPatch.h"

#include "RcsFiles.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <map>
#include <random>
#include <regex>
#include <sstream>
#include <tuple>

namespace {

// Builds a revision whose defaults let two calls with different paths and close dates fall into
// one set, so a case spells out only what should keep its revisions apart.
LoggedRevision At(const std::string& path, int64_t date, const std::string& author = "alice",
                  const std::string& message = "Fix", const std::string& revision = "1.2")
{
    LoggedRevision revision_;
    // The last slash divides the path: "sub/a.c" gives folder "sub" and name "a.c", while "a.c"
    // gives an empty folder.
    const size_t slash = path.rfind('/');
    revision_.folder = slash == std::string::npos ? "" : path.substr(0, slash);
    revision_.name = slash == std::string::npos ? path : path.substr(slash + 1);
    revision_.revision = revision;
    revision_.date = date;
    revision_.author = author;
    revision_.message = message;
    return revision_;
}

// A set as "latest author message: path path ...".
std::vector<std::string> Described(const std::vector<ChangeSet>& sets)
{
    std::vector<std::string> described;
    for (const ChangeSet& set : sets) {
        std::string line = std::to_string(set.latest) + " " + set.author + " " + set.message + ":";
        // Files are written in the order the set holds them, so comparing these strings checks
        // that order as well as the membership.
        for (const LoggedRevision& file : set.files)
            line += " " + file.Path() + "@" + file.revision;
        described.push_back(line);
    }
    return described;
}

} // namespace

// Revisions join the open set of their author and message while it is at
// most five minutes older and holds no revision of their file.
TEST(ChangeSetsTest, GroupingFollowsTheRule)
{
    const struct
    {
        const char* title;
        std::vector<LoggedRevision> revisions;
        std::vector<std::string> sets;
    } cases[] = {
        {"one check-in of three files, given in any order",
         {At("b.c", 100), At("sub/a.c", 40), At("a.c", 60)},
         {"100 alice Fix: a.c@1.2 b.c@1.2 sub/a.c@1.2"}},
        {"300 seconds join, 301 do not",
         {At("a.c", 0), At("b.c", 300), At("c.c", 601)},
         {"601 alice Fix: c.c@1.2", "300 alice Fix: a.c@1.2 b.c@1.2"}},
        {"the window runs from the set's latest revision",
         {At("a.c", 0), At("b.c", 250), At("c.c", 500)},
         {"500 alice Fix: a.c@1.2 b.c@1.2 c.c@1.2"}},
        {"a second revision of a file begins a set",
         {At("a.c", 0, "alice", "Fix", "1.2"), At("a.c", 10, "alice", "Fix", "1.3"), At("b.c", 20)},
         {"20 alice Fix: a.c@1.3 b.c@1.2", "0 alice Fix: a.c@1.2"}},
        {"a file's revision in another author's set between keeps it held",
         {At("a.c", 0, "alice", "Fix", "1.2"), At("a.c", 10, "bob", "Fix", "1.3"),
          At("a.c", 20, "alice", "Fix", "1.4"), At("b.c", 30)},
         {"30 alice Fix: a.c@1.4 b.c@1.2", "10 bob Fix: a.c@1.3", "0 alice Fix: a.c@1.2"}},
        {"authors and messages apart, interleaved",
         {At("a.c", 0), At("b.c", 10, "bob"), At("c.c", 20), At("d.c", 30, "alice", "Fix\nmore"),
          At("e.c", 40, "alice", "fix")},
         {"40 alice fix: e.c@1.2", "30 alice Fix\nmore: d.c@1.2", "20 alice Fix: a.c@1.2 c.c@1.2",
          "10 bob Fix: b.c@1.2"}},
        {"sets that end at one second: the later begun first",
         {At("a.c", 0, "alice", "One"), At("b.c", 5, "bob", "Two"), At("c.c", 5, "alice", "One")},
         {"5 bob Two: b.c@1.2", "5 alice One: a.c@1.2 c.c@1.2"}},
        {"none", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(Described(GroupChangeSets(c.revisions)), c.sets);
        // Taken a revision a batch, grouped after each: the same sets in
        // the end, and the sets of each grouping unchanged by what came
        // after it (they show the revisions where the batches left them).
        ChangeSetGrouping grouping;
        std::vector<std::pair<std::vector<ChangeSet>, std::vector<std::string>>> earlier;
        for (const LoggedRevision& revision : c.revisions) {
            grouping.Add({revision});
            std::vector<ChangeSet> sets = grouping.Sets();
            std::vector<std::string> described = Described(sets);
            earlier.emplace_back(std::move(sets), std::move(described));
        }
        EXPECT_EQ(Described(grouping.Sets()), c.sets);
        EXPECT_EQ(grouping.Count(), c.revisions.size());
        for (const auto& [sets, described] : earlier)
            EXPECT_EQ(Described(sets), described);
    }
    const std::vector<ChangeSet> sets =
        GroupChangeSets({At("a.c", 0), At("b.c", 1000), At("c.c", 2000)});
    EXPECT_EQ(Described(ChangeSetsSince(sets, 1000)),
              (std::vector<std::string>{"2000 alice Fix: c.c@1.2", "1000 alice Fix: b.c@1.2"}));
}

// A large log taken in batches of any size, in no order of date, with
// many revisions of one second: the same sets as all at once, whether
// grouped between the batches or only at the end.
TEST(ChangeSetsTest, BatchesOfALargeLogGroupAsAllAtOnce)
{
    std::vector<LoggedRevision> revisions;
    for (int file = 0; file < 2000; ++file)
        for (int revision = 1; revision <= 6; ++revision)
            revisions.push_back(
                At("folder" + std::to_string(file % 37) + "/file" + std::to_string(file) + ".c",
                   // Sets of about 25 files, ten files checked in each second.
                   revision * 100000 + (file / 25) * 400 + (file % 25) / 10,
                   file % 50 < 25 ? "alice" : "bob", "Change " + std::to_string(revision % 3),
                   "1." + std::to_string(revision)));
    std::shuffle(revisions.begin(), revisions.end(), std::mt19937(7));
    const std::vector<std::string> whole = Described(GroupChangeSets(revisions));
    ASSERT_GT(whole.size(), 400u);
    for (const size_t batch : {size_t{1}, size_t{333}, size_t{5000}}) {
        for (const bool between : {false, true}) {
            SCOPED_TRACE(std::to_string(batch) + (between ? " grouped between" : ""));
            ChangeSetGrouping grouping;
            for (size_t at = 0; at < revisions.size(); at += batch) {
                const auto from = revisions.begin() + static_cast<std::ptrdiff_t>(at);
                grouping.Add({from, from + static_cast<std::ptrdiff_t>(
                                               std::min(batch, revisions.size() - at))});
                if (between && at % (batch * 7) == 0)
                    grouping.Sets();
            }
            EXPECT_EQ(Described(grouping.Sets()), whole);
        }
    }
}

// What a search looks through in each set, lowered (as the program's
// UTF-8 locale lowers letters), also after the sets grew by later batches.
TEST(ChangeSetsTest, SearchedTexts)
{
    const std::string before = setlocale(LC_CTYPE, nullptr);
    ASSERT_NE(setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    ChangeSetGrouping grouping;
    grouping.Add({At("sub/\xc3\x84pfel.c", 0, "Zo\xc3\xab", "Fix \xc3\x84\xc3\x96"),
                  At("B.c", 10, "bob", "Other")});
    std::vector<std::string> searched;
    std::vector<ChangeSet> sets = grouping.SearchableSets(searched);
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(searched,
              (std::vector<std::string>{"other\nbob\nb.c",
                                        "fix \xc3\xa4\xc3\xb6\nzo\xc3\xab\n\xc3\xa4pfel.c"}));
    grouping.Add(
        {At("A.c", 20, "Zo\xc3\xab", "Fix \xc3\x84\xc3\x96"), At("c.c", 30, "bob", "Other")});
    sets = grouping.SearchableSets(searched);
    EXPECT_EQ(searched,
              (std::vector<std::string>{"other\nbob\nb.c\nc.c",
                                        "fix \xc3\xa4\xc3\xb6\nzo\xc3\xab\na.c\n\xc3\xa4pfel.c"}));
    setlocale(LC_CTYPE, before.c_str());
}

namespace {

// A revision as compared with rlog: path, revision, date as rlog writes
// it, author, message.
using Seen = std::tuple<std::string, std::string, std::string, std::string, std::string>;

// Every revision rlog prints for the working file path, shown as name.
std::vector<Seen> RlogRevisions(const std::string& path, const std::string& name)
{
    const CapturedRun rlog = RunCaptured({"/usr/bin/rlog", path});
    EXPECT_EQ(rlog.status, 0) << rlog.err;
    std::vector<Seen> seen;
    std::istringstream lines(rlog.out);
    std::string line;
    // The whole line has to match, so the final .* takes in whatever rlog prints after the author,
    // such as the state and the line counts.
    const std::regex facts("date: ([0-9/ :]+);  author: ([^;]+);.*");
    while (std::getline(lines, line)) {
        // Searching backwards from position 0 can only match at the start, which makes this a
        // prefix test. It passes over the archive's header lines.
        if (line.rfind("revision ", 0) != 0)
            continue;
        // A locked revision has a tab and the locker after its number. Without a tab, find gives
        // npos, and npos - 9 is still a huge count that substr cuts to the end of the line.
        const std::string revision = line.substr(9, line.find('\t') - 9);
        std::getline(lines, line);
        std::smatch found;
        EXPECT_TRUE(std::regex_match(line, found, facts)) << line;
        // The matches point into line, so both texts must be copied out before the next getline
        // overwrites it.
        const std::string date = found[1].str(), author = found[2].str();
        std::string message;
        // The message runs to the dashes between revisions or the equals signs that end the
        // archive's log. Because its lines are consumed here, one that began with "revision "
        // would not be taken for a new entry.
        while (
            std::getline(lines, line) && line != "----------------------------" &&
            line !=
                "=============================================================================") {
            // rlog lists branches ahead of the message, so such a line is dropped only while no
            // message text has been gathered; later it counts as part of the message.
            if (line.rfind("branches:", 0) == 0 && message.empty())
                continue;
            // A blank line inside a message survives: "First", "" and "with a second paragraph"
            // join as "First\n\nwith a second paragraph".
            message += (message.empty() ? "" : "\n") + line;
        }
        seen.emplace_back(name, revision, date, author, message);
    }
    return seen;
}

// Formats in UTC, as rlog does by default, so the comparison doesn't depend on the machine's time
// zone.
std::string RlogDate(int64_t seconds)
{
    const time_t time = static_cast<time_t>(seconds);
    std::tm parts{};
    gmtime_r(&time, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y/%m/%d %H:%M:%S", &parts);
    return text;
}

// Builds a small tree with the real RCS tools in a temporary folder, then reads it back through
// ReadChangeLog. Tests check files in first and call Read afterwards.
class ChangeLogTest : public TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        // The slash at the end lets every relative path be appended directly.
        m_dir = Path("work") + "/";
        MakeDirectory(m_dir + "RCS");
        MakeDirectory(m_dir + "sub/RCS");
        // This folder gets no RCS subfolder, so ci puts the archive next to the working file.
        MakeDirectory(m_dir + "beside");
    }

    // Checks text in as the next revision of path. A first check-in needs no lock; a later one
    // names in lock the revision it builds on, and author must be the one who holds that lock.
    void CheckIn(const std::string& path, const std::string& text, const std::string& message,
                 const std::string& date, const std::string& author = TestUser,
                 const std::string& lock = "")
    {
        // This has to come before the write: co -f replaces the working file, and would overwrite
        // the new text if it ran second. Locking also leaves the file writable.
        if (!lock.empty())
            RunRcs({"co", "-q", "-f", "-l" + lock, m_dir + path}, author);
        WriteFile(m_dir + path, text);
        // -t- supplies an empty description so that ci doesn't ask for one, and -u leaves an
        // unlocked working copy behind.
        RunRcs({"ci", "-q", "-u", "-t-", "-d" + date, "-m" + message, m_dir + path}, author);
    }

    // A tree with archives in RCS folders and beside their files, a branch,
    // a message of several lines, an empty one and a file that exists only
    // in its archive.
    void MakeTree()
    {
        CheckIn("a.c", "one\n", "First\n\nwith a second paragraph", "2026/01/02 10:00:00");
        CheckIn("sub/b.c", "two\n", "First\n\nwith a second paragraph", "2026/01/02 10:01:00");
        CheckIn("a.c", "one more\n", "Second", "2026/01/03 09:00:00", TestUser, "1.1");
        // 1.1 already has the successor 1.2, so checking in on a lock of 1.1 starts a branch and
        // yields 1.1.1.1. The @ in the message is a character archives must write doubled.
        CheckIn("a.c", "on a branch\n", "On a branch @ home", "2026/01/04 09:00:00", OtherUser,
                "1.1");
        WriteFile(m_dir + "beside/c.c", "three\n");
        RunRcs({"ci", "-q", "-u", "-t-", "-d2026/01/05 08:00:00", "-m", m_dir + "beside/c.c"},
               TestUser);
        WriteFile(m_dir + "sub/gone.c", "gone\n");
        // Without -u, ci removes the working file, which leaves the archive alone.
        RunRcs({"ci", "-q", "-t-", "-d2026/01/06 08:00:00", "-mGone soon", m_dir + "sub/gone.c"},
               TestUser);
        WriteFile(m_dir + "plain.txt", "not versioned\n");
    }

    // Collects the batches in the order they are handed over. That order isn't part of what is
    // tested, so callers sort or group the result; problems may be null when unreadable archives
    // don't matter.
    std::vector<LoggedRevision> Read(bool subfolders, std::vector<std::string>* problems = nullptr)
    {
        std::vector<LoggedRevision> read;
        ChangeLogSteps steps;
        steps.stopped = [] { return false; };
        steps.subfolders = subfolders;
        steps.hand = [&read](std::vector<LoggedRevision> batch) {
            std::move(batch.begin(), batch.end(), std::back_inserter(read));
        };
        steps.unreadableArchive = [problems](const std::string& path, const std::string& archive) {
            if (problems)
                problems->push_back(path + " " + archive);
        };
        ReadChangeLog(m_dir, steps, 3);
        return read;
    }

    std::string m_dir;
};

} // namespace

// Every revision of every archive, trunk and branches, with the date,
// author and message rlog prints; each with the revision it was made from.
TEST_F(ChangeLogTest, ReadsEveryRevisionOfTheTreeAsRlogDoes)
{
    MakeTree();
    std::vector<Seen> expected;
    for (const char* name : {"a.c", "sub/b.c", "beside/c.c", "sub/gone.c"}) {
        const std::vector<Seen> file = RlogRevisions(m_dir + name, name);
        expected.insert(expected.end(), file.begin(), file.end());
    }
    std::vector<Seen> seen;
    std::map<std::string, std::string> from;
    for (const LoggedRevision& revision : Read(true)) {
        seen.emplace_back(revision.Path(), revision.revision, RlogDate(revision.date),
                          revision.author, revision.message);
        // The key includes the revision because a.c has three of them, each with its own origin.
        from[revision.Path() + "@" + revision.revision] = revision.from;
    }
    // rlog was asked file by file while the reader has its own order, so both sides are sorted
    // before they are compared.
    std::sort(expected.begin(), expected.end());
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, expected);
    // Three revisions of a.c and one each of the other three files. The fixed count also keeps two
    // empty lists from passing as equal.
    EXPECT_EQ(seen.size(), 6u);
    EXPECT_EQ(from, (std::map<std::string, std::string>{{"a.c@1.1", ""},
                                                        {"a.c@1.2", "1.1"},
                                                        {"a.c@1.1.1.1", "1.1"},
                                                        {"beside/c.c@1.1", ""},
                                                        {"sub/b.c@1.1", ""},
                                                        {"sub/gone.c@1.1", ""}}));

    // The folder's own files alone.
    std::vector<std::string> own;
    for (const LoggedRevision& revision : Read(false))
        own.push_back(revision.Path() + "@" + revision.revision);
    std::sort(own.begin(), own.end());
    EXPECT_EQ(own, (std::vector<std::string>{"a.c@1.1", "a.c@1.1.1.1", "a.c@1.2"}));
}

// An archive that cannot be read is named, and the others are read.
TEST_F(ChangeLogTest, AnArchiveThatCannotBeReadIsNamed)
{
    MakeTree();
    const std::string archive = m_dir + "sub/RCS/b.c,v";
    const std::string text = ReadFile(archive);
    // Cutting before "desc" keeps the head of the archive with its revision numbers and dates but
    // loses the messages and texts, so the file still starts like a proper archive.
    WriteFile(archive, text.substr(0, text.find("desc")));
    std::vector<std::string> problems;
    const std::vector<LoggedRevision> read = Read(true, &problems);
    EXPECT_EQ(problems, std::vector<std::string>{"sub/b.c " + archive});
    // The tree's six revisions less the single one of sub/b.c.
    EXPECT_EQ(read.size(), 5u);
    EXPECT_TRUE(std::none_of(read.begin(), read.end(),
                             [](const LoggedRevision& r) { return r.name == "b.c"; }));
}

// A set's patch makes the newer texts from the older ones, keywords
// expanded as co writes them, a file's first revision included.
TEST_F(ChangeLogTest, PatchOfASetMakesItsNewerTextsWithPatch)
{
    CheckIn("a.c", "$Id$\none\ntwo\nthree\n", "Start", "2026/02/01 10:00:00");
    CheckIn("a.c", "$Id$\none\n2\nthree\nfour\n", "Both", "2026/02/02 10:00:00", TestUser, "1.1");
    CheckIn("sub/b.c", "new\nfile\n", "Both", "2026/02/02 10:01:00");
    const std::vector<ChangeSet> sets = GroupChangeSets(Read(true));
    ASSERT_EQ(sets.size(), 2u);
    ASSERT_EQ(sets[0].files.size(), 2u);

    ToolSettings tools;
    tools.rcsDir = "/usr/bin";
    LocalWork work(tools);
    const ChangeSetPatch patch = MakeChangeSetPatch(work, m_dir, sets[0]);
    EXPECT_TRUE(patch.complete);
    EXPECT_EQ(patch.text.rfind("--- a.c\t2026-02-01 ", 0), 0u) << patch.text;
    EXPECT_NE(patch.text.find("+++ sub/b.c\t"), std::string::npos) << patch.text;

    const std::string older = Path("older");
    MakeDirectory(older);
    const auto co = [this](const std::string& revision, const std::string& name) {
        return RunCaptured({"/usr/bin/co", "-q", "-p" + revision, m_dir + name}).out;
    };
    WriteFile(older + "/a.c", co("1.1", "a.c"));
    WriteFile(older + "/changes.patch", patch.text);
    RunPlace place;
    place.folder = older;
    const CapturedRun applied =
        RunCaptured({"/bin/sh", "-c", "exec /usr/bin/patch -p0 -s < changes.patch"}, place);
    EXPECT_EQ(applied.status, 0) << applied.out << applied.err;
    EXPECT_EQ(ReadFile(older + "/a.c"), co("1.2", "a.c"));
    EXPECT_EQ(ReadFile(older + "/sub/b.c"), co("1.1", "sub/b.c"));
}
