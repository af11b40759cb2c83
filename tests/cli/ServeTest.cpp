// kestrow-cli serve, run as a process and spoken to through pipes, as a
// window speaks to it through ssh or sudo: the greeting, listings equal to
// the local ones whatever bytes the names hold, a cancelled listing, and
// what it does with a stream that is not its protocol.

#include "Framing.h"
#include "Messages.h"
#include "RcsFiles.h"
#include "TestEnvironment.h"
#include "TreeWalk.h"

#include <gtest/gtest.h>

#include <fstream>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The agent as a child process, its standard input and output in pipes.
class AgentProcess
{
public:
    AgentProcess()
    {
        int toAgent[2];
        int fromAgent[2];
        EXPECT_EQ(pipe2(toAgent, O_CLOEXEC), 0);
        EXPECT_EQ(pipe2(fromAgent, O_CLOEXEC), 0);
        m_agent = std::make_unique<ProcessGroup>(std::vector<std::string>{KESTROW_CLI, "serve"},
                                                 RunPlace{},
                                                 Streams{toAgent[0], fromAgent[1], STDERR_FILENO});
        EXPECT_TRUE(m_agent->Started());
        close(toAgent[0]);
        close(fromAgent[1]);
        m_in = toAgent[1];
        m_out = fromAgent[0];
    }

    ~AgentProcess()
    {
        CloseInput();
        close(m_out);
    }

