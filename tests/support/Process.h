// Running a program from an argument vector in tests: every program a test
// starts runs in a session and process group of its own, with a deadline,
// and when the test is done with it everything in that group is stopped,
// so that nothing the program started (a reader's program, ssh, sudo, the
// agent, an askpass window) outlives the test or keeps its pipes open.

#ifndef KESTROW_TESTS_PROCESS_H
#define KESTROW_TESTS_PROCESS_H

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>

using Environment = std::vector<std::pair<std::string, std::string>>;

// How long a program a test runs may take unless the test says otherwise:
// long enough for a slow machine with two processors, short enough that a
// program that waits for something that never comes fails the test.
constexpr std::chrono::seconds ProgramLimit{300};

struct ToolResult
{
    int status = -1;    // exit status, or -1 when the program could not run,
                        // was killed or did not end in time
    std::string output; // standard output and standard error together
};

// Runs a program with an argument vector (no shell), empty standard input and
// the given variables added to the environment, and waits for it, at most
// limit: then it is stopped with everything it started, and the output says so.
ToolResult RunProgram(const std::vector<std::string>& argv, const Environment& env = {},
                      std::chrono::seconds limit = ProgramLimit);

// How a program is run by RunCaptured and ProcessGroup.
struct RunPlace
{
    Environment env;                           // variables added to the environment
    std::vector<std::string> unset;            // variables taken out of it
    std::string folder;                        // where it starts; "" for the test's own
    std::chrono::seconds limit = ProgramLimit; // how long RunCaptured waits for it
};

struct CapturedRun
{
    int status = -1; // exit status, or -1 when the program could not run, was killed
                     // or did not end in time
    std::string out; // standard output, byte for byte
    std::string err; // standard error (and, when it did not end in time, a line saying so)
};

// Runs a program as RunProgram does, with its standard output and standard
// error kept apart.
CapturedRun RunCaptured(const std::vector<std::string>& argv, const RunPlace& place = {});

// The processes below process ancestor (its children, theirs and so on)
// whose argument vector, joined by blanks, is commandLine (any, when it is
// empty), by process id.
std::vector<pid_t> ProcessesBelow(pid_t ancestor, const std::string& commandLine);

// The test's descriptors that become a started program's standard input,
// output and error; -1 for /dev/null. The test keeps its own and closes them.
struct Streams
{
    int in = -1;
    int out = -1;
    int err = -1;
};

// A program the test drives, started in a session of its own (so that it
// has no terminal to wait on and leads a process group that everything it
// starts shares). When the object goes, the group is stopped: TERM, then
// KILL to what is left after a moment.
class ProcessGroup
{
public:
    ProcessGroup(const std::vector<std::string>& argv, const RunPlace& place = {},
                 const Streams& streams = {});
    ~ProcessGroup();
    ProcessGroup(const ProcessGroup&) = delete;
    ProcessGroup& operator=(const ProcessGroup&) = delete;

    // Whether the program could be started.
    bool Started() const { return m_pid > 0; }
    pid_t Pid() const { return m_pid; }

    // Sends a signal to the program alone (not to what it started).
    void Signal(int signal) const;

    // Waits at most limit for the program to end: its wait status as
    // waitpid reports it, or nothing while it still runs.
    std::optional<int> WaitForExit(std::chrono::milliseconds limit);

    // A descriptor that poll finds readable once the program has ended
    // (-1 where the system has none; then poll with a short timeout).
    int EndDescriptor() const { return m_ended; }

    // Stops everything in the group that still runs; returns once none of
    // it runs, or once KILL has had a moment to work.
    void Stop();

private:
    // Whether the program has ended; its status is taken, but it stays a
    // zombie until the group is stopped, so that the group's number cannot
    // go to another process meanwhile.
    bool Ended();
    // Whether anything of the group still runs; the program is reaped here
    // once it has ended.
    bool GroupRuns();
    // Signals the group, and waits at most grace for all of it to end.
    bool EndsWithin(int signal, std::chrono::milliseconds grace);

    pid_t m_pid = -1;
    int m_ended = -1;
    std::optional<int> m_status;
    bool m_reaped = false;
    bool m_stopped = false;
};

#endif
