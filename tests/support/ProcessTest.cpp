// Tests of how the tests run programs: nothing a program started outlives
// it or keeps the test waiting on its output, and a program that does not
// end in time is stopped with everything it started.

#include "Process.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <signal.h>
#include <sstream>
#include <unistd.h>

namespace {

// Whether process pid runs (a zombie waiting for init to reap it does not).
bool Runs(pid_t pid)
{
    if (kill(pid, 0) != 0)
        return false;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const size_t close = line.rfind(')');
    return close != std::string::npos && line.size() > close + 2 && line[close + 2] != 'Z';
}

// The process ids a shell printed, one a line, before its other words.
std::vector<pid_t> PrintedIds(const std::string& output)
{
    std::vector<pid_t> ids;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line) && !line.empty() && isdigit(line[0]);)
        ids.push_back(static_cast<pid_t>(std::stol(line)));
    return ids;
}

} // namespace

// A program whose children still hold the output when the program ends (a
// reader's program at sudo's question): the run ends with the program, its
// output whole, and the child is stopped with it. Even one that left the
// group (it is then the test's to stop) keeps the test waiting a moment only.
TEST(ProcessTest, WhatAProgramStartedEndsWithIt)
{
    // The second child has a session of its own (the sixth field of its
    // stat) before the program ends.
    const ToolResult run = RunProgram(
        {"/bin/sh", "-c",
         "sleep 600 & echo $!; setsid sleep 600 & left=$!; echo $left; "
         "until [ \"$(cut -d' ' -f6 /proc/$left/stat)\" = $left ]; do :; done; echo started"});
    const std::vector<pid_t> children = PrintedIds(run.output);
    ASSERT_EQ(children.size(), 2u) << run.output;
    kill(children[1], SIGKILL);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("started\n"), std::string::npos) << run.output;
    EXPECT_FALSE(Runs(children[0])) << run.output;

    const CapturedRun captured =
        RunCaptured({"/bin/sh", "-c", "sleep 600 & echo $!; echo said >&2"});
    EXPECT_EQ(captured.status, 0) << captured.err;
    EXPECT_EQ(captured.err, "said\n");
    ASSERT_EQ(PrintedIds(captured.out).size(), 1u) << captured.out;
    EXPECT_FALSE(Runs(PrintedIds(captured.out)[0]));
}

// A program that does not end by its limit, and whose group shrugs off TERM,
// is killed with its group; the output says why it ended.
TEST(ProcessTest, AProgramPastItsLimitIsStoppedWithItsGroup)
{
    const ToolResult run =
        RunProgram({"/bin/sh", "-c", "trap '' TERM; sleep 600 & echo $!; sleep 600"}, {},
                   std::chrono::seconds(2));
    EXPECT_EQ(run.status, -1);
    EXPECT_NE(run.output.find("/bin/sh had not ended after 2 seconds: it was stopped with "
                              "everything it started.\n"),
              std::string::npos)
        << run.output;
    const std::vector<pid_t> children = PrintedIds(run.output);
    ASSERT_EQ(children.size(), 1u) << run.output;
    EXPECT_FALSE(Runs(children[0]));
}

// A program the test drives stops with what it started when the test is
// done with it, whether it has ended or not.
TEST(ProcessTest, ADrivenProgramsGroupStopsWithIt)
{
    for (const char* ending : {"", "; exit 0"}) {
        SCOPED_TRACE(ending);
        int out[2];
        ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
        pid_t child = -1, program = -1;
        {
            ProcessGroup group(
                {"/bin/sh", "-c", std::string("sleep 600 & echo $!") + ending + "; sleep 600"}, {},
                {-1, out[1], -1});
            close(out[1]);
            ASSERT_TRUE(group.Started());
            program = group.Pid();
            char number[32] = {};
            ASSERT_GT(read(out[0], number, sizeof number - 1), 0);
            child = static_cast<pid_t>(std::atol(number));
            EXPECT_TRUE(Runs(child));
            EXPECT_EQ(getpgid(child), program);
            if (*ending) {
                EXPECT_TRUE(group.WaitForExit(std::chrono::seconds(30)));
            }
        }
        close(out[0]);
        EXPECT_FALSE(Runs(child));
        EXPECT_FALSE(Runs(program));
    }
}

// The processes below a program are told from those of the same command
// line elsewhere on the machine (another test's, the user's).
TEST(ProcessTest, ProcessesBelowAProgramAreItsOwn)
{
    ProcessGroup mine({"/bin/sh", "-c", "/bin/sh -c 'sleep 600; :'; :"});
    ProcessGroup other({"/bin/sh", "-c", "sleep 600; :"});
    ASSERT_TRUE(mine.Started());
    ASSERT_TRUE(other.Started());
    std::vector<pid_t> below;
    for (int round = 0; round < 3000 && below.empty(); ++round) {
        below = ProcessesBelow(mine.Pid(), "sleep 600");
        usleep(10000);
    }
    ASSERT_EQ(below.size(), 1u);
    EXPECT_EQ(getpgid(below[0]), mine.Pid());
    EXPECT_EQ(ProcessesBelow(mine.Pid(), "/bin/sh -c sleep 600; :").size(), 1u);
    EXPECT_EQ(ProcessesBelow(other.Pid(), "sleep 600").size(), 1u);
    EXPECT_NE(ProcessesBelow(other.Pid(), "sleep 600"), below);
}
