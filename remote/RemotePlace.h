// A folder of another machine, reached through an agent over ssh.

#ifndef KESTROW_REMOTE_REMOTEPLACE_H
#define KESTROW_REMOTE_REMOTEPLACE_H

#include "AgentConnection.h"
#include "Protocol.h"
#include "Place.h"
#include "RemoteAddress.h"

#include <functional>
#include <memory>

// The files of another machine as the account ssh logs in as sees them:
// the agent there lists them and sends the rows over the connection. The
// connection is the place's own; no other window shares it. The agent
// watches what it listed last and sends its changes.
class RemotePlace : public Place, public std::enable_shared_from_this<RemotePlace>
{
public:
    // How long the agent may take to greet: ssh's questions (a host's key,
    // a password) are answered by the user meanwhile.
    static constexpr std::chrono::seconds GreetingWait{120};

    explicit RemotePlace(const RemoteAddress& address);

    // Starts the agent on the address's machine through the user's ssh
    // (sshCommand as KESTROW_SSH gives it, "" for ssh itself), or for
    // sudo:/path the agent here (localAgent) as root through the user's
    // sudo; their questions asked through the program askPass. Waits for
    // the agent's greeting. False, with why in a sentence (ssh's or sudo's
    // own words where they have some), when no connection comes. Root's
    // agent is kept within the folders within, when any are named, as a
    // sudo rule for `kestrow-cli serve --within DIR...` asks.
    bool Connect(const std::string& sshCommand, const std::string& localAgent,
                 const std::string& askPass, std::string& problem,
                 const std::vector<std::string>& within = {});
    // Starts the agent with command itself (a transport and its words, or
    // the agent) and waits for its greeting, as Connect does.
    bool Open(const std::vector<std::string>& command, std::string& problem);
    // Gives up a Connect that waits, from any thread.
    void Abandon() { m_connection.Abandon(); }

    // What the login printed before the agent's greeting, as a sentence
    // to show ("" for nothing). Once connected.
    wxString Banner() const;

    // The most rows one listing may bring, its updates after it counted
    // too: past them it is cut, and says so.
    static constexpr size_t DefaultRowLimit = 10000000;
    void LimitRows(size_t rows) { m_rowLimit = rows; }

    wxString Address(const wxString& dir) const override;
    wxString Name() const override;
    std::string List(const std::string& dir, const WalkSteps& steps,
                     const RowUpdates& updates) override;
    // Asked of the agent, whose listing tells what the rows are.
    void ReadAgain(const std::vector<std::string>& files) override;
    // Coming back into use has the agent check every row; it checks the
    // folders it cannot watch all along.
    void InUse(bool inUse) override;
    // The agent does not tell.
    size_t Unwatched() const override { return 0; }
    // Through sudo, or logged in as root on the other machine.
    bool AsRoot() const override { return m_address.asRoot || m_address.user == "root"; }

    // On the connection's thread, once every listing still running has
    // broken off.
    void WhenLost(std::function<void()> lost) override { m_connection.WhenLost(std::move(lost)); }
    // The agent carries the commands out with its own tools; a command
    // whose answer never comes (the connection lost) may not have finished,
    // and says so.
    std::shared_ptr<FileWork> Work(const ToolSettings& tools) override;

    // Reads every revision below dir there, as ReadChangeLog does.
    void ReadLog(const std::string& dir, const ChangeLogSteps& steps);

    // Sends a request about files and waits for its answer; false, with
    // why, when none comes.
    template <typename Request>
    bool Ask(Request request, typename Request::Answer& answer, std::string& why)
    {
        Message answered;
        if (!AskFor(Message{0, std::move(request)}, answered, why))
            return false;
        if (auto* body = std::get_if<typename Request::Answer>(&answered.body)) {
            answer = std::move(*body);
            return true;
        }
        why = UnexpectedAnswer();
        return false;
    }

private:
    bool AskFor(const Message& request, Message& answer, std::string& why);
    std::string UnexpectedAnswer() const;
    std::string ListingCut() const;

    const RemoteAddress m_address;
    AgentConnection m_connection;
    // The listing whose files the agent watches, cancelled by the next.
    std::atomic<uint64_t> m_watched{0};
    size_t m_rowLimit = DefaultRowLimit;
    std::atomic<bool> m_inUse{true};
};

#endif
