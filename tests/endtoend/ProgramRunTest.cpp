// Starts the built program under the test's display, waits for its main
// window, closes it the way a window manager does and checks how it ended.

#include "TestEnvironment.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <sched.h>
#include <sstream>
#include <signal.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
using DisplayPtr = std::unique_ptr<Display, decltype(&XCloseDisplay)>;

// Returns the process id a window claims in _NET_WM_PID, or 0 when the property is absent or has
// an unexpected shape. No child process has pid 0, so FindWindow can compare the result directly
// without a separate "not set" case.
unsigned long WindowPid(Display* display, Window window)
{
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Atom type;
    int format;
    unsigned long count, remaining;
    unsigned char* data = nullptr;
    unsigned long pid = 0;
    // The length 1 asks for one 32-bit unit. A property of another type still gives Success but no
    // items, hence the check of count. Xlib hands out format 32 data as an array of long, 8 bytes
    // each on 64-bit Linux, so the value must be read as unsigned long and not as a 32-bit
    // integer.
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &remaining, &data) == Success &&
        data && count == 1 && format == 32)
        pid = *reinterpret_cast<unsigned long*>(data);
    // Freed whether or not the checks passed: Xlib may allocate the buffer even when it returns no
    // items.
    if (data)
        XFree(data);
    return pid;
}

// Copies the window's WM_NAME into a string so that Xlib's buffer can be freed here. A window
// without a name gives an empty string, which simply fails to match a title.
std::string WindowName(Display* display, Window window)
{
    char* name = nullptr;
    std::string result;
    if (XFetchName(display, window, &name) && name)
        result = name;
    if (name)
        XFree(name);
    return result;
}

// The top-level window of process pid titled title, or 0.
Window FindWindow(Display* display, Window parent, pid_t pid, const std::string& title)
{
    // The root and the parent are required outputs of XQueryTree and are not used; only the list
    // of children matters.
    Window root, ignored, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, parent, &root, &ignored, &children, &count))
        return 0;
    Window found = 0;
    // Depth first, stopping at the first match. A window that fails either test is searched in
    // turn, because a window manager may put the program's window inside a frame of its own: root,
    // then frame (no match), then the window. Looking only at the root's direct children would
    // miss it there.
    for (unsigned int i = 0; i < count && !found; ++i) {
        if (WindowPid(display, children[i]) == static_cast<unsigned long>(pid) &&
            WindowName(display, children[i]) == title)
            found = children[i];
        else
            found = FindWindow(display, children[i], pid, title);
    }
    // The list belongs to the caller of XQueryTree at each level of the recursion, and found is a
    // plain id that stays valid after it is freed.
    if (children)
        XFree(children);
    return found;
}

// Sends the WM_PROTOCOLS message by which a window manager asks a window to close. It is a
// request: the program runs its own closing code and can still save or clean up, unlike after
// XKillClient or a SIGKILL.
void SendDeleteWindow(Display* display, Window window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    // The first data item names the protocol, the second carries the time stamp. Format 32 means
    // the items are taken from data.l, not data.b or data.s.
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the message goes to the client that created the window.
    XSendEvent(display, window, False, NoEventMask, &event);
    // XSendEvent only queues the request in this process. The caller goes on to wait in
    // WaitForExit, which makes no Xlib calls, so without the flush the message could stay queued
    // until the deadline.
    XFlush(display);
}

