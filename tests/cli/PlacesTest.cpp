// kestrow-cli over several machines, run as a process through the real ssh
// to real sshd servers on the loopback address, each a machine of its own:
// a server in a mount namespace of its own, where a tree of the test is
// bound at the same path, which holds yet another tree here. Each place's
// part of the output is what that machine's own kestrow-cli says of its
// files, run there; places come in their order, a place that cannot be
// reached is named, and the others are listed.

#include "RcsFiles.h"
#include "SshServer.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <regex>
#include <unistd.h>

namespace {

// Every occurrence of from in text replaced by to.
std::string ReplacedAll(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t from = 0;
    for (size_t end; (end = text.find('\n', from)) != std::string::npos; from = end + 1)
        lines.push_back(text.substr(from, end - from + 1));
    return lines;
}

std::string LoginUser()
{
    return getpwuid(geteuid())->pw_name;
}

class CliPlacesTest : public TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        m_srv = Path("srv");
        MakeRcsFiles(m_srv, {{"local-only", FileState::LockedChanged}});
        const std::string web1 = Path("web1-tree");
        MakeRcsFiles(web1, {{"hosts", FileState::LockedChanged},
                            {"issue", FileState::ChangedUnlocked},
                            {"local.conf", FileState::NotVersioned},
                            {"motd", FileState::Unmodified}});
        MakeRcsFiles(web1 + "/ssh", {{"sshd_config", FileState::LockedByOther}});
        const std::string web2 = Path("web2-tree");
        MakeRcsFiles(web2, {{"fstab", FileState::LockedChanged},
                            {"hosts", FileState::Unmodified},
                            {"passwd", FileState::Missing}});
        MakeRcsFiles(web2 + "/cron.d", {{"backup", FileState::ChangedUnlocked}});
        std::string config;
        for (const auto& [host, tree] : {std::pair<std::string, std::string>{"web1", web1},
                                         std::pair<std::string, std::string>{"web2", web2}}) {
            SshServerOptions options;
            options.host = host;
            options.binds = {{tree, m_srv}};
            m_servers.push_back(
                std::make_unique<SshServer>(Path("sshd-" + host), KESTROW_CLI_DIR, options));
            ASSERT_TRUE(m_servers.back()->Started()) << m_servers.back()->Problem();
            config += ReadFile(m_servers.back()->ConfigPath());
        }
        // A machine that refuses every connection.
        m_refusedPort = std::to_string(FreePort());
        config += "Host web3\n  HostName 127.0.0.1\n  Port " + m_refusedPort +
                  "\n  BatchMode yes\n  UserKnownHostsFile /dev/null\n";
        WriteFile(Path("ssh_config"), config);
    }

    const SshServer& Web1() const { return *m_servers[0]; }
    const SshServer& Web2() const { return *m_servers[1]; }

    // What ssh says of the machine that refuses connections.
    std::string Refused() const
    {
        return "ssh: connect to host 127.0.0.1 port " + m_refusedPort + ": Connection refused";
    }

    RunPlace Place(const std::string& user) const
    {
        RunPlace place;
        place.folder = m_root;
        place.unset = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
        place.env = {{"LC_ALL", "C"},
                     {"LOGNAME", user},
                     {"USER", user},
                     {"KESTROW_SSH", "ssh -F '" + Path("ssh_config") + "'"}};
        return place;
    }

    // kestrow-cli run here with the words.
    CapturedRun Cli(std::vector<std::string> words) const
    {
        words.insert(words.begin(), KESTROW_CLI);
        return RunCaptured(words, Place(TestUser));
    }

    // kestrow-cli run here with the words, standard input read from a file
    // holding input.
    CapturedRun CliReading(const std::string& input, std::vector<std::string> words) const
    {
        const std::string file = m_temp + "/input";
        WriteFile(file, input);
        words.insert(words.begin(), {"/bin/sh", "-c", "f=$1; shift; exec \"$@\" < \"$f\"", "sh",
                                     file, KESTROW_CLI});
        return RunCaptured(words, Place(TestUser));
    }

    // kestrow-cli run on the server's machine, as the user its agent runs
    // as: that machine's own word on its files.
    std::string There(const SshServer& server, std::vector<std::string> words) const
    {
        words.insert(words.begin(), KESTROW_CLI);
        const CapturedRun run = RunCaptured(server.Inside(words), Place(LoginUser()));
        EXPECT_LE(run.status, 1) << run.err;
        EXPECT_EQ(run.err, "");
        return run.out;
    }

    // JSON lines of a machine's own place own, with the place as given
    // here instead.
    static std::string JsonAs(const std::string& text, const std::string& own,
                              const std::string& place)
    {
        return ReplacedAll(text, "\"place\":\"" + own + "\"", "\"place\":\"" + place + "\"");
    }

    // The paths of another machine's output as the plain and NUL forms and
    // the diffs write them here: after its name.
    std::string PathsAs(const std::string& text, const std::string& host) const
    {
        return ReplacedAll(text, m_srv + "/", host + ":" + m_srv + "/");
    }

    std::string m_srv;
    std::string m_refusedPort;
    std::vector<std::unique_ptr<SshServer>> m_servers;
};

} // namespace

