// The window's side of the agent's protocol, over a transport's standard
// input and output.

#include "AgentConnection.h"

#include "Messages.h"
#include "PlaceNames.h"

#include <wx/intl.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <string_view>
#include <unistd.h>

extern char** environ;

#ifndef KESTROW_VERSION
#define KESTROW_VERSION "0"
#endif

namespace {

// The transport's environment: this program's, with askPass (when given)
// as ssh's and sudo's askpass program, always used.
std::vector<std::string> TransportEnvironment(const std::string& askPass)
{
    const char* const asking[] = {
        "SSH_ASKPASS=", "SSH_ASKPASS_REQUIRE=", "SUDO_ASKPASS=", "KESTROW_ASKPASS="};
    std::vector<std::string> environment;
    for (char** variable = environ; *variable; ++variable) {
        const std::string_view text(*variable);
        const bool replaced = !askPass.empty() && std::any_of(std::begin(asking), std::end(asking),
                                                              [&](const char* name) {
                                                                  return text.rfind(name, 0) == 0;
                                                              });
        if (!replaced)
            environment.emplace_back(text);
    }
    if (!askPass.empty()) {
        environment.push_back("SSH_ASKPASS=" + askPass);
        environment.push_back("SSH_ASKPASS_REQUIRE=force");
        environment.push_back("SUDO_ASKPASS=" + askPass);
        environment.push_back("KESTROW_ASKPASS=1");
    }
    return environment;
}

// What is kept of what the transport writes on its standard error.
const size_t KeptErrorBytes = 4096;

std::string Utf8(const wxString& text)
{
    return std::string(text.utf8_str());
}

std::string Trimmed(std::string text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.pop_back();
    return text;
}

} // namespace

AgentConnection::AgentConnection(std::string where, bool thisMachine)
    : m_where(std::move(where)), m_thisMachine(thisMachine)
{}

AgentConnection::~AgentConnection()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_closing = true;
        m_listings.clear();
        m_asked.clear();
    }
    if (m_socket >= 0)
        shutdown(m_socket, SHUT_WR);
    EndTransport();
    // A child the transport left behind may hold the other end open.
    if (m_socket >= 0)
        shutdown(m_socket, SHUT_RDWR);
    if (m_reader.joinable())
        m_reader.join();
    if (m_socket >= 0)
        close(m_socket);
    if (m_errors >= 0)
        close(m_errors);
}

bool AgentConnection::Open(const std::vector<std::string>& command, std::chrono::milliseconds wait,
                           std::string& problem)
{
    int sockets[2];
    int errors[2];
    if (command.empty() || socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) {
        problem = Utf8(_("No connection could be made: the system has no room for one."));
        return false;
    }
    if (pipe2(errors, O_CLOEXEC) != 0) {
        close(sockets[0]);
        close(sockets[1]);
        problem = Utf8(_("No connection could be made: the system has no room for one."));
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, sockets[1], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, sockets[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errors[1], STDERR_FILENO);
    std::vector<char*> argv;
    for (const std::string& word : command)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> environment = TransportEnvironment(m_askPass);
    std::vector<char*> envp;
    for (std::string& variable : environment)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(sockets[1]);
    close(errors[1]);
    m_socket = sockets[0];
    m_errors = errors[0];
    if (spawned != 0) {
        problem = Utf8(wxString::Format(_("The program %s could not be started."),
                                        wxString::FromUTF8(command[0])));
        return false;
    }
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_pid = pid;
        if (m_abandoned)
            kill(pid, SIGTERM);
    }
    Message hello;
    hello.kind = MessageKind::Hello;
    hello.protocol = ProtocolVersion;
    hello.program = KESTROW_VERSION;
    Send(hello);
    m_reader = std::thread([this] { Read(); });

    std::unique_lock<std::mutex> lock(m_mutex);
    m_greeted.wait_for(lock, wait, [this] { return m_greeting != Greeting::Awaited; });
    if (m_greeting == Greeting::Greeted)
        return true;
    const Greeting greeting = m_greeting;
    problem = m_refusal;
    lock.unlock();
    if (greeting != Greeting::Refused) {
        const int status = EndTransport();
        // The reader's last read returns at once, and what the transport
        // said is all read.
        shutdown(m_socket, SHUT_RDWR);
        m_reader.join();
        problem = Unanswered(status);
    }
    return false;
}

void AgentConnection::Abandon()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_abandoned = true;
    if (m_greeting == Greeting::Awaited && m_pid > 0)
        kill(m_pid, SIGTERM);
}

