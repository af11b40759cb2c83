// kestrow-cli status, run as a process on archives the real RCS tools
// made: what it lists agrees with rcsdiff, co and rlog, in every form and
// under every filter, and it fails plainly.

#include "JsonText.h"
#include "RcsFiles.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <regex>
#include <sstream>
#include <sys/stat.h>
#include <utime.h>

namespace {

// One listed file as the program wrote it; "(null)" stands for JSON's
// null, "" for an empty field of -z (which gives no reason).
struct Record
{
    std::string path, status, revision, locker, reason = "(null)", lockRevision = "(null)";

    bool operator==(const Record& other) const
    {
        return path == other.path && status == other.status && revision == other.revision &&
               locker == other.locker && reason == other.reason &&
               lockRevision == other.lockRevision;
    }
};

std::ostream& operator<<(std::ostream& out, const Record& r)
{
    return out << "{" << r.path << " | " << r.status << " | " << r.revision << " | " << r.locker
               << " | " << r.reason << " | " << r.lockRevision << "}";
}

std::vector<std::string> SplitAt(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    size_t from = 0;
    for (size_t at; (at = text.find(separator, from)) != std::string::npos; from = at + 1)
        parts.push_back(text.substr(from, at - from));
    EXPECT_EQ(from, text.size()) << "the last record is not ended";
    return parts;
}

// The values of JSON lines as a script reads them: through Python's json,
// strings encoded back with surrogate escapes. The lines pass through a
// file in folder.
std::vector<std::string> JsonValues(const std::string& lines, const std::string& folder)
{
    const std::string file = folder + "/lines.json";
    WriteFile(file, lines);
    const CapturedRun read = RunCaptured(
        {"/bin/sh", "-c", "exec /usr/bin/python3 \"$0\" < \"$1\"", KESTROW_JSON_BYTES, file});
    unlink(file.c_str());
    EXPECT_EQ(read.status, 0) << read.err;
    return SplitAt(read.out, '\0');
}

std::vector<Record> JsonRecords(const std::string& lines, const std::string& folder)
{
    const std::vector<std::string> values = JsonValues(lines, folder);
    std::vector<Record> records;
    for (size_t i = 0; i + 6 <= values.size(); i += 6)
        records.push_back(
            {values[i], values[i + 1], values[i + 2], values[i + 3], values[i + 4], values[i + 5]});
    EXPECT_EQ(values.size() % 6, 0u);
    return records;
}

// The -z form: four fields a record, the path last, so that a tab in a name
// stays in the path.
std::vector<Record> NulRecords(const std::string& output)
{
    std::vector<Record> records;
    for (const std::string& record : SplitAt(output, '\0')) {
        const size_t a = record.find('\t'), b = record.find('\t', a + 1),
                     c = record.find('\t', b + 1);
        EXPECT_NE(c, std::string::npos) << record;
        if (c == std::string::npos)
            continue;
        records.push_back({record.substr(c + 1), record.substr(0, a),
                           record.substr(a + 1, b - a - 1), record.substr(b + 1, c - b - 1)});
    }
    return records;
}

std::vector<std::string> PathsOf(const std::vector<Record>& records)
{
    std::vector<std::string> paths;
    for (const Record& r : records)
        paths.push_back(r.path);
    return paths;
}

class CliStatusTest : public TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        m_dir = Path("work");
        MakeDirectory(m_dir);
    }

    std::string File(const std::string& name) const { return m_dir + "/" + name; }

    // Runs kestrow-cli with the words, in the work folder, in English
    // unless the place says otherwise.
    CapturedRun Cli(std::vector<std::string> words, RunPlace place = {}) const
    {
        words.insert(words.begin(), KESTROW_CLI);
        if (place.folder.empty())
            place.folder = m_dir;
        place.unset.insert(place.unset.end(), {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"});
        place.env.insert(place.env.begin(), {"LC_ALL", "C"});
        return RunCaptured(words, place);
    }

    // A vendor import: the trunk's 1.1, the vendor's releases on the default
    // branch 1.1.1, which co checks out.
    void MakeDefaultBranch(const std::string& name)
    {
        const std::string path = File(name);
        WriteFile(path, "vendor 1\n");
        RunRcs({"ci", "-q", "-l", "-t-", "-mImport", path}, TestUser);
        WriteFile(path, "vendor 2 $Revision$\n");
        RunRcs({"ci", "-q", "-l", "-r1.1.1", "-mRelease 2", path}, TestUser);
        RunRcs({"rcs", "-q", "-u1.1.1.1", path}, TestUser);
        RunRcs({"rcs", "-q", "-b1.1.1", path}, TestUser);
        RunRcs({"co", "-q", "-f", "-u", path}, TestUser);
    }

    // Every state the window knows, in the work folder.
    void MakeEveryCase()
    {
        MakeRcsFiles(m_dir, {{"binary.png", FileState::Binary},
                             {"changed.c", FileState::ChangedUnlocked},
                             {"edited.c", FileState::LockedChanged},
                             {"gone.c", FileState::Missing},
                             {"keywords.c", FileState::Unmodified, "$Id$\n$Revision$\ntext\n"},
                             {"line\nbreak.c", FileState::Unmodified},
                             {"mine.c", FileState::LockedUnchanged},
                             {"new.txt", FileState::NotVersioned},
                             {"not\xff utf8.c", FileState::Unmodified},
                             {"oldlock.c", FileState::LockedChanged},
                             {"plain.c", FileState::Unmodified},
                             {"stale.c", FileState::Unmodified},
                             {"theirs.c", FileState::LockedByOther},
                             {"busy.c", FileState::Unmodified},
                             {"damaged.c", FileState::Unmodified}});
        MakeDefaultBranch("vendor.c");
        // Checked out for work on 1.1 after 1.2, and edited.
        RunRcs({"ci", "-q", "-u", "-mSecond", File("oldlock.c")}, TestUser);
        RunRcs({"co", "-q", "-f", "-l1.1", File("oldlock.c")}, TestUser);
        AppendToFile(File("oldlock.c"), "work on 1.1\n");
        // Left at 1.1 when 1.2 was checked in elsewhere.
        const std::string first = ReadFile(File("stale.c"));
        RunRcs({"co", "-q", "-l", File("stale.c")}, TestUser);
        AppendToFile(File("stale.c"), "second\n");
        RunRcs({"ci", "-q", "-u", "-mSecond", File("stale.c")}, TestUser);
        WriteFile(File("stale.c"), first);
        const std::string lockFile = File("RCS/,busy.c,");
        WriteFile(lockFile, "");
        const struct utimbuf longAgo = {time(nullptr) - 300, time(nullptr) - 300};
        utime(lockFile.c_str(), &longAgo);
        const std::string damaged = ReadFile(File("RCS/damaged.c,v"));
        WriteFile(File("RCS/damaged.c,v"), damaged.substr(0, damaged.rfind("text\n")));
    }

    // The revision co checks out, as co names it.
    std::string CoRevision(const std::string& path) const
    {
        const CapturedRun co =
            RunCaptured({"/usr/bin/co", "-p", path}, {{{"LOGNAME", TestUser}}, {}, ""});
        std::smatch found;
        return std::regex_search(co.err, found, std::regex("revision ([0-9.]+)")) ? found[1].str()
                                                                                  : "(none)";
    }

    // Who holds the lock on that revision, as rlog says; "(null)" for nobody.
    std::string RlogLocker(const std::string& path, const std::string& revision) const
    {
        const std::string log = RunCaptured({"/usr/bin/rlog", "-h", path}).out;
        std::smatch found;
        const std::regex lock(
            "\t([^:\n]+): " + std::regex_replace(revision, std::regex("\\."), "\\.") + "\n");
        return std::regex_search(log, found, lock) ? found[1].str() : "(null)";
    }

    // Whether rcsdiff finds the working file as co would write it.
    bool RcsdiffSame(const std::string& path) const
    {
        return RunCaptured({"/usr/bin/rcsdiff", "-q", path}, {{{"LOGNAME", TestUser}}, {}, ""})
                   .status == 0;
    }

    std::string m_dir;
};

struct Expected
{
    const char* name;
    const char* status;
    const char* revision;
    const char* locker;
    const char* reason = "(null)";
    const char* lockRevision = "(null)";
};

const Expected EveryCase[] = {
    {"binary.png", "Unmodified", "1.1", "(null)"},
    {"busy.c", "Archive busy", "1.1", "(null)"},
    {"changed.c", "Updated on server", "1.1", "(null)", "changed without a lock"},
    {"damaged.c", "failure", "1.1", "(null)", "the archive ends before the text of revision 1.1"},
    {"edited.c", "Locally changed", "1.1", TestUser, "(null)", "1.1"},
    {"gone.c", "Missing", "1.1", "(null)"},
    {"keywords.c", "Unmodified", "1.1", "(null)"},
    {"line\nbreak.c", "Unmodified", "1.1", "(null)"},
    {"mine.c", "Unmodified", "1.1", TestUser, "(null)", "1.1"},
    {"new.txt", "Not versioned", "(null)", "(null)"},
    {"not\xff utf8.c", "Unmodified", "1.1", "(null)"},
    {"oldlock.c", "Locally changed", "1.2", TestUser, "(null)", "1.1"},
    {"plain.c", "Unmodified", "1.1", "(null)"},
    {"stale.c", "Updated on server", "1.2", "(null)",
     "newer revision 1.2 checked in; your file is 1.1"},
    {"theirs.c", "Unmodified", "1.1", OtherUser, "(null)", "1.1"},
    {"vendor.c", "Unmodified", "1.1.1.1", "(null)"},
};

} // namespace

