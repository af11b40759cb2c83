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

    // The same for every place of the same user, host and port (or
    // sudo), whatever folder it lists.
    PlaceId Id() const override { return m_id; }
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
    // A row is taken in only when its folder and name are plain
    // (IsPlainFolder, IsPlainName); what the agent says in its own words
    // (its refusals, its tools' complaints) is told as the place's
    // (PlaceSays).
    void WhenRefusing(std::function<void(const std::string& sentence)> refused) override;
    // The agent carries the commands out with its own tools; a command
    // whose answer never comes (the connection lost) may not have finished,
    // and says so.
    std::shared_ptr<FileWork> Work(const ToolSettings& tools) override;

    // Reads every revision below dir there, as ReadChangeLog does.
    // Returns why the log broke off (the connection lost), in a sentence;
    // "" when it did not.
    std::string ReadLog(const std::string& dir, const ChangeLogSteps& steps);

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

    // Sends a request about files without waiting: its answer, or why none
    // came, is handed to asking on the connection's thread.
    void AskWithoutWaiting(Message request, AgentConnection::Asking asking)
    {
        m_connection.Ask(std::move(request), std::move(asking));
    }

private:
    bool AskFor(const Message& request, Message& answer, std::string& why);
    std::string UnexpectedAnswer() const;
    std::string ListingCut() const;
    // The place as its sentences name it: the host.
    std::string Where() const;
    // Whether a row of folder and name, or a folder, may be taken in; told
    // as refused when not.
    bool Admits(const std::string& folder, const std::string& name);
    bool AdmitsFolder(const std::string& folder);
    std::vector<FileRow> Admitted(std::vector<FileRow> rows);
    void Refuse(const std::string& sentence);

    const RemoteAddress m_address;
    const PlaceId m_id;
    // Before the connection, whose thread tells of refusals until it goes.
    std::mutex m_refusing;
    std::function<void(const std::string&)> m_refused;
    size_t m_refusals = 0;
    static constexpr size_t MaxToldRefusals = 100;
    AgentConnection m_connection;
    // The listing whose files the agent watches, cancelled by the next.
    std::atomic<uint64_t> m_watched{0};
    size_t m_rowLimit = DefaultRowLimit;
    std::atomic<bool> m_inUse{true};
};

#endif
