// Tests of the rlog parser.

#include "RcsFiles.h"
#include "RevisionLog.h"
#include "TestEnvironment.h"

#include <random>
#include <set>
#include <sstream>

namespace {

using RevisionLogTest = TempDirTest;

// Splits at each newline as std::getline does, so a closing newline adds no empty line at the end.
// A line that is not valid UTF-8 becomes an empty string in wxString::FromUTF8, and that is how
// many of the random bytes in the mutation test reach the parser.
wxArrayString Lines(const std::string& text)
{
    wxArrayString lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.Add(wxString::FromUTF8(line));
    return lines;
}

// Flattens each row to five strings in a fixed order: revision, description, date, author, tags.
// The tests index them by number, so rows[1][4] is the tags of the second row, and changing the
// order here means changing every expectation.
std::vector<std::vector<std::string>> Rows(const RevisionLog& log)
{
    std::vector<std::vector<std::string>> rows;
    for (const RevisionLogRow& row : log.rows)
        rows.push_back({row.revision.utf8_string(), row.description.utf8_string(),
                        row.date.utf8_string(), row.author.utf8_string(), row.tags.utf8_string()});
    return rows;
}

// Keeps the order of the log's own list, so a comparison checks the order of the symbols too.
std::vector<std::string> Symbols(const RevisionLog& log)
{
    std::vector<std::string> symbols;
    for (const wxString& symbol : log.symbols)
        symbols.push_back(symbol.utf8_string());
    return symbols;
}

// One hand-written log with the rows, in the column order of Rows, and the symbols that must come
// out of it.
struct LogCase
{
    const char* title;
    const char* log;
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> symbols;
};

} // namespace

TEST_F(RevisionLogTest, HandMadeLogsGiveTheirRowsAndSymbols)
{
    // The date column is the first 16 characters after the label, so "2023/05/17 14:03:22" loses
    // its seconds, while the short "date: x;  author: a;" gives "x;  author: a;" whole. The author
    // is cut to 16 characters as well. In the symbols case, entries lacking a name, a revision or
    // a colon are dropped, and "two:  1.1" keeps one blank and tags no row.
    const LogCase cases[] = {
        {"lock note, date and author cut",
         "revision 1.2\tlocked by: alice;\n"
         "date: 2023/05/17 14:03:22;  author: a_very_long_author_name;  state: Exp;\n"
         "message\n"
         "----------------------------\n",
         {{"1.2", "message", "2023/05/17 14:03", "a_very_long_auth", ""}},
         {}},
        {"author without semicolon, case of keywords",
         "REVISION 1.1\nDate:   2023/05/17 14:03:22  author:   bob\n"
         "=============================================================================\n",
         {{"1.1", "", "2023/05/17 14:03", "bob", ""}},
         {}},
        {"symbols: two on one revision, a branch, blanks around the colon",
         "symbolic names:\n\trel1: 1.2\n\tfirst: 1.2\n\tbranchtag: 1.2.0.2\n"
         "\ttwo:  1.1\n\t:1.1\n\tnorev:\n\tnocolon\nkeyword substitution: kv\n"
         "revision 1.2\ndate: x;  author: a;\n-----\n"
         "revision 1.1\ndate: y;  author: b;\n-----\n",
         {{"1.2", "", "x;  author: a;", "a", "rel1, first"},
          {"1.1", "", "y;  author: b;", "b", ""}},
         {"rel1:1.2", "first:1.2", "branchtag:1.2.0.2", "two: 1.1"}},
        {"message lines: an empty middle line, a branches line",
         "revision 1.3\ndate: d;  author: a;\nbranches:  1.3.1;\nfirst\n\nthird\n"
         "----------------------------\n",
         {{"1.3", "branches:  1.3.1; first  third", "d;  author: a;", "a", ""}},
         {}},
        {"a message line of five dashes ends the entry early",
         "revision 1.2\ndate: d;  author: a;\nbefore\n----- cut here\nafter\nrevision 1.1\n"
         "date: e;  author: b;\n=====\n",
         {{"1.2", "before", "d;  author: a;", "a", ""}, {"1.1", "", "e;  author: b;", "b", ""}},
         {}},
        {"entry without separator, revision without number",
         "revision \ndate: d\nmessage\n",
         {{"", "", "d", "", ""}},
         {}},
        {"a count of revisions beyond reason",
         "total revisions: 5000000000;\tselected revisions: 5000000000\n"
         "revision 1.1\ndate: d;  author: a;\nmessage\n-----\n",
         {{"1.1", "message", "d;  author: a;", "a", ""}},
         {}},
        {"an empty symbols line ends the section",
         "symbolic names:\n\nrel: 1.1\n\ta: 1.1\n",
         {},
         {}},
    };
    for (const LogCase& c : cases) {
        SCOPED_TRACE(c.title);
        // Each log is parsed from scratch, and rows and symbols are compared separately, so one
        // failing case shows both results and the remaining cases still run.
        const RevisionLog log = ParseRevisionLog(Lines(c.log));
        EXPECT_EQ(Rows(log), c.rows);
        EXPECT_EQ(Symbols(log), c.symbols);
    }
}

