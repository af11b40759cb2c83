// kestrow-cli check, run as a process on archives the real RCS tools made:
// its line, performance data and exit status follow each threshold as the
// Monitoring Plugins' own code reads it, and what it cannot reach is
// UNKNOWN.

#include "RcsFiles.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

const char* const StateWords[] = {"OK", "WARNING", "CRITICAL", "UNKNOWN"};

class CliCheckTest : public TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        m_dir = Path("work");
        MakeDirectory(m_dir);
    }

    std::string File(const std::string& name) const { return m_dir + "/" + name; }

    CapturedRun Cli(std::vector<std::string> words) const
    {
        words.insert(words.begin(), KESTROW_CLI);
        return RunCaptured(
            words,
            {{{"LC_ALL", "C"}, {"LOGNAME", TestUser}}, {"LANGUAGE", "LC_MESSAGES", "LANG"}, m_dir});
    }

    // The states the Monitoring Plugins' threshold code gives each line
    // "VALUE WARNING CRITICAL" ("-" for none): 0 to 2, or 3 for a range
    // that does not parse.
    std::vector<int> PluginStates(const std::vector<std::string>& lines) const
    {
        std::string input;
        for (const std::string& line : lines)
            input += line + "\n";
        const std::string file = m_temp + "/ranges";
        WriteFile(file, input);
        const CapturedRun run = RunCaptured(
            {"/bin/sh", "-c", "exec /usr/bin/perl \"$0\" < \"$1\"", KESTROW_PLUGIN_STATE, file});
        EXPECT_EQ(run.status, 0) << run.err;
        std::vector<int> states;
        std::istringstream read(run.out);
        for (std::string state; std::getline(read, state);)
            states.push_back(state == "invalid" ? 3 : std::stoi(state));
        EXPECT_EQ(states.size(), lines.size());
        return states;
    }

    std::string m_dir;
};

std::string FirstLine(const std::string& text)
{
    return text.substr(0, text.find('\n'));
}

std::string Rest(const std::string& text)
{
    const size_t line = text.find('\n');
    return line == std::string::npos ? std::string() : text.substr(line + 1);
}

} // namespace

// Each range form, as warning or critical, of the changed files or of the
// locks others hold, gives the state the plugins' code gives the same
// counts; the performance data carries the ranges, the changed files
// follow the line as diff names them, and a range that does not parse is
// UNKNOWN.
TEST_F(CliCheckTest, EachThresholdFormGivesThePluginsState)
{
    MakeRcsFiles(m_dir, {{"c1.c", FileState::LockedChanged},
                         {"c2.c", FileState::ChangedUnlocked},
                         {"c3.c", FileState::LockedChanged},
                         {"new.txt", FileState::NotVersioned},
                         {"o1.c", FileState::LockedByOther},
                         {"o2.c", FileState::LockedByOther},
                         {"plain.c", FileState::Unmodified}});
    const std::string changedFiles = Cli({"diff", "--name-only"}).out;
    ASSERT_EQ(changedFiles, "c1.c\nc2.c\nc3.c\n");
    const int changed = 3;
    const int locked = 2;

    const std::vector<std::string> ranges = {
        "10", "2",   "3",   "10:",     "3:",  "4:",    "~:2",   "~:3", "@1:5", "@4:5",
        "@3", "2.5", "1e1", "-1:-0.5", "abc", "20:10", "1:2:3", "-5",  "1:x"};
    const std::vector<std::string> options = {"-w", "-c", "--locked-warn", "--locked-crit"};
    struct Case
    {
        std::string option, range;
        std::string changedWarning, changedCritical, lockedWarning, lockedCritical;
    };
    std::vector<Case> cases;
    std::vector<std::string> lines;
    auto range = [](const std::string& r) { return r.empty() ? std::string("-") : r; };
    for (const std::string& option : options)
        for (const std::string& r : ranges) {
            Case c{option, r, "0", "", "", ""};
            (option == "-w"              ? c.changedWarning
             : option == "-c"            ? c.changedCritical
             : option == "--locked-warn" ? c.lockedWarning
                                         : c.lockedCritical) = r;
            cases.push_back(c);
            lines.push_back(std::to_string(changed) + " " + range(c.changedWarning) + " " +
                            range(c.changedCritical));
            lines.push_back(std::to_string(locked) + " " + range(c.lockedWarning) + " " +
                            range(c.lockedCritical));
        }
    const std::vector<int> states = PluginStates(lines);
    ASSERT_EQ(states.size(), 2 * cases.size());

    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.option + " " + c.range);
        const int ofChanged = states[2 * i];
        const int ofLocked = states[2 * i + 1];
        const int state = ofChanged == 3 || ofLocked == 3 ? 3 : std::max(ofChanged, ofLocked);
        const CapturedRun run = Cli({"check", c.option, c.range});
        EXPECT_EQ(run.status, state) << run.out;
        EXPECT_EQ(run.err, "");
        if (state == 3) {
            EXPECT_EQ(run.out, "RCS UNKNOWN - the range " + c.range + " of " + c.option +
                                   " does not parse\n");
            continue;
        }
        EXPECT_EQ(FirstLine(run.out),
                  std::string("RCS ") + StateWords[state] +
                      " - 3 files changed, 2 locked by others | changed=3;" + c.changedWarning +
                      ";" + c.changedCritical + ";0; locked=2;" + c.lockedWarning + ";" +
                      c.lockedCritical + ";0; unversioned=1;;;0; failures=0;;;0;");
        EXPECT_EQ(Rest(run.out), changedFiles);
    }
    // The long option names take their values as the short ones do.
    EXPECT_EQ(Cli({"check", "--warning=10", "--critical", "@3:3"}).out,
              Cli({"check", "-w", "10", "-c", "@3:3"}).out);
}