class ProgramRunTest : public TempDirTest
{
protected:
    // Polls every 100 ms for up to 30 seconds and gives 0 when nothing turned up. Both pid and
    // title must match, so neither another program's window nor a differently titled window of
    // this one counts.
    Window WaitForWindow(Display* display, pid_t pid)
    {
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        while (Clock::now() < deadline) {
            if (Window w = FindWindow(display, DefaultRootWindow(display), pid, "Kestrow"))
                return w;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return 0;
    }

    // Exit status of the program once it ends (128 and the signal's number
    // when a signal ended it), or -1 when it has not ended in time.
    static int WaitForExit(ProcessGroup& program)
    {
        const std::optional<int> status = program.WaitForExit(std::chrono::seconds(30));
        if (!status)
            return -1;
        return WIFEXITED(*status) ? WEXITSTATUS(*status) : 128 + WTERMSIG(*status);
    }

    // Runs the program in the test's folder until its window shows, closes
    // it (as a window manager does, unless told how) and returns the exit
    // status. The program is stopped with whatever it started in the end.
    int RunAndClose(const std::string& executable, const std::vector<std::string>& arguments = {},
                    const std::function<void(Display*, Window, pid_t)>& close = {})
    {
        DisplayPtr display(XOpenDisplay(nullptr), XCloseDisplay);
        if (!display) {
            ADD_FAILURE() << "no X display";
            return -1;
        }
        std::vector<std::string> argv = {executable};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        RunPlace place;
        place.folder = m_root;
        ProcessGroup program(argv, place, {-1, STDOUT_FILENO, STDERR_FILENO});
        const Window window = WaitForWindow(display.get(), program.Pid());
        if (!window) {
            ADD_FAILURE() << "the main window never appeared";
            return -1;
        }
        if (close)
            close(display.get(), window, program.Pid());
        else
            SendDeleteWindow(display.get(), window);
        return WaitForExit(program);
    }
};

} // namespace

TEST_F(ProgramRunTest, ClosingMainWindowEndsProgramWithStatusZero)
{
    EXPECT_EQ(RunAndClose(KESTROW_EXECUTABLE), 0);
    // Checked after the program has ended, so the directory must have been made during the run.
    EXPECT_TRUE(std::filesystem::is_directory(m_home + "/.kestrow"));
}

TEST_F(ProgramRunTest, CopyUnderAnotherNameUsesItsOwnConfigurationDirectory)
{
    // The name of the executable decides the directory: "rcsviewer" must give ".rcsviewer". The
    // missing ".kestrow" shows that the built-in name was not used as well.
    const std::string copy = Path("rcsviewer");
    std::filesystem::copy_file(KESTROW_EXECUTABLE, copy);
    // Adds the owner's execute bit and keeps the other permissions of the copy.
    std::filesystem::permissions(copy, std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);

    EXPECT_EQ(RunAndClose(copy), 0);
    EXPECT_TRUE(std::filesystem::is_directory(m_home + "/.rcsviewer"));
    EXPECT_FALSE(std::filesystem::exists(m_home + "/.kestrow"));
}

// The command line, on the real program: what it prints where, and how it
// ends, without opening a window.
TEST_F(ProgramRunTest, CommandLineOptionsAndErrors)
{
    const struct
    {
        std::vector<std::string> arguments;
        int exitCode;
        std::string stdoutStart; // what standard output begins with
        std::string stderrLine;  // all of standard error
    } cases[] = {
        {{"--help"}, 0, "Usage: kestrow [-r] [DIRECTORY]\n", ""},
        {{"-h"}, 0, "Usage: kestrow [-r] [DIRECTORY]\n", ""},
        {{"--version"}, 0, "kestrow ", ""},
        {{"--frob"}, 2, "", "kestrow: unknown long option 'frob'\n"},
        {{"-x"}, 2, "", "kestrow: unknown option 'x'\n"},
        {{"one", "two"}, 2, "", "kestrow: unexpected parameter 'two'\n"},
        {{"no such dir"}, 2, "", "kestrow: no such directory: no such dir\n"},
        {{"two words:/etc"},
         2,
         "",
         "kestrow: two words is not a machine's name: it begins with '-' or holds a blank.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments[0]);
        // Each stream on its own: the other goes to /dev/null.
        auto run = [&](const char* silenced) {
            std::vector<std::string> argv = {
                "/bin/sh", "-c", std::string("exec \"$0\" \"$@\" ") + silenced + ">/dev/null",
                KESTROW_EXECUTABLE};
            argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
            return RunProgram(argv);
        };
        const ToolResult out = run("2");
        const ToolResult err = run("1");
        EXPECT_EQ(out.status, c.exitCode);
        EXPECT_EQ(err.status, c.exitCode);
        EXPECT_EQ(out.output.substr(0, c.stdoutStart.size()), c.stdoutStart);
        if (c.stdoutStart.rfind("Usage", 0) == 0) {
            EXPECT_NE(out.output.find("  -r, --recursive  list every file in the folders below"),
                      std::string::npos)
                << out.output;
            // Every form of address the window opens.
            for (const char* form :
                 {"HOST:/path", "USER@HOST:/path", "ssh://[USER@]HOST[:PORT]/path", "sudo:/path"})
                EXPECT_NE(out.output.find(form), std::string::npos) << form << "\n" << out.output;
        }
        if (c.stdoutStart.empty()) {
            EXPECT_EQ(out.output, "");
        }
        EXPECT_EQ(err.output, c.stderrLine);
    }

    // In the user's language, before any window.
    const ToolResult help = RunProgram({KESTROW_EXECUTABLE, "--help"}, {{"LANGUAGE", "de"}});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.output.rfind("Aufruf: kestrow [-r] [VERZEICHNIS]\n", 0), 0u) << help.output;
    const ToolResult missing =
        RunProgram({KESTROW_EXECUTABLE, "no such dir"}, {{"LANGUAGE", "de"}});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.output, "kestrow: kein solches Verzeichnis: no such dir\n");
}