// Each place's rows are that machine's own listing (the same path holds
// another tree on each), in the places' order, in every form: JSON with
// the place as given and the path on its machine, the plain and NUL forms
// with the paths as scp writes them.
TEST_F(CliPlacesTest, StatusOfEachPlaceIsThatMachinesOwnListing)
{
    const std::string web1 = "web1:" + m_srv;
    const std::string web2 = "ssh://web2" + m_srv;
    for (const std::vector<std::string>& form :
         std::vector<std::vector<std::string>>{{"--json"}, {"-z"}, {}, {"--locked"}}) {
        SCOPED_TRACE(::testing::PrintToString(form));
        const auto words = [&form](std::vector<std::string> places) {
            std::vector<std::string> all = {"status", "-r"};
            all.insert(all.end(), form.begin(), form.end());
            all.insert(all.end(), places.begin(), places.end());
            return all;
        };
        const CapturedRun run = Cli(words({web1, m_srv, web2}));
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        const std::string here = Cli(words({m_srv})).out;
        const std::string one = There(Web1(), words({m_srv}));
        const std::string two = There(Web2(), words({m_srv}));
        ASSERT_NE(one, two);
        if (form == std::vector<std::string>{"--json"})
            EXPECT_EQ(run.out, JsonAs(one, m_srv, web1) + here + JsonAs(two, m_srv, web2));
        else
            EXPECT_EQ(run.out, PathsAs(one, "web1") + here + PathsAs(two, "web2"));
    }
}

// A place that cannot be reached is one line on standard error with ssh's
// words, and so is a path that is not there; the others are listed, a
// file of another machine as its own row, and the status is 2, with
// --exit-code too.
TEST_F(CliPlacesTest, APlaceThatCannotBeReachedIsNamedAndTheOthersListed)
{
    const std::vector<std::string> places = {"web1:" + m_srv, "web3:" + m_srv,
                                             "root@web2:" + m_srv + "/nowhere",
                                             "web2:" + m_srv + "/fstab", "web4:etc"};
    const std::string fstab = m_srv + "/fstab";
    const std::string listed =
        JsonAs(There(Web1(), {"status", "--json", m_srv}), m_srv, "web1:" + m_srv) +
        JsonAs(There(Web2(), {"status", "--json", fstab}), fstab, "web2:" + fstab);
    const std::string errors = "kestrow-cli: web3:" + m_srv + ": " + Refused() +
                               "\nkestrow-cli: root@web2:" + m_srv +
                               "/nowhere: No such file or directory\n"
                               "kestrow-cli: web4:etc: Give the folder on web4 as an absolute "
                               "path, such as web4:/etc.\n";
    for (const char* exitCode : {"--json", "--exit-code"}) {
        SCOPED_TRACE(exitCode);
        std::vector<std::string> words = {"status", "--json", exitCode};
        words.insert(words.end(), places.begin(), places.end());
        const CapturedRun run = Cli(words);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, listed);
        EXPECT_EQ(run.err, errors);
    }
}