// Why the agent did not greet: the agent missing on the other side, the
// transport's own words, or silence.
std::string AgentConnection::Unanswered(int exitStatus) const
{
    const std::string said = Trimmed(m_errorText);
    const bool noAgent = exitStatus == 127 ||
                         said.find("kestrow-cli: not found") != std::string::npos ||
                         said.find("kestrow-cli: command not found") != std::string::npos;
    if (noAgent && m_thisMachine)
        return Utf8(_("kestrow-cli is not installed on this machine: install the package "
                      "kestrow-cli."));
    if (noAgent)
        return Utf8(wxString::Format(_("%s has no kestrow-cli: install the package kestrow-cli "
                                       "there."),
                                     wxString::FromUTF8(m_where)));
    if (!said.empty())
        return said;
    return Utf8(wxString::Format(_("%s did not answer."), wxString::FromUTF8(m_where)));
}

uint64_t AgentConnection::ReadLog(const std::string& dir, bool subfolders, Listing listing)
{
    Message log;
    log.kind = MessageKind::Log;
    log.dir = dir;
    log.subfolders = subfolders;
    return Stream(std::move(log), std::move(listing));
}

uint64_t AgentConnection::List(const std::string& dir, bool subfolders, Listing listing, bool watch)
{
    Message list;
    list.kind = MessageKind::List;
    list.dir = dir;
    list.subfolders = subfolders;
    list.watch = watch;
    return Stream(std::move(list), std::move(listing));
}

bool AgentConnection::Number(Message& request, const std::function<void()>& file, std::string& why)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    request.request = m_nextRequest++;
    if (m_closing) {
        why = m_lostWhy;
        return false;
    }
    file();
    return true;
}

uint64_t AgentConnection::Stream(Message list, Listing listing)
{
    std::string why;
    const auto failed = listing.failed;
    if (Number(
            list, [&] { m_listings[list.request] = std::move(listing); }, why))
        Send(list);
    else if (failed)
        failed(why);
    return list.request;
}

void AgentConnection::Ask(Message request, Asking asking)
{
    std::string why;
    const auto failed = asking.failed;
    if (Number(
            request, [&] { m_asked[request.request] = std::move(asking); }, why))
        Send(request);
    else
        failed(why);
}

void AgentConnection::Cancel(uint64_t request)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_watching.erase(request) > 0)
            m_listings.erase(request);
    }
    Message cancel;
    cancel.kind = MessageKind::Cancel;
    cancel.request = request;
    Send(cancel);
}

