// The window's side of the agent's protocol: addresses of remote folders
// and the ssh command for them, and a connection to the real agent started
// directly (the transport ssh and sudo will stand in for): its greeting,
// listings, a lost agent, a missing one and one of another version.

#include "AgentConnection.h"
#include "Framing.h"
#include "PlaceNames.h"
#include "Protocol.h"
#include "RcsFiles.h"
#include "RemoteAddress.h"
#include "SshServer.h"
#include "TestEnvironment.h"
#include "TreeWalk.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <csignal>
#include <mutex>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(RemoteAddressTest, AddressesAsSshUsersWriteThem)
{
    const struct
    {
        const char* text;
        AddressKind kind;
        const char* user;
        const char* host;
        const char* port;
        const char* path;
        const char* problem;
    } cases[] = {
        {"server:/etc", AddressKind::Remote, "", "server", "", "/etc", ""},
        {"alice@web-1:/srv/www/", AddressKind::Remote, "alice", "web-1", "", "/srv/www/", ""},
        {"ssh://backup.example:2222/var/lib", AddressKind::Remote, "", "backup.example", "2222",
         "/var/lib", ""},
        {"ssh://root@gw/etc", AddressKind::Remote, "root", "gw", "", "/etc", ""},
        {"/etc", AddressKind::Local, "", "", "", "", ""},
        {"./a:b", AddressKind::Local, "", "", "", "", ""},
        {"notes", AddressKind::Local, "", "", "", "", ""},
        {"-oProxyCommand=x:/etc", AddressKind::Refused, "", "-oProxyCommand=x", "", "/etc",
         "-oProxyCommand=x is not a machine's name: it begins with '-' or holds a blank."},
        {"two words:/etc", AddressKind::Refused, "", "two words", "", "/etc",
         "two words is not a machine's name: it begins with '-' or holds a blank."},
        {"server:etc", AddressKind::Refused, "", "server", "", "etc",
         "Give the folder on server as an absolute path, such as server:/etc."},
        {"ssh://gw:22x/etc", AddressKind::Refused, "", "gw", "22x", "/etc",
         "22x is not a port number."},
        {"sudo:/etc", AddressKind::Remote, "", "sudo", "", "/etc", ""},
        {"sudo:etc", AddressKind::Refused, "", "sudo", "", "etc",
         "Give the folder as an absolute path, such as sudo:/etc."},
        {"ssh://sudo/etc", AddressKind::Remote, "", "sudo", "", "/etc", ""},
        {"[::1]:/srv", AddressKind::Remote, "", "::1", "", "/srv", ""},
        {"alice@[fe80::1%eth0]:/srv", AddressKind::Remote, "alice", "fe80::1%eth0", "", "/srv", ""},
        {"ssh://bob@[::1]:2222/var/lib", AddressKind::Remote, "bob", "::1", "2222", "/var/lib", ""},
        {"ssh://[2001:db8::7]/etc", AddressKind::Remote, "", "2001:db8::7", "", "/etc", ""},
        {"[::1]:etc", AddressKind::Refused, "", "::1", "", "etc",
         "Give the folder on [::1] as an absolute path, such as [::1]:/etc."},
        {"ssh://[::1]:22x/etc", AddressKind::Refused, "", "::1", "22x", "/etc",
         "22x is not a port number."},
        {"[::1:/etc", AddressKind::Refused, "", "[", "", ":1:/etc",
         "[::1:/etc holds an IPv6 address without its closing ]: write it between [ and ], such "
         "as [::1]:/etc."},
        {"ssh://[::1/etc", AddressKind::Refused, "", "", "", "/etc",
         "[::1 holds an IPv6 address without its closing ]: write it between [ and ], such as "
         "[::1]:/etc."},
        {"ssh://[::1]x:22/etc", AddressKind::Refused, "", "::1", "", "/etc",
         "In [::1]x:22 the ] of the IPv6 address is followed by neither :PORT nor the path: "
         "write it as ssh://[::1]:2222/etc."},
        {"ssh://user@::1:2222/etc", AddressKind::Refused, "user", "", "", "/etc",
         "::1:2222 names an IPv6 address without [ and ] around it: write it as [::1]:/etc or "
         "ssh://[::1]:2222/etc."},
        {"fe80::1:/etc", AddressKind::Refused, "", "fe80", "", ":1:/etc",
         "fe80::1:/etc names an IPv6 address without [ and ] around it: write it as [::1]:/etc "
         "or ssh://[::1]:2222/etc."},
        {"[draft]/notes:x", AddressKind::Local, "", "", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        RemoteAddress address;
        std::string problem;
        EXPECT_EQ(ParseAddress(c.text, address, problem), c.kind);
        if (c.kind == AddressKind::Local)
            continue;
        EXPECT_EQ(address.user, c.user);
        EXPECT_EQ(address.host, c.host);
        EXPECT_EQ(address.port, c.port);
        EXPECT_EQ(address.path, c.path);
        EXPECT_EQ(problem, c.problem);
        if (c.kind == AddressKind::Remote) {
            RemoteAddress again;
            EXPECT_EQ(ParseAddress(AddressText(address), again, problem), AddressKind::Remote);
            EXPECT_EQ(AddressText(again), AddressText(address));
        }
    }
}

// The path never reaches the command line; KESTROW_SSH is split as a
// shell splits words, and nothing in it is run by a shell.
TEST(RemoteAddressTest, TheAgentCommandCarriesNoPath)
{
    RemoteAddress address;
    std::string problem;
    ASSERT_EQ(ParseAddress("ssh://alice@gw:2222/etc/$(reboot)", address, problem),
              AddressKind::Remote);
    const std::vector<std::string> common = {"-T",
                                             "-o",
                                             "ServerAliveInterval=15",
                                             "-o",
                                             "ServerAliveCountMax=4",
                                             "-p",
                                             "2222",
                                             "-l",
                                             "alice",
                                             "--",
                                             "gw",
                                             "kestrow-cli",
                                             "serve"};
    std::vector<std::string> expected = {"ssh"};
    expected.insert(expected.end(), common.begin(), common.end());
    EXPECT_EQ(AgentCommand(address, ""), expected);
    expected = {"/usr/bin/ssh", "-F", "/tmp/my config", "-o", "User=$USER;x"};
    expected.insert(expected.end(), common.begin(), common.end());
    EXPECT_EQ(AgentCommand(address, "/usr/bin/ssh -F '/tmp/my config' -o User=\\$USER\\;x"),
              expected);
    // An IPv6 address goes to ssh as ssh takes it, without its [ and ].
    ASSERT_EQ(ParseAddress("ssh://alice@[::1]:2222/etc", address, problem), AddressKind::Remote);
    expected = {"ssh"};
    expected.insert(expected.end(), common.begin(), common.end());
    expected[expected.size() - 3] = "::1";
    EXPECT_EQ(AgentCommand(address, ""), expected);
    // Root's agent is this machine's, asked for by its path; the folder
    // still goes inside the connection.
    EXPECT_EQ(SudoCommand("/usr/bin/kestrow-cli"),
              (std::vector<std::string>{"sudo", "-A", "--", "/usr/bin/kestrow-cli", "serve"}));
    // Kept within folders, as a sudo rule names that command line.
    EXPECT_EQ(SudoCommand("/usr/bin/kestrow-cli", {"/etc", "/srv/my www"}),
              (std::vector<std::string>{"sudo", "-A", "--", "/usr/bin/kestrow-cli", "serve",
                                        "--within", "/etc", "--within", "/srv/my www"}));
    // The keep-alive options the user's ssh command sets stand.
    const struct
    {
        const char* ssh;
        std::vector<std::string> expected;
    } keptAlive[] = {
        {"ssh -o ServerAliveInterval=60",
         {"ssh", "-o", "ServerAliveInterval=60", "-T", "-o", "ServerAliveCountMax=4"}},
        {"ssh -oserveralivecountmax=9 -o 'ServerAliveInterval 5'",
         {"ssh", "-oserveralivecountmax=9", "-o", "ServerAliveInterval 5", "-T"}},
    };
    for (const auto& c : keptAlive) {
        SCOPED_TRACE(c.ssh);
        std::vector<std::string> command = AgentCommand(address, c.ssh);
        command.resize(c.expected.size());
        EXPECT_EQ(command, c.expected);
    }
}

class ConnectionTest : public TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        m_dir = Path("srv");
        MakeRcsFiles(m_dir, {{"hosts", FileState::LockedChanged}});
        WriteFile(m_dir + "/line\nbreak", "x\n");
        WriteFile(m_dir + "/caf\xe9", "x\n");
    }

    // What a listing heard, once it is over.
    struct Heard
    {
        std::mutex mutex;
        std::condition_variable over;
        std::vector<std::string> names;
        std::vector<std::string> unreadable;
        std::string failure;
        bool ended = false;
        bool failed = false;

        AgentConnection::Listing Listing()
        {
            return {[this](std::vector<FileRow> rows) {
                        const std::lock_guard<std::mutex> lock(mutex);
                        for (const FileRow& row : rows)
                            names.push_back(row.folder + "|" + row.name + "|" +
                                            std::to_string(row.status));
                    },
                    [this](const Message& end) {
                        const std::lock_guard<std::mutex> lock(mutex);
                        unreadable = std::get<protocol::Listed>(end.body).unreadable;
                        ended = true;
                        over.notify_all();
                    },
                    [this](const std::string& why) {
                        const std::lock_guard<std::mutex> lock(mutex);
                        failure = why;
                        failed = true;
                        over.notify_all();
                    }};
        }

        bool Over()
        {
            std::unique_lock<std::mutex> lock(mutex);
            return over.wait_for(lock, std::chrono::seconds(10),
                                 [this] { return ended || failed; });
        }
    };

    static std::vector<std::string> Local(const std::string& dir, bool subfolders)
    {
        std::vector<std::string> names;
        WalkSteps steps;
        steps.stopped = [] { return false; };
        steps.subfolders = subfolders;
        steps.hand = [&names](FolderRows folder) {
            for (const FileRow& row : folder.rows)
                names.push_back(folder.folder + "|" + row.name + "|" + std::to_string(row.status));
        };
        WalkTree(dir, std::string(), steps);
        return names;
    }

    std::string m_dir;
};

} // namespace