// The JSON form lists every case as the window would, and each agrees
// with the tools: the revision co checks out, the lock rlog names on it,
// and whether rcsdiff finds a difference.
TEST_F(CliStatusTest, StatusOfEveryCaseAgreesWithRcsdiffCoAndRlog)
{
    MakeEveryCase();
    const CapturedRun run = Cli({"status", "--json", m_dir});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::vector<Record> records = JsonRecords(run.out, m_temp);
    ASSERT_EQ(records.size(), std::size(EveryCase)) << run.out;
    for (size_t i = 0; i < records.size(); ++i) {
        const Expected& c = EveryCase[i];
        SCOPED_TRACE(c.name);
        const std::string path = File(c.name);
        EXPECT_EQ(records[i],
                  (Record{path, c.status, c.revision, c.locker, c.reason, c.lockRevision}));
        const std::string status = c.status;
        if (status == "failure" || status == "Not versioned" || status == "Archive busy")
            continue;
        EXPECT_EQ(records[i].revision, CoRevision(path));
        const bool locked = records[i].lockRevision != "(null)";
        EXPECT_EQ(records[i].locker,
                  RlogLocker(path, locked ? records[i].lockRevision : records[i].revision));
        if (status != "Missing") {
            EXPECT_EQ(status == "Unmodified", RcsdiffSame(path));
        }
    }
}