// A write to an agent that has gone fails without a signal; the reading
// side hears that it went.
void AgentConnection::Send(const Message& message)
{
    const std::string frame = Framed(Encode(message));
    const std::lock_guard<std::mutex> lock(m_sendMutex);
    for (size_t sent = 0; sent < frame.size();) {
        const ssize_t wrote =
            send(m_socket, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
        if (wrote > 0)
            sent += static_cast<size_t>(wrote);
        else if (wrote < 0 && errno != EINTR)
            return;
    }
}

// Reads the agent's messages and the transport's standard error until
// the agent's output ends.
void AgentConnection::Read()
{
    char chunk[65536];
    bool open = true;
    while (open) {
        pollfd ready[2] = {{m_socket, POLLIN, 0}, {m_errors, POLLIN, 0}};
        if (poll(ready, m_errors >= 0 ? 2 : 1, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (m_errors >= 0 && ready[1].revents) {
            const ssize_t got = read(m_errors, chunk, sizeof chunk);
            if (got > 0) {
                m_errorText.append(chunk, static_cast<size_t>(got));
                if (m_errorText.size() > KeptErrorBytes)
                    m_errorText.erase(0, m_errorText.size() - KeptErrorBytes);
            } else {
                close(m_errors);
                m_errors = -1;
            }
        }
        if (ready[0].revents) {
            const ssize_t got = read(m_socket, chunk, sizeof chunk);
            if (got < 0 && errno == EINTR)
                continue;
            open = got > 0 && TakeBytes(chunk, static_cast<size_t>(got));
        }
    }
    // The transport's last words, for the reason it gives.
    while (m_errors >= 0) {
        const ssize_t got = read(m_errors, chunk, sizeof chunk);
        if (got <= 0)
            break;
        m_errorText.append(chunk, static_cast<size_t>(got));
    }
    Greet(Greeting::Silent);
    Lose(Utf8(wxString::Format(_("The connection to %s was lost."), wxString::FromUTF8(m_where))));
}

bool AgentConnection::TakeBytes(const char* bytes, size_t count)
{
    m_bytesReceived += count;
    m_frames.Add(bytes, count);
    std::string payload;
    FrameReader::Step step;
    while ((step = m_frames.Next(payload)) == FrameReader::Step::Message) {
        Message message;
        if (!Decode(payload, message))
            return false;
        if (message.kind == MessageKind::Failure)
            message.text = PlaceSays(m_where, message.text);
        if (!Take(message))
            return false;
    }
    return step == FrameReader::Step::NeedMore;
}

// Hands a message to the request it answers; false when the connection
// can go no further.
bool AgentConnection::Take(const Message& message)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_greeting == Greeting::Awaited) {
        lock.unlock();
        if (message.kind == MessageKind::Hello && message.protocol == ProtocolVersion) {
            Greet(Greeting::Greeted);
            return true;
        }
        if (message.kind == MessageKind::Hello)
            Greet(Greeting::Refused,
                  Utf8(wxString::Format(_("Kestrow on %s (%s) speaks version %u of its "
                                          "protocol, this one (%s) version %u: install the same "
                                          "version on both."),
                                        wxString::FromUTF8(m_where),
                                        wxString::FromUTF8(message.program), message.protocol,
                                        KESTROW_VERSION, ProtocolVersion)));
        else if (message.kind == MessageKind::Failure)
            Greet(Greeting::Refused, message.text);
        return false;
    }
    if (message.kind == MessageKind::Failure && message.request == 0) {
        lock.unlock();
        Lose(message.text);
        return false;
    }
    const auto asked = m_asked.find(message.request);
    if (asked != m_asked.end()) {
        const Asking asking = std::move(asked->second);
        m_asked.erase(asked);
        lock.unlock();
        if (message.kind == MessageKind::Done)
            asking.answered(message);
        else
            asking.failed(message.text);
        return true;
    }
    const auto found = m_listings.find(message.request);
    if (found == m_listings.end())
        return true;
    Listing listing = found->second;
    const bool watched = listing.changed || listing.gone;
    if (message.kind == MessageKind::End && watched)
        m_watching.insert(message.request);
    else if (message.kind == MessageKind::End || message.kind == MessageKind::Failure) {
        m_watching.erase(message.request);
        m_listings.erase(found);
    }
    lock.unlock();
    if (message.kind == MessageKind::Rows && listing.rows)
        listing.rows(message.rows);
    else if (message.kind == MessageKind::End && listing.ended)
        listing.ended(message);
    else if (message.kind == MessageKind::Failure && listing.failed)
        listing.failed(message.text);
    else if (message.kind == MessageKind::Changed && listing.changed)
        listing.changed(message.rows);
    else if (message.kind == MessageKind::Gone && listing.gone)
        listing.gone(message.rows);
    else if (message.kind == MessageKind::Revisions && listing.revisions)
        listing.revisions(message.revisions);
    return true;
}

void AgentConnection::Greet(Greeting greeting, const std::string& refusal)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (m_greeting != Greeting::Awaited)
        return;
    m_greeting = greeting;
    m_refusal = refusal;
    m_greeted.notify_all();
}

// Every request still open fails with why; then, unless the connection
// is being closed, the owner hears it is lost. Once.
void AgentConnection::Lose(const std::string& why)
{
    std::map<uint64_t, Listing> open;
    std::map<uint64_t, Asking> asked;
    std::function<void()> tell;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        std::swap(open, m_listings);
        std::swap(asked, m_asked);
        // A watched listing has heard its end; the loss is the owner's to hear.
        for (uint64_t ended : m_watching)
            open.erase(ended);
        m_watching.clear();
        if (!m_closing && m_greeting == Greeting::Greeted)
            tell = m_lost;
        m_closing = true;
        if (m_lostWhy.empty())
            m_lostWhy = why;
    }
    for (auto& [request, listing] : open)
        if (listing.failed)
            listing.failed(why);
    for (auto& [request, asking] : asked)
        asking.failed(why);
    if (tell)
        tell();
}

void AgentConnection::WhenLost(std::function<void()> lost)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_lost = std::move(lost);
}

// Waits for the transport to end, a moment at most, then ends it. Its
// exit status, or -1.
int AgentConnection::EndTransport()
{
    // Taken under the lock, so that Abandon never signals a process reaped.
    pid_t pid = -1;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        pid = m_pid.exchange(-1);
    }
    if (pid <= 0)
        return -1;
    int status = 0;
    pid_t ended = 0;
    for (int round = 0; round < 100 && (ended = waitpid(pid, &status, WNOHANG)) == 0; ++round)
        usleep(20000);
    if (ended == 0) {
        kill(pid, SIGTERM);
        ended = waitpid(pid, &status, 0);
    }
    return ended > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
