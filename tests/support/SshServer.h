// A real sshd for the tests and the benchmarks, on the loopback address
// and a free port.

#ifndef KESTROW_TESTS_SSHSERVER_H
#define KESTROW_TESTS_SSHSERVER_H

#include "Process.h"

#include <memory>
#include <utility>
#include <string>
#include <vector>

// A port of the loopback address nothing listens on at this moment.
int FreePort();

// How a server stands apart from the others a test starts.
struct SshServerOptions
{
    // The name its ssh configuration gives it.
    std::string host = "kestrow-test";
    // Folders bound, in its mount namespace, at paths that exist outside
    // it (folder, path): what its sessions see at each path is the folder,
    // so that servers of one test are machines of their own as far as
    // those files go. Needs root.
    std::vector<std::pair<std::string, std::string>> binds;
};

// Debian's sshd, started in a folder of the test's own: its configuration,
// host key, the user's key and known_hosts are made there, and an ssh
// configuration names it as the host "kestrow-test" (or the options'
// name), reached with the key alone (no question, no password). Its
// sessions find the programs of agentDir first on their PATH. Nothing
// outside the folder is changed: run as root, sshd gets the folder it
// needs in /run, and the options' binds, in a mount namespace of its own.
// It is stopped when the object goes, with every process of its group.
class SshServer
{
public:
    SshServer(const std::string& folder, const std::string& agentDir,
              const SshServerOptions& options = {});
    SshServer(const SshServer&) = delete;
    SshServer& operator=(const SshServer&) = delete;

    // Whether it listens; why not, when it does not.
    bool Started() const { return m_server && m_server->Started() && m_problem.empty(); }
    const std::string& Problem() const { return m_problem; }

    // The processes of its sessions with this command line (the agents
    // they started, say; any, when it is empty), by process id: those of
    // other servers on the machine are not its.
    std::vector<pid_t> SessionProcesses(const std::string& commandLine) const;
    // The processes of its sessions (their sshd and what runs in them),
    // and of no other server.
    std::vector<pid_t> Sessions() const;

    // The ssh command (for KESTROW_SSH) that uses the folder's configuration.
    std::string SshCommand() const { return "ssh -F '" + ConfigPath() + "'"; }
    // The ssh configuration that names it, for a configuration that names
    // several servers (through Include).
    std::string ConfigPath() const { return m_folder + "/ssh_config"; }

    // The argument vector that runs argv in the server's mount namespace,
    // where its sessions run: what a program there sees of its files.
    std::vector<std::string> Inside(const std::vector<std::string>& argv) const;

private:
    std::string m_folder;
    std::unique_ptr<ProcessGroup> m_server;
    std::string m_problem;
};

#endif
