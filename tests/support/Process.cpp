// Running a program from an argument vector in tests.

#include "Process.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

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

// Starts the program with standard input from /dev/null and its output and
// error on the given descriptors; -1 when it could not be started.
pid_t Start(const std::vector<std::string>& argv, const std::vector<std::string>& envStrings,
            int out, int err, const std::string& folder)
{
    // Built before the fork, so the child has no need to allocate them.
    std::vector<char*> args = Pointers(argv), envp = Pointers(envStrings);
    const pid_t pid = fork();
    if (pid == 0) {
        const int devNull = open("/dev/null", O_RDONLY);
        dup2(devNull, STDIN_FILENO);
        // The copies made by dup2 stay open across exec, while the pipe's own descriptors, opened
        // with O_CLOEXEC, close.
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        if (!folder.empty() && chdir(folder.c_str()) != 0)
            _exit(127);
        // The folder is already changed, so a relative program path is resolved from there. A bare
        // name is searched in the test's own PATH, not in that of envp.
        execvpe(args[0], args.data(), envp.data());
        // Leaves without running the exit handlers or flushing the output buffers copied from the
        // test. The caller sees 127 as the status.
        _exit(127);
    }
    return pid;
}

// Gives the exit status, or -1 if the program was not started, could not be waited for or was
// ended by a signal.
int Wait(pid_t pid)
{
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Reads the descriptors into their strings until each has ended.
void ReadAll(std::vector<std::pair<int, std::string*>> sources)
{
    char buffer[65536];
    // All the pipes are watched together: reading one to its end first could hang while the
    // program is blocked on another that is full.
    while (!sources.empty()) {
        std::vector<pollfd> polled;
        for (const auto& source : sources)
            polled.push_back({source.first, POLLIN, 0});
        if (poll(polled.data(), polled.size(), -1) < 0 && errno != EINTR)
            break;
        // Backwards, so that erasing a source leaves the lower indexes matching those in polled.
        // After an interrupted poll no revents are set and the loop simply polls again.
        for (size_t i = polled.size(); i-- > 0;) {
            if (!polled[i].revents)
                continue;
            const ssize_t n = read(sources[i].first, buffer, sizeof buffer);
            if (n > 0)
                sources[i].second->append(buffer, static_cast<size_t>(n));
            else if (n == 0 || errno != EINTR) {
                // The read ends are closed here, so callers must not close them again.
                close(sources[i].first);
                sources.erase(sources.begin() + static_cast<long>(i));
            }
        }
    }
}

} // namespace

// Output and error share one pipe and come back as one text.
ToolResult RunProgram(const std::vector<std::string>& argv, const Environment& env)
{
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0)
        return {};
    const pid_t pid = Start(argv, EnvironmentFor(env), out[1], out[1], std::string());
    // While the test holds a write end the pipe never reports its end, and ReadAll would not
    // return.
    close(out[1]);
    ToolResult result;
    ReadAll({{out[0], &result.output}});
    // Waiting comes after reading, because a program blocked on a full pipe would never exit.
    result.status = Wait(pid);
    return result;
}

// Like RunProgram, but keeps output and error apart and can set the folder and remove variables.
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
    const pid_t pid =
        Start(argv, EnvironmentFor(place.env, place.unset), out[1], err[1], place.folder);
    close(out[1]);
    close(err[1]);
    CapturedRun result;
    ReadAll({{out[0], &result.out}, {err[0], &result.err}});
    result.status = Wait(pid);
    return result;
}
