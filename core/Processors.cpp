// How many processors this process may keep busy: its CPU affinity, and
// the CPU time limits of the control groups it runs in.

#include "Processors.h"

#include <algorithm>
#include <fstream>
#include <sched.h>
#include <sstream>
#include <thread>

namespace {

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The number a text holds, with blanks round it; false when it holds more
// or other.
bool ReadNumber(const std::string& text, long long& number)
{
    std::istringstream words(text);
    std::string rest;
    return static_cast<bool>(words >> number) && !(words >> rest);
}

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::istringstream stream(text);
    for (std::string part; std::getline(stream, part, separator);)
        parts.push_back(part);
    return parts;
}

// A mounted control group hierarchy that can limit CPU time: where its
// root is mounted, and which group of the hierarchy that root is.
struct CpuHierarchy
{
    std::string mountPoint;
    std::string root;
    bool unified = false;
};

// The hierarchies of mountinfo's lines ("ID PARENT DEV ROOT POINT OPTIONS
// ... - TYPE SOURCE SUPEROPTIONS") that are cgroup2, or cgroup v1 with
// the cpu controller.
std::vector<CpuHierarchy> CpuHierarchies(const std::string& mountinfo)
{
    std::vector<CpuHierarchy> hierarchies;
    std::istringstream lines(mountinfo);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::vector<std::string> fields;
        for (std::string word; words >> word;)
            fields.push_back(word);
        const auto dash = std::find(fields.begin(), fields.end(), "-");
        if (fields.size() < 5 || dash == fields.end() || fields.end() - dash < 4)
            continue;
        const std::string& type = dash[1];
        const std::vector<std::string> options = Split(dash[3], ',');
        const bool cpu = std::find(options.begin(), options.end(), "cpu") != options.end();
        if (type == "cgroup2" || (type == "cgroup" && cpu))
            hierarchies.push_back({fields[4], fields[3], type == "cgroup2"});
    }
    return hierarchies;
}

// The group of the process in a hierarchy, from /proc/self/cgroup's lines
// ("ID:CONTROLLERS:PATH"; v2's has ID 0 and no controllers); false when
// the process has none there.
bool GroupIn(const std::string& cgroups, bool unified, std::string& group)
{
    std::istringstream lines(cgroups);
    for (std::string line; std::getline(lines, line);) {
        const size_t first = line.find(':');
        const size_t second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos)
            continue;
        const std::vector<std::string> controllers =
            Split(line.substr(first + 1, second - first - 1), ',');
        const bool matches =
            unified ? line.compare(0, first, "0") == 0 && controllers.empty()
                    : std::find(controllers.begin(), controllers.end(), "cpu") != controllers.end();
        if (matches) {
            group = line.substr(second + 1);
            return true;
        }
    }
    return false;
}

} // namespace

unsigned ProcessorsOfQuota(long long quota, long long period)
{
    if (quota < 1 || period < 1)
        return 0;
    return static_cast<unsigned>(std::max(1LL, (quota + period - 1) / period));
}

unsigned ProcessorsOfCpuMax(const std::string& text)
{
    std::istringstream words(text);
    std::string quota, rest;
    long long period = 0;
    if (!(words >> quota >> period) || words >> rest || quota == "max")
        return 0;
    long long microseconds = 0;
    return ReadNumber(quota, microseconds) ? ProcessorsOfQuota(microseconds, period) : 0;
}

unsigned ProcessorsOfCfsQuota(const std::string& quota, const std::string& period)
{
    long long microseconds = 0, every = 0;
    if (!ReadNumber(quota, microseconds) || !ReadNumber(period, every))
        return 0;
    return ProcessorsOfQuota(microseconds, every);
}

std::vector<CpuLimitFolder> CpuLimitFolders(const std::string& mountinfo,
                                            const std::string& cgroups)
{
    std::vector<CpuLimitFolder> folders;
    for (const CpuHierarchy& hierarchy : CpuHierarchies(mountinfo)) {
        std::string group;
        if (!GroupIn(cgroups, hierarchy.unified, group))
            continue;
        // The group as seen below the mounted root; a group outside it
        // (another namespace's) cannot be read here.
        const std::string root = hierarchy.root == "/" ? std::string() : hierarchy.root;
        if (group.compare(0, root.size(), root) != 0 ||
            (group.size() > root.size() && group[root.size()] != '/'))
            continue;
        std::string below = group.substr(root.size());
        while (!below.empty() && below.back() == '/')
            below.pop_back();
        for (;;) {
            folders.push_back({hierarchy.mountPoint + below, hierarchy.unified});
            if (below.empty())
                break;
            below.erase(below.rfind('/'));
        }
    }
    return folders;
}

unsigned UsableProcessors()
{
    cpu_set_t allowed;
    // Where the affinity does not fit a cpu_set_t (more than 1024
    // processors), the machine's count stands in for it.
    unsigned count = sched_getaffinity(0, sizeof allowed, &allowed) == 0
                         ? static_cast<unsigned>(CPU_COUNT(&allowed))
                         : std::thread::hardware_concurrency();
    const std::vector<CpuLimitFolder> folders =
        CpuLimitFolders(ReadText("/proc/self/mountinfo"), ReadText("/proc/self/cgroup"));
    for (const CpuLimitFolder& folder : folders) {
        const unsigned limit =
            folder.unified ? ProcessorsOfCpuMax(ReadText(folder.path + "/cpu.max"))
                           : ProcessorsOfCfsQuota(ReadText(folder.path + "/cpu.cfs_quota_us"),
                                                  ReadText(folder.path + "/cpu.cfs_period_us"));
        if (limit > 0)
            count = std::min(count, limit);
    }
    return std::max(1u, count);
}

unsigned ArchiveReaders()
{
    return std::min(4u, UsableProcessors());
}