    void SendBytes(const std::string& bytes)
    {
        EXPECT_EQ(write(m_in, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    void Send(const Message& message) { SendBytes(Framed(Encode(message))); }

    // The next message, within five seconds; false when none comes.
    bool Receive(Message& message)
    {
        std::string payload;
        while (m_reader.Next(payload) != FrameReader::Step::Message) {
            pollfd ready{m_out, POLLIN, 0};
            if (poll(&ready, 1, 5000) != 1)
                return false;
            char chunk[65536];
            const ssize_t got = read(m_out, chunk, sizeof chunk);
            if (got <= 0)
                return false;
            m_reader.Add(chunk, static_cast<size_t>(got));
        }
        EXPECT_TRUE(Decode(payload, message));
        return true;
    }

    void CloseInput()
    {
        if (m_in >= 0)
            close(m_in);
        m_in = -1;
    }

    // The agent's address space, in megabytes: a thread that ended but
    // was never joined keeps its stack there.
    long VirtualMegabytes() const
    {
        std::ifstream status("/proc/" + std::to_string(m_agent->Pid()) + "/status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("VmSize:", 0) == 0)
                return std::stol(line.substr(7)) / 1024;
        return -1;
    }

    // The exit status once the input is closed; -1 when the agent does
    // not end within thirty seconds.
    int Status()
    {
        CloseInput();
        const std::optional<int> status = m_agent->WaitForExit(std::chrono::seconds(30));
        return status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
    }

private:
    std::unique_ptr<ProcessGroup> m_agent; // stopped after the pipes are closed
    int m_in = -1;
    int m_out = -1;
    FrameReader m_reader;
};

Message Hello(uint32_t protocol = ProtocolVersion)
{
    Message hello;
    hello.kind = MessageKind::Hello;
    hello.protocol = protocol;
    hello.program = "test";
    return hello;
}

Message List(uint64_t request, const std::string& dir, bool subfolders)
{
    Message list;
    list.kind = MessageKind::List;
    list.request = request;
    list.dir = dir;
    list.subfolders = subfolders;
    return list;
}

// What a row says, for comparing listings.
std::string Described(const FileRow& row)
{
    return row.folder + "|" + row.name + "|" + std::to_string(row.status) + "|" + row.head + "|" +
           row.lockHolder + "|" + row.lockRevision + "|" + std::to_string(row.facts.size) + "|" +
           std::to_string(row.facts.modifiedNanoseconds) + "|" + row.archivePath + "|" +
           std::to_string(row.unreadable);
}

std::vector<std::string> LocalListing(const std::string& dir, bool subfolders)
{
    std::vector<std::string> rows;
    WalkSteps steps;
    steps.stopped = [] { return false; };
    steps.subfolders = subfolders;
    steps.hand = [&rows](FolderRows folder) {
        for (FileRow& row : folder.rows) {
            row.folder = folder.folder;
            rows.push_back(Described(row));
        }
    };
    WalkTree(dir, std::string(), steps);
    return rows;
}

class ServeTest : public TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        m_dir = Path("srv");
        MakeRcsFiles(m_dir, {{"hosts", FileState::LockedChanged}, {"motd", FileState::Unmodified}});
        MakeRcsFiles(m_dir + "/ssh", {{"sshd_config", FileState::LockedByOther}});
        WriteFile(m_dir + "/line\nbreak", "a name with a line break\n");
        WriteFile(m_dir + "/caf\xe9.conf", "a name that is not UTF-8\n");
    }

    // The rows the agent sends for a request, up to its End.
    static std::vector<std::string> Listed(AgentProcess& agent, uint64_t request,
                                           std::vector<std::string>* unreadable = nullptr)
    {
        std::vector<std::string> rows;
        Message message;
        while (agent.Receive(message)) {
            EXPECT_EQ(message.request, request);
            if (message.kind == MessageKind::End) {
                if (unreadable)
                    *unreadable = message.unreadable;
                return rows;
            }
            EXPECT_EQ(message.kind, MessageKind::Rows);
            for (const FileRow& row : message.rows)
                rows.push_back(Described(row));
        }
        ADD_FAILURE() << "no End for request " << request;
        return rows;
    }

    std::string m_dir;
};

} // namespace

// The agent greets first; a folder and a tree come as they are listed here,
// names of any bytes included; two requests may run at once.
TEST_F(ServeTest, ListingsComeAsTheLocalOnes)
{
    AgentProcess agent;
    Message hello;
    ASSERT_TRUE(agent.Receive(hello));
    EXPECT_EQ(hello.kind, MessageKind::Hello);
    EXPECT_EQ(hello.protocol, ProtocolVersion);
    EXPECT_FALSE(hello.program.empty());
    agent.Send(Hello());

    const std::vector<std::string> folder = LocalListing(m_dir + "/", false);
    const std::vector<std::string> tree = LocalListing(m_dir + "/", true);
    ASSERT_EQ(folder.size(), 4u);
    ASSERT_EQ(tree.size(), 5u);
    agent.Send(List(1, m_dir + "/", false));
    EXPECT_EQ(Listed(agent, 1), folder);
    agent.Send(List(2, m_dir + "/", true));
    EXPECT_EQ(Listed(agent, 2), tree);

    std::vector<std::string> unreadable;
    agent.Send(List(3, m_dir + "/absent/", false));
    EXPECT_TRUE(Listed(agent, 3, &unreadable).empty());
    EXPECT_EQ(unreadable, std::vector<std::string>{""});

    agent.Send(List(4, "relative/", false));
    Message failure;
    ASSERT_TRUE(agent.Receive(failure));
    EXPECT_EQ(failure.kind, MessageKind::Failure);
    EXPECT_EQ(failure.request, 4u);
    EXPECT_EQ(failure.text, "relative/ is not an absolute folder");
    EXPECT_EQ(agent.Status(), 0);
}

// A cancelled listing ends with its End, and the agent goes on answering.
TEST_F(ServeTest, ACancelledListingEnds)
{
    for (int folder = 0; folder < 200; ++folder) {
        const std::string many = m_dir + "/many/" + std::to_string(folder);
        MakeDirectory(many);
        for (int file = 0; file < 20; ++file)
            WriteFile(many + "/" + std::to_string(file), "x\n");
    }
    AgentProcess agent;
    Message hello;
    ASSERT_TRUE(agent.Receive(hello));
    agent.Send(Hello());
    agent.Send(List(1, m_dir + "/", true));
    Message cancel;
    cancel.kind = MessageKind::Cancel;
    cancel.request = 1;
    agent.Send(cancel);
    // Whatever rows came before the Cancel, the End comes.
    Listed(agent, 1);
    agent.Send(List(2, m_dir + "/", false));
    EXPECT_EQ(Listed(agent, 2), LocalListing(m_dir + "/", false));
}

// Requests that ended leave nothing behind, however many a connection
// makes: each one's thread is gone with its stack.
TEST_F(ServeTest, EndedRequestsLeaveNoThreads)
{
    AgentProcess agent;
    Message hello;
    ASSERT_TRUE(agent.Receive(hello));
    agent.Send(Hello());
    agent.Send(List(1, m_dir + "/", false));
    Listed(agent, 1);
    const long first = agent.VirtualMegabytes();
    for (uint64_t request = 2; request <= 40; ++request) {
        agent.Send(List(request, m_dir + "/", false));
        Listed(agent, request);
    }
    // Forty stacks of 8 MB would be 320 MB.
    EXPECT_LT(agent.VirtualMegabytes() - first, 100) << "from " << first << " MB";
}

// Another version of the protocol, or bytes that are not its messages,
// end the agent with one sentence that says why.
TEST_F(ServeTest, WhatIsNotItsProtocolEndsIt)
{
    const struct
    {
        const char* what;
        std::string sent;
        std::string said;
    } cases[] = {
        {"another version", Framed(Encode(Hello(ProtocolVersion + 1))),
         "this kestrow-cli (0.9.0) speaks version " + std::to_string(ProtocolVersion) +
             " of the protocol, the other side version " + std::to_string(ProtocolVersion + 1) +
             ": install the same version of Kestrow on both"},
        {"a shell's words", "ls -l /etc\n",
         "a message could not be read: the other side does not speak Kestrow's protocol"},
        {"a request before the greeting", Framed(Encode(List(1, "/", false))),
         "a message could not be read: the other side does not speak Kestrow's protocol"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AgentProcess agent;
        Message hello;
        ASSERT_TRUE(agent.Receive(hello));
        agent.SendBytes(c.sent);
        Message failure;
        ASSERT_TRUE(agent.Receive(failure));
        EXPECT_EQ(failure.kind, MessageKind::Failure);
        EXPECT_EQ(failure.request, 0u);
        EXPECT_EQ(failure.text, c.said);
        EXPECT_EQ(agent.Status(), 2);
    }
}