// The real agent, started directly: rows as the local listing gives them,
// any bytes in the names, and a request for a folder that is not there.
TEST_F(ConnectionTest, ListsThroughTheAgent)
{
    AgentConnection connection("server");
    std::string problem;
    ASSERT_TRUE(connection.Open({KESTROW_CLI, "serve"}, std::chrono::seconds(10), problem))
        << problem;
    Heard folder;
    connection.List(m_dir + "/", false, folder.Listing());
    ASSERT_TRUE(folder.Over());
    EXPECT_TRUE(folder.ended);
    EXPECT_EQ(folder.names, Local(m_dir + "/", false));
    EXPECT_EQ(folder.names.size(), 3u);

    Heard absent;
    connection.List(m_dir + "/absent/", false, absent.Listing());
    ASSERT_TRUE(absent.Over());
    EXPECT_EQ(absent.unreadable, std::vector<std::string>{""});
}

// An agent that goes away mid-listing: the listing fails, saying the
// connection was lost, and the owner hears it once.
TEST_F(ConnectionTest, ALostAgentFailsItsRequests)
{
    for (int folder = 0; folder < 300; ++folder) {
        const std::string many = m_dir + "/many/" + std::to_string(folder);
        MakeDirectory(many);
        for (int file = 0; file < 30; ++file)
            WriteFile(many + "/" + std::to_string(file), "x\n");
    }
    const std::string pidFile = Path("agent.pid");
    AgentConnection connection("server");
    std::string problem;
    ASSERT_TRUE(connection.Open(
        {"/bin/sh", "-c", "echo $$ > \"$0\"; exec \"$1\" serve", pidFile, KESTROW_CLI},
        std::chrono::seconds(10), problem))
        << problem;
    int lost = 0;
    connection.WhenLost([&lost] { ++lost; });
    Heard tree;
    connection.List(m_dir + "/", true, tree.Listing());
    kill(std::stoi(ReadFile(pidFile)), SIGKILL);
    ASSERT_TRUE(tree.Over());
    EXPECT_TRUE(tree.failed);
    EXPECT_EQ(tree.failure, "The connection to server was lost.");
    EXPECT_EQ(lost, 1);

    Heard after;
    connection.List(m_dir + "/", false, after.Listing());
    ASSERT_TRUE(after.Over());
    EXPECT_EQ(after.failure, "The connection to server was lost.");
}

