#include "TestEnvironment.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

const char* const TestUser = "kestrowtester";
const char* const OtherUser = "otheruser";

namespace {

void MakeTreeRemovable(const std::filesystem::path& root)
{
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_directory(ec) && !it->is_symlink(ec))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
    }
}

} // namespace

void TempDirTest::SetUp()
{
    std::filesystem::create_directories(KESTROW_TEST_ROOT);
    std::string pattern = std::string(KESTROW_TEST_ROOT) + "/test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr) << std::strerror(errno);
    m_root = pattern;
    m_home = Path("home");
    m_temp = Path("tmp");
    MakeDirectory(m_home);
    MakeDirectory(m_temp);

    setenv("HOME", m_home.c_str(), 1);
    setenv("TEMP", m_temp.c_str(), 1);
    setenv("TMPDIR", m_temp.c_str(), 1);
    setenv("USER", TestUser, 1);
    setenv("LOGNAME", TestUser, 1);
    unsetenv("USERNAME");
}

void TempDirTest::TearDown()
{
    if (m_root.empty())
        return;
    MakeTreeRemovable(m_root);
    std::error_code ec;
    std::filesystem::remove_all(m_root, ec);
}

ToolResult RunProgram(const std::vector<std::string>& argv, const Environment& env)
{
    std::vector<std::string> envStrings;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool overridden = false;
        for (const auto& [name, value] : env)
            overridden |= entry.compare(0, name.size() + 1, name + "=") == 0;
        if (!overridden)
            envStrings.push_back(entry);
    }
    for (const auto& [name, value] : env)
        envStrings.push_back(name + "=" + value);

    std::vector<char*> args, envp;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& e : envStrings)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    int out[2];
    if (pipe(out) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        const int devNull = open("/dev/null", O_RDONLY);
        dup2(devNull, STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        dup2(out[1], STDERR_FILENO);
        close(out[0]);
        close(out[1]);
        execvpe(args[0], args.data(), envp.data());
        _exit(127);
    }
    close(out[1]);
    ToolResult result;
    char buffer[4096];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0)
            result.output.append(buffer, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid)
        return result;
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

void WriteFile(const std::string& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

void AppendToFile(const std::string& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary | std::ios::app) << content;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool PathExists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

void MakeDirectory(const std::string& path)
{
    std::filesystem::create_directories(path);
}