// The three forms say the same of each file: -z in English with empty
// fields, the plain lines in aligned columns, and a file named alone is
// listed under the path given, one that exists only in its archive too.
TEST_F(CliStatusTest, PlainAndNulFormsSayWhatJsonSays)
{
    MakeEveryCase();
    std::vector<Record> json = JsonRecords(Cli({"status", "--json"}).out, m_temp);
    for (Record& r : json) {
        r.reason = "(null)";
        if (r.lockRevision != "(null)" && r.lockRevision != r.revision)
            r.locker += " (" + r.lockRevision + ")";
        r.lockRevision = "(null)";
    }
    const CapturedRun nul = Cli({"status", "-z"});
    ASSERT_EQ(nul.status, 0) << nul.err;
    std::vector<Record> fromNul = NulRecords(nul.out);
    for (Record& r : fromNul) {
        r.revision = r.revision.empty() ? "(null)" : r.revision;
        r.locker = r.locker.empty() ? "(null)" : r.locker;
    }
    EXPECT_EQ(fromNul, json);
    EXPECT_EQ(json.front().path, "binary.png") << "no path given: the names alone";

    const CapturedRun plain = Cli({"status"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    const std::string expectedStart[] = {
        "Unmodified         1.1   -         binary.png\n",
        "Archive busy       1.1   -         busy.c\n",
        "Updated on server  1.1   -         changed.c  (changed without a lock)\n",
        "failure            1.1   -         damaged.c  "
        "(the archive ends before the text of revision 1.1)\n",
        "Locally changed    1.1   kestrowtester  edited.c\n",
    };
    std::string start;
    for (const std::string& line : expectedStart)
        start += line;
    EXPECT_EQ(plain.out.substr(0, start.size()), start);
    EXPECT_NE(plain.out.find("Locally changed    1.2   kestrowtester (1.1)  oldlock.c\n"),
              std::string::npos)
        << "a lock on another revision names it:\n"
        << plain.out;
    EXPECT_NE(plain.out.find("Unmodified         1.1.1.1  -                    vendor.c\n"),
              std::string::npos)
        << "the columns widen for longer values:\n"
        << plain.out;

    const CapturedRun single = Cli({"status", "--json", "gone.c", File("edited.c"), "new.txt"});
    ASSERT_EQ(single.status, 0) << single.err;
    EXPECT_EQ(JsonRecords(single.out, m_temp),
              (std::vector<Record>{
                  {"gone.c", "Missing", "1.1", "(null)"},
                  {File("edited.c"), "Locally changed", "1.1", TestUser, "(null)", "1.1"},
                  {"new.txt", "Not versioned", "(null)", "(null)"}}));
}

// Each filter lists what the window's Show choice of that name shows.
TEST_F(CliStatusTest, EachFilterListsWhatItsShowChoiceShows)
{
    MakeEveryCase();
    const struct
    {
        const char* option;
        std::vector<std::string> names;
    } cases[] = {
        {"--changed", {"changed.c", "edited.c", "gone.c", "oldlock.c", "stale.c"}},
        {"--locked", {"edited.c", "mine.c", "oldlock.c", "theirs.c"}},
        {"--mine", {"edited.c", "mine.c", "oldlock.c"}},
        {"--others", {"theirs.c"}},
        {"--unversioned", {"new.txt"}},
        {"--versioned",
         {"binary.png", "busy.c", "changed.c", "damaged.c", "edited.c", "gone.c", "keywords.c",
          "line\nbreak.c", "mine.c", "not\xff utf8.c", "oldlock.c", "plain.c", "stale.c",
          "theirs.c", "vendor.c"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        const CapturedRun run = Cli({"status", "-z", c.option});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(PathsOf(NulRecords(run.out)), c.names);
    }
}

// --exit-code says whether anything was listed: the cron check of a tree.
TEST_F(CliStatusTest, ExitCodeSaysWhetherAFileWasListed)
{
    MakeRcsFiles(m_dir + "/clean", {{"a.c", FileState::Unmodified}});
    MakeRcsFiles(m_dir + "/busy/deep", {{"b.c", FileState::LockedChanged}});
    const struct
    {
        std::vector<std::string> words;
        int status;
        std::string output;
    } cases[] = {
        {{"status", "-r", "--changed", "--exit-code", "."}, 1, "./busy/deep/b.c"},
        {{"status", "-r", "--changed", "--exit-code", "clean"}, 0, ""},
        {{"status", "--changed", "--exit-code", "busy"}, 0, ""},
        {{"status", "-r", "--changed", "."}, 0, "./busy/deep/b.c"},
        {{"status", "-r", "--exit-code", "clean"}, 1, "clean/a.c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words[3] + " " + c.words.back());
        std::vector<std::string> words = c.words;
        words.insert(words.begin() + 1, "-z");
        const CapturedRun run = Cli(words);
        EXPECT_EQ(run.status, c.status) << run.err;
        const std::vector<std::string> paths = PathsOf(NulRecords(run.out));
        EXPECT_EQ(paths.empty() ? std::string() : paths.front(), c.output);
    }
}

// Every refusal is one line on standard error naming what is wrong, exit
// status 2, and nothing on standard output.
TEST_F(CliStatusTest, ErrorsAreOneLineAndStatusTwo)
{
    MakeRcsFiles(m_dir, {{"plain.c", FileState::Unmodified}});
    MakeDirectory(File("closed"));
    chmod(File("closed").c_str(), 0);
    const struct
    {
        std::vector<std::string> words;
        std::string error;
    } cases[] = {
        {{}, "a command is needed; try kestrow-cli --help"},
        {{"stat"}, "unknown command stat; try kestrow-cli --help"},
        {{"status", "--bogus"}, "unknown option --bogus"},
        {{"status", "-q"}, "unknown option -q"},
        {{"status", "--json=yes"}, "the option --json takes no value"},
        {{"status", "--json", "-z"}, "give --json or -z, not both"},
        {{"status", "--mine", "--others"},
         "give one of --changed, --locked, --mine, --others, --unversioned and --versioned"},
        {{"status", "plain.c", "absent.c"}, "absent.c: No such file or directory"},
        {{"status", "plain.c/"}, "plain.c/: Not a directory"},
        {{"status", ""}, "an empty path names no file"},
        {{"status", "-r", "closed"}, "closed: Permission denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        // Root's power to read any folder set aside, as for any other user.
        std::vector<std::string> words = {"--bounding-set=-dac_override,-dac_read_search",
                                          KESTROW_CLI};
        words.insert(words.end(), c.words.begin(), c.words.end());
        words.insert(words.begin(), "/usr/bin/setpriv");
        const CapturedRun run =
            RunCaptured(words, {{{"LC_ALL", "C"}}, {"LANGUAGE", "LANG"}, m_dir});
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "kestrow-cli: " + c.error + "\n");
    }
}

// A folder of a tree that cannot be read is named, and the rest is listed
// in the window's order: a folder's files, then its folders by name, with
// archive folders and other systems' folders left out.
TEST_F(CliStatusTest, TreeIsListedInOrderPastAFolderThatCannotBeRead)
{
    MakeRcsFiles(m_dir, {{"z.c", FileState::Unmodified}, {"a.c", FileState::Unmodified}});
    MakeRcsFiles(File("b"), {{"x.c", FileState::LockedChanged}});
    MakeRcsFiles(File("a"), {{"y.c", FileState::Unmodified}});
    MakeRcsFiles(File("a/closed"), {{"hidden.c", FileState::Unmodified}});
    MakeDirectory(File(".git"));
    WriteFile(File(".git/config"), "x\n");
    chmod(File("a/closed").c_str(), 0);

    const CapturedRun run =
        RunCaptured({"/usr/bin/setpriv", "--bounding-set=-dac_override,-dac_read_search",
                     KESTROW_CLI, "status", "-z", "-r"},
                    {{{"LC_ALL", "C"}}, {"LANGUAGE", "LANG"}, m_dir});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "kestrow-cli: cannot read the folder a/closed: Permission denied\n");
    EXPECT_EQ(PathsOf(NulRecords(run.out)),
              (std::vector<std::string>{"a.c", "z.c", "a/y.c", "b/x.c"}));
}

// Names are bytes: tabs, line breaks, quotes, backslashes, control
// characters and bytes that are not UTF-8 come back byte for byte from
// -z, and from --json as a script decodes it.
TEST_F(CliStatusTest, NamesComeBackByteForByte)
{
    const std::vector<std::string> names = {"back\\slash",
                                            "line\nbreak",
                                            "not\xc3(utf8",
                                            "quote\"d",
                                            "tab\there",
                                            "\x01"
                                            "control",
                                            "\xc3\xa9t\xc3\xa9",
                                            "\xed\xa0\x80surrogate",
                                            "\xff\xfe"};
    for (const std::string& name : names)
        WriteFile(File(name), "text\n");
    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end());

    const CapturedRun nul = Cli({"status", "-z", "."});
    ASSERT_EQ(nul.status, 0) << nul.err;
    std::vector<std::string> expected;
    for (const std::string& name : sorted)
        expected.push_back("./" + name);
    EXPECT_EQ(PathsOf(NulRecords(nul.out)), expected);

    const CapturedRun json = Cli({"status", "--json", "."});
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_EQ(PathsOf(JsonRecords(json.out, m_temp)), expected);
    EXPECT_NE(json.out.find("\"./\\udcff\\udcfe\""), std::string::npos) << json.out;
}

// Mutated names of every kind, written as JSON strings, decode to the same
// bytes in Python; the writer stays within its input on any bytes (the
// sanitizers' build runs this too).
class JsonTextTest : public TempDirTest
{
};

TEST_F(JsonTextTest, MutatedNamesDecodeToTheSameBytes)
{
    const std::vector<std::string> seeds = {"plain.c",          "\xc3\xa9t\xc3\xa9", "\xe2\x82\xac",
                                            "\xf0\x9f\x98\x80", "\xed\x9f\xbf",      "\xef\xbf\xbf",
                                            "\xf4\x8f\xbf\xbf", "a\"b\\c\n\t\r\x7f"};
    std::mt19937 random(20261218);
    std::vector<std::string> inputs = seeds;
    for (int round = 0; round < 4000; ++round) {
        std::string text = seeds[random() % seeds.size()];
        for (int edits = 1 + static_cast<int>(random() % 4); edits > 0; --edits) {
            const size_t at = text.empty() ? 0 : random() % (text.size() + 1);
            // Any byte a name can hold: all but NUL.
            const char byte = static_cast<char>(1 + random() % 255);
            switch (random() % 3) {
            case 0:
                text.insert(at, 1, byte);
                break;
            case 1:
                if (at < text.size())
                    text[at] = byte;
                break;
            default:
                text = text.substr(0, at);
                break;
            }
        }
        inputs.push_back(text);
    }
    std::string lines;
    for (const std::string& input : inputs) {
        std::string json;
        AppendJsonString(json, input);
        ASSERT_EQ(json.find('\n'), std::string::npos);
        lines += json + "\n";
    }
    EXPECT_EQ(JsonValues(lines, m_temp), inputs);
}

// Without any display, the program lists as usual and loads no library of
// a desktop, not even later on: the dynamic loader names every library it
// maps.
TEST_F(CliStatusTest, RunsWithoutADisplayAndMapsNoDesktopLibrary)
{
    MakeRcsFiles(m_dir, {{"edited.c", FileState::LockedChanged}});
    RunPlace place;
    place.env = {{"LD_DEBUG", "files"}};
    place.unset = {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY"};
    const CapturedRun run = Cli({"status", "-z"}, place);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(NulRecords(run.out),
              (std::vector<Record>{{"edited.c", "Locally changed", "1.1", TestUser}}));
    EXPECT_NE(run.err.find("libwx_baseu"), std::string::npos) << "the loader's report is read";
    for (const char* desktop : {"libgtk", "libgdk", "libX11", "libwayland", "libwx_gtk"})
        EXPECT_EQ(run.err.find(desktop), std::string::npos) << desktop;
}

// The plain listing is in the user's language, like the window; JSON and
// -z stay English for scripts.
TEST_F(CliStatusTest, PlainListingSpeaksTheUsersLanguage)
{
    MakeRcsFiles(m_dir,
                 {{"edited.c", FileState::LockedChanged}, {"new.txt", FileState::NotVersioned}});
    RunPlace german;
    german.env = {{"LANGUAGE", "de"}};
    const CapturedRun plain = Cli({"status"}, german);
    ASSERT_EQ(plain.status, 0) << plain.err;
    const std::string lines = plain.out;
    EXPECT_EQ(lines.rfind("Lokal ge\xc3\xa4ndert", 0), 0u) << lines;
    EXPECT_NE(lines.find("\nNicht versioniert"), std::string::npos) << lines;
    const size_t second = lines.find('\n') + 1;
    EXPECT_EQ(lines.find("edited.c"), lines.find("new.txt") - second + 1)
        << "the paths begin in the same column (the first line has one two-byte character):\n"
        << lines;

    const CapturedRun json = Cli({"status", "--json"}, german);
    EXPECT_EQ(JsonRecords(json.out, m_temp)[0].status, "Locally changed");
    const CapturedRun nul = Cli({"status", "-z"}, german);
    EXPECT_EQ(NulRecords(nul.out)[1].status, "Not versioned");
    const CapturedRun refused = Cli({"status", "--bogus"}, german);
    EXPECT_EQ(refused.err, "kestrow-cli: unbekannte Option --bogus\n");
}

// The help's option lines, in English and German, begin their words in one
// column, the longest option's (--unversioned) included, and so do the
// lines that go on from them.
TEST_F(CliStatusTest, HelpAlignsEveryOptionsWords)
{
    RunPlace german;
    german.env = {{"LANGUAGE", "de"}};
    for (const RunPlace& place : {RunPlace(), german}) {
        SCOPED_TRACE(place.env.empty() ? "English" : "German");
        const CapturedRun help = Cli({"status", "--help"}, place);
        ASSERT_EQ(help.status, 0) << help.err;
        std::istringstream lines(help.out.substr(help.out.find("\n\n") + 2));
        size_t column = std::string::npos;
        size_t options = 0;
        for (std::string line; std::getline(lines, line);) {
            SCOPED_TRACE(line);
            const size_t option = line.find_first_not_of(' ');
            ASSERT_NE(option, std::string::npos);
            // An option's words follow it after two blanks at least.
            const size_t words =
                line[option] == '-' ? line.find_first_not_of(' ', line.find("  ", option)) : option;
            if (line[option] == '-')
                ++options;
            if (column == std::string::npos)
                column = words;
            EXPECT_EQ(words, column);
        }
        EXPECT_EQ(options, 13u) << help.out;
    }
}

// Bash completes the commands, then the options of the command, then paths.
TEST_F(CliStatusTest, BashCompletesCommandsAndOptions)
{
    const struct
    {
        std::string words;
        std::string offered;
    } cases[] = {
        {"kestrow-cli st", "status"},
        {"kestrow-cli l", "log"},
        {"kestrow-cli se", "serve"},
        {"kestrow-cli serve wo", ""},
        {"kestrow-cli log --s", "--since="},
        {"kestrow-cli --", "--help --version"},
        {"kestrow-cli status --ch", "--changed"},
        {"kestrow-cli status -r --e", "--exit-code"},
        {"kestrow-cli status wo", "work"},
        {"kestrow-cli status --p", "--places="},
        {"kestrow-cli log --jo", "--jobs="},
        {"kestrow-cli d", "diff"},
        {"kestrow-cli ch", "check"},
        {"kestrow-cli diff --n", "--name-only"},
        {"kestrow-cli diff -r --u", "--unified="},
        {"kestrow-cli check --locked-", "--locked-warn= --locked-crit="},
        {"kestrow-cli check -w 10 wo", "work"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words);
        const std::string script = std::string("source '") + KESTROW_COMPLETION +
                                   "'; COMP_WORDS=(" + c.words +
                                   "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); "
                                   "_kestrow_cli; echo \"${COMPREPLY[*]}\"";
        RunPlace place;
        place.folder = Path("");
        const CapturedRun run = RunCaptured({"/bin/bash", "-c", script}, place);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, c.offered + "\n");
    }
}
