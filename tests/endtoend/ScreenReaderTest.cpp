// The main window as a screen reader reads it: the real program under the
// test's display, with the accessibility bridge, inside a session bus of
// its own, read through AT-SPI.

#include "RcsFiles.h"
#include "ReaderFacts.h"
#include "SshServer.h"
#include "TestEnvironment.h"
#include "VirtualDisplay.h"

#include <map>
#include <sstream>

namespace {

class ScreenReaderTest : public TempDirTest
{
protected:
    // Runs a reader script of this folder on the program, on a display and
    // inside a session bus of its own (so that nothing left on the shared
    // display by earlier tests names its accessibility bus), stopped with
    // everything it started after seconds at the latest.
    ToolResult RunReader(const std::string& script, std::vector<std::string> arguments,
                         Environment env = {}, std::chrono::seconds seconds = ReaderLimit)
    {
        const VirtualDisplay display(Path("display-" + std::to_string(++m_displays)));
        if (!display.Started())
            return {-1, display.Problem()};
        const Environment shown = display.ClientEnvironment();
        env.insert(env.end(), shown.begin(), shown.end());
        std::vector<std::string> argv = {"/usr/bin/dbus-run-session", "--", "/usr/bin/python3",
                                         KESTROW_SOURCE_DIR "/tests/endtoend/" + script,
                                         KESTROW_EXECUTABLE};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return RunProgram(argv, env, seconds);
    }

    static constexpr std::chrono::seconds ReaderLimit{180};

private:
    int m_displays = 0;
};

} // namespace

TEST_F(ScreenReaderTest, FileListIsATableWithARowPerFileAndACellPerColumn)
{
    const std::string dir = Path("work");
    MakeRcsFiles(dir, {{"alpha.txt", FileState::Unmodified},
                       {"beta.txt", FileState::NotVersioned},
                       {"plain.txt", FileState::LockedChanged}});

    const ToolResult run = RunReader("read_file_list.py", {dir, "p"});
    ASSERT_EQ(run.status, 0) << run.output;
    const Facts facts = ReadFacts(run.output);

    EXPECT_TRUE(Has(facts, "role", "table") || Has(facts, "role", "tree table")) << run.output;
    EXPECT_TRUE(Has(facts, "rows", "3")) << run.output;
    EXPECT_TRUE(Has(facts, "columns", "6")) << run.output;
    const char* const headings[] = {"Name", "Date", "Size", "Version", "Status", "Lock"};
    for (int column = 0; column < 6; ++column)
        EXPECT_TRUE(Has(facts, "header", std::to_string(column) + " " + headings[column]))
            << run.output;
    // The changed file's row, cell by cell (its date is the edit's).
    const std::string expected[] = {"plain.txt", "", "31 B", "1.1", "Locally changed", TestUser};
    for (int column = 0; column < 6; ++column) {
        if (column == 1)
            continue;
        EXPECT_TRUE(Has(facts, "cell", "2 " + std::to_string(column) + " " + expected[column]))
            << "column " << column << "\n"
            << run.output;
    }
    EXPECT_TRUE(Has(facts, "cell", "1 3 ")) << "beta.txt has no revision\n" << run.output;

    // The keys move the selection as they move it in any GTK list, and
    // typing a name's first letter goes to that file.
    EXPECT_TRUE(Has(facts, "selected", "Down 0")) << run.output;
    EXPECT_TRUE(Has(facts, "selected", "End 2")) << run.output;
    EXPECT_TRUE(Has(facts, "selected", "Home 0")) << run.output;
    EXPECT_TRUE(Has(facts, "selected", "p 2")) << run.output;

    // The Name heading's action sorts by name, and again the other way
    // round; the table then reads in the new order, the selected file
    // still selected.
    EXPECT_TRUE(Has(facts, "sorted", "1 alpha.txt beta.txt plain.txt")) << run.output;
    EXPECT_TRUE(Has(facts, "sorted", "2 plain.txt beta.txt alpha.txt")) << run.output;
    EXPECT_TRUE(Has(facts, "selected", "2 0")) << run.output;
}

