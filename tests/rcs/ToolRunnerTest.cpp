// Tests of running programs from argument vectors.

#include "TestEnvironment.h"
#include "ChildProcess.h"
#include "ToolRunner.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/utils.h>

namespace {

using ToolRunnerTest = TempDirTest;

// Converts to UTF-8 std::string, which lets whole lists be compared with ==.
std::vector<std::string> Lines(const wxArrayString& lines)
{
    std::vector<std::string> result;
    for (const wxString& line : lines)
        result.push_back(line.utf8_string());
    return result;
}

wxArrayString Args(const std::vector<std::string>& args)
{
    wxArrayString result;
    for (const std::string& arg : args)
        result.Add(wxString::FromUTF8(arg));
    return result;
}

} // namespace

TEST_F(ToolRunnerTest, EveryArgumentArrivesWholeAndOutputComesBackAsLines)
{
    // The first argument is printf's format, which it applies again for each of the seven others.
    // The bar marks where an argument ends, so the empty one shows as a lone "|". The argument
    // holding a newline takes two lines, which makes eight lines of output.
    const std::vector<std::string> args = {
        "%s|\n", "two words", "it's \"quoted\"", "back\\slash", "line\nbreak", "", "-n", "ünïcode"};
    const ToolRun run = RunTool("/usr/bin", "printf", Args(args));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(Lines(run.output),
              (std::vector<std::string>{"two words|", "it's \"quoted\"|", "back\\slash|", "line",
                                        "break|", "|", "-n|", "ünïcode|"}));
    EXPECT_TRUE(run.errors.empty());
}

TEST_F(ToolRunnerTest, RealRcsToolsReportStatusAndErrors)
{
    const std::string file = Path("file.txt");
    WriteFile(file, "text");
    // The file exists but has no archive yet, so rlog fails with status 1. The message must arrive
    // in errors and leave output empty, which shows that the two streams are kept apart.
    const ToolRun missing = RunTool("/usr/bin", "rlog", Args({file}));
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(missing.output.empty());
    ASSERT_FALSE(missing.errors.empty());
    EXPECT_NE(missing.errors[0].Find("No such file"), wxNOT_FOUND) << missing.errors[0];

    // ci without a message reads the empty standard input and ends at once.
    const ToolRun checkIn = RunTool("/usr/bin", "ci", Args({"-u", file}));
    EXPECT_EQ(checkIn.status, 0);
    const ToolRun log = RunTool("/usr/bin", "rlog", Args({"-h", file}));
    EXPECT_EQ(log.status, 0);
    // Index matches a whole line, so this also shows that the line arrives without its terminator.
    EXPECT_NE(log.output.Index("head: 1.1"), wxNOT_FOUND);
}

// A tool reads the input given as its standard input, whole, however
// large, and a tool that reads none of it ends as well.
TEST_F(ToolRunnerTest, TheInputGivenIsTheStandardInput)
{
    // The explicit length of 19 keeps the NUL byte and what follows it; without it the string
    // would end after "first\n".
    std::string input("first\n\0second line\n", 19);
    // Brings the input to 1048576 + 19 = 1048595 bytes, far more than a pipe usually holds, so it
    // cannot all be written before the tool starts reading.
    input.append(1 << 20, 'x');
    const ToolRun counted = RunTool("/usr/bin", "wc", Args({"-c"}), {}, input);
    EXPECT_EQ(counted.status, 0);
    EXPECT_EQ(Lines(counted.output), std::vector<std::string>{std::to_string(input.size())});
    // head may exit after the first line with most of the input unread. The broken pipe this
    // causes on the writing side must not stop the run or lose the output.
    const ToolRun first = RunTool("/usr/bin", "head", Args({"-n1"}), {}, input);
    EXPECT_EQ(Lines(first.output), std::vector<std::string>{"first"});
    const ToolRun ignored = RunTool("/usr/bin", "true", Args({}), {}, input);
    EXPECT_EQ(ignored.status, 0);
    // With no input given, cat meets the end of its standard input at once instead of waiting for
    // a terminal.
    EXPECT_TRUE(RunTool("/usr/bin", "cat", Args({})).output.empty());
}