TEST_F(ProgramRunTest, DirectoryOnTheCommandLineIsOpenedAndRemembered)
{
    // The blank in the name checks that the argument arrives whole and is written to the settings
    // unaltered.
    const std::string named = Path("project dir");
    std::filesystem::create_directories(named);
    // Relative to the directory the program starts in.
    EXPECT_EQ(RunAndClose(KESTROW_EXECUTABLE, {"project dir"}), 0);
    const std::string ini = ReadFile(m_home + "/.kestrow/Kestrow.ini");
    // The program was given a relative name, yet the settings must hold the full path. The line
    // end in the search keeps a longer path with the same beginning from matching.
    EXPECT_NE(ini.find("path1=" + named + "\n"), std::string::npos) << ini;
}

// A logout, a shutdown, systemd or kill end the program with a signal: it
// closes as the user's close does, its settings written (the folder named
// at start is the first recent one) and its temporary folder removed.
TEST_F(ProgramRunTest, EndingSignalsCloseTheWindowAsTheUserDoes)
{
    for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        // Without this the settings written in the previous round could satisfy the checks of this
        // one. Removing a file that does not exist is no error, as in the first round.
        std::filesystem::remove(m_home + "/.kestrow/Kestrow.ini");
        // Each signal gets a folder of its own, such as "folder 15" for SIGTERM, so path1 can only
        // come from the current round.
        const std::string named = Path("folder " + std::to_string(signal));
        std::filesystem::create_directories(named);
        // Status 0 shows that the program caught the signal and closed in order; WaitForExit would
        // report 128 plus the signal number had it been killed by it.
        EXPECT_EQ(RunAndClose(KESTROW_EXECUTABLE, {named},
                              [signal](Display*, Window, pid_t pid) { kill(pid, signal); }),
                  0);
        const std::string ini = ReadFile(m_home + "/.kestrow/Kestrow.ini");
        EXPECT_NE(ini.find("path1=" + named + "\n"), std::string::npos) << ini;
        EXPECT_NE(ini.find("Frame="), std::string::npos) << ini;
        for (const auto& entry : std::filesystem::directory_iterator(m_temp))
            ADD_FAILURE() << "left behind: " << entry.path();
    }
}