// The built-in comparison window reads as text: both panes line by line,
// each named by what it shows, and the count of changes.
TEST_F(ScreenReaderTest, ComparisonWindowReadsBothPanesAndTheChangeCount)
{
    const std::string dir = Path("work");
    MakeRcsFiles(dir, {{"plain.txt", FileState::LockedChanged}});
    // Kestrow's own comparison window, whatever is installed.
    MakeDirectory(m_home + "/.kestrow");
    WriteFile(m_home + "/.kestrow/Kestrow.ini", "[Settings]\nDiff=\n");

    const ToolResult run = RunReader("read_comparison.py", {dir});
    ASSERT_EQ(run.status, 0) << run.output;
    const Facts facts = ReadFacts(run.output);
    EXPECT_TRUE(Has(facts, "window", "plain.txt: 1.1 and working file")) << run.output;
    EXPECT_TRUE(Has(facts, "pane", "working file 1  first line\\n2  second line\\n3  an edit\\n"))
        << run.output;
    EXPECT_TRUE(Has(facts, "pane", "1.1 1  first line\\n2  second line\\n \\n")) << run.output;
    EXPECT_TRUE(Has(facts, "label", "1 change")) << run.output;
}

// The history's revisions read as a table, a row per revision and a cell
// per column, and the search narrows it from its named field.
TEST_F(ScreenReaderTest, HistoryIsATableThatTheSearchNarrows)
{
    const std::string dir = Path("work");
    MakeDirectory(dir + "/RCS");
    const std::string file = dir + "/notes.txt";
    const char* const messages[] = {"First notes", "Second thoughts", "Third round"};
    for (int n = 0; n < 3; ++n) {
        AppendToFile(file, std::to_string(n) + "\n");
        RunRcs({"ci", "-q", "-l", "-t-notes", std::string("-m") + messages[n], file}, TestUser);
    }
    RunRcs({"rcs", "-q", "-nrelease:1.2", file}, TestUser);

    const ToolResult run = RunReader("read_history.py", {dir, "thoughts"});
    ASSERT_EQ(run.status, 0) << run.output;
    const Facts facts = ReadFacts(run.output);
    EXPECT_TRUE(Has(facts, "role", "table") || Has(facts, "role", "tree table")) << run.output;
    EXPECT_TRUE(Has(facts, "rows", "3")) << run.output;
    EXPECT_TRUE(Has(facts, "columns", "6")) << run.output;
    const char* const headings[] = {"Graph", "Version", "Description", "Date", "Author", "Tags"};
    for (int column = 0; column < 6; ++column)
        EXPECT_TRUE(Has(facts, "header", std::to_string(column) + " " + headings[column]))
            << run.output;
    EXPECT_TRUE(Has(facts, "cell", "0 1 1.3")) << run.output;
    EXPECT_TRUE(Has(facts, "cell", "0 2 Third round")) << run.output;
    EXPECT_TRUE(Has(facts, "cell", std::string("1 4 ") + TestUser)) << run.output;
    EXPECT_TRUE(Has(facts, "cell", "1 5 release")) << run.output;
    EXPECT_TRUE(Has(facts, "found", "1")) << run.output;
    EXPECT_TRUE(Has(facts, "found-cell", "0 2 Second thoughts")) << run.output;
    EXPECT_TRUE(Has(facts, "count", "1 of 3 revisions")) << run.output;
}

