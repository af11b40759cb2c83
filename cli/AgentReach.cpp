// The agent's reach: paths checked as they are written, then as the system
// resolves them, against the folders it may serve.

#include "AgentReach.h"

#include "CliText.h"
#include "RcsNames.h"
#include "TextBytes.h"

#include <wx/intl.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>

namespace {

// Whether path is absolute and each of its components a name: none empty
// (but for the slash that may end a folder), ".", or "..".
bool Plain(const std::string& path)
{
    if (path.empty() || path.front() != '/')
        return false;
    const std::string folder =
        path.size() > 1 && path.back() == '/' ? path.substr(0, path.size() - 1) : path;
    for (size_t start = 1; start < folder.size();) {
        const size_t end = std::min(folder.find('/', start), folder.size());
        const std::string component = folder.substr(start, end - start);
        if (component.empty() || component == "." || component == "..")
            return false;
        start = end + 1;
    }
    return folder.size() == 1 || folder.back() != '/';
}

// The path without the slashes that end it, unless it is the root.
std::string WithoutTrailingSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// The path as the system resolves it, links followed; a part that does
// not exist is taken as written below the part that does.
std::string Resolved(const std::string& path)
{
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved))
        return resolved;
    const std::string plain = WithoutTrailingSlash(path);
    const size_t slash = plain.rfind('/');
    if (errno != ENOENT || slash == std::string::npos || plain.size() <= 1)
        return std::string();
    const std::string parent = Resolved(slash == 0 ? "/" : plain.substr(0, slash));
    if (parent.empty())
        return std::string();
    return (parent == "/" ? std::string() : parent) + plain.substr(slash);
}

// Whether resolved lies at or below folder (both resolved).
bool Below(const std::string& resolved, const std::string& folder)
{
    if (folder == "/")
        return true;
    return resolved == folder ||
           (resolved.size() > folder.size() && resolved.compare(0, folder.size(), folder) == 0 &&
            resolved[folder.size()] == '/');
}

bool IsLink(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool Exists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

} // namespace

AgentReach::AgentReach(const std::vector<std::string>& within)
{
    for (const std::string& folder : within) {
        char resolved[PATH_MAX];
        struct stat st;
        if (!Plain(folder) || !realpath(folder.c_str(), resolved) || stat(resolved, &st) != 0 ||
            !S_ISDIR(st.st_mode)) {
            m_problem = Filled(_("%s is not a folder this agent can be kept within"), {folder});
            return;
        }
        m_within.push_back(resolved);
    }
}

bool AgentReach::Within(const std::string& resolved) const
{
    if (m_within.empty())
        return true;
    for (const std::string& folder : m_within)
        if (Below(resolved, folder))
            return true;
    return false;
}

bool AgentReach::Listed(const std::string& resolved) const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    for (const std::string& folder : m_listed)
        if (Below(resolved, folder))
            return true;
    return false;
}

std::string AgentReach::RefuseListing(const std::string& dir)
{
    if (!Plain(dir) || dir.back() != '/')
        return Filled(_("%s is not an absolute folder"), {dir});
    const std::string resolved = Resolved(dir);
    if (resolved.empty() || !Within(resolved))
        return Filled(_("%s is outside the folders this agent serves"), {dir});
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_listed.push_back(resolved);
    return std::string();
}

std::string AgentReach::RefusePath(const std::string& path) const
{
    if (!Plain(path))
        return Filled(_("%s is not an absolute path"), {path});
    const std::string resolved = Resolved(path);
    if (resolved.empty() || !Within(resolved))
        return Filled(_("%s is outside the folders this agent serves"), {path});
    return std::string();
}

std::string AgentReach::RefuseFolder(const std::string& dir) const
{
    if (!Plain(dir))
        return Filled(_("%s is not an absolute folder"), {dir});
    const std::string resolved = Resolved(dir);
    if (resolved.empty() || !Within(resolved) || !Listed(resolved))
        return Filled(_("%s is outside the folders listed on this connection"), {dir});
    return std::string();
}

std::string AgentReach::RefuseFile(const FileTarget& file) const
{
    const std::string dir(ToBytes(file.directory));
    const std::string name(ToBytes(file.name));
    const std::string path = dir + "/" + name;
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        return Filled(_("%s is not a file in an absolute folder"), {path});
    const std::string refused = RefuseFolder(dir + "/");
    if (!refused.empty())
        return refused;
    // What the tools would open or make there: the file, its archive
    // folder and its archive.
    const std::string archive(ToBytes(ArchivePath(file.name, file.directory)));
    for (const std::string& reached : {path, dir + "/RCS", archive}) {
        if (reached.empty() || !Exists(reached))
            continue;
        const std::string resolved = Resolved(reached);
        if ((IsLink(reached) || reached == archive) &&
            (resolved.empty() || !Within(resolved) || !Listed(resolved)))
            return Filled(_("%s leads outside the folders listed on this connection"), {reached});
    }
    return std::string();
}
