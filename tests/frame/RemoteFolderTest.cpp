// Tests of folders on another machine in the main window: reached through
// the real ssh and a real sshd on the loopback address, listed by the
// agent there, the connection's failures said in ssh's words, and a lost
// connection reached again.

#include "DialogParts.h"
#include "FrameTest.h"
#include "KestrowCheckIn.h"
#include "KestrowCheckOut.h"
#include "KestrowHistory.h"
#include "KestrowKeywordMode.h"
#include "KestrowLog.h"
#include "KestrowRename.h"
#include "KestrowTags.h"
#include "KestrowWaiting.h"
#include "KestrowAnnotations.h"
#include "Modal.h"
#include "PlaceNames.h"
#include "Process.h"
#include "RcsFiles.h"
#include "RecordingTools.h"
#include "SshServer.h"

#include <gtk/gtk.h>
#include <wx/settings.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The name a screen reader says for the list, where the keyboard's focus goes.
std::string ScreenReaderName(wxDataViewCtrl* list)
{
    const char* name = atk_object_get_name(gtk_widget_get_accessible(list->GtkGetTreeView()));
    return name ? name : "";
}

class RemoteFolderTest : public FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        m_dir = Path("served");
        MakeRcsFiles(m_dir, {{"hosts", FileState::Unmodified},
                             {"line\nbreak", FileState::LockedChanged},
                             {"caf\xe9", FileState::NotVersioned}});
        MakeRcsFiles(m_dir + "/ssh",
                     {{"sshd_config", FileState::LockedByOther}, {"moduli", FileState::Missing}});
        MakeRcsFiles(Path("here"), {{"local.txt", FileState::Unmodified}});
    }

    // The rows as "folder|name|revision|status|locked by".
    std::vector<std::string> Rows()
    {
        std::vector<std::string> rows;
        for (long row = 0; row < static_cast<long>(W().RowCount()); ++row)
            rows.push_back(Cell(row, FileListModel::ColumnFolder) + "|" +
                           Cell(row, FileListModel::ColumnName) + "|" +
                           Cell(row, FileListModel::ColumnVersion) + "|" +
                           Cell(row, FileListModel::ColumnStatus) + "|" +
                           Cell(row, FileListModel::ColumnLock));
        return rows;
    }

    // The rows this window lists of the folder here, as the user ssh logs
    // in as (whose locks are theirs; the test user's are someone else's).
    std::vector<std::string> RowsAsTheLoginUser(bool subfolders)
    {
        const std::string loginUser = LoginUser();
        setenv("LOGNAME", loginUser.c_str(), 1);
        setenv("USER", loginUser.c_str(), 1);
        App().m_settings.subfolders = subfolders;
        OpenOn(m_dir);
        EXPECT_TRUE(Eventually([this] { return !W().Scanning(); }));
        const std::vector<std::string> rows = Rows();
        W().f->Destroy();
        Flush();
        setenv("LOGNAME", TestUser, 1);
        setenv("USER", TestUser, 1);
        return rows;
    }

    // Types the address into the path box of a window that lists the folder
    // here, and waits until what it opened is listed.
    void OpenThroughThePathBox(const std::string& address)
    {
        OpenOn(Path("here"));
        EnterPath(wxString::FromUTF8(address));
        ASSERT_TRUE(Eventually([this] { return !W().Opening() && !W().Scanning(); }, 30000));
    }

    bool AllCommandsDisabled()
    {
        for (wxButton* button :
             {W().CheckIn(), W().CheckOut(), W().Compare(), W().History(), W().Log(), W().Tags()})
            if (button->IsEnabled())
                return false;
        return true;
    }

    // Kills the agents that the server's sessions run, as a crash on the
    // other machine would; agents of other servers on this machine (other
    // tests', the user's own) are left alone. Their process ids.
    static std::vector<pid_t> KillAgents(const SshServer& server)
    {
        const std::vector<pid_t> agents = server.SessionProcesses(Agent);
        for (pid_t agent : agents)
            kill(agent, SIGKILL);
        return agents;
    }

    static constexpr const char* Agent = "kestrow-cli serve";

    // The user ssh logs in as, whose locks are the agent's own.
    static std::string LoginUser() { return getpwuid(geteuid())->pw_name; }

    // mine.conf: checked in by the user ssh logs in as, locked, and
    // edited since ("first\n" in the archive, "first\nsecond\n" here).
    std::string MakeLockedEdit()
    {
        const std::string mine = m_dir + "/mine.conf";
        WriteFile(mine, "first\n");
        RunRcs({"ci", "-q", "-l", "-t-Settings", "-mFirst", mine}, LoginUser());
        AppendToFile(mine, "second\n");
        return mine;
    }

    // hosts at 1.2: a line added and checked in by the test user with
    // message. Returns its path.
    std::string CheckInALaterHosts(const std::string& message)
    {
        const std::string hosts = m_dir + "/hosts";
        RunRcs({"co", "-q", "-l", hosts}, TestUser);
        AppendToFile(hosts, "192.0.2.1 later\n");
        RunRcs({"ci", "-q", "-u", "-m" + message, hosts}, TestUser);
        return hosts;
    }

    // A real sshd, stopped once the windows (and so their connections)
    // are gone: a server stopped before its sessions end would leave
    // them without a parent to reap them.
    const SshServer& Server(const std::string& folder, const std::string& agentDir)
    {
        m_servers.push_back(std::make_unique<SshServer>(folder, agentDir));
        return *m_servers.back();
    }

    void TearDown() override
    {
        Flush();
        DestroyTopLevelWindows();
        Flush();
        m_servers.clear();
        FrameTest::TearDown();
    }

    std::string m_dir;
    std::vector<std::unique_ptr<SshServer>> m_servers;
};

// The rows of a folder, and of its tree, are those listed here by the user
// ssh logs in as; the title, the path box and the recent list name the
// host.
TEST_F(RemoteFolderTest, ListsAFolderAndATreeOnAnotherMachineAsHere)
{
    const SshServer& server = Server(Path("sshd"), KESTROW_CLI_DIR);
    ASSERT_TRUE(server.Started()) << server.Problem();
    for (bool subfolders : {false, true}) {
        SCOPED_TRACE(subfolders ? "tree" : "folder");
        const std::vector<std::string> here = RowsAsTheLoginUser(subfolders);
        ASSERT_EQ(here.size(), subfolders ? 5u : 3u);
        App().m_settings.sshCommand = wxString::FromUTF8(server.SshCommand());
        App().m_settings.subfolders = subfolders;
        const std::string address = "kestrow-test:" + m_dir;
        OpenThroughThePathBox(address);

        EXPECT_EQ(Rows(), here);
        EXPECT_EQ(W().f->GetTitle(), wxString::FromUTF8(address) + " - Kestrow");
        EXPECT_EQ(W().ComboPath()->GetValue(), wxString::FromUTF8(address));
        EXPECT_EQ(W().ComboPath()->GetString(0), wxString::FromUTF8(address));
        EXPECT_FALSE(W().PlaceLine()->IsShown());
        Select(RowOf("hosts"));
        for (wxButton* command : {W().CheckOut(), W().History(), W().Tags(), W().Log()})
            EXPECT_TRUE(command->IsEnabled()) << command->GetLabel();
        W().f->Destroy();
        Flush();
    }
}

