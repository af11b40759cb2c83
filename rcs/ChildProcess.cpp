// Starting programs from argument vectors, each step of the set-up checked.

#include "ChildProcess.h"

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Starts a program with posix_spawn and turns the way it ended into one number. StartChild records
// the wanted stream redirections in a SpawnActions, points argument and environment arrays into
// the caller's strings and spawns; the pid it returns goes to WaitForChild, which reaps the child.
// The posix_spawn calls return their error code instead of setting errno, so Give and StartChild
// copy it there for the caller.
extern char** environ;

namespace {

// The spawn's set-up, released however the start ends.
class SpawnActions
{
public:
    SpawnActions() : m_ready(posix_spawn_file_actions_init(&m_actions) == 0) {}
    ~SpawnActions()
    {
        if (m_ready)
            posix_spawn_file_actions_destroy(&m_actions);
    }
    // A copy would have two destructors destroy the same actions.
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;

    // The stream the child gets as its descriptor number target.
    bool Give(int stream, int target)
    {
        // Inherited records no action, so the child keeps the caller's descriptor of that number.
        if (!m_ready || stream == Inherited)
            return m_ready;
        const int failed =
            stream == NullDevice
                ? posix_spawn_file_actions_addopen(&m_actions, target, "/dev/null",
                                                   target == STDIN_FILENO ? O_RDONLY : O_WRONLY, 0)
                : posix_spawn_file_actions_adddup2(&m_actions, stream, target);
        m_ready = failed == 0;
        if (failed)
            errno = failed;
        return m_ready;
    }

    const posix_spawn_file_actions_t* Get() const { return &m_actions; }

private:
    posix_spawn_file_actions_t m_actions;
    bool m_ready;
};

// NUL-terminated pointers into strings that outlive them.
std::vector<char*> Pointers(const std::vector<std::string>& words)
{
    std::vector<char*> pointers;
    for (const std::string& word : words)
        pointers.push_back(const_cast<char*>(word.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

pid_t StartChild(const std::vector<std::string>& argv, const ChildStreams& streams,
                 const ChildStart& start)
{
    if (argv.empty()) {
        errno = EINVAL;
        return -1;
    }
    SpawnActions actions;
    if (!actions.Give(streams.in, STDIN_FILENO) || !actions.Give(streams.out, STDOUT_FILENO) ||
        !actions.Give(streams.err, STDERR_FILENO))
        return -1;
    const std::vector<char*> args = Pointers(argv);
    // Declared outside the if because envp points into it until the spawn. An environment without
    // entries still gives the terminating null, so the child starts with no variables rather than
    // with this process's.
    std::vector<char*> variables;
    if (start.environment)
        variables = Pointers(*start.environment);
    char* const* envp = start.environment ? variables.data() : environ;
    pid_t pid = -1;
    const int failed = start.searchPath
                           ? posix_spawnp(&pid, args[0], actions.Get(), nullptr, args.data(), envp)
                           : posix_spawn(&pid, args[0], actions.Get(), nullptr, args.data(), envp);
    if (failed) {
        errno = failed;
        return -1;
    }
    return pid;
}

long WaitForChild(pid_t pid)
{
    int status = 0;
    // A signal handler can interrupt the wait while the child still runs; only other errors end
    // it.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    // A child killed by SIGKILL (9) gives 137, the same as one that exits with 137 itself.
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}