namespace {

// What cmake --install puts under its prefix: the window's package, then
// kestrow-cli's (the catalogues are read by both and go with the latter).
const std::vector<std::string> WindowFiles = {
    "bin/kestrow",
    "share/applications/example.morvalen.Kestrow.desktop",
    "share/metainfo/example.morvalen.Kestrow.metainfo.xml",
    "share/man/man1/kestrow.1",
    "share/icons/hicolor/scalable/apps/example.morvalen.Kestrow.svg",
    "share/icons/hicolor/16x16/apps/example.morvalen.Kestrow.png",
    "share/icons/hicolor/24x24/apps/example.morvalen.Kestrow.png",
    "share/icons/hicolor/32x32/apps/example.morvalen.Kestrow.png",
    "share/icons/hicolor/48x48/apps/example.morvalen.Kestrow.png",
    "share/icons/hicolor/64x64/apps/example.morvalen.Kestrow.png",
    "share/icons/hicolor/128x128/apps/example.morvalen.Kestrow.png",
    "share/icons/hicolor/256x256/apps/example.morvalen.Kestrow.png",
};
// The tests below pick entries of both lists by position: WindowFiles 1, 2 and 3 are the desktop
// entry, the metainfo and the manual page, and entry 1 here is the other manual page. New files
// belong at the end.
const std::vector<std::string> CliFiles = {
    "bin/kestrow-cli",
    "share/man/man1/kestrow-cli.1",
    "share/bash-completion/completions/kestrow-cli",
    "share/locale/de/LC_MESSAGES/kestrow.mo",
};

} // namespace

// Installed as a desktop installs it, every file passes the tools that
// desktops and distributions check with, and the installed program runs.
TEST_F(ProgramRunTest, InstallPutsEveryFileInPlaceAndTheValidatorsAgree)
{
    const std::string prefix = Path("prefix");
    const ToolResult install =
        RunProgram({"cmake", "--install", KESTROW_BUILD_DIR, "--prefix", prefix});
    ASSERT_EQ(install.status, 0) << install.output;
    for (const auto* files : {&WindowFiles, &CliFiles})
        for (const std::string& file : *files)
            EXPECT_TRUE(std::filesystem::is_regular_file(prefix + "/" + file)) << file;

    const struct
    {
        std::vector<std::string> command;
    } checks[] = {
        {{"desktop-file-validate", prefix + "/" + WindowFiles[1]}},
        {{"appstreamcli", "validate", "--no-net", prefix + "/" + WindowFiles[2]}},
    };
    for (const auto& check : checks) {
        const ToolResult run = RunProgram(check.command);
        EXPECT_EQ(run.status, 0) << check.command[0] << ": " << run.output;
    }
    for (const std::string& page : {WindowFiles[3], CliFiles[1]}) {
        const ToolResult manual = RunProgram({"groff", "-man", "-ww", "-z", prefix + "/" + page});
        EXPECT_EQ(manual.status, 0);
        EXPECT_EQ(manual.output, "") << "groff has remarks on " << page;
    }
    // kestrow(1) as a reader reads it, its lines and justified blanks run
    // together: every key, the built-in comparison window and the language
    // that kestrow-cli(1) refers to.
    const ToolResult read =
        RunProgram({"groff", "-man", "-Tutf8", "-P-cbou", "-rHY=0", prefix + "/" + WindowFiles[3]});
    std::string text;
    for (const char c : read.output)
        if (!std::isspace(static_cast<unsigned char>(c)) || (!text.empty() && text.back() != ' '))
            text += std::isspace(static_cast<unsigned char>(c)) ? ' ' : c;
    for (const char* words :
         {"Ctrl+A", "Ctrl+B", "Ctrl+Shift+L", "Ctrl+R", "F2", "Ctrl+Return", "Alt+Down, F7",
          "Alt+Up, Shift+F7", "Ctrl+Page Down, Ctrl+Page Up", "Escape, Ctrl+W", "Annotate shows",
          "Log shows", "Kestrow's own comparison window", "LANGUAGE, LC_ALL, LC_MESSAGES, LANG",
          "ComparisonFiles", "sudo:/path"})
        EXPECT_NE(text.find(words), std::string::npos) << words << "\n" << text;

    EXPECT_EQ(RunAndClose(prefix + "/bin/kestrow"), 0);
    const ToolResult cli = RunProgram({prefix + "/bin/kestrow-cli", "--version"});
    EXPECT_EQ(cli.status, 0);
    EXPECT_EQ(cli.output.rfind("kestrow-cli ", 0), 0u) << cli.output;
}

