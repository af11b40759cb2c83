// Root's files through sudo while the window runs as an ordinary user,
// listed and one saved from the comparison window: the real program run as
// a user made for the test, the real sudo with a rule for that user, sudo's
// password asked in Kestrow's window and answered through the accessibility
// bus as a screen-reader user answers it. The users and the rule go again
// after the test, also when it fails.

#include "RcsFiles.h"
#include "ReaderFacts.h"
#include "TestEnvironment.h"
#include "VirtualDisplay.h"

#include <sys/stat.h>

namespace {

const char* const SudoUser = "kestrowsudoer";   // has a rule for the agent
const char* const PlainUser = "kestrowplain";   // has none
const char* const Password = "Correct-Horse-7"; // both users'
const char* const Rule = "/etc/sudoers.d/kestrowtest";

class SudoTest : public TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        // The users reach their homes and the program through the test's
        // folder; the secret folder stays root's alone.
        chmod(m_root.c_str(), 0755);
        for (const char* user : {SudoUser, PlainUser}) {
            const std::string home = Path(std::string("home-") + user);
            const ToolResult made =
                RunProgram({"useradd", "-M", "-d", home, "-s", "/bin/sh", user});
            ASSERT_EQ(made.status, 0) << made.output;
            m_users.push_back(user);
            MakeDirectory(home);
            ASSERT_EQ(RunProgram({"chown", std::string(user) + ":", home}).status, 0);
            const ToolResult password =
                RunProgram({"/bin/sh", "-c", "echo \"$0:$1\" | chpasswd", user, Password});
            ASSERT_EQ(password.status, 0) << password.output;
        }
        // Another user reaches the build only where every folder above it
        // lets them through; the test changes no folder it did not make.
        const ToolResult reached = RunProgram({"setpriv", "--reuid", SudoUser, "--regid", SudoUser,
                                               "--init-groups", "test", "-x", KESTROW_EXECUTABLE});
        if (reached.status != 0)
            GTEST_SKIP() << KESTROW_EXECUTABLE << " cannot be run by another user here";
        const std::string rule = Path("rule");
        WriteFile(rule, std::string(SudoUser) + " ALL=(root) " + KESTROW_BUILD_DIR +
                            "/kestrow-cli serve\n");
        const ToolResult checked = RunProgram({"visudo", "-c", "-f", rule});
        ASSERT_EQ(checked.status, 0) << checked.output;
        ASSERT_EQ(RunProgram({"install", "-m", "0440", rule, Rule}).status, 0);
        m_ruleMade = true;
        m_secret = Path("secret");
        MakeRcsFiles(m_secret,
                     {{"shadow.conf", FileState::Unmodified}, {"keys", FileState::Unmodified}});
        chmod(m_secret.c_str(), 0700);
    }

    void TearDown() override
    {
        if (m_ruleMade)
            std::remove(Rule);
        for (const std::string& user : m_users)
            RunProgram({"userdel", user});
        TempDirTest::TearDown();
    }

    // Runs the reader script as user on sudo:SECRET with the answers given,
    // in a session of the user's own: its own display, session bus and
    // accessibility bus. A display that root's sessions used may still name
    // root's accessibility bus, which the user may not open. The reader, the
    // program, sudo, the agent and the askpass window are stopped together
    // when the reader ends or its time is up.
    ToolResult OpenAsRoot(const std::string& user, const std::string& answers,
                          const std::string& expect)
    {
        const VirtualDisplay display(Path("display-" + std::to_string(++m_displays)));
        if (!display.Started())
            return {-1, display.Problem()};
        const std::string home = Path("home-" + user);
        std::vector<std::string> argv = {
            "setpriv", "--reuid", user, "--regid", user, "--init-groups", "env",
            // Root's places for a session's sockets are not the user's.
            "-u", "XDG_RUNTIME_DIR", "-u", "AT_SPI_BUS_ADDRESS", "-u", "DBUS_SESSION_BUS_ADDRESS",
            "HOME=" + home, "TEMP=" + home, "TMPDIR=" + home, "USER=" + user, "LOGNAME=" + user};
        for (const auto& [name, value] : display.ClientEnvironment())
            argv.push_back(name + "=" + value);
        const std::vector<std::string> reader = {"/usr/bin/dbus-run-session",
                                                 "--",
                                                 "/usr/bin/python3",
                                                 KESTROW_SOURCE_DIR
                                                 "/tests/endtoend/open_remote.py",
                                                 KESTROW_EXECUTABLE,
                                                 answers,
                                                 expect,
                                                 "",
                                                 "sudo:" + m_secret};
        argv.insert(argv.end(), reader.begin(), reader.end());
        return RunProgram(argv, {}, std::chrono::seconds(180));
    }

    std::vector<std::string> m_users;
    bool m_ruleMade = false;
    int m_displays = 0;
    std::string m_secret;
};

} // namespace

