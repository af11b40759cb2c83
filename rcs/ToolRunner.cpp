// Running the RCS tools and the comparison program from argument vectors.

#include "ToolRunner.h"

#include "ChildProcess.h"
#include "TextBytes.h"

#include <wx/cmdline.h>
#include <wx/convauto.h>
#include <wx/app.h>
#include <wx/utils.h>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/mman.h>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Paths travel in the file-name encoding; a text that it cannot express (a
// message in a C locale, say) goes as UTF-8 rather than being lost.
std::string ToArgumentBytes(const wxString& text)
{
    const wxCharBuffer bytes = text.fn_str();
    if (bytes.data() && (bytes.length() > 0 || text.empty()))
        return std::string(bytes.data(), bytes.length());
    const wxScopedCharBuffer utf8 = text.utf8_str();
    return std::string(utf8.data(), utf8.length());
}

// The words as the program gets them.
std::vector<std::string> ArgumentBytes(const wxArrayString& words)
{
    std::vector<std::string> bytes;
    for (const wxString& word : words)
        bytes.push_back(ToArgumentBytes(word));
    return bytes;
}

bool IsExecutableFile(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// Both ends of a pipe, closed when they go out of scope.
struct Pipe
{
    int read = -1;
    int write = -1;

    bool Open()
    {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0)
            return false;
        read = ends[0];
        write = ends[1];
        return true;
    }
    void CloseWrite()
    {
        if (write >= 0)
            close(write);
        write = -1;
    }
    ~Pipe()
    {
        CloseWrite();
        if (read >= 0)
            close(read);
    }
};

// A file in memory that holds bytes, read from its start, closed when it
// goes: a tool's standard input, which it reads at its own pace, with no
// pipe to fill or to break.
class InputFile
{
public:
    bool Open(const std::string& bytes)
    {
        m_fd = memfd_create("input", MFD_CLOEXEC);
        for (size_t at = 0; m_fd >= 0 && at < bytes.size();) {
            const ssize_t n = write(m_fd, bytes.data() + at, bytes.size() - at);
            if (n <= 0)
                return false;
            at += static_cast<size_t>(n);
        }
        return m_fd >= 0 && lseek(m_fd, 0, SEEK_SET) == 0;
    }
    ~InputFile()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    int Fd() const { return m_fd; }

private:
    int m_fd = -1;
};

// Tools write UTF-8 as a rule; a line that is not is read the way the
// toolkit guesses text, so that it still arrives. ASCII, as most lines
// are, reads the same either way and is widened without a decoding.
wxString DecodeLine(const char* bytes, size_t length)
{
    if (IsAscii(bytes, length))
        return AsciiText(bytes, length);
    const wxString utf8 = wxString::FromUTF8(bytes, length);
    if (!utf8.empty() || length == 0)
        return utf8;
    return wxString(bytes, wxConvAuto(), length);
}

// Hands on the complete lines of a stream as its bytes come, without their
// terminator; the last line goes once the stream ends, when it is not
// empty.
class LineFeed
{
public:
    explicit LineFeed(const std::function<void(const wxString&)>& line) : m_line(line) {}

    void Take(const char* bytes, size_t length)
    {
        m_pending.append(bytes, length);
        size_t start = 0;
        for (size_t end; (end = m_pending.find('\n', start)) != std::string::npos; start = end + 1)
            m_line(DecodeLine(m_pending.data() + start, end - start));
        m_pending.erase(0, start);
    }

    void End()
    {
        if (!m_pending.empty())
            m_line(DecodeLine(m_pending.data(), m_pending.size()));
        m_pending.clear();
    }

private:
    const std::function<void(const wxString&)>& m_line;
    std::string m_pending;
};

// Reads both pipes into their feeds until the child has closed them; false
// on a read error.
bool ReadUntilClosed(int outFd, int errFd, LineFeed& out, LineFeed& err)
{
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    LineFeed* feeds[2] = {&out, &err};
    int open = 2;
    char buffer[8192];
    while (open > 0) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                feeds[i]->Take(buffer, static_cast<size_t>(n));
            } else if (n == 0) {
                feeds[i]->End();
                fds[i].fd = -1;
                --open;
            } else if (errno != EINTR) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

ToolRun RunTool(const wxString& toolDir, const wxString& tool, const wxArrayString& arguments,
                const std::function<void(const wxString&)>& outputLine, const std::string& input)
{
    ToolRun run;
    wxArrayString words = arguments;
    words.Insert(toolDir + "/" + tool, 0);
    const std::vector<std::string> argv = ArgumentBytes(words);
    if (!IsExecutableFile(argv[0]))
        return run;

    Pipe out, err;
    InputFile in;
    if ((!input.empty() && !in.Open(input)) || !out.Open() || !err.Open())
        return run;
    const pid_t pid =
        StartChild(argv, {input.empty() ? NullDevice : in.Fd(), out.write, err.write});
    if (pid < 0)
        return run;
    out.CloseWrite();
    err.CloseWrite();

    wxArrayString output, errors;
    const std::function<void(const wxString&)> gather = [&output](const wxString& line) {
        output.Add(line);
    };
    const std::function<void(const wxString&)> gatherErrors = [&errors](const wxString& line) {
        errors.Add(line);
    };
    LineFeed outputFeed(outputLine ? outputLine : gather), errorFeed(gatherErrors);
    const bool read = ReadUntilClosed(out.read, err.read, outputFeed, errorFeed);
    const long status = WaitForChild(pid);
    if (!read)
        return run;
    run.status = status;
    run.output = std::move(output);
    run.errors = std::move(errors);
    return run;
}

wxArrayString SplitCommandWords(const wxString& command)
{
    return wxCmdLineParser::ConvertStringToArgs(command, wxCMD_LINE_SPLIT_UNIX);
}

wxString FindProgram(const wxString& word)
{
    if (word.empty())
        return wxString();
    if (word.Find('/') != wxNOT_FOUND)
        return IsExecutableFile(ToArgumentBytes(word)) ? word : wxString();
    wxString path;
    wxGetEnv("PATH", &path);
    // An empty entry of PATH stands for the current directory.
    for (const wxString& dir : wxSplit(path, ':', '\0')) {
        const wxString candidate = (dir.empty() ? wxString(".") : dir) + "/" + word;
        if (IsExecutableFile(ToArgumentBytes(candidate)))
            return candidate;
    }
    return wxString();
}

long StartProgram(const wxArrayString& words, std::function<void()> onExit)
{
    if (words.empty())
        return 0;
    wxArrayString resolved = words;
    resolved[0] = FindProgram(words[0]);
    if (resolved[0].empty())
        return 0;
    const pid_t pid = StartChild(ArgumentBytes(resolved), {});
    if (pid < 0)
        return 0;
    // Waited for beside the window, which hears of the end on its own
    // thread.
    std::thread([pid, onExit = std::move(onExit)] {
        WaitForChild(pid);
        if (wxAppConsole* const app = wxAppConsole::GetInstance(); onExit && app)
            app->CallAfter(onExit);
    }).detach();
    return pid;
}
