// Running a program from an argument vector in tests, in a process group of
// its own that is stopped as a whole when the test is done with it.

#include "Process.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <map>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// How long the group has to end after TERM before it gets KILL, and how
// long KILL has to work.
constexpr std::chrono::milliseconds TermGrace{3000};
constexpr std::chrono::milliseconds KillGrace{2000};
// How long the output is still read once the program has ended and its
// group is stopped: only a process outside the group can hold it longer.
constexpr std::chrono::milliseconds DrainLimit{2000};

// The test's environment with env added and the unset names taken out.
std::vector<std::string> EnvironmentFor(const Environment& env,
                                        const std::vector<std::string>& unset = {})
{
    std::vector<std::string> strings;
    // Comparing the equals sign too keeps PATH from matching an entry such as PATHEXT=x.
    const auto named = [](const std::string& entry, const std::string& name) {
        return entry.compare(0, name.size() + 1, name + "=") == 0;
    };
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool dropped = false;
        for (const auto& [name, value] : env)
            dropped |= named(entry, name);
        for (const std::string& name : unset)
            dropped |= named(entry, name);
        if (!dropped)
            strings.push_back(entry);
    }
    // Added after the filtering, so a name both in env and in unset ends up set.
    for (const auto& [name, value] : env)
        strings.push_back(name + "=" + value);
    return strings;
}