// A wrong password, then the right one: sudo asks twice in Kestrow's window,
// in its own words, in a hidden field; the folder only root may read is
// listed, and the window says plainly that it works as root.
TEST_F(SudoTest, TheFolderOnlyRootReadsIsListedAfterSudosPassword)
{
    const ToolResult run = OpenAsRoot(SudoUser, std::string("wrong,") + Password, "rows");
    ASSERT_EQ(run.status, 0) << run.output;
    const auto facts = ReadFacts(run.output);
    const std::string question = std::string("[sudo] password for ") + SudoUser + ":";
    EXPECT_EQ(facts.count("question"), 2u) << run.output;
    EXPECT_TRUE(Has(facts, "question", question)) << run.output;
    EXPECT_TRUE(Has(facts, "field", "password text " + question)) << run.output;
    EXPECT_TRUE(Has(facts, "cell", "0 keys")) << run.output;
    EXPECT_TRUE(Has(facts, "cell", "1 shadow.conf")) << run.output;
    EXPECT_TRUE(Has(facts, "label", "as root")) << run.output;
    EXPECT_EQ(run.output.find("The window runs as root"), std::string::npos) << run.output;
    EXPECT_TRUE(Has(facts, "window", "sudo:" + m_secret + " - Kestrow")) << run.output;
    EXPECT_TRUE(Has(facts, "exit", "0")) << run.output;
    // The settings stay the user's.
    struct stat st;
    const std::string settings = Path(std::string("home-") + SudoUser) + "/.kestrow/Kestrow.ini";
    ASSERT_EQ(stat(settings.c_str(), &st), 0) << settings;
    EXPECT_NE(st.st_uid, 0u);
}

// Root's file saved from the comparison window by the user who gave sudo's
// password: the change of a file owned by root, of another group, mode
// 0640, in a folder only root enters, is reverted there and saved by root's
// agent; the file holds its head's bytes again, its owner, group and mode
// as they were, and its row reads Unmodified.
TEST_F(SudoTest, RootsFileIsSavedFromTheComparisonWindowKeepingItsOwnership)
{
    const std::string file = m_secret + "/shadow.conf";
    RunRcs({"co", "-q", "-l", file}, "root");
    const std::string head = ReadFile(file);
    AppendToFile(file, "a later line\n");
    ASSERT_EQ(chown(file.c_str(), 0, 42), 0);
    ASSERT_EQ(chmod(file.c_str(), 0640), 0);
    // Kestrow's own window, the working file on the right.
    const std::string home = Path(std::string("home-") + SudoUser);
    MakeDirectory(home + "/.kestrow");
    WriteFile(home + "/.kestrow/Kestrow.ini", "[Settings]\nDiff=\nDiff-order=1\n");
    ASSERT_EQ(RunProgram({"chown", "-R", std::string(SudoUser) + ":", home}).status, 0);

    const ToolResult run = OpenAsRoot(SudoUser, Password, "save:shadow.conf");
    ASSERT_EQ(run.status, 0) << run.output;
    const auto facts = ReadFacts(run.output);
    const auto titled = [&facts](const std::string& key, const std::string& start) {
        const auto found = facts.find(key);
        return found != facts.end() && found->second.rfind(start, 0) == 0;
    };
    EXPECT_TRUE(titled("edited", "*shadow.conf: 1.1 and working file")) << run.output;
    EXPECT_TRUE(titled("saved", "shadow.conf: 1.1 and working file")) << run.output;
    EXPECT_TRUE(Has(facts, "status", "Unmodified")) << run.output;
    EXPECT_EQ(ReadFile(file), head);
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_EQ(st.st_gid, 42u);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// What sudo refuses is said in sudo's words, and the window lists nothing
// as root: Cancel, three wrong passwords, a user without a rule.
TEST_F(SudoTest, WhatSudoRefusesIsSaidInItsWords)
{
    const struct
    {
        const char* user;
        std::string answers;
        const char* said;
    } cases[] = {
        {SudoUser, "--cancel", "sudo: a password is required"},
        {SudoUser, "one,two,three", "sudo: 3 incorrect password attempts"},
        {PlainUser, Password, "kestrowplain is not in the sudoers file."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answers);
        const ToolResult run = OpenAsRoot(c.user, c.answers, "message");
        ASSERT_EQ(run.status, 0) << run.output;
        const auto facts = ReadFacts(run.output);
        const auto message = facts.find("message");
        ASSERT_NE(message, facts.end()) << run.output;
        EXPECT_EQ(message->second.rfind("sudo:" + m_secret + " could not be opened:", 0), 0u)
            << run.output;
        EXPECT_NE(message->second.find(c.said), std::string::npos) << run.output;
        EXPECT_TRUE(Has(facts, "window", "Kestrow")) << run.output;
    }
}