// Every window, walked with Tab from the keyboard and read as a screen
// reader reads it: the main window, check-in, check-out, history,
// annotations, the comparison window, tags, settings, rename and a message
// box.
// Tab goes round each window through every control that takes the focus,
// and each of them has a name; the lists are named for what they hold.
TEST_F(ScreenReaderTest, EveryWindowNamesEveryControlAndTabGoesRound)
{
    const std::string dir = Path("work");
    MakeRcsFiles(dir,
                 {{"changed.txt", FileState::LockedChanged}, {"plain.txt", FileState::Unmodified}});
    // Kestrow's own comparison window, whatever is installed.
    MakeDirectory(m_home + "/.kestrow");
    WriteFile(m_home + "/.kestrow/Kestrow.ini", "[Settings]\nDiff=\n");

    const ToolResult run = RunReader("walk_windows.py", {dir}, {}, std::chrono::seconds(600));
    ASSERT_EQ(run.status, 0) << run.output;
    const Facts facts = ReadFacts(run.output);

    for (const char* window : {"main", "checkin", "checkout", "history", "log", "annotate",
                               "compare", "tags", "settings", "message", "rename"}) {
        SCOPED_TRACE(window);
        size_t rounds = 0;
        for (auto [it, end] = facts.equal_range("round"); it != end; ++it)
            rounds += it->second.rfind(std::string(window) + " ", 0) == 0;
        EXPECT_EQ(rounds, 1u) << run.output;
    }
    for (const char* trouble : {"missing", "nofocus", "stuck", "left", "unvisited"})
        EXPECT_EQ(facts.count(trouble), 0u) << trouble << "\n" << run.output;
    // "focus <window> <step> <role> <name>": every name said.
    size_t focused = 0;
    for (auto [it, end] = facts.equal_range("focus"); it != end; ++it, ++focused) {
        std::istringstream words(it->second);
        std::string window, step, role, name;
        words >> window >> step >> role;
        std::getline(words >> std::ws, name);
        EXPECT_FALSE(name.empty()) << "a " << role << " without a name in " << window;
    }
    EXPECT_GE(focused, 40u) << run.output;
    EXPECT_TRUE(Has(facts, "focus", "main 0 table Files")) << run.output;
    EXPECT_TRUE(Has(facts, "focus", "annotate 0 table Lines")) << run.output;
    // Whether a control of the window took the focus, at whatever step.
    const auto tookFocus = [&facts](const std::string& window, const std::string& control) {
        for (auto [it, end] = facts.equal_range("focus"); it != end; ++it) {
            const std::string& fact = it->second;
            if (fact.rfind(window + " ", 0) == 0 && fact.size() > control.size() &&
                fact.compare(fact.size() - control.size(), control.size(), control) == 0)
                return true;
        }
        return false;
    };
    // The history: its table and its search field (the graph is a column
    // of the table); the log: its two tables and its two fields.
    const std::pair<const char*, const char*> controls[] = {
        {"history", " table Revisions"}, {"history", " text Search"}, {"log", " table Changes"},
        {"log", " table Files"},         {"log", " text Search"},     {"log", " text Since"},
    };
    for (const auto& [window, control] : controls)
        EXPECT_TRUE(tookFocus(window, control)) << window << control << "\n" << run.output;
    EXPECT_TRUE(Has(facts, "focus", "main 9 text Path")) << run.output;
}

// In a German session GTK draws its own texts in German too: the Cancel
// button of the check-in dialog and the folder chooser's buttons and
// places, as a screen reader reads them (not the toolkit's label strings).
TEST_F(ScreenReaderTest, GtkSpeaksTheUsersLanguageToo)
{
    const std::string dir = Path("work");
    MakeRcsFiles(dir, {{"changed.txt", FileState::LockedChanged}});
    const ToolResult run = RunReader(
        "read_gtk_texts.py", {dir, "Einen Ordner ausw\xc3\xa4hlen", "c"},
        {{"LANGUAGE", "de"}, {"LANG", "de_DE.UTF-8"}, {"LC_ALL", ""}, {"LC_MESSAGES", ""}});
    ASSERT_EQ(run.status, 0) << run.output;
    const Facts facts = ReadFacts(run.output);
    EXPECT_TRUE(Has(facts, "button", "checkin Abbrechen")) << run.output;
    EXPECT_FALSE(Has(facts, "button", "checkin Cancel")) << run.output;
    EXPECT_TRUE(Has(facts, "button", "chooser Abbrechen")) << run.output;
    EXPECT_TRUE(Has(facts, "text", "chooser Andere Orte")) << run.output;
    EXPECT_FALSE(Has(facts, "text", "chooser Other Locations")) << run.output;
}