// An empty line in the middle counts, but the newline that ends the output does not start another
// line: "a\n\nb" is three lines and "a\n" is one.
TEST_F(ToolRunnerTest, LastLineWithoutTerminatorCountsWhenNotEmpty)
{
    EXPECT_EQ(Lines(RunTool("/usr/bin", "printf", Args({"a\n\nb"})).output),
              (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(Lines(RunTool("/usr/bin", "printf", Args({"a\n"})).output),
              std::vector<std::string>{"a"});
}

// Lines handed on as they come are the lines gathered at the end: across
// the reads' boundaries, with empty lines, a line that is no UTF-8 (read
// as the toolkit guesses it), and a last line without terminator.
TEST_F(ToolRunnerTest, OutputHandedOnLineByLineIsTheSameOutput)
{
    std::string text;
    // Every seventh line is plain ASCII and the others hold two-byte characters, which may fall
    // across two reads. After every eleventh comes an empty line, 273 in all, so with the two
    // lines added below the text has 3275 lines.
    for (int n = 0; n < 3000; ++n)
        text += "line " + std::to_string(n) + (n % 7 ? " ünï" : "") + "\n" + (n % 11 ? "" : "\n");
    // The byte e9 followed by a blank is not valid UTF-8, but in Latin-1 it is "é", the reading
    // expected at the end.
    text += "caf\xe9 latin-1\nlast";
    const std::string path = Path("output.txt");
    WriteFile(path, text);
    const ToolRun gathered = RunTool("/usr/bin", "cat", Args({path}));
    // Makes sure there is real output to compare; two empty lists would be equal as well.
    ASSERT_GT(gathered.output.size(), 3000u);
    std::vector<std::string> handed;
    const ToolRun streamed =
        RunTool("/usr/bin", "cat", Args({path}),
                [&handed](const wxString& line) { handed.push_back(line.utf8_string()); });
    EXPECT_EQ(streamed.status, 0);
    // Lines handed to the callback are not gathered too, so output stays empty.
    EXPECT_TRUE(streamed.output.empty());
    EXPECT_EQ(handed, Lines(gathered.output));
    EXPECT_EQ(handed.back(), "last");
    EXPECT_EQ(handed[handed.size() - 2], "café latin-1");
}

TEST_F(ToolRunnerTest, ProgramThatCannotRunIsNotStarted)
{
    const std::string notExecutable = Path("tool");
    WriteFile(notExecutable, "#!/bin/sh\nexit 0\n");
    chmod(notExecutable.c_str(), 0644);
    // A directory bearing the tool's name: it usually has execute permission, so a check of the
    // permission bits alone would accept it.
    MakeDirectory(Path("dir/rcs"));

    EXPECT_EQ(RunTool(wxString::FromUTF8(m_root), "tool", {}).status, -1);
    EXPECT_EQ(RunTool(wxString::FromUTF8(Path("dir")), "rcs", {}).status, -1);
    EXPECT_EQ(RunTool(wxString::FromUTF8(Path("nowhere")), "rcs", {}).status, -1);
    // No search of PATH for a tool.
    EXPECT_EQ(RunTool("", "printf", Args({"x"})).status, -1);
}

TEST_F(ToolRunnerTest, CommandSettingSplitsLikeAShell)
{
    // Quotes may open in the middle of a word and are removed, so --a="b c" becomes the single
    // word --a=b c. A backslash keeps the blank after it, a tab separates words as a blank does,
    // and a command of blanks alone gives no words.
    const struct
    {
        const char* command;
        std::vector<std::string> words;
    } cases[] = {
        {"/usr/bin/meld", {"/usr/bin/meld"}},
        {"", {}},
        {" \t ", {}},
        {"/usr/bin/meld --diff", {"/usr/bin/meld", "--diff"}},
        {"\"/opt/my diff/bin\" -x", {"/opt/my diff/bin", "-x"}},
        {"'/opt/my diff' --a=\"b c\"", {"/opt/my diff", "--a=b c"}},
        {"my\\ diff\t-q", {"my diff", "-q"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(Lines(SplitCommandWords(c.command)), c.words);
    }
}

TEST_F(ToolRunnerTest, ProgramsAreFoundByPathOrAlongPath)
{
    const std::string dir = Path("bin dir");
    MakeDirectory(dir);
    WriteFile(dir + "/mydiff", "#!/bin/sh\nexit 0\n");
    chmod((dir + "/mydiff").c_str(), 0755);
    WriteFile(dir + "/plain", "");
    chmod((dir + "/plain").c_str(), 0644);

    wxString path;
    wxGetEnv("PATH", &path);
    // PATH changes for the whole test process. The first entry does not exist and must be passed
    // over, and the second contains a blank. The checks below are EXPECT, which continue after a
    // failure, so the line that restores PATH is still reached.
    wxSetEnv("PATH", "/nonexistent:" + wxString::FromUTF8(dir) + ":" + path);
    EXPECT_EQ(FindProgram("mydiff"), wxString::FromUTF8(dir + "/mydiff"));
    EXPECT_EQ(FindProgram("plain"), "");
    EXPECT_EQ(FindProgram("kestrow-no-such-program"), "");
    EXPECT_EQ(FindProgram(wxString::FromUTF8(dir + "/mydiff")),
              wxString::FromUTF8(dir + "/mydiff"));
    EXPECT_EQ(FindProgram(wxString::FromUTF8(dir + "/plain")), "");
    EXPECT_EQ(FindProgram(wxString::FromUTF8(dir)), "");
    wxSetEnv("PATH", path);
}

namespace {

// What a started child wrote to the pipe given as its standard output.
std::string OutputOf(const std::vector<std::string>& argv, const ChildStart& start, long& status)
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return "(no pipe)";
    const pid_t pid = StartChild(argv, {NullDevice, ends[1], NullDevice}, start);
    // The parent's copy of the writing end has to go before the loop; while it is open, read would
    // never report the end of the output.
    close(ends[1]);
    std::string output;
    char chunk[4096];
    for (ssize_t got; pid > 0 && (got = read(ends[0], chunk, sizeof chunk)) > 0;)
        output.append(chunk, static_cast<size_t>(got));
    close(ends[0]);
    status = pid > 0 ? WaitForChild(pid) : -1;
    return output;
}

} // namespace

// A child gets exactly the streams, the environment and the program asked
// for; a set-up that cannot be carried out starts nothing and says so.
TEST_F(ToolRunnerTest, AChildStartsAsAskedOrNotAtAll)
{
    long status = 0;
    const std::vector<std::string> environment = {"ONLY=this"};
    // The environment handed over has no PATH, yet env is found, since the search along PATH was
    // asked for. Its output is the whole environment, so the single line proves that nothing else
    // was passed on.
    EXPECT_EQ(OutputOf({"env"}, {true, &environment}, status), "ONLY=this\n");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(OutputOf({"/bin/sh", "-c", "read line; echo \"[$line]\"; exit 3"}, {}, status),
              "[]\n")
        << "standard input is the null device";
    EXPECT_EQ(status, 3);

    const struct
    {
        const char* what;
        std::vector<std::string> argv;
        ChildStreams streams;
        ChildStart start;
    } refused[] = {
        {"no program", {}, {}, {}},
        {"not along PATH", {"kestrow-no-such-program"}, {}, {true, nullptr}},
        {"not searched", {"env"}, {}, {false, nullptr}},
        {"a descriptor that is not open", {"/bin/true"}, {NullDevice, 999, NullDevice}, {}},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so that an error left by an earlier call cannot satisfy the check
        // on errno below.
        errno = 0;
        EXPECT_EQ(StartChild(c.argv, c.streams, c.start), -1);
        EXPECT_NE(errno, 0);
    }
}