// What keeps a folder elsewhere from being opened is said in a message,
// in ssh's words where ssh has some, and the window lists what it listed.
TEST_F(RemoteFolderTest, AFolderThatCannotBeReachedLeavesTheWindowAsItWas)
{
    const SshServer& server = Server(Path("sshd"), KESTROW_CLI_DIR);
    ASSERT_TRUE(server.Started()) << server.Problem();
    MakeDirectory(Path("no-agent"));
    const SshServer& noAgent = Server(Path("sshd-without-agent"), Path("no-agent"));
    ASSERT_TRUE(noAgent.Started()) << noAgent.Problem();
    const struct
    {
        std::string ssh;
        std::string address;
        std::string message;
    } cases[] = {
        {server.SshCommand(), "-oProxyCommand=x:/etc",
         "-oProxyCommand=x is not a machine's name: it begins with '-' or holds a blank."},
        {server.SshCommand(), "kestrow-test:etc",
         "Give the folder on kestrow-test as an absolute path, such as kestrow-test:/etc."},
        {noAgent.SshCommand(), "kestrow-test:/etc",
         "kestrow-test:/etc could not be opened:\nkestrow-test has no kestrow-cli: install the "
         "package kestrow-cli there."},
        {server.SshCommand(), "ssh://kestrow-test:1/etc",
         "ssh://kestrow-test:1/etc could not be opened:\nssh: connect to host 127.0.0.1 port 1: "
         "Connection refused"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        App().m_settings.sshCommand = wxString::FromUTF8(c.ssh);
        TestModalHook hook;
        ExpectMessage refusal(wxString::FromUTF8(c.message));
        hook.AddExpectation(refusal);
        OpenThroughThePathBox(c.address);
        hook.CheckUnmetExpectations();

        EXPECT_EQ(Names(), std::vector<std::string>{"local.txt"});
        EXPECT_EQ(W().ComboPath()->GetValue(), wxString::FromUTF8(Path("here")));
        EXPECT_EQ(W().f->GetTitle(), "Kestrow");
        EXPECT_FALSE(W().PlaceLine()->IsShown());
        EXPECT_TRUE(W().CheckIn()->IsEnabled() || W().History()->IsEnabled() ||
                    W().Tags()->IsEnabled());
        W().f->Destroy();
        Flush();
    }
}

// A folder that is not there on the other machine is listed as a folder
// that cannot be read.
TEST_F(RemoteFolderTest, AFolderNotThereIsSaidBelowTheList)
{
    const SshServer& server = Server(Path("sshd"), KESTROW_CLI_DIR);
    ASSERT_TRUE(server.Started()) << server.Problem();
    App().m_settings.sshCommand = wxString::FromUTF8(server.SshCommand());
    OpenThroughThePathBox("kestrow-test:" + m_dir + "/absent");
    EXPECT_EQ(W().RowCount(), 0u);
    EXPECT_TRUE(W().UnreadableLine()->IsShown());
    EXPECT_EQ(W().UnreadableLine()->GetLabel(), "1 folder could not be read");
}

// What changes on the other machine shows in the rows as it does here:
// another user's check-in, a file edited, one that comes, one that goes,
// a folder that comes with its files.
TEST_F(RemoteFolderTest, TheRowsFollowWhatChangesOnTheOtherMachine)
{
    const SshServer& server = Server(Path("sshd"), KESTROW_CLI_DIR);
    ASSERT_TRUE(server.Started()) << server.Problem();
    App().m_settings.sshCommand = wxString::FromUTF8(server.SshCommand());
    for (bool subfolders : {false, true}) {
        SCOPED_TRACE(subfolders ? "tree" : "folder");
        App().m_settings.subfolders = subfolders;
        OpenThroughThePathBox("kestrow-test:" + m_dir);
        const std::string sub = subfolders ? "ssh/" : "";
        const std::string config = m_dir + "/" + sub + (subfolders ? "sshd_config" : "hosts");
        if (subfolders) {
            AppendToFile(config, "Port 2222\n");
            RunRcs({"ci", "-q", "-u", "-mTuned", config}, OtherUser);
        } else {
            RunRcs({"co", "-q", "-l", config}, OtherUser);
        }
        WriteFile(m_dir + "/" + sub + "new.txt", "new\n");
        std::filesystem::remove(m_dir + "/caf\xe9");
        MakeDirectory(m_dir + "/extra");
        WriteFile(m_dir + "/extra/more.txt", "more\n");

        const std::string changed = sub + (subfolders ? "sshd_config" : "hosts");
        const std::string version = subfolders ? "1.2" : "1.1";
        const std::string locker = subfolders ? "" : OtherUser;
        EXPECT_TRUE(Eventually([&] {
            const long row = RowOf(changed);
            return row != -1 && Cell(row, FileListModel::ColumnVersion) == version &&
                   Cell(row, FileListModel::ColumnLock) == locker && RowOf(sub + "new.txt") != -1 &&
                   RowOf("caf\xe9") == -1 && (RowOf("extra/more.txt") != -1) == subfolders;
        })) << ::testing::PrintToString(Rows());
        EXPECT_EQ(Cell(RowOf(sub + "new.txt"), FileListModel::ColumnStatus), "Not versioned");
        // A folder that goes takes its rows along.
        std::filesystem::remove_all(m_dir + "/ssh");
        if (subfolders) {
            EXPECT_TRUE(Eventually([&] {
                return RowOf("ssh/moduli") == -1 && RowOf("ssh/new.txt") == -1;
            })) << ::testing::PrintToString(Rows());
        }
        W().f->Destroy();
        Flush();
        if (!subfolders)
            RunRcs({"ci", "-q", "-u", "-mUnchanged", config}, OtherUser);
        MakeRcsFiles(m_dir, {{"caf\xe9", FileState::NotVersioned}});
        std::filesystem::remove(m_dir + "/new.txt");
        std::filesystem::remove_all(m_dir + "/extra");
        MakeRcsFiles(m_dir + "/ssh",
                     {{"sshd_config", FileState::LockedByOther}, {"moduli", FileState::Missing}});
    }
}

// A check-in and a check-out that breaks another user's lock, asked
// first in the window, carried out on the other machine by the user ssh
// logs in as: the archives and the files as the tools leave them there.
TEST_F(RemoteFolderTest, CommandsOnFilesAreCarriedOutOnTheOtherMachine)
{
    SKIP_WHERE_A_MAIL_TRANSPORT_IS_INSTALLED();
    const SshServer& server = Server(Path("sshd"), KESTROW_CLI_DIR);
    ASSERT_TRUE(server.Started()) << server.Problem();
    const std::string loginUser = LoginUser();
    const std::string mine = MakeLockedEdit();
    App().m_settings.sshCommand = wxString::FromUTF8(server.SshCommand());
    OpenThroughThePathBox("kestrow-test:" + m_dir);

    SelectOnly({"mine.conf"});
    ASSERT_TRUE(W().CheckIn()->IsEnabled());
    TestModalHook noMessages;
    WhenShown<KestrowCheckIn>([](KestrowCheckIn& dialog) {
        CheckInAccess(&dialog).TextModifications()->SetValue("Checked in from afar");
        CheckInAccess(&dialog).KeepLocked()->SetValue(false);
        Press(CheckInAccess(&dialog).OK());
    });
    Click(W().CheckIn());
    noMessages.CheckUnmetExpectations();
    const std::string log = RunProgram({"/usr/bin/rlog", mine}).output;
    EXPECT_NE(log.find("revision 1.2\ndate: "), std::string::npos) << log;
    EXPECT_NE(log.find("author: " + loginUser + ";"), std::string::npos) << log;
    EXPECT_NE(log.find("Checked in from afar"), std::string::npos) << log;
    EXPECT_EQ(ReadFile(mine), "first\nsecond\n");
    struct stat st;
    ASSERT_EQ(stat(mine.c_str(), &st), 0);
    EXPECT_FALSE(st.st_mode & S_IWUSR) << "a read-only copy";
    EXPECT_TRUE(Eventually([this] {
        const long row = RowOf("mine.conf");
        return row != -1 && Cell(row, FileListModel::ColumnVersion) == "1.2" &&
               Cell(row, FileListModel::ColumnStatus) == "Unmodified";
    })) << ::testing::PrintToString(Rows());

    const std::string hosts = m_dir + "/hosts";
    RunRcs({"co", "-q", "-l", hosts}, OtherUser);
    ASSERT_TRUE(Eventually(
        [this] { return Cell(RowOf("hosts"), FileListModel::ColumnLock) == OtherUser; }));
    SelectOnly({"hosts"});
    TestModalHook hook;
    ExpectMessage question("This file is locked by someone else!\notheruser holds the lock on "
                           "1.1.\nLocking it will break the other lock, possibly losing the "
                           "other person's changes.\n\nIts holder is not told: no mail "
                           "transport is installed where the file is.\n\nAre you sure?",
                           wxID_YES);
    hook.AddExpectation(question);
    WhenShown<KestrowCheckOut>([](KestrowCheckOut& dialog) {
        EXPECT_FALSE(CheckOutAccess(&dialog).Lock()->GetValue());
        CheckOutAccess(&dialog).Lock()->SetValue(true);
        Press(CheckOutAccess(&dialog).OK());
    });
    Click(W().CheckOut());
    hook.CheckUnmetExpectations();
    const std::string locks = RunProgram({"/usr/bin/rlog", "-L", "-h", hosts}).output;
    EXPECT_NE(locks.find("\t" + loginUser + ": 1.1"), std::string::npos) << locks;
    EXPECT_EQ(locks.find(OtherUser), std::string::npos) << locks;
    ASSERT_EQ(stat(hosts.c_str(), &st), 0);
    EXPECT_TRUE(st.st_mode & S_IWUSR);
    EXPECT_TRUE(Eventually([this, &loginUser] {
        return Cell(RowOf("hosts"), FileListModel::ColumnLock) == loginUser;
    })) << ::testing::PrintToString(Rows());
}

// Rename there moves the file and its archive together, within the
// folder and into another; the rows follow as the agent tells of them.
TEST_F(RemoteFolderTest, RenameMovesTheFileAndItsArchiveOnTheOtherMachine)
{
    const SshServer& server = Server(Path("sshd"), KESTROW_CLI_DIR);
    ASSERT_TRUE(server.Started()) << server.Problem();
    const std::string history = RunProgram({"/usr/bin/rlog", m_dir + "/hosts"}).output;
    App().m_settings.sshCommand = wxString::FromUTF8(server.SshCommand());
    OpenThroughThePathBox("kestrow-test:" + m_dir);

    const struct
    {
        const char* from;
        const char* typed;
        const char* file;    // where it goes, below the folder
        const char* archive; // where its archive goes
        const char* row;     // its row, "" for none
    } cases[] = {
        {"hosts", "hosts.allow", "hosts.allow", "RCS/hosts.allow,v", "hosts.allow"},
        {"hosts.allow", "ssh/hosts", "ssh/hosts", "ssh/RCS/hosts,v", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        ASSERT_TRUE(Eventually([&] { return RowOf(c.from) != -1; }));
        SelectOnly({c.from});
        TestModalHook noMessages;
        WhenShown<KestrowRename>([&c](KestrowRename& dialog) {
            RenameAccess controls(&dialog);
            EXPECT_EQ(dialog.GetTitle(), "Rename - kestrow-test");
            EXPECT_EQ(controls.To()->GetValue(), c.from);
            controls.To()->SetValue(c.typed);
            Press(controls.OK());
        });
        ChooseFromMenu(ID_RENAME);
        noMessages.CheckUnmetExpectations();
        EXPECT_FALSE(std::filesystem::exists(m_dir + "/" + c.from));
        EXPECT_TRUE(std::filesystem::exists(m_dir + "/" + c.file));
        const std::string log = RunProgram({"/usr/bin/rlog", m_dir + "/" + c.archive}).output;
        EXPECT_EQ(log.substr(log.find("\nhead: ")), history.substr(history.find("\nhead: ")));
        EXPECT_TRUE(Eventually([&] {
            return RowOf(c.from) == -1 && (*c.row == '\0' || RowOf(c.row) != -1);
        })) << ::testing::PrintToString(Rows());
    }
}

// The keyword mode dialog opens on the mode the archive there has, and
// sets the one chosen there; the working file stays as it is.
TEST_F(RemoteFolderTest, TheKeywordModeIsSetOnTheOtherMachine)
{
    const SshServer& server = Server(Path("sshd"), KESTROW_CLI_DIR);
    ASSERT_TRUE(server.Started()) << server.Problem();
    const std::string hosts = m_dir + "/hosts";
    RunRcs({"rcs", "-q", "-ko", hosts}, TestUser);
    const std::string before = ReadFile(hosts);
    struct stat was;
    ASSERT_EQ(stat(hosts.c_str(), &was), 0);
    App().m_settings.sshCommand = wxString::FromUTF8(server.SshCommand());
    OpenThroughThePathBox("kestrow-test:" + m_dir);

    SelectOnly({"hosts"});
    TestModalHook noMessages;
    WhenShown<KestrowKeywordMode>([](KestrowKeywordMode& dialog) {
        KeywordModeAccess controls(&dialog);
        EXPECT_EQ(dialog.GetTitle(), "Keyword mode - kestrow-test");
        EXPECT_EQ(controls.Chosen(), 3) << "-ko";
        controls.Modes()[2]->SetValue(true);
        Press(controls.OK());
    });
    ChooseFromMenu(ID_KEYWORD_MODE);
    noMessages.CheckUnmetExpectations();
    const std::string log = RunProgram({"/usr/bin/rlog", "-h", hosts}).output;
    EXPECT_NE(log.find("keyword substitution: k\n"), std::string::npos) << log;
    EXPECT_EQ(ReadFile(hosts), before);
    struct stat now;
    ASSERT_EQ(stat(hosts.c_str(), &now), 0);
    EXPECT_EQ(now.st_ino, was.st_ino);
    EXPECT_EQ(now.st_mode, was.st_mode);
}

// The rows of a command's files come back from the other machine after
// the command: the selection stays on those files where they are still
// shown, and none takes the place of a file that left the list.
TEST_F(RemoteFolderTest, TheSelectionStaysOnTheFilesOfACommandElsewhere)
{
    const SshServer& server = Server(Path("sshd"), KESTROW_CLI_DIR);
    ASSERT_TRUE(server.Started()) << server.Problem();
    MakeLockedEdit();
    const std::string first = m_dir + "/a.conf";
    WriteFile(first, "first\n");
    RunRcs({"ci", "-q", "-l", "-t-Settings", "-mFirst", first}, LoginUser());
    AppendToFile(first, "second\n");
    App().m_settings.sshCommand = wxString::FromUTF8(server.SshCommand());
    OpenThroughThePathBox("kestrow-test:" + m_dir);

    const struct
    {
        int show; // the Show choice
        const char* name;
        std::vector<std::string> selected;
    } cases[] = {
        {2, "a.conf", {}}, // "Changed": the file leaves, "line\nbreak" after it stays unselected
        {0, "mine.conf", {"mine.conf"}}, // "All files"
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        W().Filter()->SetSelection(c.show);
        wxCommandEvent chosen(wxEVT_CHOICE, W().Filter()->GetId());
        W().Filter()->ProcessWindowEvent(chosen);
        SelectOnly({c.name});
        ASSERT_EQ(W().SelectedFiles().size(), 1u);
        // As a click leaves it: the row has the focus too.
        W().List()->SetCurrentItem(W().List()->GetSelection());
        TestModalHook noMessages;
        WhenShown<KestrowCheckIn>([](KestrowCheckIn& dialog) {
            CheckInAccess(&dialog).TextModifications()->SetValue("Settled");
            Press(CheckInAccess(&dialog).OK());
        });
        Click(W().CheckIn());
        noMessages.CheckUnmetExpectations();
        const size_t file = static_cast<size_t>(RowOf(c.name));
        ASSERT_TRUE(Eventually([&] { return W().Files().Row(file).head == "1.2"; }, 10000));
        Flush();
        std::vector<std::string> selected;
        for (FileId id : W().SelectedFiles())
            selected.push_back(W().Files().Row(W().Files().PositionOf(id)).name);
        EXPECT_EQ(selected, c.selected);
    }
}

// A file changed on the other machine compared with its head: the agent
// sends both texts; the built-in window shows them, and a comparison
// program gets read-only copies of them here, which go when it ends.
TEST_F(RemoteFolderTest, AComparisonShowsBothTextsOfTheOtherMachine)
{
    const SshServer& server = Server(Path("sshd"), KESTROW_CLI_DIR);
    ASSERT_TRUE(server.Started()) << server.Problem();
    MakeLockedEdit();
    App().m_settings.sshCommand = wxString::FromUTF8(server.SshCommand());
    App().m_settings.diffTool.clear();
    App().m_settings.diffToolChosen = true;
    App().m_settings.diffOrder = true;
    OpenThroughThePathBox("kestrow-test:" + m_dir);
    SelectOnly({"mine.conf"});
    ASSERT_TRUE(W().Compare()->IsEnabled());

    TestModalHook noMessages;
    Click(W().Compare());
    ASSERT_TRUE(Eventually([] { return ComparisonWindows().size() == 1; }));
    ComparisonWindowAccess window(ComparisonWindows().front());
    EXPECT_TRUE(Eventually([&window] { return window.Right()->GetValue().Contains("second"); }));
    EXPECT_EQ(window.Left()->GetValue(), "1  first\n \n");
    EXPECT_EQ(window.Right()->GetValue(), "1  first\n2  second\n");
    EXPECT_EQ(ComparisonWindows().front()->GetTitle(),
              "mine.conf: 1.1 and working file - kestrow-test");
    ComparisonWindows().front()->Destroy();
    Flush();

    const RecordingComparer comparer(Path("comparer/compare"));
    App().m_settings.diffTool = wxString::FromUTF8(comparer.Path());
    comparer.Hold();
    Click(W().Compare());
    noMessages.CheckUnmetExpectations();
    const std::vector<RecordedRun> runs = comparer.Runs();
    ASSERT_EQ(runs.size(), 1u);
    ASSERT_EQ(runs[0].size(), 3u);
    const std::string head = runs[0][1];
    const std::string working = runs[0][2];
    EXPECT_EQ(head.substr(head.rfind('/')), "/mine.conf");
    EXPECT_EQ(working.substr(working.rfind('/')), "/mine.conf");
    EXPECT_EQ(ReadFile(head), "first\n");
    EXPECT_EQ(ReadFile(working), "first\nsecond\n");
    for (const std::string& copy : {head, working}) {
        struct stat st;
        ASSERT_EQ(stat(copy.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0444u) << copy;
    }
    comparer.Release();
    EXPECT_TRUE(Eventually([&] { return !PathExists(head) && !PathExists(working); }));
}

// A file's history elsewhere: rlog runs there; a revision's changes come
// as copies of both texts, its annotations from a copy of the archive, and
// a check-out for work is carried out there.
TEST_F(RemoteFolderTest, AHistoryElsewhereIsReadAndWorkedOnThere)
{
    const SshServer& server = Server(Path("sshd"), KESTROW_CLI_DIR);
    ASSERT_TRUE(server.Started()) << server.Problem();
    const std::string loginUser = LoginUser();
    const std::string mine = MakeLockedEdit();
    RunRcs({"ci", "-q", "-u", "-mSecond", mine}, loginUser);
    const RecordingComparer comparer(Path("comparer/compare"));
    comparer.Hold();
    App().m_settings.diffTool = wxString::FromUTF8(comparer.Path());
    App().m_settings.diffOrder = true;
    App().m_settings.sshCommand = wxString::FromUTF8(server.SshCommand());
    OpenThroughThePathBox("kestrow-test:" + m_dir);
    SelectOnly({"mine.conf"});
    ASSERT_TRUE(W().History()->IsEnabled());

    std::vector<std::string> revisions;
    size_t annotatedLines = 0;
    wxString historyTitle, annotationsTitle;
    TestModalHook noMessages;
    WhenShown<KestrowHistory>([&](KestrowHistory& dialog) {
        HistoryAccess controls(&dialog);
        historyTitle = dialog.GetTitle();
        for (unsigned row = 0; row < controls.RowCount(); ++row)
            revisions.push_back(controls.Cell(row, RevisionListModel::ColumnVersion));
        controls.Select({0});
        Flush();
        Press(controls.Changes());
        WhenShown<KestrowAnnotations>([&](KestrowAnnotations& annotations) {
            AnnotationsAccess window(&annotations);
            annotationsTitle = annotations.GetTitle();
            annotatedLines =
                static_cast<wxDataViewVirtualListModel*>(window.List()->GetModel())->GetCount();
            Press(window.Close());
        });
        Press(controls.Annotate());
        controls.Select({1});
        Flush();
        Press(controls.CheckOutForWork());
        Press(controls.Close());
    });
    Click(W().History());
    noMessages.CheckUnmetExpectations();

    EXPECT_EQ(revisions, (std::vector<std::string>{"1.2", "1.1"}));
    EXPECT_EQ(historyTitle, "History - kestrow-test");
    EXPECT_EQ(annotationsTitle, "Annotate - kestrow-test");
    const std::vector<RecordedRun> runs = comparer.Runs();
    ASSERT_EQ(runs.size(), 1u);
    ASSERT_EQ(runs[0].size(), 3u);
    EXPECT_EQ(ReadFile(runs[0][1]), "first\n");
    EXPECT_EQ(ReadFile(runs[0][2]), "first\nsecond\n");
    comparer.Release();
    EXPECT_EQ(annotatedLines, 2u);
    const std::string locks = RunProgram({"/usr/bin/rlog", "-L", "-h", mine}).output;
    EXPECT_NE(locks.find("\t" + loginUser + ": 1.1"), std::string::npos) << locks;
    EXPECT_EQ(ReadFile(mine), "first\n");
}

// A check-in whose answer never comes (the agent killed as it is asked)
// is told as one that may not have finished, never as done, naming the
// files; once the connection is back, their rows are read again.
TEST_F(RemoteFolderTest, ACheckInCutOffByALostConnectionMayNotHaveFinished)
{
    const SshServer& server = Server(Path("sshd"), KESTROW_CLI_DIR);
    ASSERT_TRUE(server.Started()) << server.Problem();
    App().m_settings.sshCommand = wxString::FromUTF8(server.SshCommand());
    OpenThroughThePathBox("kestrow-test:" + m_dir);
    SelectOnly({"caf\xe9"});
    ASSERT_TRUE(W().CheckIn()->IsEnabled());

    TestModalHook hook;
    ExpectRefusal unfinished({"The connection to kestrow-test was lost. The command may not have "
                              "finished for:\n" +
                              wxString::FromUTF8(m_dir) + "/caf\xe9"});
    hook.AddExpectation(unfinished);
    WhenShown<KestrowCheckIn>([this, &server](KestrowCheckIn& dialog) {
        CheckInAccess(&dialog).TextModifications()->SetValue("Never answered");
        KillAgents(server);
        WriteFile(m_dir + "/late.txt", "made while nobody watched\n");
        Press(CheckInAccess(&dialog).OK());
    });
    Click(W().CheckIn());
    hook.CheckUnmetExpectations();

    ASSERT_TRUE(Eventually(
        [this] { return !W().PlaceLine()->IsShown() && !W().Opening() && !W().Scanning(); },
        30000));
    EXPECT_EQ(Cell(RowOf("caf\xe9"), FileListModel::ColumnStatus), "Not versioned");
    EXPECT_NE(RowOf("late.txt"), -1) << "the rows are read again";
}

// A tag added through the window elsewhere binds every versioned file's
// head there; a listing brings the archives' tags along, and the tagged
// state exported comes here as the tag left it.
TEST_F(RemoteFolderTest, TagsAreAddedThereAndExportedHere)
{
    const SshServer& server = Server(Path("sshd"), KESTROW_CLI_DIR);
    ASSERT_TRUE(server.Started()) << server.Problem();
    const std::string hosts = CheckInALaterHosts("Later");
    App().m_settings.sshCommand = wxString::FromUTF8(server.SshCommand());
    App().m_settings.subfolders = true;
    OpenThroughThePathBox("kestrow-test:" + m_dir);
    ASSERT_TRUE(W().Tags()->IsEnabled());

    TestModalHook noMessages;
    WhenShown<KestrowTags>([](KestrowTags& dialog) {
        TagsAccess controls(&dialog);
        controls.Text()->SetValue("REL_1");
        Press(controls.Add());
    });
    Click(W().Tags());
    noMessages.CheckUnmetExpectations();
    for (const char* file : {"hosts", "ssh/sshd_config"}) {
        const std::string symbols = RunProgram({"/usr/bin/rlog", "-h", m_dir + "/" + file}).output;
        EXPECT_NE(symbols.find("symbolic names:\n\tREL_1: "), std::string::npos) << symbols;
    }
    EXPECT_NE(RunProgram({"/usr/bin/rlog", "-h", hosts}).output.find("REL_1: 1.2"),
              std::string::npos);

    // The tag as a listing elsewhere finds it.
    W().f->Destroy();
    Flush();
    OpenThroughThePathBox("kestrow-test:" + m_dir);
    const std::string out = Path("exported");
    TestModalHook hook;
    ExpectDirectoryChoice choose(wxString::FromUTF8(out), wxString::FromUTF8(m_dir));
    hook.AddExpectation(choose);
    WhenShown<KestrowTags>([](KestrowTags& dialog) {
        TagsAccess controls(&dialog);
        const int index = controls.Choice()->FindString("REL_1");
        ASSERT_NE(index, wxNOT_FOUND);
        controls.Choice()->SetSelection(index);
        wxCommandEvent choice(wxEVT_CHOICE, controls.Choice()->GetId());
        choice.SetEventObject(controls.Choice());
        controls.Choice()->ProcessWindowEvent(choice);
        Press(controls.Export());
    });
    MakeDirectory(out);
    Click(W().Tags());
    hook.CheckUnmetExpectations();
    EXPECT_EQ(ReadFile(out + "/hosts"), ReadFile(hosts));
    EXPECT_EQ(ReadFile(out + "/ssh/sshd_config"), ReadFile(m_dir + "/ssh/sshd_config"));
    EXPECT_FALSE(PathExists(out + "/caf\xe9")) << "not versioned";
}

// The log of a tree elsewhere: the agent reads the revisions there, the
// window groups them into change sets, and a set's changes come as the
// texts of both revisions.
TEST_F(RemoteFolderTest, TheLogOfATreeElsewhereIsReadThere)
{
    const SshServer& server = Server(Path("sshd"), KESTROW_CLI_DIR);
    ASSERT_TRUE(server.Started()) << server.Problem();
    const std::string hosts = CheckInALaterHosts("A later host");
    App().m_settings.sshCommand = wxString::FromUTF8(server.SshCommand());
    App().m_settings.subfolders = true;
    App().m_settings.diffTool.clear();
    App().m_settings.diffToolChosen = true;
    App().m_settings.diffOrder = true;
    OpenThroughThePathBox("kestrow-test:" + m_dir);
    ASSERT_TRUE(W().Log()->IsEnabled());

    std::vector<std::vector<std::string>> sets;
    wxString title;
    TestModalHook noMessages;
    WhenShown<KestrowLog>([&sets, &title](KestrowLog& dialog) {
        LogWindowAccess window(&dialog);
        title = dialog.GetTitle();
        EXPECT_TRUE(Eventually([&dialog] { return !dialog.Reading(); }, 30000));
        sets = LogWindowAccess::Rows(window.Sets());
        Press(window.Changes());
        Press(window.Close());
    });
    Click(W().Log());
    noMessages.CheckUnmetExpectations();

    ASSERT_EQ(sets.size(), 2u) << ::testing::PrintToString(sets);
    EXPECT_EQ(title, wxString::FromUTF8("Log of " + m_dir + " - kestrow-test"));
    EXPECT_EQ(sets[0][1], TestUser);
    EXPECT_EQ(sets[0][2], "A later host");
    EXPECT_EQ(sets[0][3], "1");
    EXPECT_EQ(sets[1][2], "First revision");
    EXPECT_EQ(sets[1][3], "4");
    ASSERT_TRUE(Eventually([] { return ComparisonWindows().size() == 1; }));
    ComparisonWindowAccess comparison(ComparisonWindows().front());
    EXPECT_TRUE(Eventually(
        [&comparison] { return comparison.Right()->GetValue().Contains("192.0.2.1 later"); }));
}

// The agent killed while a tree is still being listed: the listing
// breaks off with the rows that came, and once the connection is back the
// whole tree is listed.
TEST_F(RemoteFolderTest, AConnectionLostDuringAListingListsTheTreeOnceBack)
{
    for (int folder = 0; folder < 200; ++folder) {
        const std::string many = m_dir + "/many/" + std::to_string(folder);
        MakeDirectory(many);
        for (int file = 0; file < 100; ++file)
            WriteFile(many + "/" + std::to_string(file), "x\n");
    }
    const SshServer& server = Server(Path("sshd"), KESTROW_CLI_DIR);
    ASSERT_TRUE(server.Started()) << server.Problem();
    App().m_settings.sshCommand = wxString::FromUTF8(server.SshCommand());
    App().m_settings.subfolders = true;
    OpenOn(Path("here"));
    EnterPath(wxString::FromUTF8("kestrow-test:" + m_dir));
    ASSERT_TRUE(Eventually(
        [this] {
            return !W().Opening() && W().Scanning() && W().RowCount() > 0 &&
                   W().CurrentDir() == wxString::FromUTF8(m_dir);
        },
        30000));
    const std::vector<pid_t> first = KillAgents(server);
    ASSERT_FALSE(first.empty());
    ASSERT_TRUE(Eventually(
        [this] {
            return !W().PlaceLine()->IsShown() && !W().Opening() && !W().Scanning() &&
                   W().RowCount() == 20005;
        },
        30000))
        << W().RowCount() << " rows";
    EXPECT_NE(RowOf("many/199/99"), -1);
    EXPECT_FALSE(W().ScanLine()->IsShown());
    const std::vector<pid_t> second = server.SessionProcesses(Agent);
    EXPECT_FALSE(second.empty());
    EXPECT_NE(second, first) << "listed through a new connection";
}

// The agent killed on the other machine: the rows stay, the line below the
// list says the connection is being made again, and once it is, every row
// is read again through a new agent.
TEST_F(RemoteFolderTest, ALostConnectionIsMadeAgainAndTheRowsReadAgain)
{
    const SshServer& server = Server(Path("sshd"), KESTROW_CLI_DIR);
    ASSERT_TRUE(server.Started()) << server.Problem();
    App().m_settings.sshCommand = wxString::FromUTF8(server.SshCommand());
    App().m_settings.subfolders = true;
    OpenThroughThePathBox("kestrow-test:" + m_dir);
    const std::vector<std::string> listed = Rows();
    ASSERT_EQ(listed.size(), 5u);

    // A file that comes meanwhile is listed once the rows are read again.
    WriteFile(m_dir + "/ssh/new.conf", "x\n");
    const std::vector<pid_t> first = KillAgents(server);
    ASSERT_FALSE(first.empty());
    const unsigned hosts = static_cast<unsigned>(RowOf("hosts"));
    const wxColour live = W().Model()->RowColour(hosts);
    ASSERT_TRUE(Eventually([this] {
        return W().PlaceLine()->IsShown() &&
               W().PlaceLine()->GetLabel() == "Connection to kestrow-test lost: reconnecting...";
    }));
    EXPECT_EQ(Rows(), listed);
    EXPECT_TRUE(AllCommandsDisabled());
    // What may be stale is drawn so, and said so, in colours that still read.
    const wxColour background = wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOX);
    wxDataViewItemAttr attr;
    ASSERT_TRUE(W().Model()->GetAttrByRow(hosts, 0, attr));
    EXPECT_TRUE(attr.GetItalic());
    EXPECT_NE(attr.GetColour(), live);
    EXPECT_GE(ContrastRatio(attr.GetColour(), background), ReadableContrast);
    EXPECT_LT(ContrastRatio(attr.GetColour(), background), ContrastRatio(live, background));
    EXPECT_EQ(ScreenReaderName(W().List()), "Files, not current");
    const wxColour warning = W().PlaceLine()->GetForegroundColour();
    EXPECT_GE(ContrastRatio(warning, W().PlaceLine()->GetParent()->GetBackgroundColour()),
              ReadableContrast);
    EXPECT_GT(warning.Red(), warning.Green());

    ASSERT_TRUE(Eventually(
        [this] { return !W().PlaceLine()->IsShown() && !W().Opening() && !W().Scanning(); },
        30000));
    EXPECT_EQ(W().RowCount(), 6u);
    EXPECT_NE(RowOf("ssh/new.conf"), -1);
    wxDataViewItemAttr again;
    W().Model()->GetAttrByRow(static_cast<unsigned>(RowOf("hosts")), 0, again);
    EXPECT_FALSE(again.GetItalic());
    EXPECT_EQ(ScreenReaderName(W().List()), "Files");
    const std::vector<pid_t> second = server.SessionProcesses(Agent);
    EXPECT_FALSE(second.empty());
    EXPECT_NE(second, first);
}

// Logged in elsewhere as root, the window says so as it does through sudo;
// as anyone else, it says nothing of it.
TEST_F(RemoteFolderTest, AFolderElsewhereLoggedInAsRootSaysAsRoot)
{
    const SshServer& server = Server(Path("sshd"), KESTROW_CLI_DIR);
    ASSERT_TRUE(server.Started()) << server.Problem();
    App().m_settings.sshCommand = wxString::FromUTF8(server.SshCommand());
    OpenThroughThePathBox(LoginUser() + "@kestrow-test:" + m_dir);
    ASSERT_EQ(W().RowCount(), 3u);
    const bool root = LoginUser() == "root";
    EXPECT_EQ(W().PlaceLine()->IsShown(), root);
    if (root) {
        EXPECT_EQ(W().PlaceLine()->GetLabel(), "as root");
    }
}

// What the login on the other machine prints before the agent's greeting
// (a banner of its shell) is skipped and shown once, and the folder is
// listed.
TEST_F(RemoteFolderTest, WhatTheLoginPrintsIsShownAndTheFolderListed)
{
    const std::string agentDir = Path("banner");
    MakeDirectory(agentDir);
    WriteFile(agentDir + "/kestrow-cli", std::string("#!/bin/sh\necho 'Welcome to web1'\nexec ") +
                                             KESTROW_CLI_DIR + "/kestrow-cli \"$@\"\n");
    chmod((agentDir + "/kestrow-cli").c_str(), 0755);
    const SshServer& server = Server(Path("sshd"), agentDir);
    ASSERT_TRUE(server.Started()) << server.Problem();
    App().m_settings.sshCommand = wxString::FromUTF8(server.SshCommand());
    TestModalHook hook;
    ExpectMessage banner("The login on kestrow-test printed: Welcome to web1");
    hook.AddExpectation(banner);
    OpenThroughThePathBox("kestrow-test:" + m_dir);
    hook.CheckUnmetExpectations();
    EXPECT_EQ(W().RowCount(), 3u);
    EXPECT_NE(RowOf("hosts"), -1);
}

// An agent that drops the connection right after its greeting is tried
// again less and less often, each login counted, until the window gives
// it up and offers Reconnect, which tries again.
TEST_F(RemoteFolderTest, AnAgentThatDropsAtOnceIsTriedLessOftenThenGivenUp)
{
    const std::string agentDir = Path("dropping");
    const std::string logins = Path("logins");
    MakeDirectory(agentDir);
    WriteFile(agentDir + "/kestrow-cli",
              std::string("#!/bin/sh\nexec ") + KESTROW_HOSTILE_AGENT + " drop '" + logins + "'\n");
    chmod((agentDir + "/kestrow-cli").c_str(), 0755);
    const SshServer& server = Server(Path("sshd"), agentDir);
    ASSERT_TRUE(server.Started()) << server.Problem();
    App().m_settings.sshCommand = wxString::FromUTF8(server.SshCommand());
    const auto loginsSoFar = [&logins] {
        const std::string text = PathExists(logins) ? ReadFile(logins) : std::string();
        return std::count(text.begin(), text.end(), '\n');
    };
    OpenOn(Path("here"));
    W().BackOff({{std::chrono::seconds(0), std::chrono::seconds(2)}, 2, std::chrono::seconds(60)});
    EnterPath(wxString::FromUTF8("kestrow-test:" + m_dir));

    // The first login, one at once, one two seconds later: then no more.
    ASSERT_TRUE(Eventually([this] { return W().Reconnect()->IsShown(); }, 30000));
    EXPECT_EQ(loginsSoFar(), 3);
    EXPECT_EQ(W().PlaceLine()->GetLabel(), "Connection to kestrow-test lost.");
    EXPECT_TRUE(AllCommandsDisabled());
    // No more for as long as the last wait was, and then some.
    EXPECT_FALSE(Eventually([&loginsSoFar] { return loginsSoFar() > 3; }, 3500));

    Click(W().Reconnect());
    EXPECT_FALSE(W().Reconnect()->IsShown());
    ASSERT_TRUE(Eventually([this] { return W().Reconnect()->IsShown(); }, 30000));
    EXPECT_EQ(loginsSoFar(), 5);
}

namespace {

// The longest the program's loop went without turning, noted by a timer
// that asks to be called every 10 ms.
class LoopWatch : public wxTimer
{
public:
    LoopWatch() { Start(10); }

    void Notify() override
    {
        const auto now = std::chrono::steady_clock::now();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
    }

    std::chrono::steady_clock::duration Longest() const { return m_longest; }

private:
    std::chrono::steady_clock::time_point m_last = std::chrono::steady_clock::now();
    std::chrono::steady_clock::duration m_longest{};
};

} // namespace

// A place that answers late holds no window: the program's loop runs on
// while "Waiting for kestrow-test..." shows, Cancel gives the wait up at
// once (not when the answer comes), and the command given up is told as one
// that may not have finished.
TEST_F(RemoteFolderTest, AnAnswerThatComesLateHoldsNoWindow)
{
    const std::string agentDir = Path("late");
    MakeDirectory(agentDir);
    WriteFile(agentDir + "/kestrow-cli",
              std::string("#!/bin/sh\nexec ") + KESTROW_HOSTILE_AGENT + " late\n");
    chmod((agentDir + "/kestrow-cli").c_str(), 0755);
    const SshServer& server = Server(Path("sshd"), agentDir);
    ASSERT_TRUE(server.Started()) << server.Problem();
    App().m_settings.sshCommand = wxString::FromUTF8(server.SshCommand());
    OpenThroughThePathBox("kestrow-test:" + m_dir);
    ASSERT_EQ(W().RowCount(), 1u);
    SelectOnly({"motd"});

    using Clock = std::chrono::steady_clock;
    Clock::time_point cancelled;
    wxString said;
    WhenAnyShown([&] {
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* waiting = dynamic_cast<KestrowWaiting*>(window);
                waiting && waiting->IsShown()) {
                WaitingAccess shown(waiting);
                said = shown.Text()->GetLabel();
                EXPECT_EQ(shown.Cancel()->GetLabel(), "Cancel");
                cancelled = Clock::now();
                Press(shown.Cancel());
                return true;
            }
        return false;
    });
    TestModalHook hook;
    ExpectRefusal unfinished({"Waiting for kestrow-test was given up. The command may not have "
                              "finished for:\n" +
                              wxString::FromUTF8(m_dir) + "/motd"});
    hook.AddExpectation(unfinished);
    const LoopWatch watch;
    const Clock::time_point asked = Clock::now();
    wxCommandEvent lock(wxEVT_MENU, ID_LOCK);
    W().f->ProcessWindowEvent(lock);
    const Clock::time_point ended = Clock::now();
    hook.CheckUnmetExpectations();

    EXPECT_EQ(said, "Waiting for kestrow-test...");
    EXPECT_GE(cancelled - asked, KestrowWaiting::ShowAfter) << "nothing shows for a short wait";
    EXPECT_LT(ended - cancelled, std::chrono::seconds(2)) << "the answer was not waited for";
    const auto longest = std::chrono::duration_cast<std::chrono::milliseconds>(watch.Longest());
    std::printf("The loop's longest pause while waiting: %lld ms\n",
                static_cast<long long>(longest.count()));
    EXPECT_LT(longest, std::chrono::seconds(1)) << "the window waited on the connection";
}

// sudo:/path through the real sudo, run here by root (whom it asks
// nothing): the agent beside the program lists a folder only root may
// read, the window says plainly that it works as root, and a check-in of
// a root-owned file of another group keeps its owner, group and mode.
TEST_F(RemoteFolderTest, AFolderAsRootThroughSudo)
{
    const std::string secret = m_dir + "/secret";
    MakeRcsFiles(secret, {{"shadow.conf", FileState::Unmodified}});
    const std::string file = secret + "/shadow.conf";
    RunRcs({"co", "-q", "-l", file}, "root");
    AppendToFile(file, "a later line\n");
    ASSERT_EQ(chown(file.c_str(), 0, 42), 0);
    ASSERT_EQ(chmod(file.c_str(), 0640), 0);
    ASSERT_EQ(chmod(secret.c_str(), 0700), 0);
    App().m_settings.programDir = wxString::FromUTF8(KESTROW_CLI_DIR);
    const std::string address = "sudo:" + secret;
    OpenThroughThePathBox(address);

    EXPECT_EQ(Names(), std::vector<std::string>{"shadow.conf"});
    EXPECT_EQ(W().f->GetTitle(), wxString::FromUTF8(address) + " - Kestrow");
    EXPECT_EQ(W().ComboPath()->GetValue(), wxString::FromUTF8(address));
    ASSERT_TRUE(W().PlaceLine()->IsShown());
    EXPECT_EQ(W().PlaceLine()->GetLabel(), "as root");
    EXPECT_GE(ContrastRatio(W().PlaceLine()->GetForegroundColour(), W().f->GetBackgroundColour()),
              ReadableContrast);

    SelectOnly({"shadow.conf"});
    ASSERT_TRUE(W().CheckIn()->IsEnabled());
    TestModalHook noMessages;
    WhenShown<KestrowCheckIn>([](KestrowCheckIn& dialog) {
        CheckInAccess(&dialog).TextModifications()->SetValue("As root");
        Press(CheckInAccess(&dialog).OK());
    });
    Click(W().CheckIn());
    noMessages.CheckUnmetExpectations();
    const std::string log = RunProgram({"/usr/bin/rlog", file}).output;
    EXPECT_NE(log.find("author: root;"), std::string::npos) << log;
    EXPECT_NE(log.find("As root"), std::string::npos) << log;
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_EQ(st.st_gid, 42u);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// Through sudo, root's agent renames a file of root's and another group
// in a folder only root may read, and its archive keeps its owner, group
// and mode; the keyword mode is set there too.
TEST_F(RemoteFolderTest, RenameAndKeywordModeAsRootThroughSudo)
{
    const std::string secret = m_dir + "/secret";
    MakeRcsFiles(secret, {{"shadow.conf", FileState::Unmodified}});
    const std::string archive = secret + "/RCS/shadow.conf,v";
    ASSERT_EQ(chown(archive.c_str(), 0, 42), 0);
    ASSERT_EQ(chmod(archive.c_str(), 0440), 0);
    ASSERT_EQ(chown((secret + "/shadow.conf").c_str(), 0, 42), 0);
    ASSERT_EQ(chmod((secret + "/shadow.conf").c_str(), 0640), 0);
    ASSERT_EQ(chmod(secret.c_str(), 0700), 0);
    App().m_settings.programDir = wxString::FromUTF8(KESTROW_CLI_DIR);
    OpenThroughThePathBox("sudo:" + secret);

    SelectOnly({"shadow.conf"});
    TestModalHook noMessages;
    WhenShown<KestrowRename>([](KestrowRename& dialog) {
        RenameAccess(&dialog).To()->SetValue("gshadow.conf");
        Press(RenameAccess(&dialog).OK());
    });
    ChooseFromMenu(ID_RENAME);
    const std::string moved = secret + "/RCS/gshadow.conf,v";
    struct stat st;
    ASSERT_EQ(stat(moved.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_EQ(st.st_gid, 42u);
    EXPECT_EQ(st.st_mode & 07777, 0440u);
    ASSERT_EQ(stat((secret + "/gshadow.conf").c_str(), &st), 0);
    EXPECT_EQ(st.st_gid, 42u);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    ASSERT_TRUE(Eventually([this] { return RowOf("gshadow.conf") != -1; }))
        << ::testing::PrintToString(Rows());

    SelectOnly({"gshadow.conf"});
    WhenShown<KestrowKeywordMode>([](KestrowKeywordMode& dialog) {
        KeywordModeAccess controls(&dialog);
        EXPECT_EQ(controls.Chosen(), 0);
        controls.Modes()[1]->SetValue(true);
        Press(controls.OK());
    });
    ChooseFromMenu(ID_KEYWORD_MODE);
    noMessages.CheckUnmetExpectations();
    const std::string log = RunProgram({"/usr/bin/rlog", "-h", moved}).output;
    EXPECT_NE(log.find("keyword substitution: kvl\n"), std::string::npos) << log;
}

// With the folders root's agent is kept within set, sudo:/path starts
// kestrow-cli serve --within them, as a narrow sudo rule names it: a
// folder inside is listed; one outside is refused by the agent, said below
// the list.
TEST_F(RemoteFolderTest, RootsAgentIsKeptWithinTheFoldersOfTheSetting)
{
    const std::string secret = m_dir + "/secret";
    MakeRcsFiles(secret, {{"shadow.conf", FileState::Unmodified}});
    App().m_settings.programDir = wxString::FromUTF8(KESTROW_CLI_DIR);
    App().m_settings.sudoWithin = wxString::FromUTF8(Path("elsewhere") + ":" + secret);
    MakeDirectory(Path("elsewhere"));
    OpenThroughThePathBox("sudo:" + secret);
    EXPECT_EQ(Names(), std::vector<std::string>{"shadow.conf"});
    W().f->Destroy();
    Flush();

    OpenThroughThePathBox("sudo:" + m_dir + "/ssh");
    EXPECT_EQ(W().RowCount(), 0u);
    EXPECT_EQ(W().ScanLine()->GetLabel(),
              wxString::FromUTF8("The listing broke off: " +
                                 PlaceSays("sudo", m_dir + "/ssh/ is outside the folders this "
                                                           "agent serves")));
}

// A window that runs as root says once, below the list, how root's files
// are opened without it; the line then goes with the next folder listed.
TEST_F(RemoteFolderTest, AWindowRunningAsRootPointsToSudoOnce)
{
    App().m_settings.runningAsRoot = true;
    OpenOn(Path("here"));
    ASSERT_TRUE(W().PlaceLine()->IsShown());
    EXPECT_EQ(W().PlaceLine()->GetLabel(), "The window runs as root: kestrow sudo:/path opens "
                                           "root's files without running the window as root.");
    EnterPath(wxString::FromUTF8(m_dir));
    EXPECT_FALSE(W().PlaceLine()->IsShown());
}

} // namespace