// Builds a real archive step by step and compares rlog's output as parsed. The order of the
// commands matters: each check-in needs the lock taken by the step before it, and the revision
// numbers expected below follow from that order.
TEST_F(RevisionLogTest, RealLogOfABranchedTaggedFile)
{
    const std::string path = Path("notes.txt");
    WriteFile(path, "one\n");
    // Makes revision 1.1. With -l the file stays locked and writable, which lets the next ci store
    // 1.2 without a co in between.
    RunRcs({"ci", "-q", "-l", "-t-Notes", "-mFirst\n\nwith an empty line", path}, TestUser);
    AppendToFile(path, "two\n");
    // The message itself begins with five dashes, which the parser takes for the end of the entry,
    // so the description of 1.2 is expected to be empty below.
    RunRcs({"ci", "-q", "-u", "-m----- starts with dashes", path}, TestUser);
    // rlog lists the newest symbol first, so the expected list is these four in reverse. Two names
    // share 1.2 to show that tags are joined with a comma.
    RunRcs({"rcs", "-q", "-nREL_1:1.2", "-nstable:1.2", "-nold:1.1", "-nbranch:1.1.0.2", path},
           TestUser);
    // Locking 1.1 when 1.2 already exists makes the next ci start a branch, giving 1.1.1.1. The -f
    // overwrites the working file whatever its state.
    RunRcs({"co", "-q", "-f", "-l1.1", path}, TestUser);
    AppendToFile(path, "on a branch\n");
    RunRcs({"ci", "-q", "-u", "-mOn the branch", path}, TestUser);
    // A revision by a user with a long name, still locked, without message.
    const std::string longName = "a_very_long_author_name_indeed";
    RunRcs({"co", "-q", "-f", "-l1.2", path}, longName);
    AppendToFile(path, "three\n");
    // An empty -m makes rlog print its own placeholder text as the message. The -l keeps 1.3
    // locked by the long-named user, the one lock expected further down.
    RunRcs({"ci", "-q", "-l", "-m", path}, longName);

    const ToolResult rlog = RunProgram({"/usr/bin/rlog", path});
    ASSERT_EQ(rlog.status, 0) << rlog.output;
    const RevisionLog log = ParseRevisionLog(Lines(rlog.output));

    EXPECT_EQ(Symbols(log),
              (std::vector<std::string>{"branch:1.1.0.2", "old:1.1", "stable:1.2", "REL_1:1.2"}));
    const std::vector<std::vector<std::string>> rows = Rows(log);
    // rlog prints the trunk from the newest revision down and then the branches: 1.3, 1.2, 1.1,
    // 1.1.1.1. The indexes below rely on this order.
    ASSERT_EQ(rows.size(), 4u) << rlog.output;
    EXPECT_NE(rlog.output.find("revision 1.3\tlocked by: " + longName), std::string::npos);
    EXPECT_EQ(rows[0][0], "1.3");
    EXPECT_EQ(rows[0][1], "*** empty log message ***");
    EXPECT_EQ(rows[0][3], "a_very_long_auth");
    EXPECT_EQ(rows[1][0], "1.2");
    EXPECT_EQ(rows[1][1], "");
    EXPECT_EQ(rows[1][3], TestUser);
    EXPECT_EQ(rows[1][4], "stable, REL_1");
    // Sixteen characters are a date and time down to the minute, as in "2023/05/17 14:03". The
    // value depends on the clock, so only its length is checked.
    EXPECT_EQ(rows[1][2].size(), 16u);
    EXPECT_EQ(rows[2][0], "1.1");
    EXPECT_EQ(rows[2][4], "old");
    // The branches line is read as part of the message.
    EXPECT_EQ(rows[2][1], "branches:  1.1.1; First  with an empty line");
    EXPECT_EQ(rows[3][0], "1.1.1.1");
    EXPECT_EQ(rows[3][1], "On the branch");
    EXPECT_EQ(rows[3][4], "");

    // The messages as written, without the branches line.
    EXPECT_EQ(log.rows[2].message, "First\n\nwith an empty line");
    EXPECT_EQ(log.rows[0].message, "*** empty log message ***");
    EXPECT_EQ(log.head, "1.3");
    EXPECT_EQ(log.defaultBranch, "");
    ASSERT_EQ(log.locks.size(), 1u);
    // The lock's holder is the whole name, unlike the author column, which is cut to 16
    // characters.
    EXPECT_EQ(log.locks[0].holder, wxString(longName));
    EXPECT_EQ(log.locks[0].revision, "1.3");

    // Only now does the archive get a default branch; the first log had none. The co that follows
    // adds a second lock, held by another user.
    RunRcs({"rcs", "-q", "-b1.1.1", path}, TestUser);
    RunRcs({"co", "-q", "-f", "-l1.1.1.1", path}, TestUser);
    const ToolResult branched = RunProgram({"/usr/bin/rlog", path});
    const RevisionLog branchedLog = ParseRevisionLog(Lines(branched.output));
    EXPECT_EQ(branchedLog.defaultBranch, "1.1.1");
    EXPECT_EQ(log.keywordMode, "kv");
    RunRcs({"rcs", "-q", "-kkvl", path}, TestUser);
    EXPECT_EQ(ParseRevisionLog(Lines(RunProgram({"/usr/bin/rlog", "-h", path}).output)).keywordMode,
              "kvl");
    // Collected in a set, so the comparison does not depend on the order in which the locks are
    // listed.
    std::set<std::string> locks;
    for (const RevisionLock& lock : branchedLog.locks)
        locks.insert((lock.holder + ":" + lock.revision).utf8_string());
    EXPECT_EQ(locks,
              (std::set<std::string>{longName + ":1.3", std::string(TestUser) + ":1.1.1.1"}));
    EXPECT_EQ(Symbols(branchedLog), Symbols(log));

    // A name bound to the branch itself shows on the branch's first
    // revision; one bound, as CVS binds it, to a branch without revisions
    // shows nowhere.
    RunRcs({"rcs", "-q", "-nbranch-tmpfs:1.1.1", path}, TestUser);
    const RevisionLog named = ParseRevisionLog(Lines(RunProgram({"/usr/bin/rlog", path}).output));
    const std::vector<std::vector<std::string>> namedRows = Rows(named);
    ASSERT_EQ(namedRows.size(), 4u);
    EXPECT_EQ(namedRows[3][0], "1.1.1.1");
    EXPECT_EQ(namedRows[3][4], "branch-tmpfs");
    EXPECT_EQ(namedRows[2][4], "old");
}