// A list of places is read as pdsh reads a host list: comments and blank
// lines skipped, blanks around a place left out; from standard input for
// "-"; its places come before those of the words, however many are read
// at once.
TEST_F(CliPlacesTest, AListOfPlacesIsReadLikeAHostList)
{
    const std::string list = "# the web servers\n\n  web1:" + m_srv + "  \n# web3 is away\n\t" +
                             "ssh://web2" + m_srv + "\n";
    WriteFile(Path("places"), list);
    const std::string expected =
        Cli({"status", "-z", "-r", "web1:" + m_srv, "ssh://web2" + m_srv, m_srv}).out;
    ASSERT_NE(expected, "");
    const struct
    {
        std::vector<std::string> words;
        bool fromInput;
    } cases[] = {
        {{"status", "-z", "-r", "--places", Path("places"), m_srv}, false},
        {{"status", "-z", "-r", "--jobs=1", "--places=" + Path("places"), m_srv}, false},
        {{"status", "-z", "-r", "--places", "-", m_srv}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.words));
        const CapturedRun run = c.fromInput ? CliReading(list, c.words) : Cli(c.words);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, expected);
    }

    WriteFile(Path("empty"), "# nothing yet\n\n");
    const struct
    {
        std::vector<std::string> words;
        std::string error;
    } refusals[] = {
        {{"status", "--places", Path("absent")},
         "cannot read the list of places " + Path("absent") + ": No such file or directory"},
        {{"log", "--places", Path("empty")},
         "the list of places " + Path("empty") + " names no place"},
        {{"status", "--jobs", "0", m_srv}, "--jobs takes a number of places from 1, not 0"},
        {{"log", "--jobs=many", m_srv}, "--jobs takes a number of places from 1, not many"},
        {{"status", "--places"}, "the option --places needs a value"},
    };
    for (const auto& c : refusals) {
        SCOPED_TRACE(::testing::PrintToString(c.words));
        const CapturedRun run = Cli(c.words);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "kestrow-cli: " + c.error + "\n");
    }
}