// A logout while Kestrow asks a question (a GTK message box, which runs a
// loop of its own) still ends it as the user's close does: the question is
// answered as its Cancel would be, the settings are written.
TEST_F(ScreenReaderTest, AnEndingSignalWhileAQuestionShowsStillClosesTheWindow)
{
    const std::string dir = Path("work");
    MakeRcsFiles(dir, {{"changed.txt", FileState::LockedChanged}});
    const ToolResult run = RunReader("end_with_question.py", {dir, "SIGTERM"});
    ASSERT_EQ(run.status, 0) << run.output;
    const Facts facts = ReadFacts(run.output);
    EXPECT_FALSE(Has(facts, "question", "missing")) << run.output;
    EXPECT_TRUE(Has(facts, "exit", "0")) << run.output;
    const std::string ini = ReadFile(m_home + "/.kestrow/Kestrow.ini");
    EXPECT_NE(ini.find("path1=" + dir + "\n"), std::string::npos) << ini;
    EXPECT_EQ(ReadFile(dir + "/changed.txt"), "first line\nsecond line\nan edit\n")
        << "the question was answered as Cancel: nothing reverted";
}

// A logout while a dialog runs inside another one (the history's
// annotations, the tags dialog's folder chooser) answers the inner one,
// then the outer one, and only then closes the main window: the program
// ends as after the user's close, with no word of a crash.
TEST_F(ScreenReaderTest, AnEndingSignalWithADialogInsideAnotherClosesThemInOrder)
{
    const std::string dir = Path("work");
    MakeRcsFiles(dir, {{"notes.txt", FileState::LockedChanged}});
    RunRcs({"ci", "-q", "-u", "-mSecond", dir + "/notes.txt"}, TestUser);
    RunRcs({"rcs", "-q", "-nREL_1:1.2", dir + "/notes.txt"}, TestUser);
    const struct
    {
        const char* which;
        const char* inner;
    } cases[] = {{"annotate", "Annotate"}, {"chooser", "Select directory"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.which);
        std::remove((m_home + "/.kestrow/Kestrow.ini").c_str());
        const ToolResult run = RunReader("end_in_nested_dialog.py", {dir, c.which, "SIGTERM"});
        ASSERT_EQ(run.status, 0) << run.output;
        const Facts facts = ReadFacts(run.output);
        EXPECT_TRUE(Has(facts, "opened", c.inner)) << run.output;
        EXPECT_TRUE(Has(facts, "exit", "0")) << run.output;
        const auto said = facts.equal_range("stderr");
        for (auto line = said.first; line != said.second; ++line)
            for (const char* crash : {"free", "corruption", "invalid pointer", "malloc", "munmap"})
                EXPECT_EQ(line->second.find(crash), std::string::npos) << line->second;
        const std::string ini = ReadFile(m_home + "/.kestrow/Kestrow.ini");
        EXPECT_NE(ini.find("path1=" + dir + "\n"), std::string::npos) << ini;
    }
}

