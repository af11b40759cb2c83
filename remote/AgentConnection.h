// A connection to an agent, `kestrow-cli serve`, started through a
// transport program (ssh, sudo, or the agent itself).

#ifndef KESTROW_REMOTE_AGENTCONNECTION_H
#define KESTROW_REMOTE_AGENTCONNECTION_H

#include "ChangeLog.h"
#include "FolderReading.h"
#include "Framing.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

struct Message;

// Starts the transport with its standard input and output in pipes (its
// standard error kept, to say why it failed), greets the agent, and then
// sends requests and hands each its answers as they come, on a thread of
// the connection's own. Nothing here waits for a person: a transport's
// questions (ssh's) are asked through its own means, an askpass program.
class AgentConnection
{
public:
    // What one listing hears, on the connection's thread. Exactly one of
    // ended and failed comes last, except that a watched listing hears,
    // after its end, the rows that changed and went, until it is
    // cancelled or the connection is lost.
    struct Listing
    {
        std::function<void(std::vector<FileRow>)> rows;
        std::function<void(const Message& end)> ended;
        std::function<void(const std::string& why)> failed;
        std::function<void(std::vector<FileRow>)> changed = {};
        std::function<void(std::vector<FileRow>)> gone = {};
        std::function<void(std::vector<LoggedRevision>)> revisions = {}; // of a Log
    };

    // where: how the place is named to the user (a host), in messages;
    // thisMachine: the agent runs on this machine (through sudo).
    explicit AgentConnection(std::string where, bool thisMachine = false);
    // Closes the connection: the agent's input ends, the transport is
    // waited for (and ended if it lingers); no request hears more.
    ~AgentConnection();
    AgentConnection(const AgentConnection&) = delete;
    AgentConnection& operator=(const AgentConnection&) = delete;

    // The transport's questions (ssh's about a host's key, a password, a
    // passphrase; sudo's password) go to askPass, a program that asks the
    // user in a window and prints the answer: given to ssh and sudo as
    // their askpass program, always used (no terminal is asked), with
    // KESTROW_ASKPASS set for it. Before Open.
    void AskThrough(const std::string& askPass) { m_askPass = askPass; }

    // Starts command and waits, up to wait, for the agent's greeting.
    // False, with why in one sentence (the transport's own words where it
    // has some), when it does not come or speaks another protocol.
    bool Open(const std::vector<std::string>& command, std::chrono::milliseconds wait,
              std::string& problem);
    // Gives up an Open that waits, from any thread: the transport is ended,
    // and Open returns at once. An Open begun after it fails at once.
    void Abandon();

    // Lists dir (absolute, bytes, with its trailing slash); returns the
    // request's number, for Cancel. Once the connection is lost, the
    // listing fails at once.
    uint64_t List(const std::string& dir, bool subfolders, Listing listing, bool watch = false);
    // Reads every revision below dir as ReadChangeLog does there; its
    // revisions come to listing.revisions, its End with the folders and
    // archives that could not be read.
    uint64_t ReadLog(const std::string& dir, bool subfolders, Listing listing);
    // What a request answered once hears, on the connection's thread:
    // its answer (a Done), or why it failed. Exactly one of them.
    struct Asking
    {
        std::function<void(const Message& answer)> answered;
        std::function<void(const std::string& why)> failed;
    };
    // Sends the request (one answered once: a Work, a Look, a Read...; its
    // number is given here, and returned). Once the connection is lost, it
    // fails at once; so does a request larger than a message may carry.
    uint64_t Ask(Message request, Asking asking);

    // Stops a request: a listing hears its end, with what came before; a
    // watched listing that has ended, or a request answered once, hears
    // nothing more.
    void Cancel(uint64_t request);
    // Has a watched listing's rows read again (the files, relative to its
    // folder, or with everything every row whose files changed): what
    // they are comes to its changed and gone. Waits for nothing.
    void ReadAgain(uint64_t listing, const std::vector<std::string>& files, bool everything);

    // The bytes the agent has sent so far.
    uint64_t BytesReceived() const { return m_bytesReceived.load(); }

    // What the login printed on the agent's output before its greeting
    // (a shell's banner), skipped there; "" for nothing. Once open.
    const std::string& Banner() const { return m_banner; }

    // Called once, on the connection's thread, when the connection ends
    // while open: after every request still open has heard that it failed;
    // at once, on this thread, when it ended before.
    void WhenLost(std::function<void()> lost);

private:
    enum class Greeting
    {
        Awaited,
        Greeted,
        Refused, // the agent or its greeting said why, in m_refusal
        Silent,  // the stream ended, or was not the protocol, before a greeting
    };

    // Gives the request its number and, unless the connection is closed
    // (why, then), files what waits for its answer (file runs under the
    // lock, so that a loss fails it).
    bool Number(Message& request, const std::function<void()>& file, std::string& why);
    // Sends a numbered request, or, when it is larger than a message may
    // carry, forgets it and says why.
    bool SendRequest(const Message& request, std::string& why);
    // Sends a request answered by a stream (a List, a Log).
    uint64_t Stream(Message request, Listing listing);
    void Read();
    void KeepErrors(char* chunk, size_t size);
    bool TakeBytes(const char* bytes, size_t count);
    bool TakeBeforeGreeting(const char* bytes, size_t count);
    bool Take(Message& message);
    void Greet(Greeting greeting, const std::string& refusal = std::string());
    void Lose(const std::string& why);
    // Ends the connection at once because of what the agent sent: every
    // request hears why, and the transport is ended.
    bool Break(const std::string& why);
    void Send(const Message& message);
    void SendFrame(const std::string& frame);
    std::string Unanswered(int exitStatus) const;
    std::string LostWhy() const;
    int EndTransport();

    const std::string m_where;
    const bool m_thisMachine;
    std::atomic<pid_t> m_pid{-1};
    bool m_abandoned = false; // guarded by m_mutex
    int m_socket = -1;        // the agent's standard input and output
    int m_errors = -1;        // the transport's standard error
    std::string m_errorText;  // the last of what the transport said there
    // How much of it came before the greeting; read on the reading thread.
    size_t m_errorsBeforeGreeting = 0;
    FrameReader m_frames;
    bool m_greetingFound = false;
    std::string m_beforeGreeting; // the agent's output until its greeting is found in it
    std::string m_banner;
    std::atomic<uint64_t> m_bytesReceived{0};
    std::mutex m_mutex; // guards what follows
    std::map<uint64_t, Listing> m_listings;
    std::set<uint64_t> m_watching; // listings that ended and are watched
    std::map<uint64_t, Asking> m_asked;
    uint64_t m_nextRequest = 1;
    Greeting m_greeting = Greeting::Awaited;
    std::string m_refusal;
    bool m_closing = false; // closed, or lost: no request is sent
    std::string m_lostWhy;
    std::condition_variable m_greeted;
    std::mutex m_sendMutex;
    std::function<void()> m_lost;
    bool m_lostUntold = false; // lost while open, before WhenLost was called
    std::string m_askPass;
    std::thread m_reader;
};

#endif
