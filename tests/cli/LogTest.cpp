// kestrow-cli log, run as a process on archives the real RCS tools made:
// the change sets of a tree, as JSON a script reads and as plain text, the
// choice of folders and times, and its errors.

#include "RcsFiles.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

// A change set as the program wrote it.
struct Set
{
    std::string date, author, message;
    std::vector<std::pair<std::string, std::string>> files; // path, revision

    bool operator==(const Set& other) const
    {
        return date == other.date && author == other.author && message == other.message &&
               files == other.files;
    }
};

std::ostream& operator<<(std::ostream& out, const Set& set)
{
    out << "{" << set.date << " | " << set.author << " | " << set.message << " |";
    for (const auto& file : set.files)
        out << " " << file.first << "@" << file.second;
    return out << "}";
}

std::vector<std::string> Values(const std::string& text)
{
    std::vector<std::string> values;
    size_t from = 0;
    for (size_t at; (at = text.find('\0', from)) != std::string::npos; from = at + 1)
        values.push_back(text.substr(from, at - from));
    EXPECT_EQ(from, text.size()) << "the last value is not ended";
    return values;
}

class CliLogTest : public TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        m_dir = Path("work");
        MakeDirectory(m_dir + "/RCS");
        MakeDirectory(m_dir + "/sub/RCS");
    }

    std::string File(const std::string& name) const { return m_dir + "/" + name; }

    void CheckIn(const std::string& name, const std::string& date, const std::string& author,
                 const std::string& message)
    {
        const std::string path = File(name);
        const size_t slash = path.rfind('/');
        if (PathExists(path.substr(0, slash) + "/RCS/" + path.substr(slash + 1) + ",v"))
            RunRcs({"co", "-q", "-f", "-l", path}, author);
        AppendToFile(path, date + "\n");
        RunRcs({"ci", "-q", "-u", "-t-", "-d" + date, "-m" + message, path}, author);
    }

    // Six check-ins that make four sets: two files of alice's within two
    // minutes, one in a folder below; two of bob's within four minutes,
    // one with a name that is not UTF-8; bob's third, too late for them;
    // alice's message again, days later.
    void MakeHistory()
    {
        CheckIn("a.conf", "2026/03/01 10:00:00", TestUser, Ports);
        CheckIn("sub/b.conf", "2026/03/01 10:02:00", TestUser, Ports);
        CheckIn("a.conf", "2026/03/02 09:00:00", OtherUser, "Tune");
        CheckIn("not\xff utf8.conf", "2026/03/02 09:04:00", OtherUser, "Tune");
        CheckIn("line\nbreak.conf", "2026/03/02 09:30:00", OtherUser, "Tune");
        CheckIn("sub/b.conf", "2026/03/05 12:00:00", TestUser, Ports);
    }

    CapturedRun Cli(std::vector<std::string> words) const
    {
        words.insert(words.begin(), KESTROW_CLI);
        RunPlace place;
        place.folder = m_dir;
        place.unset = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
        place.env = {{"LC_ALL", "C"}};
        return RunCaptured(words, place);
    }

    // The sets of JSON lines, read as a script reads them.
    std::vector<Set> JsonSets(const std::string& lines) const
    {
        const std::string file = m_temp + "/sets.json";
        WriteFile(file, lines);
        const CapturedRun read = RunCaptured(
            {"/bin/sh", "-c", "exec /usr/bin/python3 \"$0\" < \"$1\"", KESTROW_LOG_JSON, file});
        EXPECT_EQ(read.status, 0) << read.err;
        const std::vector<std::string> values = Values(read.out);
        std::vector<Set> sets;
        for (size_t i = 0; i + 4 <= values.size();) {
            Set set{values[i], values[i + 1], values[i + 2], {}};
            const size_t files = std::stoul(values[i + 3]);
            i += 4;
            for (size_t f = 0; f < files && i + 2 <= values.size(); ++f, i += 2)
                set.files.emplace_back(values[i], values[i + 1]);
            sets.push_back(set);
        }
        return sets;
    }

    static constexpr const char* Ports = "Ports\n\nfor the proxy";
    std::string m_dir;
};

} // namespace