// A folder opened over ssh on a host ssh does not know, in the window
// itself: ssh's question is asked in Kestrow's window (Kestrow is ssh's
// askpass program; a real sshd), in ssh's own words, with a field named by
// the question it answers, in the open for a yes or no. Yes lets ssh go
// on: the host is remembered and the folder listed, its host in the title;
// no, or Cancel, ends the attempt with ssh's own words in a message,
// nothing remembered, and the window lists nothing elsewhere.
TEST_F(ScreenReaderTest, SshAsksAboutAnUnknownHostInKestrowsWindow)
{
    const SshServer server(Path("sshd"), KESTROW_BUILD_DIR);
    ASSERT_TRUE(server.Started()) << server.Problem();
    const std::string dir = Path("work");
    MakeRcsFiles(dir, {{"alpha.txt", FileState::Unmodified}});
    const char* const question =
        "Are you sure you want to continue connecting (yes/no/[fingerprint])?";
    for (const char* answer : {"yes", "no", "--cancel"}) {
        SCOPED_TRACE(answer);
        const bool yes = std::string(answer) == "yes";
        const std::string knownHosts = Path(std::string("known_hosts_") + answer);
        WriteFile(knownHosts, "");
        const std::string ssh = server.SshCommand() +
                                " -o BatchMode=no -o StrictHostKeyChecking=ask"
                                " -o UserKnownHostsFile=" +
                                knownHosts;
        const std::string address = "kestrow-test:" + dir;
        const ToolResult run =
            RunReader("open_remote.py", {answer, yes ? "rows" : "message", ssh, address});
        ASSERT_EQ(run.status, 0) << run.output;
        const Facts facts = ReadFacts(run.output);
        EXPECT_TRUE(Has(facts, "title", "Kestrow: a question before connecting")) << run.output;
        const auto asked = facts.find("question");
        ASSERT_NE(asked, facts.end()) << run.output;
        EXPECT_NE(asked->second.find("The authenticity of host"), std::string::npos) << run.output;
        EXPECT_NE(asked->second.find(question), std::string::npos) << run.output;
        EXPECT_TRUE(Has(facts, "field", std::string("text ") + question)) << run.output;
        EXPECT_TRUE(Has(facts, "exit", "0")) << run.output;
        const std::string remembered = ReadFile(knownHosts);
        if (yes) {
            EXPECT_NE(remembered.find("ssh-ed25519"), std::string::npos) << remembered;
            EXPECT_TRUE(Has(facts, "cell", "0 alpha.txt")) << run.output;
            EXPECT_TRUE(Has(facts, "window", address + " - Kestrow")) << run.output;
        } else {
            EXPECT_EQ(remembered, "");
            const auto said = facts.find("message");
            ASSERT_NE(said, facts.end()) << run.output;
            EXPECT_NE(said->second.find(address + " could not be opened:"), std::string::npos)
                << run.output;
            EXPECT_NE(said->second.find("Host key verification failed."), std::string::npos)
                << run.output;
            EXPECT_TRUE(Has(facts, "window", "Kestrow")) << run.output;
        }
    }
}

// A first start in German, from the size an English session left (640
// pixels wide, a tree listed, the line about root below the list): the
// window widens to its controls, so that each button is drawn at least as
// wide as GTK lays out its label and within the window, in English as in
// German, and GTK has no size to complain of.
TEST_F(ScreenReaderTest, EveryButtonShowsItsWholeLabelInEnglishAndGerman)
{
    const std::string dir = Path("work");
    MakeDirectory(dir + "/apt.conf.d");
    MakeRcsFiles(dir + "/apt.conf.d", {{"50unattended-upgrades", FileState::LockedChanged}});
    const struct
    {
        const char* language;
        Environment env;
        std::vector<std::string> buttons;
    } cases[] = {
        {"English",
         {{"LANGUAGE", "en"}, {"LANG", "C.UTF-8"}},
         {"Settings", "Check In", "Check Out", "Compare", "History", "Log", "Tags"}},
        {"German",
         {{"LANGUAGE", "de"}, {"LANG", "de_DE.UTF-8"}, {"LC_ALL", ""}, {"LC_MESSAGES", ""}},
         {"Einstellungen", "Einchecken", "Auschecken", "Vergleichen", "Verlauf",
          "\xc3\x84nderungslog", "Tags"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        MakeDirectory(m_home + "/.kestrow");
        WriteFile(m_home + "/.kestrow/Kestrow.ini",
                  "[Settings]\nFrame=0 0 640 540\nSubfolders=1\n[Recent]\npath1=" + dir + "\n");
        const ToolResult run = RunReader("read_button_widths.py", {dir}, c.env);
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(run.output.find("Negative content width"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("Gtk-WARNING"), std::string::npos) << run.output;
        const Facts facts = ReadFacts(run.output);
        const auto window = facts.find("window");
        ASSERT_NE(window, facts.end()) << run.output;
        int windowX = 0, windowWidth = 0;
        std::istringstream(window->second) >> windowX >> windowWidth;
        for (const std::string& label : c.buttons) {
            SCOPED_TRACE(label);
            bool found = false;
            const auto range = facts.equal_range("button");
            for (auto it = range.first; it != range.second; ++it) {
                std::istringstream fields(it->second);
                int x = 0, width = 0, natural = 0;
                std::string name;
                fields >> x >> width >> natural >> std::ws;
                std::getline(fields, name);
                if (name != label)
                    continue;
                found = true;
                EXPECT_GE(width, natural) << run.output;
                EXPECT_LE(x + width, windowX + windowWidth) << run.output;
            }
            EXPECT_TRUE(found) << run.output;
        }
    }
}