// Damages a small valid log at random. Beyond the parser returning normally, the only promise
// checked is that date and author never exceed 16 characters, whatever the text has become.
TEST_F(RevisionLogTest, MutatedLogsNeverBreakTheParser)
{
    const std::string log =
        "RCS file: RCS/a,v\nhead: 1.2\nsymbolic names:\n\trel: 1.2\n\tx: 1.1\n"
        "description:\nd\n----------------------------\nrevision 1.2\tlocked by: me;\n"
        "date: 2023/05/17 14:03:22;  author: me;  state: Exp;  lines: +1 -0\nmsg\n"
        "----------------------------\nrevision 1.1\ndate: 2023/05/16 10:00:00;  author: you;\n"
        "Initial revision\n=====================\n";
    // The fixed seed gives the same 2000 logs on every run, so a failure can be repeated.
    std::mt19937 random(42);
    for (int round = 0; round < 2000; ++round) {
        std::string mutated = log;
        for (int edit = 0; edit < 4; ++edit) {
            // The added one allows a position just past the end, which erase, insert and substr
            // all accept, and keeps the divisor above zero once an earlier edit has emptied the
            // text.
            const size_t at = random() % (mutated.size() + 1);
            switch (random() % 3) {
            case 0:
                mutated.erase(at, random() % 8);
                break;
            case 1:
                // Any byte value can come up, including a newline that splits a line, a NUL, or a
                // byte that breaks the UTF-8 of its line.
                mutated.insert(at, 1, static_cast<char>(random() % 256));
                break;
            default:
                mutated = mutated.substr(0, at);
                // Cuts the log off at this position, possibly in the middle of a keyword. At
                // position 0 nothing is left, and later edits work on an empty text.
                break;
            }
        }
        const RevisionLog parsed = ParseRevisionLog(Lines(mutated));
        for (const RevisionLogRow& row : parsed.rows) {
            EXPECT_LE(row.date.length(), 16u);
            EXPECT_LE(row.author.length(), 16u);
        }
    }
}
