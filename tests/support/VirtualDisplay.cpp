// An X display of a test's own: Xvfb with a cookie file of the test's.

#include "VirtualDisplay.h"

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How long Xvfb may take to come up on a busy machine.
constexpr std::chrono::seconds StartLimit{60};

std::string Field(const std::string& bytes)
{
    return std::string(1, static_cast<char>(bytes.size() >> 8)) +
           static_cast<char>(bytes.size() & 0xff) + bytes;
}

// An authority file (the format of libXau) with one entry for any host and
// any display: the server takes every cookie of the file it is given, and
// a client a wildcard entry of its own file.
std::string AuthorityEntry(const std::string& cookie)
{
    const std::string anyFamily("\xff\xff", 2);
    return anyFamily + Field("") + Field("") + Field("MIT-MAGIC-COOKIE-1") + Field(cookie);
}

std::string RandomBytes(size_t count)
{
    std::ifstream random("/dev/urandom", std::ios::binary);
    std::string bytes(count, '\0');
    random.read(&bytes[0], static_cast<std::streamsize>(count));
    return bytes;
}

std::string ReadLog(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The line Xvfb writes once it takes clients: its display number.
std::string ReadDisplayNumber(int from, ProcessGroup& server)
{
    const auto deadline = std::chrono::steady_clock::now() + StartLimit;
    std::string number;
    while (number.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd ready{from, POLLIN, 0};
        if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0)
            return std::string();
        char chunk[32];
        const ssize_t got = read(from, chunk, sizeof chunk);
        if (got <= 0 || server.WaitForExit(std::chrono::milliseconds(0)))
            return std::string();
        number.append(chunk, static_cast<size_t>(got));
    }
    return number.substr(0, number.find('\n'));
}

} // namespace

VirtualDisplay::VirtualDisplay(const std::string& folder) : m_authority(folder + "/Xauthority")
{
    std::filesystem::create_directories(folder);
    std::ofstream(m_authority, std::ios::binary | std::ios::trunc)
        << AuthorityEntry(RandomBytes(16));
    chmod(m_authority.c_str(), 0644);
    const std::string log = folder + "/Xvfb.log";
    const int logged = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    int number[2];
    if (logged < 0 || pipe2(number, O_CLOEXEC) != 0) {
        m_problem = "no room for Xvfb's log or pipe";
        if (logged >= 0)
            close(logged);
        return;
    }
    m_server = std::make_unique<ProcessGroup>(
        std::vector<std::string>{"Xvfb", "-displayfd", "1", "-auth", m_authority, "-nolisten",
                                 "tcp", "-screen", "0", "1280x1024x24", "-noreset"},
        RunPlace{}, Streams{-1, number[1], logged});
    close(number[1]);
    close(logged);
    const std::string shown = m_server->Started() ? ReadDisplayNumber(number[0], *m_server) : "";
    close(number[0]);
    if (shown.empty())
        m_problem = "Xvfb did not start: " + ReadLog(log);
    else
        m_name = ":" + shown;
}

Environment VirtualDisplay::ClientEnvironment() const
{
    return {{"DISPLAY", m_name}, {"XAUTHORITY", m_authority}};
}