// The log over two machines: each set holds the files of one place (the
// same author's check-ins with one message, minutes apart on two
// machines, stay two sets), and the sets come newest first across them,
// each as its machine's own log writes it; a machine that cannot be
// reached is named, and the others' sets written.
TEST_F(CliPlacesTest, LogSetsAreEachOfOnePlaceAndNewestFirstAcrossPlaces)
{
    MakeDirectory(Path("web1-tree/log/RCS"));
    MakeDirectory(Path("web2-tree/log/RCS"));
    const auto checkIn = [this](const std::string& tree, const std::string& name,
                                const std::string& date, const std::string& message) {
        const std::string path = Path(tree) + "/log/" + name;
        WriteFile(path, date + "\n");
        RunRcs({"ci", "-q", "-u", "-t-", "-d" + date, "-m" + message, path}, TestUser);
    };
    checkIn("web1-tree", "a.conf", "2026/03/01 10:00:00", "Ports");
    checkIn("web2-tree", "a.conf", "2026/03/01 10:02:00", "Ports");
    checkIn("web1-tree", "b.conf", "2026/03/03 10:00:00", "Ports");
    checkIn("web2-tree", "c.conf", "2026/03/04 10:00:00", "Tune");
    const std::string log = m_srv + "/log";
    const std::string web1 = "web1:" + log;
    const std::string web2 = "web2:" + log;

    const CapturedRun json = Cli({"log", "--json", web1, web2});
    EXPECT_EQ(json.status, 0) << json.err;
    std::vector<std::string> sets = Lines(JsonAs(There(Web1(), {"log", "--json", log}), log, web1));
    const std::vector<std::string> second =
        Lines(JsonAs(There(Web2(), {"log", "--json", log}), log, web2));
    ASSERT_EQ(sets.size() + second.size(), 4u) << json.out;
    sets.insert(sets.end(), second.begin(), second.end());
    const std::regex date("\"date\":\"([^\"]*)\"");
    std::stable_sort(sets.begin(), sets.end(), [&date](const std::string& a, const std::string& b) {
        std::smatch one, other;
        std::regex_search(a, one, date);
        std::regex_search(b, other, date);
        return one[1].str() > other[1].str();
    });
    std::string expected;
    for (const std::string& set : sets)
        expected += set;
    EXPECT_EQ(json.out, expected);

    const CapturedRun plain = Cli({"log", "--since=2026-03-02", web1, web2});
    EXPECT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plain.out, std::string("----------------------------\n"
                                     "date: 2026/03/04 10:00:00;  author: ") +
                             TestUser + ";  files: 1\nTune\n  1.1  " + web2 +
                             "/c.conf\n"
                             "----------------------------\n"
                             "date: 2026/03/03 10:00:00;  author: " +
                             TestUser + ";  files: 1\nPorts\n  1.1  " + web1 +
                             "/b.conf\n"
                             "=========================================================="
                             "===================\n");

    const CapturedRun refused = Cli({"log", "--json", "web3:" + log, web1});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.out, JsonAs(There(Web1(), {"log", "--json", log}), log, web1));
    EXPECT_EQ(refused.err, "kestrow-cli: web3:" + log + ": " + Refused() + "\n");
}

// Over an address each changed file is compared where it is: the diffs are
// those that machine's own kestrow-cli gives, under the paths as scp
// writes them, and --stat reads them as diffstat does; a place that
// cannot be reached is trouble, and the others are still compared.
TEST_F(CliPlacesTest, DiffOverAnAddressIsTheDiffOfThatMachine)
{
    const std::string web1 = "web1:" + m_srv;
    const std::string web2 = "web2:" + m_srv;
    const std::string one = There(Web1(), {"diff", "-r", m_srv});
    const std::string two = There(Web2(), {"diff", "-r", m_srv});
    ASSERT_NE(one, "");
    ASSERT_NE(two, "");
    const CapturedRun run = Cli({"diff", "-r", web1, m_srv, web2});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.err, "");
    const std::string here = Cli({"diff", "-r", m_srv}).out;
    EXPECT_EQ(run.out, PathsAs(one, "web1") + here + PathsAs(two, "web2"));

    const CapturedRun names = Cli({"diff", "-r", "--name-only", web1, web2});
    EXPECT_EQ(names.out, PathsAs(There(Web1(), {"diff", "-r", "--name-only", m_srv}), "web1") +
                             PathsAs(There(Web2(), {"diff", "-r", "--name-only", m_srv}), "web2"));

    const std::string patch = Path("changes.patch");
    WriteFile(patch, run.out);
    const CapturedRun diffstat =
        RunCaptured({"/bin/sh", "-c", "exec /usr/bin/diffstat < \"$0\"", patch});
    EXPECT_EQ(Cli({"diff", "-r", "--stat", web1, m_srv, web2}).out, diffstat.out);

    const CapturedRun refused = Cli({"diff", "-r", "web3:" + m_srv, web1});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.out, PathsAs(one, "web1"));
    EXPECT_EQ(refused.err, "kestrow-cli: web3:" + m_srv + ": " + Refused() + "\n");
}

