// Starts the built program under the test's display, waits for its main
// window, closes it the way a window manager does and checks how it ended.

#include "TestEnvironment.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <filesystem>
#include <memory>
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
    pid_t Start(const std::string& executable, const std::vector<std::string>& arguments)
    {
        std::vector<char*> argv = {const_cast<char*>(executable.c_str())};
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            chdir(m_root.c_str());
            execv(executable.c_str(), argv.data());
            _exit(127);
        }
        return pid;
    }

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

    // Exit status of pid once it ends, or -1 when it has not ended in time
    // (it is then killed).
    int WaitForExit(pid_t pid)
    {
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        int status = 0;
        while (Clock::now() < deadline) {
            if (waitpid(pid, &status, WNOHANG) == pid)
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return -1;
    }

    // Runs the program until its window shows, closes it and returns the
    // exit status.
    int RunAndClose(const std::string& executable, const std::vector<std::string>& arguments = {})
    {
        DisplayPtr display(XOpenDisplay(nullptr), XCloseDisplay);
        if (!display) {
            ADD_FAILURE() << "no X display";
            return -1;
        }
        const pid_t pid = Start(executable, arguments);
        const Window window = WaitForWindow(display.get(), pid);
        if (!window) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            ADD_FAILURE() << "the main window never appeared";
            return -1;
        }
        SendDeleteWindow(display.get(), window);
        return WaitForExit(pid);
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
        {{"--help"}, 0, "Usage: kestrow [DIRECTORY]\n", ""},
        {{"-h"}, 0, "Usage: kestrow [DIRECTORY]\n", ""},
        {{"--version"}, 0, "kestrow ", ""},
        {{"--frob"}, 2, "", "kestrow: unknown long option 'frob'\n"},
        {{"-x"}, 2, "", "kestrow: unknown option 'x'\n"},
        {{"one", "two"}, 2, "", "kestrow: unexpected parameter 'two'\n"},
        {{"no such dir"}, 2, "", "kestrow: no such directory: no such dir\n"},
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
        if (c.stdoutStart.empty()) {
            EXPECT_EQ(out.output, "");
        }
        EXPECT_EQ(err.output, c.stderrLine);
    }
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
