// A real sshd on 127.0.0.1 and a free port, made and stopped by a test.

#include "SshServer.h"

#include "Process.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

void WriteFile(const std::string& path, const std::string& content)
{
    // The temporary stream is closed at the end of the statement, so the content is written out
    // before a program started next reads the file.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

// A file that cannot be opened reads as an empty string.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// Makes a real connection and drops it at once, so sshd sees a client that leaves without logging
// in.
bool Listens(int port)
{
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool connected =
        connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(probe);
    return connected;
}

std::string UserName()
{
    const passwd* user = getpwuid(geteuid());
    return user ? user->pw_name : "root";
}

} // namespace

// Binding to port 0 lets the system pick the port, and getsockname tells which. Returns 0 when
// either call fails. The port is not held after the probe is closed, so it should be used soon.
int FreePort()
{
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    close(probe);
    return port;
}

// Sets up keys, then configuration, then the server, and returns only when sshd accepts
// connections or m_problem says what went wrong. Failures before the start leave m_server empty,
// which the methods below allow for.
SshServer::SshServer(const std::string& folder, const std::string& agentDir,
                     const SshServerOptions& options)
    : m_folder(folder)
{
    std::filesystem::create_directories(folder);
    for (const char* key : {"host_key", "user_key"}) {
        // ssh-keygen asks before it overwrites a key, and with empty standard input it gets no
        // answer, so a folder that already holds keys ends in m_problem.
        const ToolResult made = RunProgram({"/usr/bin/ssh-keygen", "-q", "-t", "ed25519", "-N", "",
                                            "-C", "kestrow-test", "-f", folder + "/" + key});
        if (made.status != 0) {
            m_problem = "ssh-keygen: " + made.output;
            return;
        }
    }
    // This one number goes into known_hosts, sshd_config and ssh_config, which must agree.
    const int port = FreePort();
    WriteFile(folder + "/authorized_keys", ReadFile(folder + "/user_key.pub"));
    // ssh looks up a host on a port other than 22 as [address]:port. With strict checking and
    // batch mode in ssh_config, an entry that does not match fails the connection instead of
    // raising a question.
    WriteFile(folder + "/known_hosts",
              "[127.0.0.1]:" + std::to_string(port) + " " + ReadFile(folder + "/host_key.pub"));
    // StrictModes is off because sshd would otherwise refuse authorized_keys over the owner or
    // mode of the folders above it. SetEnv puts agentDir first on the PATH of each session, so a
    // command named without a path is looked for there first.
    WriteFile(folder + "/sshd_config",
              "Port " + std::to_string(port) + "\nListenAddress 127.0.0.1\nHostKey " + folder +
                  "/host_key\nPidFile " + folder + "/sshd.pid\nAuthorizedKeysFile " + folder +
                  "/authorized_keys\nStrictModes no\nUsePAM no\nPasswordAuthentication no\n"
                  "KbdInteractiveAuthentication no\nPubkeyAuthentication yes\n"
                  "PermitRootLogin prohibit-password\nUseDNS no\nPrintMotd no\n"
                  "PrintLastLog no\nLogLevel ERROR\nSetEnv PATH=" +
                  agentDir + ":/usr/bin:/bin\n");
    WriteFile(folder + "/ssh_config",
              "Host " + options.host + "\n  HostName 127.0.0.1\n  Port " + std::to_string(port) +
                  "\n  User " + UserName() + "\n  IdentityFile " + folder +
                  "/user_key\n  IdentitiesOnly yes\n  UserKnownHostsFile " + folder +
                  "/known_hosts\n  GlobalKnownHostsFile /dev/null\n"
                  "  StrictHostKeyChecking yes\n  BatchMode yes\n");
    // Run as root, sshd wants /run/sshd: a /run of its own, in a mount
    // namespace of its own, leaves the system's as it is. The binds are
    // made there too, after the configuration and the log, as pairs.
    const std::string config = folder + "/sshd_config";
    // What sshd says goes to a log of its own, not the test's output.
    const std::string log = folder + "/sshd.log";
    if (geteuid() != 0 && !options.binds.empty()) {
        m_problem = "folders are bound for sshd only when the tests run as root";
        return;
    }
    // The first word after the script is its $0, the next $1: config, then log, then the pairs.
    // After the first shift a pair is $1 and $2, and each round drops two words. unshare and the
    // shell both exec, and -D keeps sshd from detaching, so the process ProcessGroup started
    // becomes sshd itself, inside the new mount namespace.
    std::vector<std::string> words =
        geteuid() == 0
            ? std::vector<std::string>{"/usr/bin/unshare",
                                       "--mount",
                                       "--propagation",
                                       "private",
                                       "/bin/sh",
                                       "-c",
                                       "mount -t tmpfs -o mode=755 kestrow-run /run && "
                                       "mkdir /run/sshd && config=$0 log=$1 && shift && "
                                       "while [ $# -ge 2 ]; do mount --bind \"$1\" \"$2\" || "
                                       "exit 1; shift 2; done && "
                                       "exec /usr/sbin/sshd -D -E \"$log\" -f \"$config\"",
                                       config,
                                       log}
            : std::vector<std::string>{"/usr/sbin/sshd", "-D", "-E", log, "-f", config};
    // Only the root command gets words here, as binds without root have returned above.
    for (const auto& [bound, at] : options.binds)
        words.insert(words.end(), {bound, at});
    m_server = std::make_unique<ProcessGroup>(words);
    if (!m_server->Started()) {
        m_problem = "sshd could not be started";
        return;
    }
    // A busy machine with two processors may take a while to start it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!Listens(port) && std::chrono::steady_clock::now() < deadline) {
        // This wait is also the pause between two probes, and it notices an sshd that gave up, for
        // instance over its configuration, without sitting out the 30 seconds.
        if (m_server->WaitForExit(std::chrono::milliseconds(20))) {
            m_problem = "sshd ended at once: " + ReadFile(log);
            return;
        }
    }
    // Asked once more, since the loop also ends at the deadline.
    if (!Listens(port))
        m_problem = "sshd does not listen on port " + std::to_string(port);
}

// Runs argv in sshd's mount namespace, where its /run and the binds are seen. The -- keeps options
// in argv from being read by nsenter.
std::vector<std::string> SshServer::Inside(const std::vector<std::string>& argv) const
{
    std::vector<std::string> words = {"/usr/bin/nsenter", "--mount", "--target",
                                      std::to_string(m_server ? m_server->Pid() : 0), "--"};
    words.insert(words.end(), argv.begin(), argv.end());
    return words;
}

// Searches by parentage from the listening sshd, so a session process is found even if it has left
// the process group.
std::vector<pid_t> SshServer::SessionProcesses(const std::string& commandLine) const
{
    return m_server ? ProcessesBelow(m_server->Pid(), commandLine) : std::vector<pid_t>();
}

std::vector<pid_t> SshServer::Sessions() const
{
    // An empty command line matches any process, so sshd's own process for a connection is listed
    // beside the commands it runs.
    return SessionProcesses(std::string());
}
