// The fresh environment of every test.

#include "TestEnvironment.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

// Gives a test its own directory tree and environment, and holds small file helpers. SetUp makes a
// unique root, puts the home and temporary folders into it and points the environment variables
// there; TearDown makes the folders accessible again and deletes the tree. KeptCopies searches
// m_temp and so needs SetUp to have run. ReadingAsAUser works apart from this: it takes two
// capabilities from the calling thread and gives them back when it is destroyed.
const char* const TestUser = "kestrowtester";
const char* const OtherUser = "otheruser";

namespace {

void MakeTreeRemovable(const std::filesystem::path& root)
{
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        // The rights are added before the iterator steps into the folder, so one that a test
        // closed can still be entered and emptied. Links are left out because changing permissions
        // would follow them to their target.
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
    // mkdtemp has replaced the X's in place, so pattern is now the real path. If it failed, m_root
    // stays empty and TearDown has nothing to remove.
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

std::vector<std::string> TempDirTest::KeptCopies() const
{
    namespace fs = std::filesystem;
    const auto startsWith = [](const fs::path& path, const char* prefix) {
        return path.filename().string().rfind(prefix, 0) == 0;
    };
    std::vector<std::string> copies;
    std::error_code ec;
    // With an error code, a folder that cannot be opened counts as empty instead of throwing. A
    // path such as kestrow-1/copies-2/a.txt below m_temp is a match.
    for (const auto& run : fs::directory_iterator(m_temp, ec))
        if (startsWith(run.path(), "kestrow-"))
            for (const auto& folder : fs::directory_iterator(run.path(), ec))
                if (startsWith(folder.path(), "copies-"))
                    for (const auto& copy : fs::directory_iterator(folder.path(), ec))
                        copies.push_back(copy.path().string());
    std::sort(copies.begin(), copies.end());
    return copies;
}

namespace {

// The first word of the thread's capability sets (capget and capset act on
// the calling thread only).
struct Capabilities
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    // Version 3 splits the 64-bit sets over two elements, so the kernel needs room for both.
    __user_cap_data_struct data[2]{};

    bool Read() { return syscall(SYS_capget, &header, data) == 0; }
    bool Write() { return syscall(SYS_capset, &header, data) == 0; }
};

const uint32_t FolderPowers = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

} // namespace

ReadingAsAUser::ReadingAsAUser()
{
    Capabilities caps;
    if (geteuid() != 0 || !caps.Read())
        return;
    m_effective = caps.data[0].effective;
    // The permitted set keeps both powers, which is what lets the destructor raise them again.
    caps.data[0].effective &= ~FolderPowers;
    m_changed = caps.Write();
}

ReadingAsAUser::~ReadingAsAUser()
{
    Capabilities caps;
    if (!m_changed || !caps.Read())
        return;
    caps.data[0].effective = m_effective;
    caps.Write();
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
    // lstat does not follow links, so a link with a missing target counts as existing.
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

void MakeDirectory(const std::string& path)
{
    std::filesystem::create_directories(path);
}