// The pointers lead into the given strings, which must outlive them unchanged. The closing null is
// how exec finds the end.
std::vector<char*> Pointers(const std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (const std::string& s : strings)
        pointers.push_back(const_cast<char*>(s.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

// What /proc/PID/stat tells of a process.
struct ProcessEntry
{
    pid_t pid = 0;
    pid_t parent = 0;
    pid_t group = 0;
    char state = 0;
};

// The processes of the system at this moment.
std::vector<ProcessEntry> Processes()
{
    std::vector<ProcessEntry> processes;
    DIR* folder = opendir("/proc");
    if (!folder)
        return processes;
    while (const dirent* entry = readdir(folder)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9')
            continue;
        std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
        std::string line;
        std::getline(stat, line);
        // "pid (name) state ppid pgrp ...": the name may hold anything.
        const size_t close = line.rfind(')');
        ProcessEntry process;
        long parent = 0, group = 0;
        if (close == std::string::npos || std::sscanf(line.c_str() + close + 1, " %c %ld %ld",
                                                      &process.state, &parent, &group) != 3)
            continue;
        process.pid = static_cast<pid_t>(std::atol(entry->d_name));
        process.parent = static_cast<pid_t>(parent);
        process.group = static_cast<pid_t>(group);
        processes.push_back(process);
    }
    closedir(folder);
    return processes;
}

// Whether a process of group pgid other than a zombie is left: a zombie
// left to init ends nothing more, whoever reaps it.
bool LiveMemberOf(pid_t pgid)
{
    for (const ProcessEntry& process : Processes())
        if (process.group == pgid && process.state != 'Z' && process.state != 'X')
            return true;
    return false;
}

// The argument vector of a process, joined by blanks.
std::string CommandLineOf(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    std::string words((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    while (!words.empty() && words.back() == '\0')
        words.pop_back();
    std::replace(words.begin(), words.end(), '\0', ' ');
    return words;
}

using Sources = std::vector<std::pair<int, std::string*>>;

// Waits at most wait milliseconds for output of the sources (or for the
// other descriptor watched), takes what came into their strings and closes
// the sources that have ended; false when the system would not wait.
bool ReadSome(Sources& sources, int watched, long wait)
{
    std::vector<pollfd> polled;
    for (const auto& source : sources)
        polled.push_back({source.first, POLLIN, 0});
    polled.push_back({watched, POLLIN, 0});
    if (poll(polled.data(), polled.size(), static_cast<int>(wait)) < 0)
        return errno == EINTR;
    char buffer[65536];
    for (size_t i = sources.size(); i-- > 0;) {
        if (!polled[i].revents)
            continue;
        const ssize_t n = read(sources[i].first, buffer, sizeof buffer);
        if (n > 0) {
            sources[i].second->append(buffer, static_cast<size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            close(sources[i].first);
            sources.erase(sources.begin() + static_cast<long>(i));
        }
    }
    return true;
}

long MillisecondsUntil(Clock::time_point deadline)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
}

// Takes the output of the sources until the program has ended, or until
// the deadline: false at the deadline. What is still to be read once it
// has ended is left in the sources.
bool ReadUntilEnded(ProcessGroup& program, Sources& sources, Clock::time_point deadline)
{
    while (!program.WaitForExit(std::chrono::milliseconds(0))) {
        const long left = MillisecondsUntil(deadline);
        if (left <= 0)
            return false;
        if (sources.empty())
            return program.WaitForExit(std::chrono::milliseconds(left)).has_value();
        // Without a descriptor for the program's end, look again now and then.
        const long wait = program.EndDescriptor() < 0 ? std::min(50L, left) : left;
        if (!ReadSome(sources, program.EndDescriptor(), wait))
            return false;
    }
    return true;
}

// Reads what is left in the sources, for a moment at most, and closes them.
void Drain(Sources& sources)
{
    const auto deadline = Clock::now() + DrainLimit;
    for (long left; !sources.empty() && (left = MillisecondsUntil(deadline)) > 0;)
        if (!ReadSome(sources, -1, left))
            break;
    for (const auto& source : sources)
        close(source.first);
    sources.clear();
}

// Runs the program with its output into the sources' write ends until it
// ends or the limit passes; its exit status, or -1. What it started is
// stopped with it; a program stopped at the limit is named in note.
int Collect(const std::vector<std::string>& argv, const RunPlace& place, const Streams& streams,
            Sources sources, std::string& note)
{
    ProcessGroup program(argv, place, streams);
    if (streams.out >= 0)
        close(streams.out);
    if (streams.err >= 0 && streams.err != streams.out)
        close(streams.err);
    if (!program.Started()) {
        Drain(sources);
        return -1;
    }
    const bool ended = ReadUntilEnded(program, sources, Clock::now() + place.limit);
    program.Stop();
    Drain(sources);
    if (!ended) {
        note = "\n" + argv[0] + " had not ended after " + std::to_string(place.limit.count()) +
               " seconds: it was stopped with everything it started.\n";
        return -1;
    }
    const std::optional<int> status = program.WaitForExit(std::chrono::milliseconds(0));
    return status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
}

} // namespace

ProcessGroup::ProcessGroup(const std::vector<std::string>& argv, const RunPlace& place,
                           const Streams& streams)
{
    const std::vector<std::string> envStrings = EnvironmentFor(place.env, place.unset);
    std::vector<char*> args = Pointers(argv), envp = Pointers(envStrings);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::pair<int, int> targets[] = {
        {streams.in, STDIN_FILENO}, {streams.out, STDOUT_FILENO}, {streams.err, STDERR_FILENO}};
    for (const auto& [descriptor, target] : targets) {
        if (descriptor >= 0)
            posix_spawn_file_actions_adddup2(&actions, descriptor, target);
        else
            posix_spawn_file_actions_addopen(&actions, target, "/dev/null",
                                             target == STDIN_FILENO ? O_RDONLY : O_WRONLY, 0);
    }
    if (!place.folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, place.folder.c_str());
    // A session of its own: the program leads a new process group, and
    // nothing in it can stop on the test's terminal or ask a question there.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t pid = -1;
    const int spawned =
        posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return;
    m_pid = pid;
    m_ended = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
}

ProcessGroup::~ProcessGroup()
{
    Stop();
    if (m_ended >= 0)
        close(m_ended);
}

void ProcessGroup::Signal(int signal) const
{
    if (m_pid > 0 && !m_reaped)
        kill(m_pid, signal);
}

bool ProcessGroup::Ended()
{
    if (m_status)
        return true;
    siginfo_t info{};
    if (m_pid <= 0 ||
        waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
        info.si_pid != m_pid)
        return false;
    // As waitpid would report it.
    m_status = info.si_code == CLD_EXITED
                   ? (info.si_status & 0xff) << 8
                   : (info.si_status & 0x7f) | (info.si_code == CLD_DUMPED ? 0x80 : 0);
    return true;
}

std::optional<int> ProcessGroup::WaitForExit(std::chrono::milliseconds limit)
{
    const auto deadline = Clock::now() + limit;
    while (!Ended()) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            break;
        pollfd ended{m_ended, POLLIN, 0};
        if (m_ended < 0 || poll(&ended, 1, static_cast<int>(left.count())) < 0)
            std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(10)));
    }
    return m_status;
}

bool ProcessGroup::GroupRuns()
{
    if (!Ended())
        return true;
    if (!m_reaped)
        m_reaped = waitpid(m_pid, nullptr, WNOHANG) == m_pid;
    // Without the program's zombie the group's number is held only by what
    // is left of the group: once none is, it is never signalled again.
    return killpg(m_pid, 0) == 0 && LiveMemberOf(m_pid);
}

bool ProcessGroup::EndsWithin(int signal, std::chrono::milliseconds grace)
{
    if (!GroupRuns())
        return true;
    killpg(m_pid, signal);
    const auto deadline = Clock::now() + grace;
    while (Clock::now() < deadline) {
        if (!GroupRuns())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

void ProcessGroup::Stop()
{
    if (m_pid <= 0 || m_stopped)
        return;
    m_stopped = true;
    if (!EndsWithin(SIGTERM, TermGrace))
        EndsWithin(SIGKILL, KillGrace);
}

ToolResult RunProgram(const std::vector<std::string>& argv, const Environment& env,
                      std::chrono::seconds limit)
{
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0)
        return {};
    ToolResult result;
    RunPlace place;
    place.env = env;
    place.limit = limit;
    std::string note;
    result.status = Collect(argv, place, {-1, out[1], out[1]}, {{out[0], &result.output}}, note);
    result.output += note;
    return result;
}

std::vector<pid_t> ProcessesBelow(pid_t ancestor, const std::string& commandLine)
{
    const std::vector<ProcessEntry> processes = Processes();
    std::map<pid_t, pid_t> parents;
    for (const ProcessEntry& process : processes)
        parents[process.pid] = process.parent;
    std::vector<pid_t> found;
    for (const ProcessEntry& process : processes) {
        pid_t above = process.parent;
        // A chain of parents is as long as the processes at most.
        for (size_t step = 0; above > 1 && above != ancestor && step < processes.size(); ++step)
            above = parents.count(above) ? parents[above] : 0;
        if (above == ancestor &&
            (commandLine.empty() || CommandLineOf(process.pid) == commandLine))
            found.push_back(process.pid);
    }
    return found;
}

CapturedRun RunCaptured(const std::vector<std::string>& argv, const RunPlace& place)
{
    int out[2], err[2];
    if (pipe2(out, O_CLOEXEC) != 0)
        return {};
    if (pipe2(err, O_CLOEXEC) != 0) {
        close(out[0]);
        close(out[1]);
        return {};
    }
    CapturedRun result;
    std::string note;
    result.status = Collect(argv, place, {-1, out[1], err[1]},
                            {{out[0], &result.out}, {err[0], &result.err}}, note);
    result.err += note;
    return result;
}
