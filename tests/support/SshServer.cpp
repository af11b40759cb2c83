// A real sshd on 127.0.0.1 and a free port, made and stopped by a test.

#include "SshServer.h"

#include "Process.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

extern char** environ;

namespace {

// A port nothing listens on at this moment.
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

void WriteFile(const std::string& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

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

SshServer::SshServer(const std::string& folder, const std::string& agentDir) : m_folder(folder)
{
    std::filesystem::create_directories(folder);
    for (const char* key : {"host_key", "user_key"}) {
        const ToolResult made = RunProgram({"/usr/bin/ssh-keygen", "-q", "-t", "ed25519", "-N", "",
                                            "-C", "kestrow-test", "-f", folder + "/" + key});
        if (made.status != 0) {
            m_problem = "ssh-keygen: " + made.output;
            return;
        }
    }
    const int port = FreePort();
    WriteFile(folder + "/authorized_keys", ReadFile(folder + "/user_key.pub"));
    WriteFile(folder + "/known_hosts",
              "[127.0.0.1]:" + std::to_string(port) + " " + ReadFile(folder + "/host_key.pub"));
    WriteFile(folder + "/sshd_config",
              "Port " + std::to_string(port) + "\nListenAddress 127.0.0.1\nHostKey " + folder +
                  "/host_key\nPidFile " + folder + "/sshd.pid\nAuthorizedKeysFile " + folder +
                  "/authorized_keys\nStrictModes no\nUsePAM no\nPasswordAuthentication no\n"
                  "KbdInteractiveAuthentication no\nPubkeyAuthentication yes\n"
                  "PermitRootLogin prohibit-password\nUseDNS no\nPrintMotd no\n"
                  "PrintLastLog no\nLogLevel ERROR\nSetEnv PATH=" +
                  agentDir + ":/usr/bin:/bin\n");
    WriteFile(folder + "/ssh_config",
              "Host kestrow-test\n  HostName 127.0.0.1\n  Port " + std::to_string(port) +
                  "\n  User " + UserName() + "\n  IdentityFile " + folder +
                  "/user_key\n  IdentitiesOnly yes\n  UserKnownHostsFile " + folder +
                  "/known_hosts\n  GlobalKnownHostsFile /dev/null\n"
                  "  StrictHostKeyChecking yes\n  BatchMode yes\n");
    // Run as root, sshd wants /run/sshd: a /run of its own, in a mount
    // namespace of its own, leaves the system's as it is.
    const std::string config = folder + "/sshd_config";
    // What sshd says goes to a log of its own, not the test's output.
    const std::string log = folder + "/sshd.log";
    std::vector<std::string> words =
        geteuid() == 0
            ? std::vector<std::string>{"/usr/bin/unshare",
                                       "--mount",
                                       "/bin/sh",
                                       "-c",
                                       "mount -t tmpfs -o mode=755 kestrow-run /run && "
                                       "mkdir /run/sshd && exec /usr/sbin/sshd -D -E \"$1\" -f "
                                       "\"$0\"",
                                       config,
                                       log}
            : std::vector<std::string>{"/usr/sbin/sshd", "-D", "-E", log, "-f", config};
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(&word[0]);
    argv.push_back(nullptr);
    if (posix_spawn(&m_pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        m_pid = -1;
        m_problem = "sshd could not be started";
        return;
    }
    for (int round = 0; round < 250 && !Listens(port); ++round) {
        if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
            m_pid = -1;
            m_problem = "sshd ended at once: " + ReadFile(log);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!Listens(port))
        m_problem = "sshd does not listen on port " + std::to_string(port);
}

SshServer::~SshServer()
{
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGTERM);
    waitpid(m_pid, nullptr, 0);
}

namespace {

// Each process's parent, read from /proc.
std::map<pid_t, pid_t> Parents()
{
    std::map<pid_t, pid_t> parents;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        // "pid (comm) state ppid ...": the name may hold blanks and ')'.
        const std::string stat = ReadFile(entry.path().string() + "/stat");
        const size_t after = stat.rfind(')');
        if (after == std::string::npos)
            continue;
        std::istringstream fields(stat.substr(after + 1));
        char state = 0;
        pid_t parent = 0;
        if (fields >> state >> parent)
            parents[static_cast<pid_t>(std::stol(name))] = parent;
    }
    return parents;
}

bool DescendsFrom(pid_t pid, pid_t ancestor, const std::map<pid_t, pid_t>& parents)
{
    for (auto at = parents.find(pid); at != parents.end() && at->second > 1;
         at = parents.find(at->second))
        if (at->second == ancestor)
            return true;
    return false;
}

bool IsAgent(pid_t pid)
{
    const std::string line = ReadFile("/proc/" + std::to_string(pid) + "/cmdline");
    const std::string program = line.substr(0, line.find('\0'));
    const std::string rest = line.substr(std::min(line.size(), program.size() + 1));
    return std::filesystem::path(program).filename() == "kestrow-cli" &&
           rest.rfind(std::string("serve\0", 6), 0) == 0;
}

} // namespace

std::vector<pid_t> SshServer::Agents() const
{
    std::vector<pid_t> agents;
    if (m_pid <= 0)
        return agents;
    const std::map<pid_t, pid_t> parents = Parents();
    for (const auto& [pid, parent] : parents)
        if (DescendsFrom(pid, m_pid, parents) && IsAgent(pid))
            agents.push_back(pid);
    return agents;
}

void SshServer::KillAgents() const
{
    for (pid_t agent : Agents())
        kill(agent, SIGKILL);
}