namespace {

// The regular files a package holds: the lines of dpkg-deb -c whose mode
// begins with '-'.
size_t RegularFilesIn(const std::string& contents)
{
    size_t files = 0;
    std::istringstream lines(contents);
    // The condition adds 0 or 1 per line: of "drwxr-xr-x", "-rw-r--r--" and "-rwxr-xr-x" the last
    // two count, giving 2.
    for (std::string line; std::getline(lines, line);)
        files += !line.empty() && line[0] == '-';
    return files;
}

// The files git keeps in the source tree, as they are in it now, copied to
// destination: the packages are built from a tree that nothing has been
// built in, and the build never writes into the checkout.
void CopyTrackedFiles(const std::string& destination)
{
    const ToolResult listed = RunProgram({"git", "-C", KESTROW_SOURCE_DIR, "ls-files", "-z"});
    ASSERT_EQ(listed.status, 0) << listed.output;
    std::istringstream names(listed.output);
    for (std::string name; std::getline(names, name, '\0');) {
        const std::filesystem::path from = std::filesystem::path(KESTROW_SOURCE_DIR) / name;
        if (!std::filesystem::exists(std::filesystem::symlink_status(from)))
            continue; // removed, and not yet committed
        const std::filesystem::path to = std::filesystem::path(destination) / name;
        std::filesystem::create_directories(to.parent_path());
        std::filesystem::copy(from, to, std::filesystem::copy_options::copy_symlinks);
    }
}

// The lines of lintian's report that are errors or warnings.
std::string ErrorsAndWarnings(const std::string& report)
{
    std::string found;
    std::istringstream lines(report);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("E: ", 0) == 0 || line.rfind("W: ", 0) == 0)
            found += line + "\n";
    return found;
}

// What is installed under share/man arrives compressed, as Debian keeps
// manual pages.
std::string PackagedPath(const std::string& installed)
{
    return installed.rfind("share/man/", 0) == 0 ? installed + ".gz" : installed;
}

// The build id that file reports for a program, or "" when it names none.
std::string BuildId(const std::string& description)
{
    const std::string label = "BuildID[sha1]=";
    const size_t at = description.find(label);
    if (at == std::string::npos)
        return "";
    const size_t start = at + label.size();
    return description.substr(start,
                              description.find_first_not_of("0123456789abcdef", start) - start);
}

// The processors this test may use, as nproc counts them: under taskset, the
// package build runs on those alone.
unsigned ProcessorsToUse()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return std::max(1u, std::thread::hardware_concurrency());
    return static_cast<unsigned>(std::max(1, CPU_COUNT(&allowed)));
}

// A package build compiles the whole program: bounded, but generously, so
// that a machine with two processors finishes in time.
constexpr const char* PackageBuildDeadline = "1200";

} // namespace

