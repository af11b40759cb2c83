// kestrow-cli serve, run as a process and spoken to through pipes, as a
// window speaks to it through ssh or sudo: the greeting, listings equal to
// the local ones whatever bytes the names hold, a cancelled listing, and
// what it does with a stream that is not its protocol.

#include "Framing.h"
#include "Protocol.h"
#include "RcsFiles.h"
#include "TestEnvironment.h"
#include "TreeWalk.h"
#include "WorkingFileSave.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <set>
#include <fstream>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The agent as a child process, its standard input and output in pipes.
class AgentProcess
{
public:
    // words: what follows "serve" on its command line.
    explicit AgentProcess(const std::vector<std::string>& words = {})
    {
        int toAgent[2];
        int fromAgent[2];
        EXPECT_EQ(pipe2(toAgent, O_CLOEXEC), 0);
        EXPECT_EQ(pipe2(fromAgent, O_CLOEXEC), 0);
        std::vector<std::string> argv = {KESTROW_CLI, "serve"};
        argv.insert(argv.end(), words.begin(), words.end());
        m_agent = std::make_unique<ProcessGroup>(argv, RunPlace{},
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

    // The agent's threads, as the system counts them.
    size_t Threads() const
    {
        size_t threads = 0;
        for (const auto& task [[maybe_unused]] :
             std::filesystem::directory_iterator("/proc/" + std::to_string(Pid()) + "/task"))
            ++threads;
        return threads;
    }

    // The agent's instances of the system's file notices.
    size_t NoticeInstances() const
    {
        size_t instances = 0;
        for (const auto& fd :
             std::filesystem::directory_iterator("/proc/" + std::to_string(Pid()) + "/fd")) {
            std::error_code ignored;
            if (std::filesystem::read_symlink(fd.path(), ignored).string() == "anon_inode:inotify")
                ++instances;
        }
        return instances;
    }

    pid_t Pid() const { return m_agent->Pid(); }

    // Sends the signal to the agent.
    void Signal(int number) const { m_agent->Signal(number); }

    // How the agent ended, its input closed first unless a signal is to
    // end it: its exit status, or 128 and the signal that ended it (-1 when
    // it did not end within five seconds); within how long.
    int Ended(std::chrono::milliseconds& within, bool closeInput = true)
    {
        const auto start = std::chrono::steady_clock::now();
        if (closeInput)
            CloseInput();
        const std::optional<int> status = m_agent->WaitForExit(std::chrono::seconds(5));
        within = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
        if (!status)
            return -1;
        return WIFSIGNALED(*status) ? 128 + WTERMSIG(*status) : WEXITSTATUS(*status);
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
    return {0, protocol::Hello{protocol, "test"}};
}

Message List(uint64_t request, const std::string& dir, bool subfolders, bool watch = false)
{
    return {request, protocol::List{dir, subfolders, watch}};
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

// A request about one file: its diff against the revision co checks out.
Message DiffFile(uint64_t request, const std::string& dir, const std::string& name)
{
    protocol::DiffFile diff;
    diff.file.directory = dir;
    diff.file.name = name;
    return {request, diff};
}

// A request about one file: the texts of its comparison with its head.
Message ReadTexts(uint64_t request, const std::string& dir, const std::string& name)
{
    protocol::Read read;
    read.comparison.file.directory = dir;
    read.comparison.file.name = name;
    read.comparison.patchName = name;
    return {request, read};
}

// Moves the file to the folder under its own name.
Message MoveTo(uint64_t request, const std::string& dir, const std::string& name,
               const std::string& folder)
{
    protocol::Work work;
    work.order.operation = Operation::Rename;
    work.order.files = {{dir, name}};
    work.order.destinations = {{folder, name}};
    return {request, work};
}

class ServeTest : public TempDirTest
{
protected:
    // The agent's answer to a request (its failure, or the answer), after
    // the greeting; the rows of a listing are skipped to its end.
    static Message Answer(AgentProcess& agent, const Message& request)
    {
        agent.Send(request);
        Message answer;
        while (agent.Receive(answer) && std::holds_alternative<protocol::Rows>(answer.body))
            continue;
        EXPECT_EQ(answer.request, request.request);
        return answer;
    }

    // Why the request failed; "" for an answer.
    static std::string Refusal(const Message& answer)
    {
        const auto* failure = std::get_if<protocol::Failure>(&answer.body);
        return failure ? failure->text : std::string();
    }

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
            if (const auto* end = std::get_if<protocol::Listed>(&message.body)) {
                if (unreadable)
                    *unreadable = end->unreadable;
                return rows;
            }
            const auto* came = std::get_if<protocol::Rows>(&message.body);
            EXPECT_TRUE(came) << "a message of kind " << message.body.index() + 1;
            for (const FileRow& row : came ? came->rows : std::vector<FileRow>())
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
    Message greeting;
    ASSERT_TRUE(agent.Receive(greeting));
    const auto* hello = std::get_if<protocol::Hello>(&greeting.body);
    ASSERT_TRUE(hello);
    EXPECT_EQ(hello->protocol, ProtocolVersion);
    EXPECT_FALSE(hello->program.empty());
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
    ASSERT_TRUE(std::holds_alternative<protocol::Failure>(failure.body));
    EXPECT_EQ(failure.request, 4u);
    EXPECT_EQ(std::get<protocol::Failure>(failure.body).text,
              "relative/ is not an absolute folder");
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
    agent.Send({1, protocol::Cancel{}});
    // Whatever rows came before the Cancel, the End comes.
    Listed(agent, 1);
    agent.Send(List(2, m_dir + "/", false));
    EXPECT_EQ(Listed(agent, 2), LocalListing(m_dir + "/", false));
}

// A watched listing's rows are read again when the window asks, a file
// that did not change too (a command's file is read whatever the notices
// say): they come as Changed of the listing. Asked of a listing that is
// not watched, nothing is said, and the agent goes on.
TEST_F(ServeTest, AWatchedListingReadsItsRowsAgainWhenAsked)
{
    AgentProcess agent;
    Message hello;
    ASSERT_TRUE(agent.Receive(hello));
    agent.Send(Hello());
    agent.Send(List(1, m_dir + "/", false, true));
    Listed(agent, 1);

    agent.Send({7, protocol::ReadAgain{{"hosts"}, false}});
    agent.Send({1, protocol::ReadAgain{{"motd", "not-there"}, false}});
    Message changed;
    ASSERT_TRUE(agent.Receive(changed));
    EXPECT_EQ(changed.request, 1u);
    const auto* rows = std::get_if<protocol::Changed>(&changed.body);
    ASSERT_TRUE(rows) << "a message of kind " << changed.body.index() + 1;
    ASSERT_EQ(rows->rows.size(), 1u);
    const std::vector<std::string> here = LocalListing(m_dir + "/", false);
    EXPECT_NE(std::find(here.begin(), here.end(), Described(rows->rows[0])), here.end())
        << Described(rows->rows[0]);
    EXPECT_EQ(rows->rows[0].name, "motd");

    agent.Send(List(2, m_dir + "/ssh/", false));
    EXPECT_EQ(Listed(agent, 2), LocalListing(m_dir + "/ssh/", false));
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
    const size_t first = agent.Threads();
    for (uint64_t request = 2; request <= 40; ++request) {
        agent.Send(List(request, m_dir + "/", false));
        Listed(agent, request);
    }
    EXPECT_EQ(agent.Threads(), first);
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
        ASSERT_TRUE(std::holds_alternative<protocol::Failure>(failure.body));
        EXPECT_EQ(failure.request, 0u);
        EXPECT_EQ(std::get<protocol::Failure>(failure.body).text, c.said);
        EXPECT_EQ(agent.Status(), 2);
    }
}

// Files are served only at or below a folder listed on the connection, as
// the system resolves it: not before the listing, not in a folder beside
// it, not through a path with "..", not through a link that leads out.
TEST_F(ServeTest, FilesAreServedOnlyBelowAFolderListedOnTheConnection)
{
    const std::string outside = Path("outside");
    MakeRcsFiles(outside, {{"secret", FileState::Unmodified, "root's secret\n"}});
    ASSERT_EQ(symlink((outside + "/secret").c_str(), (m_dir + "/leak").c_str()), 0);
    ASSERT_EQ(symlink(outside.c_str(), (m_dir + "/away").c_str()), 0);
    MakeDirectory(m_dir + "/linked");
    ASSERT_EQ(symlink((outside + "/RCS").c_str(), (m_dir + "/linked/RCS").c_str()), 0);
    AgentProcess agent;
    Message hello;
    ASSERT_TRUE(agent.Receive(hello));
    agent.Send(Hello());
    EXPECT_EQ(Refusal(Answer(agent, ReadTexts(1, m_dir, "motd"))),
              m_dir + "/ is outside the folders listed on this connection");
    EXPECT_EQ(Refusal(Answer(agent, List(2, m_dir + "/", false))), "");
    const struct
    {
        const char* what;
        Message request;
        std::string refusal;
    } cases[] = {
        {"a file of the listed folder", ReadTexts(3, m_dir, "motd"), ""},
        {"a file of a folder below it", ReadTexts(4, m_dir + "/ssh", "sshd_config"), ""},
        {"a folder beside it", ReadTexts(5, outside, "secret"),
         outside + "/ is outside the folders listed on this connection"},
        {"a path with ..", ReadTexts(6, m_dir + "/../outside", "secret"),
         m_dir + "/../outside/ is not an absolute folder"},
        {"a name with a slash", ReadTexts(7, m_dir, "ssh/sshd_config"),
         m_dir + "/ssh/sshd_config is not a file in an absolute folder"},
        {"a link to a file outside", ReadTexts(8, m_dir, "leak"),
         m_dir + "/leak leads outside the folders listed on this connection"},
        {"a link to a folder outside", ReadTexts(9, m_dir + "/away", "secret"),
         m_dir + "/away/ is outside the folders listed on this connection"},
        {"an archive folder that is a link outside", ReadTexts(11, m_dir + "/linked", "secret"),
         m_dir + "/linked/RCS leads outside the folders listed on this connection"},
        {"a log of a folder outside",
         {10, protocol::Log{outside + "/", false}},
         outside + "/ is outside the folders listed on this connection"},
        {"a diff of a file beside it", DiffFile(12, outside, "secret"),
         outside + "/ is outside the folders listed on this connection"},
        {"a diff through a link outside", DiffFile(13, m_dir, "leak"),
         m_dir + "/leak leads outside the folders listed on this connection"},
        {"a file moved outside", MoveTo(14, m_dir, "motd", outside),
         outside + "/ is outside the folders listed on this connection"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Message answer = Answer(agent, c.request);
        EXPECT_EQ(Refusal(answer), c.refusal);
        if (c.refusal.empty()) {
            ASSERT_TRUE(std::holds_alternative<protocol::TextsRead>(answer.body));
            EXPECT_TRUE(std::get<protocol::TextsRead>(answer.body).read);
        }
    }
    EXPECT_TRUE(PathExists(m_dir + "/motd"));
    EXPECT_FALSE(PathExists(outside + "/motd"));
}

// A working file is written only below a folder listed on the connection,
// as the system resolves it: not before the listing, not in a folder
// beside it, not through a link that leads out; through a link to a
// folder below the listed one, the file there is written.
TEST_F(ServeTest, AWorkingFileIsWrittenOnlyBelowAFolderListedOnTheConnection)
{
    const std::string outside = Path("outside");
    MakeRcsFiles(outside, {{"secret", FileState::Unmodified, "root's secret\n"}});
    ASSERT_EQ(symlink((outside + "/secret").c_str(), (m_dir + "/leak").c_str()), 0);
    ASSERT_EQ(symlink("ssh", (m_dir + "/inner").c_str()), 0);
    const auto write = [](uint64_t request, const std::string& dir, const std::string& name,
                          const std::string& read) {
        protocol::Write write;
        write.file.directory = dir;
        write.file.name = name;
        write.bytes = "written\n";
        std::string bytes;
        EXPECT_TRUE(ReadWorkingFile(read, bytes, write.shown)) << read;
        return Message{request, write};
    };
    AgentProcess agent;
    Message hello;
    ASSERT_TRUE(agent.Receive(hello));
    agent.Send(Hello());
    EXPECT_EQ(Refusal(Answer(agent, write(1, m_dir, "motd", m_dir + "/motd"))),
              m_dir + "/ is outside the folders listed on this connection");
    EXPECT_EQ(Refusal(Answer(agent, List(2, m_dir + "/", false))), "");
    const struct
    {
        const char* what;
        Message request;
        std::string refusal;
        std::string written; // the file that holds the bytes
    } cases[] = {
        {"a folder beside it", write(3, outside, "secret", outside + "/secret"),
         outside + "/ is outside the folders listed on this connection", ""},
        {"a link to a file outside", write(4, m_dir, "leak", outside + "/secret"),
         m_dir + "/leak leads outside the folders listed on this connection", ""},
        {"a file of the listed folder", write(5, m_dir, "motd", m_dir + "/motd"), "",
         m_dir + "/motd"},
        {"a file through a link to a folder below it",
         write(6, m_dir + "/inner", "sshd_config", m_dir + "/ssh/sshd_config"), "",
         m_dir + "/ssh/sshd_config"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Message answer = Answer(agent, c.request);
        EXPECT_EQ(Refusal(answer), c.refusal);
        if (c.refusal.empty()) {
            ASSERT_TRUE(std::holds_alternative<protocol::Written>(answer.body));
            const WorkingFileWritten& result = std::get<protocol::Written>(answer.body).result;
            EXPECT_TRUE(result.written) << result.failure;
            EXPECT_EQ(ReadFile(c.written), "written\n");
        }
    }
    EXPECT_EQ(ReadFile(outside + "/secret"), "root's secret\n");
}

// Kept within a folder, the agent lists nothing outside it, links resolved.
TEST_F(ServeTest, AnAgentKeptWithinAFolderListsNothingOutsideIt)
{
    const std::string outside = Path("outside");
    MakeRcsFiles(outside, {{"secret", FileState::Unmodified}});
    ASSERT_EQ(symlink(outside.c_str(), (m_dir + "/away").c_str()), 0);
    AgentProcess agent({"--within", m_dir});
    Message hello;
    ASSERT_TRUE(agent.Receive(hello));
    agent.Send(Hello());
    EXPECT_EQ(Refusal(Answer(agent, List(1, m_dir + "/ssh/", false))), "");
    EXPECT_EQ(Refusal(Answer(agent, List(2, outside + "/", false))),
              outside + "/ is outside the folders this agent serves");
    EXPECT_EQ(Refusal(Answer(agent, List(3, m_dir + "/away/", false))),
              m_dir + "/away/ is outside the folders this agent serves");
    EXPECT_EQ(Refusal(Answer(agent, List(4, "/", false))),
              "/ is outside the folders this agent serves");
    EXPECT_EQ(agent.Status(), 0);
}

// A path that kestrow-cli names is checked where it is as it is checked
// here, within the folders the agent is kept within: a folder, a file with
// its row (whose folder may then be read, and no other), or the system's
// reason.
TEST_F(ServeTest, APathIsCheckedThereAndItsFolderMayThenBeRead)
{
    const std::string outside = Path("outside");
    MakeRcsFiles(outside, {{"secret", FileState::Unmodified}});
    AgentProcess agent({"--within", m_dir});
    Message hello;
    ASSERT_TRUE(agent.Receive(hello));
    agent.Send(Hello());
    const auto check = [&agent](uint64_t request, const std::string& path) {
        return Answer(agent, {request, protocol::CheckPath{path}});
    };
    EXPECT_EQ(Refusal(check(1, outside + "/secret")),
              outside + "/secret is outside the folders this agent serves");
    EXPECT_EQ(Refusal(check(2, m_dir + "/../outside")),
              m_dir + "/../outside is not an absolute path");
    const Message missing = check(3, m_dir + "/nowhere");
    ASSERT_TRUE(std::holds_alternative<protocol::PathChecked>(missing.body));
    EXPECT_EQ(std::get<protocol::PathChecked>(missing.body).error, ENOENT);
    const Message folder = check(4, m_dir + "/ssh");
    ASSERT_TRUE(std::holds_alternative<protocol::PathChecked>(folder.body));
    EXPECT_TRUE(std::get<protocol::PathChecked>(folder.body).folder);

    EXPECT_EQ(Refusal(Answer(agent, DiffFile(5, m_dir, "hosts"))),
              m_dir + "/ is outside the folders listed on this connection");
    const Message file = check(6, m_dir + "/hosts");
    ASSERT_TRUE(std::holds_alternative<protocol::PathChecked>(file.body));
    const protocol::PathChecked& checked = std::get<protocol::PathChecked>(file.body);
    EXPECT_FALSE(checked.folder);
    EXPECT_EQ(checked.error, 0);
    EXPECT_EQ(checked.row.name, "hosts");
    EXPECT_TRUE(checked.row.status & STATUS_LOCALLY_CHANGED) << checked.row.status;
    const Message diff = Answer(agent, DiffFile(7, m_dir, "hosts"));
    ASSERT_TRUE(std::holds_alternative<protocol::FileDiffed>(diff.body)) << Refusal(diff);
    EXPECT_EQ(std::get<protocol::FileDiffed>(diff.body).diff.kind, WorkingDiff::Kind::Text);
    EXPECT_NE(std::get<protocol::FileDiffed>(diff.body).diff.hunks, "");
    EXPECT_EQ(agent.Status(), 0);
}

// However many watched listings one connection asks for, the agent holds
// one watch (one instance of the system's notices) and a bounded set of
// threads, and it ends within a second of its input closing.
TEST_F(ServeTest, ManyWatchedListingsHoldOneWatchAndAFewThreads)
{
    AgentProcess agent;
    Message hello;
    ASSERT_TRUE(agent.Receive(hello));
    agent.Send(Hello());
    const size_t threads = agent.Threads();
    const uint64_t listings = 300;
    for (uint64_t request = 1; request <= listings; ++request)
        agent.Send(List(request, m_dir + "/", true, true));
    std::set<uint64_t> ended;
    Message message;
    while (ended.size() < listings && agent.Receive(message))
        if (std::holds_alternative<protocol::Listed>(message.body))
            ended.insert(message.request);
    EXPECT_EQ(ended.size(), listings);
    EXPECT_LE(agent.Threads(), threads + 1) << "a watch's thread at most, beside those it had";
    EXPECT_EQ(agent.NoticeInstances(), 1u);
    std::chrono::milliseconds within;
    EXPECT_EQ(agent.Ended(within), 0);
    EXPECT_LT(within.count(), 1000);
}

// The agent's temporary files go when it ends, whether its input closed or
// a signal ended it.
TEST_F(ServeTest, TheTemporaryFilesGoWhenTheAgentEnds)
{
    const auto kept = [this] {
        std::vector<std::string> folders;
        for (const auto& entry : std::filesystem::directory_iterator(m_temp))
            folders.push_back(entry.path().filename().string());
        return folders;
    };
    for (const int signal : {0, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        AgentProcess agent;
        Message hello;
        ASSERT_TRUE(agent.Receive(hello));
        agent.Send(Hello());
        agent.Send(List(1, m_dir + "/", false));
        Listed(agent, 1);
        protocol::Read read;
        read.comparison.file = {m_dir, "hosts"};
        agent.Send({2, read});
        Message message;
        ASSERT_TRUE(agent.Receive(message));
        ASSERT_TRUE(std::holds_alternative<protocol::TextsRead>(message.body));
        ASSERT_EQ(kept().size(), 1u) << "the agent's own temporary folder";
        if (signal)
            agent.Signal(signal);
        std::chrono::milliseconds within;
        EXPECT_EQ(agent.Ended(within, signal == 0), signal ? 128 + signal : 0);
        EXPECT_LT(within.count(), 1000);
        EXPECT_EQ(kept(), std::vector<std::string>());
    }
}

// A text larger than a message may carry fails its own request with a
// sentence that says how large it is; the connection goes on.
TEST_F(ServeTest, ATextTooLargeToBringOverFailsItsRequestAlone)
{
    const std::string hosts = m_dir + "/hosts";
    std::string large(80u << 20, 'x');
    for (size_t line = 79; line < large.size(); line += 80)
        large[line] = '\n';
    WriteFile(hosts, large);
    AgentProcess agent;
    Message hello;
    ASSERT_TRUE(agent.Receive(hello));
    agent.Send(Hello());
    agent.Send(List(1, m_dir + "/", false));
    Listed(agent, 1);
    EXPECT_EQ(Refusal(Answer(agent, ReadTexts(2, m_dir, "hosts"))),
              hosts + ": too large to bring over: 80 MB");
    const Message answer = Answer(agent, ReadTexts(3, m_dir, "motd"));
    ASSERT_TRUE(std::holds_alternative<protocol::TextsRead>(answer.body));
    EXPECT_TRUE(std::get<protocol::TextsRead>(answer.body).read);
}