// The sets newest first, each file with its revision, sorted by path;
// without -r the folder's own files alone; --since from a time on; a file
// or a folder named, under the path given.
TEST_F(CliLogTest, LogGroupsTheTreesRevisionsIntoChangeSets)
{
    MakeHistory();
    const Set latest{"2026-03-05T12:00:00Z", TestUser, Ports, {{"sub/b.conf", "1.2"}}};
    const Set late{"2026-03-02T09:30:00Z", OtherUser, "Tune", {{"line\nbreak.conf", "1.1"}}};
    const Set tune{"2026-03-02T09:04:00Z",
                   OtherUser,
                   "Tune",
                   {{"a.conf", "1.2"}, {"not\xff utf8.conf", "1.1"}}};
    const Set first{
        "2026-03-01T10:02:00Z", TestUser, Ports, {{"a.conf", "1.1"}, {"sub/b.conf", "1.1"}}};
    const std::string dir = m_dir + "/";
    const struct
    {
        std::vector<std::string> words;
        std::vector<Set> sets;
    } cases[] = {
        {{"log", "-r", "--json"}, {latest, late, tune, first}},
        {{"log", "--json"},
         {late, tune, {"2026-03-01T10:00:00Z", TestUser, Ports, {{"a.conf", "1.1"}}}}},
        {{"log", "--json", "-r", "--since=2026-03-02T09:04"}, {latest, late, tune}},
        {{"log", "--json", "-r", "--since", "2026-03-02T09:04:01"}, {latest, late}},
        {{"log", "--json", "--since=2026-03-06"}, {}},
        {{"log", "--json", File("a.conf")},
         {{"2026-03-02T09:00:00Z", OtherUser, "Tune", {{File("a.conf"), "1.2"}}},
          {"2026-03-01T10:00:00Z", TestUser, Ports, {{File("a.conf"), "1.1"}}}}},
        {{"log", "--json", "-r", dir + "sub"},
         {{latest.date, TestUser, Ports, {{dir + "sub/b.conf", "1.2"}}},
          {"2026-03-01T10:02:00Z", TestUser, Ports, {{dir + "sub/b.conf", "1.1"}}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.words));
        const CapturedRun run = Cli(c.words);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(JsonSets(run.out), c.sets) << run.out;
    }
}

// The plain form: a set as rlog writes a revision, its files below it.
TEST_F(CliLogTest, PlainLogReadsLikeRlog)
{
    MakeHistory();
    const CapturedRun run = Cli({"log", "-r", "--since=2026-03-02"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, std::string("----------------------------\n"
                                   "date: 2026/03/05 12:00:00;  author: ") +
                           TestUser +
                           ";  files: 1\n"
                           "Ports\n\nfor the proxy\n"
                           "  1.2  sub/b.conf\n"
                           "----------------------------\n"
                           "date: 2026/03/02 09:30:00;  author: " +
                           OtherUser +
                           ";  files: 1\n"
                           "Tune\n"
                           "  1.1  line\nbreak.conf\n"
                           "----------------------------\n"
                           "date: 2026/03/02 09:04:00;  author: " +
                           OtherUser +
                           ";  files: 2\n"
                           "Tune\n"
                           "  1.2  a.conf\n"
                           "  1.1  not\xff utf8.conf\n"
                           "=========================================================="
                           "===================\n");
}

// Words it does not take and paths it cannot read: one line on standard
// error, status 2, nothing on standard output. A damaged archive is named
// and the rest listed.
TEST_F(CliLogTest, ErrorsAreOneLineAndStatusTwo)
{
    MakeHistory();
    const struct
    {
        std::vector<std::string> words;
        std::string error;
    } cases[] = {
        {{"log", "--since=2026-02-30"},
         "--since takes YYYY-MM-DD, YYYY-MM-DDTHH:MM or YYYY-MM-DDTHH:MM:SS, not 2026-02-30"},
        {{"log", "--since=2026-03-01 10:00"},
         "--since takes YYYY-MM-DD, YYYY-MM-DDTHH:MM or YYYY-MM-DDTHH:MM:SS, not 2026-03-01 10:00"},
        {{"log", "--since"}, "the option --since needs a value"},
        {{"log", "--json=yes"}, "the option --json takes no value"},
        {{"log", "--jsn"}, "unknown option --jsn"},
        {{"log", "-x"}, "unknown option -x"},
        {{"log", "nowhere"}, "nowhere: No such file or directory"},
        {{"log", ""}, "an empty path names no file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.words));
        const CapturedRun run = Cli(c.words);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "kestrow-cli: " + c.error + "\n");
    }

    const std::string archive = m_dir + "/sub/RCS/b.conf,v";
    const std::string text = ReadFile(archive);
    WriteFile(archive, text.substr(0, text.find("desc")));
    const CapturedRun damaged = Cli({"log", "-r", "--json"});
    EXPECT_EQ(damaged.status, 2);
    EXPECT_EQ(damaged.err, "kestrow-cli: cannot read the archive of sub/b.conf\n");
    EXPECT_EQ(JsonSets(damaged.out).size(), 3u) << damaged.out;
}