// At most twenty changed files are named, then how many more there are;
// the tree is read with -r.
TEST_F(CliCheckTest, TwentyChangedFilesAreNamedThenHowManyMore)
{
    std::vector<RcsFile> files;
    for (int i = 10; i < 35; ++i)
        files.push_back({"f" + std::to_string(i) + ".c", FileState::LockedChanged});
    MakeRcsFiles(File("deep"), files);
    const CapturedRun run = Cli({"check", "-r"});
    EXPECT_EQ(run.status, 1);
    std::string named;
    std::istringstream names(Cli({"diff", "-r", "--name-only"}).out);
    std::string name;
    for (int i = 0; i < 20 && std::getline(names, name); ++i)
        named += name + "\n";
    EXPECT_EQ(Rest(run.out), named + "and 5 more\n");
    EXPECT_EQ(FirstLine(run.out).rfind("RCS WARNING - 25 files changed, ", 0), 0u) << run.out;
    EXPECT_EQ(Cli({"check"}).out.rfind("RCS OK - 0 files changed, ", 0), 0u)
        << "without -r the folder's own files alone";
}

// An archive that cannot be read is critical whatever the ranges; a path
// or an address that cannot be reached, or words the check does not take,
// are UNKNOWN with the reason, on standard output as the monitoring
// systems read it.
TEST_F(CliCheckTest, UnreadableArchivesAreCriticalAndWhatCannotBeReachedUnknown)
{
    MakeRcsFiles(m_dir, {{"damaged.c", FileState::Unmodified}, {"plain.c", FileState::Unmodified}});
    MakeRcsFiles(File("clean"), {{"plain.c", FileState::Unmodified}});
    const std::string damaged = ReadFile(File("RCS/damaged.c,v"));
    WriteFile(File("RCS/damaged.c,v"), damaged.substr(0, damaged.rfind("text\n")));
    const struct
    {
        std::vector<std::string> words;
        int status;
        std::string out;
    } cases[] = {
        {{"check", "clean"},
         0,
         "RCS OK - 0 files changed, 0 locked by others | changed=0;0;;0; locked=0;;;0; "
         "unversioned=0;;;0; failures=0;;;0;\n"},
        {{"check", "-w", "10", "-c", "20"},
         2,
         "RCS CRITICAL - 0 files changed, 0 locked by others, 1 cannot be read | "
         "changed=0;10;20;0; locked=0;;;0; unversioned=0;;;0; failures=1;;;0;\n"},
        {{"check", "absent"}, 3, "RCS UNKNOWN - absent: No such file or directory\n"},
        {{"check", "clean", "host:etc"},
         3,
         "RCS UNKNOWN - host:etc: Give the folder on host as an absolute path, such as "
         "host:/etc.\n"},
        {{"check", "--bogus"}, 3, "RCS UNKNOWN - unknown option --bogus\n"},
        {{"check", "-w"}, 3, "RCS UNKNOWN - the option -w needs a value\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words.back());
        const CapturedRun run = Cli(c.words);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, "");
    }
}
