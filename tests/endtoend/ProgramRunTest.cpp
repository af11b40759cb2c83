// Starts the built program under the test's display, waits for its main
// window, closes it the way a window manager does and checks how it ended.

#include "TestEnvironment.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <signal.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
using DisplayPtr = std::unique_ptr<Display, decltype(&XCloseDisplay)>;

unsigned long WindowPid(Display* display, Window window)
{
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Atom type;
    int format;
    unsigned long count, remaining;
    unsigned char* data = nullptr;
    unsigned long pid = 0;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &remaining, &data) == Success &&
        data && count == 1 && format == 32)
        pid = *reinterpret_cast<unsigned long*>(data);
    if (data)
        XFree(data);
    return pid;
}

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
    Window root, ignored, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, parent, &root, &ignored, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        if (WindowPid(display, children[i]) == static_cast<unsigned long>(pid) &&
            WindowName(display, children[i]) == title)
            found = children[i];
        else
            found = FindWindow(display, children[i], pid, title);
    }
    if (children)
        XFree(children);
    return found;
}

void SendDeleteWindow(Display* display, Window window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

class ProgramRunTest : public TempDirTest
{
protected:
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
    EXPECT_TRUE(std::filesystem::is_directory(m_home + "/.kestrow"));
}

TEST_F(ProgramRunTest, CopyUnderAnotherNameUsesItsOwnConfigurationDirectory)
{
    const std::string copy = Path("rcsviewer");
    std::filesystem::copy_file(KESTROW_EXECUTABLE, copy);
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
    const std::string named = Path("project dir");
    std::filesystem::create_directories(named);
    // Relative to the directory the program starts in.
    EXPECT_EQ(RunAndClose(KESTROW_EXECUTABLE, {"project dir"}), 0);
    const std::string ini = ReadFile(m_home + "/.kestrow/Kestrow.ini");
    EXPECT_NE(ini.find("path1=" + named + "\n"), std::string::npos) << ini;
}

// A logout, a shutdown, systemd or kill end the program with a signal: it
// closes as the user's close does, its settings written (the folder named
// at start is the first recent one) and its temporary folder removed.
TEST_F(ProgramRunTest, EndingSignalsCloseTheWindowAsTheUserDoes)
{
    for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        std::filesystem::remove(m_home + "/.kestrow/Kestrow.ini");
        const std::string named = Path("folder " + std::to_string(signal));
        std::filesystem::create_directories(named);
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
    for (std::string line; std::getline(lines, line);)
        files += !line.empty() && line[0] == '-';
    return files;
}

} // namespace

// Two packages: the window, which depends on kestrow-cli, and kestrow-cli,
// which installs on a server without a desktop (no GTK, no X among its
// dependencies). Each holds exactly its part of the install, the German
// catalogue in kestrow-cli's.
TEST_F(ProgramRunTest, DebianPackagesHoldTheInstallAndTheirDependencies)
{
    const std::string out = Path("package");
    const ToolResult build = RunProgram({"cpack", "-G", "DEB", "-B", out, "--config",
                                         std::string(KESTROW_BUILD_DIR) + "/CPackConfig.cmake"});
    ASSERT_EQ(build.status, 0) << build.output;
    std::string window, cli;
    for (const auto& entry : std::filesystem::directory_iterator(out)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("kestrow_", 0) == 0 && entry.path().extension() == ".deb")
            window = entry.path().string();
        if (name.rfind("kestrow-cli_", 0) == 0 && entry.path().extension() == ".deb")
            cli = entry.path().string();
    }
    ASSERT_FALSE(window.empty()) << build.output;
    ASSERT_FALSE(cli.empty()) << build.output;
    for (const std::string& deb : {window, cli})
        EXPECT_NE(deb.find("_amd64.deb"), std::string::npos) << deb;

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
        const std::string& deb;
        const std::vector<std::string>& files;
    } packages[] = {{window, WindowFiles}, {cli, CliFiles}};
    for (const auto& package : packages) {
        SCOPED_TRACE(package.deb);
        const std::string contents = RunProgram({"dpkg-deb", "-c", package.deb}).output;
        for (const std::string& file : package.files)
            EXPECT_NE(contents.find("./usr/" + file + "\n"), std::string::npos) << file;
        EXPECT_EQ(RegularFilesIn(contents), package.files.size())
            << "the package holds exactly its installed files:\n"
            << contents;
    }
}
