// The window's side of the agent's protocol, over a transport's standard
// input and output.

#include "AgentConnection.h"

#include "ChildProcess.h"
#include "PlaceNames.h"
#include "Protocol.h"

#include <wx/intl.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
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

// How long the transport's standard error is read once the agent's
// output has ended.
const std::chrono::milliseconds LastWordsWait(2000);

// What the login may print before the agent's greeting, and what of it
// is kept to be shown.
const size_t MaxBannerBytes = 64u << 10;
const size_t KeptBannerBytes = 1024;

std::string Utf8(const wxString& text)
{
    return std::string(text.utf8_str());
}

std::string Trimmed(std::string text)
{
    // The cast matters: isspace is undefined for negative values, which bytes above 0x7F can be as
    // plain char.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.pop_back();
    return text;
}

// The longest first message of an agent: a greeting, or a refusal.
const size_t MaxFirstMessageBytes = 4096;

// Whether a whole first message of an agent (a greeting or a refusal)
// begins at in bytes: it, and where it ends, when it does.
bool FirstMessageAt(const std::string& bytes, size_t at, size_t& end, Message& message)
{
    if (bytes.size() - at < FrameHeaderBytes)
        return false;
    size_t length = 0;
    for (size_t i = 0; i < FrameHeaderBytes; ++i)
        length = length << 8 | static_cast<unsigned char>(bytes[at + i]);
    const size_t start = at + FrameHeaderBytes;
    if (length > MaxFirstMessageBytes || bytes.size() - start < length ||
        !Decode(bytes.substr(start, length), message))
        return false;
    end = start + length;
    return std::holds_alternative<protocol::Hello>(message.body) ||
           std::holds_alternative<protocol::Failure>(message.body);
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
    const std::vector<std::string> environment = TransportEnvironment(m_askPass);
    const pid_t pid =
        StartChild(command, {sockets[1], sockets[1], errors[1]}, {true, &environment});
    close(sockets[1]);
    close(errors[1]);
    m_socket = sockets[0];
    m_errors = errors[0];
    if (pid < 0) {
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
    Send({0, protocol::Hello{ProtocolVersion, KESTROW_VERSION}});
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
    return Stream({0, protocol::Log{dir, subfolders}}, std::move(listing));
}

uint64_t AgentConnection::List(const std::string& dir, bool subfolders, Listing listing, bool watch)
{
    return Stream({0, protocol::List{dir, subfolders, watch}}, std::move(listing));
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
    const bool sent = Number(
                          list, [&] { m_listings[list.request] = std::move(listing); }, why) &&
                      SendRequest(list, why);
    if (!sent && failed)
        failed(why);
    return list.request;
}

uint64_t AgentConnection::Ask(Message request, Asking asking)
{
    std::string why;
    const auto failed = asking.failed;
    const bool sent = Number(
                          request, [&] { m_asked[request.request] = std::move(asking); }, why) &&
                      SendRequest(request, why);
    if (!sent)
        failed(why);
    return request.request;
}

bool AgentConnection::SendRequest(const Message& request, std::string& why)
{
    std::string frame = Framed(Encode(request));
    if (frame.size() - FrameHeaderBytes > MaxFrameBytes) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_listings.erase(request.request);
        m_asked.erase(request.request);
        why = TooLargeToBringOver(m_where, frame.size());
        return false;
    }
    SendFrame(frame);
    return true;
}

void AgentConnection::Cancel(uint64_t request)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_watching.erase(request) > 0)
            m_listings.erase(request);
        m_asked.erase(request);
    }
    Send({request, protocol::Cancel{}});
}

void AgentConnection::ReadAgain(uint64_t listing, const std::vector<std::string>& files,
                                bool everything)
{
    Send({listing, protocol::ReadAgain{files, everything}});
}

void AgentConnection::Send(const Message& message)
{
    SendFrame(Framed(Encode(message)));
}

