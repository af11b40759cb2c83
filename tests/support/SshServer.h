// A real sshd for the tests and the benchmarks, on the loopback address
// and a free port.

#ifndef KESTROW_TESTS_SSHSERVER_H
#define KESTROW_TESTS_SSHSERVER_H

#include <string>
#include <vector>

#include <sys/types.h>

// Debian's sshd, started in a folder of the test's own: its configuration,
// host key, the user's key and known_hosts are made there, and an ssh
// configuration names it as the host "kestrow-test", reached with the key
// alone (no question, no password). Its sessions find the programs of
// agentDir first on their PATH. Nothing outside the folder is changed: run
// as root, sshd gets the folder it needs in /run in a mount namespace of
// its own. It is stopped when the object goes.
class SshServer
{
public:
    SshServer(const std::string& folder, const std::string& agentDir);
    ~SshServer();
    SshServer(const SshServer&) = delete;
    SshServer& operator=(const SshServer&) = delete;

    // Whether it listens; why not, when it does not.
    bool Started() const { return m_pid > 0 && m_problem.empty(); }
    const std::string& Problem() const { return m_problem; }

    // The ssh command (for KESTROW_SSH) that uses the folder's configuration.
    std::string SshCommand() const { return "ssh -F '" + m_folder + "/ssh_config'"; }

    // The agents (kestrow-cli serve) this server's sessions run now, by
    // process id: those of other servers on the machine are not among them.
    std::vector<pid_t> Agents() const;
    // Kills them at once, as a machine that goes away would.
    void KillAgents() const;

private:
    std::string m_folder;
    pid_t m_pid = -1;
    std::string m_problem;
};

#endif