// No agent on the other side (its shell does not find kestrow-cli), a
// transport that cannot start, and an agent of another protocol version:
// each one sentence.
TEST_F(ConnectionTest, WhyNoConnectionCameIsOneSentence)
{
    const std::string otherVersion = Path("other-version");
    WriteFile(otherVersion, Framed(Encode({0, protocol::Hello{ProtocolVersion + 1, "9.9"}})));
    // Nothing listens on port 1 of the loopback address.
    RemoteAddress refused;
    std::string refusal;
    ASSERT_EQ(ParseAddress("ssh://127.0.0.1:1/etc", refused, refusal), AddressKind::Remote);
    const struct
    {
        const char* what;
        std::vector<std::string> command;
        std::string problem;
    } cases[] = {
        {"no kestrow-cli there",
         {"/usr/bin/env", "PATH=/nowhere", "/bin/sh", "-c", "kestrow-cli serve"},
         "server has no kestrow-cli: install the package kestrow-cli there."},
        {"no transport",
         {Path("no-such-ssh")},
         "The program " + Path("no-such-ssh") + " could not be started."},
        {"ssh's own words", AgentCommand(refused, "ssh -F /dev/null -o BatchMode=yes"),
         "ssh: connect to host 127.0.0.1 port 1: Connection refused"},
        {"another version",
         {"/bin/sh", "-c", "cat \"$0\"; exec sleep 10", otherVersion},
         "Kestrow on server (9.9) speaks version " + std::to_string(ProtocolVersion + 1) +
             " of its protocol, this one (0.9.0) version " + std::to_string(ProtocolVersion) +
             ": install the same version on both."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AgentConnection connection("server");
        std::string problem;
        EXPECT_FALSE(connection.Open(c.command, std::chrono::seconds(10), problem));
        EXPECT_EQ(problem, c.problem);
    }
}

// Through the real ssh to a real sshd on the loopback address: the agent
// runs as the user the key logs in as, and the rows come as they are
// listed here. ssh's configuration comes through KESTROW_SSH's words.
TEST_F(ConnectionTest, ListsOverSsh)
{
    const SshServer server(Path("sshd"), KESTROW_CLI_DIR);
    ASSERT_TRUE(server.Started()) << server.Problem();
    RemoteAddress address;
    std::string problem;
    ASSERT_EQ(ParseAddress("kestrow-test:" + m_dir, address, problem), AddressKind::Remote);
    AgentConnection connection("kestrow-test");
    ASSERT_TRUE(connection.Open(AgentCommand(address, server.SshCommand()),
                                std::chrono::seconds(20), problem))
        << problem;
    Heard folder;
    connection.List(address.path + "/", false, folder.Listing());
    ASSERT_TRUE(folder.Over());
    EXPECT_TRUE(folder.ended);
    // The test user's lock is someone else's to the user ssh logs in as.
    const std::string loginUser = getpwuid(geteuid())->pw_name;
    setenv("LOGNAME", loginUser.c_str(), 1);
    const std::vector<std::string> asLoginUser = Local(m_dir + "/", false);
    setenv("LOGNAME", TestUser, 1);
    EXPECT_EQ(folder.names, asLoginUser);
    EXPECT_NE(asLoginUser, Local(m_dir + "/", false));
}

// A connection that is open but answers nothing (the server's sessions
// stopped) is lost once ssh's keep-alive goes unanswered, in ssh's words.
TEST_F(ConnectionTest, AConnectionThatAnswersNothingIsLostAsSshSays)
{
    const SshServer server(Path("sshd"), KESTROW_CLI_DIR);
    ASSERT_TRUE(server.Started()) << server.Problem();
    RemoteAddress address;
    std::string problem;
    ASSERT_EQ(ParseAddress("kestrow-test:" + m_dir, address, problem), AddressKind::Remote);
    AgentConnection connection("kestrow-test");
    ASSERT_TRUE(
        connection.Open(AgentCommand(address, server.SshCommand() + " -o ServerAliveInterval=1"
                                                                    " -o ServerAliveCountMax=1"),
                        std::chrono::seconds(20), problem))
        << problem;
    Heard folder;
    connection.List(address.path + "/", false, folder.Listing());
    ASSERT_TRUE(folder.Over());
    std::promise<void> lost;
    connection.WhenLost([&lost] { lost.set_value(); });

    const std::vector<pid_t> sessions = server.Sessions();
    ASSERT_FALSE(sessions.empty());
    for (pid_t session : sessions)
        kill(session, SIGSTOP);
    const bool heard =
        lost.get_future().wait_for(std::chrono::seconds(15)) == std::future_status::ready;
    for (pid_t session : sessions)
        kill(session, SIGCONT);
    ASSERT_TRUE(heard) << "the loss was not heard";
    Heard after;
    connection.List(address.path + "/", false, after.Listing());
    ASSERT_TRUE(after.Over());
    EXPECT_EQ(after.failure.rfind("The connection to kestrow-test was lost. ", 0), 0u)
        << after.failure;
    EXPECT_NE(after.failure.find("not responding"), std::string::npos) << after.failure;
}

// Through the real sudo, run by root (whom it asks nothing): the agent
// beside this program runs as root and lists a folder only root may read.
TEST_F(ConnectionTest, ListsAsRootThroughSudo)
{
    const std::string secret = m_dir + "/secret";
    MakeRcsFiles(secret,
                 {{"shadow.conf", FileState::Unmodified}, {"keys", FileState::LockedChanged}});
    chmod(secret.c_str(), 0700);
    AgentConnection connection("sudo");
    std::string problem;
    ASSERT_TRUE(connection.Open(SudoCommand(KESTROW_CLI), std::chrono::seconds(20), problem))
        << problem;
    Heard folder;
    connection.List(secret + "/", false, folder.Listing());
    ASSERT_TRUE(folder.Over());
    EXPECT_TRUE(folder.ended);
    // sudo gives the agent root's name: the test user's lock is someone
    // else's there.
    setenv("LOGNAME", "root", 1);
    const std::vector<std::string> asRoot = Local(secret + "/", false);
    setenv("LOGNAME", TestUser, 1);
    EXPECT_EQ(folder.names, asRoot);
    EXPECT_EQ(asRoot.size(), 2u);
}

// sudo finds no agent where this program's should be: said as a fault of
// this machine's installation, not of a host named sudo.
TEST_F(ConnectionTest, NoAgentForSudo)
{
    AgentConnection connection("sudo", true);
    std::string problem;
    EXPECT_FALSE(connection.Open(SudoCommand(Path("no-kestrow-cli/kestrow-cli")),
                                 std::chrono::seconds(20), problem));
    EXPECT_EQ(problem,
              "kestrow-cli is not installed on this machine: install the package kestrow-cli.");
}

namespace {

// A user made for the test with a sudo rule for the agent kept within one
// folder, and no password asked; both go again when the test ends.
class SudoRuleTest : public ConnectionTest
{
protected:
    static constexpr const char* User = "kestrowwithin";
    static constexpr const char* Rule = "/etc/sudoers.d/kestrowwithin";

    void SetUp() override
    {
        ConnectionTest::SetUp();
        const ToolResult made =
            RunProgram({"useradd", "-M", "-d", Path("nohome"), "-s", "/bin/sh", User});
        ASSERT_EQ(made.status, 0) << made.output;
        m_userMade = true;
        const std::string rule = Path("rule");
        WriteFile(rule, std::string(User) + " ALL=(root) NOPASSWD: " + KESTROW_CLI +
                            " serve --within " + m_dir + "\n");
        const ToolResult checked = RunProgram({"visudo", "-c", "-f", rule});
        ASSERT_EQ(checked.status, 0) << checked.output;
        ASSERT_EQ(RunProgram({"install", "-m", "0440", rule, Rule}).status, 0);
        m_ruleMade = true;
    }

    void TearDown() override
    {
        if (m_ruleMade)
            std::remove(Rule);
        if (m_userMade)
            RunProgram({"userdel", User});
        ConnectionTest::TearDown();
    }

    // The user's sudo starting the agent with words after "serve".
    std::vector<std::string> AsTheUser(const std::vector<std::string>& words) const
    {
        std::vector<std::string> command = {"setpriv", "--reuid",       User,   "--regid",
                                            User,      "--init-groups", "sudo", "-n",
                                            "--",      KESTROW_CLI,     "serve"};
        command.insert(command.end(), words.begin(), words.end());
        return command;
    }

    // What a request answered once heard: its answer, or why it failed.
    struct Heard
    {
        bool answered = false;
        std::string why;
        Message answer;
    };

    static Heard Ask(AgentConnection& connection, MessageBody body)
    {
        auto heard = std::make_shared<Heard>();
        auto over = std::make_shared<std::promise<void>>();
        connection.Ask({0, std::move(body)}, {[heard, over](const Message& answer) {
                                                  heard->answered = true;
                                                  heard->answer = answer;
                                                  over->set_value();
                                              },
                                              [heard, over](const std::string& why) {
                                                  heard->why = why;
                                                  over->set_value();
                                              }});
        EXPECT_EQ(over->get_future().wait_for(std::chrono::seconds(20)), std::future_status::ready);
        return *heard;
    }

    bool m_userMade = false;
    bool m_ruleMade = false;
};

protocol::Read TextsOf(const std::string& dir, const std::string& name)
{
    protocol::Read read;
    read.comparison.file = {wxString::FromUTF8(dir), wxString::FromUTF8(name)};
    read.comparison.patchName = name;
    return read;
}

} // namespace

// The real sudo with a rule for `kestrow-cli serve --within DIR`: the agent
// it starts as root lists DIR and reads its files; /etc/shadow, a file
// only root may read outside DIR, and a link inside DIR to such a file are
// refused, and not a byte of them comes; a lock file that is young by the
// agent's clock stays, whatever time the window thinks it is. The rule
// grants nothing else: the agent without --within is not started.
TEST_F(SudoRuleTest, ARuleForTheAgentKeptWithinAFolderGrantsThatFolderAlone)
{
    const std::string rootOnly = Path("root-only");
    MakeRcsFiles(rootOnly, {{"key", FileState::Unmodified, "root's key\n"}});
    chmod((rootOnly + "/key").c_str(), 0600);
    chmod(rootOnly.c_str(), 0700);
    ASSERT_EQ(symlink("/etc/shadow", (m_dir + "/shadow-link").c_str()), 0);
    ASSERT_EQ(symlink((rootOnly + "/key").c_str(), (m_dir + "/key-link").c_str()), 0);
    WriteFile(m_dir + "/RCS/,hosts,", "");

    AgentConnection unruled("sudo", true);
    std::string problem;
    EXPECT_FALSE(unruled.Open(AsTheUser({}), std::chrono::seconds(20), problem));
    EXPECT_NE(problem.find("password is required"), std::string::npos) << problem;

    AgentConnection connection("sudo", true);
    ASSERT_TRUE(connection.Open(AsTheUser({"--within", m_dir}), std::chrono::seconds(20), problem))
        << problem;
    ConnectionTest::Heard folder;
    connection.List(m_dir + "/", false, folder.Listing());
    ASSERT_TRUE(folder.Over());
    EXPECT_TRUE(folder.ended) << folder.failure;
    EXPECT_EQ(folder.names.size(), 5u);

    const Heard inside = Ask(connection, TextsOf(m_dir, "hosts"));
    ASSERT_TRUE(inside.answered) << inside.why;
    EXPECT_TRUE(std::get<protocol::TextsRead>(inside.answer.body).read);

    const struct
    {
        const char* what;
        protocol::Read request;
        std::string refusal;
    } cases[] = {
        {"/etc/shadow", TextsOf("/etc", "shadow"),
         "/etc/ is outside the folders listed on this connection"},
        {"a file only root may read, outside", TextsOf(rootOnly, "key"),
         rootOnly + "/ is outside the folders listed on this connection"},
        {"a link inside to /etc/shadow", TextsOf(m_dir, "shadow-link"),
         m_dir + "/shadow-link leads outside the folders listed on this connection"},
        {"a link inside to root's file", TextsOf(m_dir, "key-link"),
         m_dir + "/key-link leads outside the folders listed on this connection"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const uint64_t before = connection.BytesReceived();
        const Heard refused = Ask(connection, c.request);
        EXPECT_FALSE(refused.answered);
        EXPECT_EQ(refused.why, PlaceSays("sudo", c.refusal));
        // The refusal's frame alone came: its few words and their frame.
        EXPECT_LE(connection.BytesReceived() - before, c.refusal.size() + 16);
    }
    ConnectionTest::Heard etc;
    connection.List("/etc/", false, etc.Listing());
    ASSERT_TRUE(etc.Over());
    EXPECT_EQ(etc.failure, PlaceSays("sudo", "/etc/ is outside the folders this agent serves"));
    EXPECT_TRUE(etc.names.empty());

    protocol::Work work;
    work.order.operation = Operation::RemoveLockFiles;
    work.order.files = {{wxString::FromUTF8(m_dir), "hosts"}};
    work.order.now = time(nullptr) + 3600;
    const Heard removal = Ask(connection, work);
    ASSERT_TRUE(removal.answered) << removal.why;
    const ToolProblems& problems = std::get<protocol::Worked>(removal.answer.body).problems;
    ASSERT_EQ(problems.Lines().size(), 1u);
    EXPECT_EQ(problems.Lines()[0],
              wxString::FromUTF8(m_dir + "/hosts: no stale lock file to remove"));
    EXPECT_TRUE(PathExists(m_dir + "/RCS/,hosts,"));
}