// A write to an agent that has gone fails without a signal; the reading
// side hears that it went.
void AgentConnection::SendFrame(const std::string& frame)
{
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
// the agent's output ends, or until what it sends ends the connection.
void AgentConnection::Read()
{
    char chunk[65536];
    bool open = true;
    bool broken = false;
    while (open) {
        pollfd ready[2] = {{m_socket, POLLIN, 0}, {m_errors, POLLIN, 0}};
        if (poll(ready, m_errors >= 0 ? 2 : 1, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (m_errors >= 0 && ready[1].revents)
            KeepErrors(chunk, sizeof chunk);
        if (ready[0].revents) {
            const ssize_t got = read(m_socket, chunk, sizeof chunk);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            broken = !TakeBytes(chunk, static_cast<size_t>(got));
            open = !broken;
        }
    }
    // The transport's last words, for the reason it gives; a transport
    // that lingers, or a child of it holding its standard error, is not
    // waited for long.
    const auto until = std::chrono::steady_clock::now() + LastWordsWait;
    while (!broken && m_errors >= 0 && std::chrono::steady_clock::now() < until) {
        pollfd ready = {m_errors, POLLIN, 0};
        if (poll(&ready, 1, static_cast<int>(LastWordsWait.count())) <= 0)
            break;
        KeepErrors(chunk, sizeof chunk);
    }
    Greet(Greeting::Silent);
    Lose(LostWhy());
}

// That the connection was lost, in the transport's last words where it
// said why after the greeting (ssh's "Timeout, server not responding" for
// a connection that answered nothing within its keep-alive).
std::string AgentConnection::LostWhy() const
{
    const wxString lost =
        wxString::Format(_("The connection to %s was lost."), wxString::FromUTF8(m_where));
    const std::string said = Trimmed(m_errorText.size() > m_errorsBeforeGreeting
                                         ? m_errorText.substr(m_errorsBeforeGreeting)
                                         : std::string());
    const std::string last =
        said.substr(said.find_last_of('\n') == std::string::npos ? 0 : said.find_last_of('\n') + 1);
    if (last.empty())
        return Utf8(lost);
    return Utf8(lost) + " " + last;
}

// Reads what waits on the transport's standard error, keeping the last
// of it.
void AgentConnection::KeepErrors(char* chunk, size_t size)
{
    const ssize_t got = read(m_errors, chunk, size);
    if (got <= 0) {
        close(m_errors);
        m_errors = -1;
        return;
    }
    m_errorText.append(chunk, static_cast<size_t>(got));
    if (m_errorText.size() > KeptErrorBytes) {
        const size_t dropped = m_errorText.size() - KeptErrorBytes;
        m_errorText.erase(0, dropped);
        m_errorsBeforeGreeting -= std::min(dropped, m_errorsBeforeGreeting);
    }
}

bool AgentConnection::TakeBytes(const char* bytes, size_t count)
{
    m_bytesReceived += count;
    if (!m_greetingFound)
        return TakeBeforeGreeting(bytes, count);
    m_frames.Add(bytes, count);
    std::string payload;
    FrameReader::Step step;
    while ((step = m_frames.Next(payload)) == FrameReader::Step::Message) {
        Message message;
        if (!Decode(payload, message))
            return Break(Utf8(wxString::Format(_("%s sent a message that is not of Kestrow's "
                                                 "protocol: the connection was closed."),
                                               wxString::FromUTF8(m_where))));
        if (!Take(message))
            return false;
    }
    if (step == FrameReader::Step::TooLong)
        return Break(Utf8(wxString::Format(_("%s sent a message of %s MB, more than the %s MB a "
                                             "message may hold: the connection was closed."),
                                           wxString::FromUTF8(m_where),
                                           std::to_string(m_frames.Claimed() >> 20),
                                           std::to_string(MaxFrameBytes >> 20))));
    return true;
}

// Until the agent's greeting, what comes may begin with what the login
// printed (a shell's banner on its standard output): the greeting is
// looked for in it, and what came before it is kept to be shown.
bool AgentConnection::TakeBeforeGreeting(const char* bytes, size_t count)
{
    m_beforeGreeting.append(bytes, count);
    size_t at = 0;
    size_t end = 0;
    Message first;
    // A first message's length begins with a zero byte.
    while (!FirstMessageAt(m_beforeGreeting, at, end, first)) {
        at = m_beforeGreeting.find('\0', at + 1);
        if (at == std::string::npos) {
            if (m_beforeGreeting.size() > MaxBannerBytes) {
                Greet(Greeting::Refused,
                      Utf8(wxString::Format(_("The login on %s printed more than Kestrow reads "
                                              "before the agent's greeting, and no greeting came."),
                                            wxString::FromUTF8(m_where))));
                return false;
            }
            return true;
        }
    }
    m_banner = Trimmed(m_beforeGreeting.substr(0, at));
    if (m_banner.size() > KeptBannerBytes)
        m_banner.resize(KeptBannerBytes);
    const std::string rest = m_beforeGreeting.substr(end);
    m_beforeGreeting.clear();
    m_beforeGreeting.shrink_to_fit();
    m_greetingFound = true;
    if (!Take(first))
        return false;
    return rest.empty() || TakeBytes(rest.data(), rest.size());
}

// Hands a message to the request it answers; false when the connection
// can go no further. A failure's sentence is the agent's own, and is told
// as the place's.
bool AgentConnection::Take(Message& message)
{
    if (protocol::Failure* failure = std::get_if<protocol::Failure>(&message.body))
        failure->text = PlaceSays(m_where, failure->text);
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_greeting == Greeting::Awaited) {
        lock.unlock();
        const protocol::Hello* hello = std::get_if<protocol::Hello>(&message.body);
        if (hello && hello->protocol == ProtocolVersion) {
            m_errorsBeforeGreeting = m_errorText.size();
            Greet(Greeting::Greeted);
            return true;
        }
        if (hello)
            Greet(Greeting::Refused,
                  Utf8(wxString::Format(_("Kestrow on %s (%s) speaks version %u of its "
                                          "protocol, this one (%s) version %u: install the same "
                                          "version on both."),
                                        wxString::FromUTF8(m_where),
                                        wxString::FromUTF8(hello->program), hello->protocol,
                                        KESTROW_VERSION, ProtocolVersion)));
        else if (const protocol::Failure* failure = std::get_if<protocol::Failure>(&message.body))
            Greet(Greeting::Refused, failure->text);
        return false;
    }
    const protocol::Failure* failure = std::get_if<protocol::Failure>(&message.body);
    if (failure && message.request == 0) {
        lock.unlock();
        Lose(failure->text);
        return false;
    }
    const auto asked = m_asked.find(message.request);
    if (asked != m_asked.end()) {
        const Asking asking = std::move(asked->second);
        m_asked.erase(asked);
        lock.unlock();
        if (failure)
            asking.failed(failure->text);
        else
            asking.answered(message);
        return true;
    }
    const auto found = m_listings.find(message.request);
    if (found == m_listings.end())
        return true;
    Listing listing = found->second;
    const bool watched = listing.changed || listing.gone;
    const bool ended = std::holds_alternative<protocol::Listed>(message.body) ||
                       std::holds_alternative<protocol::Logged>(message.body);
    if (ended && watched)
        m_watching.insert(message.request);
    else if (ended || failure) {
        m_watching.erase(message.request);
        m_listings.erase(found);
    }
    lock.unlock();
    if (protocol::Rows* rows = std::get_if<protocol::Rows>(&message.body); rows && listing.rows)
        listing.rows(std::move(rows->rows));
    else if (ended && listing.ended)
        listing.ended(message);
    else if (failure && listing.failed)
        listing.failed(failure->text);
    else if (protocol::Changed* changed = std::get_if<protocol::Changed>(&message.body);
             changed && listing.changed)
        listing.changed(std::move(changed->rows));
    else if (protocol::Gone* gone = std::get_if<protocol::Gone>(&message.body);
             gone && listing.gone)
        listing.gone(std::move(gone->rows));
    else if (protocol::Revisions* revisions = std::get_if<protocol::Revisions>(&message.body);
             revisions && listing.revisions)
        listing.revisions(std::move(revisions->revisions));
    return true;
}

bool AgentConnection::Break(const std::string& why)
{
    Greet(Greeting::Refused, why);
    Lose(why);
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_pid > 0)
            kill(m_pid, SIGTERM);
    }
    shutdown(m_socket, SHUT_RDWR);
    return false;
}

void AgentConnection::Greet(Greeting greeting, const std::string& refusal)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    // The first outcome stands, so the Silent that Read reports at its end cannot replace Greeted
    // or Refused.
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
        if (!m_closing && m_greeting == Greeting::Greeted) {
            tell = m_lost;
            m_lostUntold = !tell;
        }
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

// A connection lost before anyone listened (an agent that drops it right
// after its greeting) is told at once.
void AgentConnection::WhenLost(std::function<void()> lost)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_lostUntold) {
        m_lostUntold = false;
        lock.unlock();
        lost();
        return;
    }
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