// The check counts the files of every place as each machine's own check
// counts them, names the changed files as scp writes them, and is UNKNOWN
// with the reason for a place that cannot be reached or a path that is
// not there.
TEST_F(CliPlacesTest, CheckCountsEveryPlaceAndCannotKnowWhatItCannotReach)
{
    const std::string web1 = "web1:" + m_srv;
    const std::string web2 = "web2:" + m_srv;
    const std::regex counted("changed=(\\d+);0;;0; locked=(\\d+);;;0; unversioned=(\\d+);;;0; "
                             "failures=(\\d+);;;0;\n");
    int counts[4] = {0, 0, 0, 0};
    std::string named;
    for (const auto& [server, host] :
         {std::pair<const SshServer*, std::string>{&Web1(), "web1"}, {&Web2(), "web2"}}) {
        const std::string own = There(*server, {"check", "-r", m_srv});
        std::smatch found;
        ASSERT_TRUE(std::regex_search(own, found, counted)) << own;
        for (int i = 0; i < 4; ++i)
            counts[i] += std::stoi(found[i + 1].str());
        named += PathsAs(own.substr(own.find('\n') + 1), host);
    }
    ASSERT_GT(counts[0], 1);
    ASSERT_GT(counts[1], 1);
    const std::string c = std::to_string(counts[0]), l = std::to_string(counts[1]);
    const CapturedRun run = Cli({"check", "-r", web1, web2});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "RCS WARNING - " + c + " files changed, " + l +
                           " locked by others | changed=" + c + ";0;;0; locked=" + l +
                           ";;;0; unversioned=" + std::to_string(counts[2]) +
                           ";;;0; failures=" + std::to_string(counts[3]) + ";;;0;\n" + named);

    const struct
    {
        std::vector<std::string> words;
        std::string out;
    } unknown[] = {
        {{"check", web1, "web3:" + m_srv}, "web3:" + m_srv + ": " + Refused()},
        {{"check", web2 + "/nowhere", web1}, web2 + "/nowhere: No such file or directory"},
    };
    for (const auto& u : unknown) {
        SCOPED_TRACE(u.out);
        const CapturedRun refused = Cli(u.words);
        EXPECT_EQ(refused.status, 3);
        EXPECT_EQ(refused.out, "RCS UNKNOWN - " + u.out + "\n");
        EXPECT_EQ(refused.err, "");
    }
}

// Root's files here are reached through the real sudo and the kestrow-cli
// beside this one, as root sees them, and kept within the folders of
// KESTROW_SUDO_WITHIN.
TEST_F(CliPlacesTest, RootsFilesAreReachedThroughSudo)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "sudo works here without a password only for root";
    const std::string root = "sudo:" + m_srv;
    RunPlace asRoot = Place(LoginUser());
    const auto cli = [](std::vector<std::string> words, const RunPlace& place) {
        words.insert(words.begin(), KESTROW_CLI);
        return RunCaptured(words, place);
    };
    const CapturedRun json = Cli({"status", "--json", root});
    EXPECT_EQ(json.status, 0) << json.err;
    EXPECT_EQ(json.out, JsonAs(cli({"status", "--json", m_srv}, asRoot).out, m_srv, root));
    const CapturedRun plain = Cli({"status", "-z", root});
    EXPECT_EQ(plain.out, PathsAs(cli({"status", "-z", m_srv}, asRoot).out, "sudo"));
    const CapturedRun diff = Cli({"diff", root});
    EXPECT_EQ(diff.status, 1) << diff.err;
    EXPECT_EQ(diff.out, PathsAs(cli({"diff", m_srv}, asRoot).out, "sudo"));

    RunPlace within = Place(TestUser);
    within.env.push_back({"KESTROW_SUDO_WITHIN", Path("web1-tree")});
    const CapturedRun kept = cli({"status", root}, within);
    EXPECT_EQ(kept.status, 2);
    EXPECT_EQ(kept.out, "");
    EXPECT_EQ(kept.err, "kestrow-cli: " + root + ": sudo says: " + m_srv +
                            " is outside the folders this agent serves\n");
}