// Two packages, built as Debian builds them: the window, which depends on
// kestrow-cli, and kestrow-cli, which installs on a server without a desktop
// (no GTK, no X among its dependencies). Each holds exactly its part of the
// install (the German catalogue in kestrow-cli's) with its copyright and
// changelog, the manual pages compressed; the programs are stripped, their
// debugging information in a debug-symbol package of each; lintian finds
// nothing to complain of.
TEST_F(ProgramRunTest, DebianPackagesHoldTheInstallAndTheirDependencies)
{
    const std::string out = Path("package");
    const std::string tree = out + "/kestrow";
    CopyTrackedFiles(tree);
    if (HasFatalFailure())
        return;
    RunPlace place;
    place.folder = tree;
    place.env = {{"DEB_BUILD_OPTIONS", "parallel=" + std::to_string(ProcessorsToUse())}};
    const CapturedRun build = RunCaptured({"timeout", "--kill-after=30", PackageBuildDeadline,
                                           "dpkg-buildpackage", "-b", "-us", "-uc"},
                                          place);
    const auto ending = [](const std::string& log) {
        return log.substr(log.size() - std::min<size_t>(log.size(), 6000));
    };
    ASSERT_EQ(build.status, 0) << ending(build.out) << "\n" << ending(build.err);

    std::map<std::string, std::string> debs; // package name to its file
    std::string changes;
    for (const auto& entry : std::filesystem::directory_iterator(out)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() == ".deb")
            debs[name.substr(0, name.find('_'))] = entry.path().string();
        if (entry.path().extension() == ".changes")
            changes = entry.path().string();
    }
    for (const char* package : {"kestrow", "kestrow-cli", "kestrow-dbgsym", "kestrow-cli-dbgsym"})
        ASSERT_EQ(debs.count(package), 1u) << package << " was not built:\n" << ending(build.err);
    ASSERT_EQ(debs.size(), 4u);
    for (const auto& [package, deb] : debs)
        EXPECT_NE(deb.find("_amd64.deb"), std::string::npos) << deb;

    const ToolResult lintian =
        RunProgram({"timeout", "300", "lintian", "--fail-on", "error,warning", changes});
    EXPECT_EQ(lintian.status, 0) << lintian.output;
    EXPECT_EQ(ErrorsAndWarnings(lintian.output), "") << lintian.output;

    const std::string& window = debs["kestrow"];
    const std::string& cli = debs["kestrow-cli"];
    const std::string windowDepends = RunProgram({"dpkg-deb", "-f", window, "Depends"}).output;
    for (const char* needed : {"kestrow-cli (= ", "rcs", "libwxgtk3.2", "libwxbase3.2", "libc6"})
        EXPECT_NE(windowDepends.find(needed), std::string::npos)
            << needed << " in " << windowDepends;
    EXPECT_EQ(RunProgram({"dpkg-deb", "-f", window, "Recommends"}).output, "meld, wx3.2-i18n\n");

    const std::string cliDepends = RunProgram({"dpkg-deb", "-f", cli, "Depends"}).output;
    for (const char* needed : {"rcs", "libwxbase3.2", "libbsd0", "libc6"})
        EXPECT_NE(cliDepends.find(needed), std::string::npos) << needed << " in " << cliDepends;
    const std::string cliInfo = RunProgram({"dpkg-deb", "-I", cli}).output;
    for (const char* desktop : {"gtk", "libx11", "libwxgtk", "wayland"})
        EXPECT_EQ(cliInfo.find(desktop), std::string::npos) << desktop << " in " << cliInfo;

    const struct
    {
        std::string name;
        const std::vector<std::string>& files;
        std::string program;
    } packages[] = {{"kestrow", WindowFiles, "bin/kestrow"},
                    {"kestrow-cli", CliFiles, "bin/kestrow-cli"}};
    for (const auto& package : packages) {
        SCOPED_TRACE(package.name);
        std::vector<std::string> files = {"share/doc/" + package.name + "/copyright",
                                          "share/doc/" + package.name + "/changelog.gz"};
        for (const std::string& file : package.files)
            files.push_back(PackagedPath(file));
        const std::string contents = RunProgram({"dpkg-deb", "-c", debs[package.name]}).output;
        for (const std::string& file : files)
            EXPECT_NE(contents.find("./usr/" + file + "\n"), std::string::npos) << file;
        EXPECT_EQ(RegularFilesIn(contents), files.size())
            << "the package holds exactly its installed files:\n"
            << contents;

        const std::string unpacked = Path("unpacked/" + package.name);
        std::filesystem::create_directories(unpacked);
        const ToolResult unpack = RunProgram({"dpkg-deb", "-x", debs[package.name], unpacked});
        ASSERT_EQ(unpack.status, 0) << unpack.output;
        const std::string program =
            RunProgram({"file", "-b", unpacked + "/usr/" + package.program}).output;
        EXPECT_NE(program.find(", stripped"), std::string::npos) << program;
        const std::string id = BuildId(program);
        ASSERT_GT(id.size(), 2u) << program;
        const std::string symbols =
            RunProgram({"dpkg-deb", "-c", debs[package.name + "-dbgsym"]}).output;
        EXPECT_NE(symbols.find("./usr/lib/debug/.build-id/" + id.substr(0, 2) + "/" + id.substr(2) +
                               ".debug\n"),
                  std::string::npos)
            << id << " in\n"
            << symbols;
        EXPECT_EQ(RegularFilesIn(symbols), 1u) << symbols;
    }
}
