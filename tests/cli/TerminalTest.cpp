// kestrow-cli's plain output on a terminal (a pseudo-terminal the test
// reads): names, authors and log messages whose control characters would
// clear the screen, retitle the terminal or turn a line round are shown
// escaped, as ls shows names; through a pipe, and in --json and -z
// anywhere, every byte stays as it was.

#include "RcsFiles.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

const std::string Escapes = "\x1b[2J\x1b]0;owned\x07";
const std::string RightToLeft = "\xe2\x80\xae"; // U+202E
const std::string Csi = "\xc2\x9b";             // U+009B

class CliTerminalTest : public TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        m_dir = Path("work");
        MakeRcsFiles(m_dir, {{"plain.txt", FileState::Unmodified},
                             {"clear" + Escapes + ".txt", FileState::NotVersioned},
                             {"txt." + RightToLeft + "exe", FileState::NotVersioned},
                             {"csi" + Csi + "31m \xff.txt", FileState::NotVersioned},
                             {"carriage\rreturn", FileState::NotVersioned}});
        const std::string plain = m_dir + "/plain.txt";
        RunRcs({"co", "-q", "-l", plain}, TestUser);
        AppendToFile(plain, "more\n");
        RunRcs({"ci", "-q", "-u", "-mFix" + Escapes + " the " + RightToLeft + "gnirts", plain},
               TestUser);
    }

    // What the program writes to standard output when that is a terminal,
    // which passes every byte as it comes (no line ends made \r\n); its
    // standard error goes to /dev/null.
    std::string OnTerminal(const std::vector<std::string>& words) const
    {
        termios raw{};
        cfmakeraw(&raw);
        int terminal = -1;
        const pid_t pid = forkpty(&terminal, nullptr, &raw, nullptr);
        if (pid == 0) {
            freopen("/dev/null", "w", stderr);
            if (chdir(m_dir.c_str()) != 0)
                _exit(126);
            setenv("LC_ALL", "C", 1);
            std::vector<char*> argv = {const_cast<char*>(KESTROW_CLI)};
            for (const std::string& word : words)
                argv.push_back(const_cast<char*>(word.c_str()));
            argv.push_back(nullptr);
            execv(KESTROW_CLI, argv.data());
            _exit(127);
        }
        std::string out;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        char chunk[4096];
        for (;;) {
            pollfd ready = {terminal, POLLIN, 0};
            if (std::chrono::steady_clock::now() > deadline || poll(&ready, 1, 100) < 0)
                break;
            if (!ready.revents)
                continue;
            const ssize_t got = read(terminal, chunk, sizeof chunk);
            if (got <= 0)
                break; // EIO once the program has ended and closed the terminal
            out.append(chunk, static_cast<size_t>(got));
        }
        kill(-pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        close(terminal);
        return out;
    }

    std::string Piped(const std::vector<std::string>& words) const
    {
        std::vector<std::string> argv = {KESTROW_CLI};
        argv.insert(argv.end(), words.begin(), words.end());
        RunPlace place;
        place.folder = m_dir;
        place.env = {{"LC_ALL", "C"}};
        return RunCaptured(argv, place).out;
    }

    std::string m_dir;
};

} // namespace

TEST_F(CliTerminalTest, ControlCharactersAreShownEscapedOnATerminal)
{
    const std::string status = OnTerminal({"status", "."});
    for (const char* shown : {"./clear\\x1b[2J\\x1b]0;owned\\x07.txt\n", "./txt.\\u202eexe\n",
                              "./csi\\x9b31m \xff.txt\n", "./carriage\\x0dreturn\n"})
        EXPECT_NE(status.find(shown), std::string::npos) << shown << " in\n" << status;
    const std::string log = OnTerminal({"log", "."});
    EXPECT_NE(log.find("\nFix\\x1b[2J\\x1b]0;owned\\x07 the \\u202egnirts\n"), std::string::npos)
        << log;
    for (const std::string& output : {status, log})
        for (const std::string& raw :
             {std::string("\x1b"), std::string("\x07"), RightToLeft, Csi, std::string("\r")})
            EXPECT_EQ(output.find(raw), std::string::npos) << output;
}

// A pipe gets the bytes as they are, and so does a terminal in the forms
// that scripts read.
TEST_F(CliTerminalTest, PipesJsonAndNulRecordsKeepEveryByte)
{
    const std::string status = Piped({"status", "."});
    EXPECT_NE(status.find("./clear" + Escapes + ".txt\n"), std::string::npos) << status;
    EXPECT_NE(Piped({"log", "."}).find("Fix" + Escapes + " the " + RightToLeft + "gnirts"),
              std::string::npos);
    for (const std::vector<std::string>& words : {std::vector<std::string>{"status", "-z", "."},
                                                  std::vector<std::string>{"status", "--json", "."},
                                                  std::vector<std::string>{"log", "--json", "."}}) {
        SCOPED_TRACE(words[1]);
        const std::string piped = Piped(words);
        EXPECT_FALSE(piped.empty());
        EXPECT_EQ(OnTerminal(words), piped);
    }
}
