// Tests of the count of processors this process may use: the affinity a
// thread runs with, and the control groups' CPU limits read from their
// files' texts.

#include "ChangeLog.h"
#include "Processors.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <thread>

namespace {

// The processors allowed to the calling thread.
std::vector<int> AllowedProcessors()
{
    cpu_set_t allowed;
    std::vector<int> processors;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return processors;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &allowed))
            processors.push_back(cpu);
    return processors;
}

// UsableProcessors and LogReaders as seen by a thread allowed onto the
// first count of the processors only, as taskset -c allows a program.
std::pair<unsigned, unsigned> CountsOnProcessors(size_t count)
{
    const std::vector<int> processors = AllowedProcessors();
    std::pair<unsigned, unsigned> counts;
    std::thread([&] {
        cpu_set_t only;
        CPU_ZERO(&only);
        for (size_t i = 0; i < count; ++i)
            CPU_SET(processors[i], &only);
        EXPECT_EQ(sched_setaffinity(0, sizeof only, &only), 0);
        counts = {UsableProcessors(), LogReaders()};
    }).join();
    return counts;
}

} // namespace

// A process (a thread, and what it starts) kept on fewer processors than the
// machine has reads with as many threads as it may use: one on one.
TEST(ProcessorsTest, TheCountFollowsTheProcessorsAllowed)
{
    const size_t allowed = AllowedProcessors().size();
    ASSERT_GE(allowed, 1u);
    const unsigned everywhere = UsableProcessors();
    EXPECT_GE(everywhere, 1u);
    EXPECT_LE(everywhere, allowed);
    EXPECT_EQ(LogReaders(), std::min(4u, everywhere));

    EXPECT_EQ(CountsOnProcessors(1), std::make_pair(1u, 1u));
    // Two allowed: two, unless a control group's limit is lower still.
    if (allowed >= 2) {
        const unsigned two = std::min(2u, everywhere);
        EXPECT_EQ(CountsOnProcessors(2), std::make_pair(two, two));
    }
}

TEST(ProcessorsTest, CpuMaxTextsGiveTheirLimitRoundedUp)
{
    const struct
    {
        const char* text;
        unsigned processors;
    } cases[] = {
        {"max 100000\n", 0},    {"200000 100000\n", 2},
        {"100000 100000\n", 1}, {"150000 100000\n", 2},
        {"50000 100000\n", 1},  {"1000 100000\n", 1},
        {"400000 50000\n", 8},  {"max\n", 0},
        {"200000\n", 0},        {"", 0},
        {"many 100000\n", 0},   {"200000 100000 1\n", 0},
        {"-1 100000\n", 0},     {"200000 0\n", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ProcessorsOfCpuMax(c.text), c.processors);
    }
}

TEST(ProcessorsTest, CfsQuotaTextsGiveTheirLimitRoundedUp)
{
    const struct
    {
        const char* quota;
        const char* period;
        unsigned processors;
    } cases[] = {
        {"-1\n", "100000\n", 0},    {"200000\n", "100000\n", 2}, {"250000\n", "100000\n", 3},
        {"50000\n", "100000\n", 1}, {"", "100000\n", 0},         {"200000\n", "", 0},
        {"2e5\n", "100000\n", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.quota) + "/" + c.period);
        EXPECT_EQ(ProcessorsOfCfsQuota(c.quota, c.period), c.processors);
    }
}

// Where the limits are read: each hierarchy that can limit CPU time, the
// process's group in it and every group above it, as far as it is mounted.
TEST(ProcessorsTest, LimitsAreReadFromTheGroupAndEachAboveIt)
{
    const std::string unified = "30 23 0:26 / /sys/fs/cgroup rw,nosuid - cgroup2 cgroup2 rw\n";
    const std::string v1 = "37 36 0:33 / /sys/fs/cgroup/cpu,cpuacct rw,relatime - cgroup cgroup "
                           "rw,cpu,cpuacct\n"
                           "38 36 0:34 / /sys/fs/cgroup/memory rw - cgroup cgroup rw,memory\n";
    const std::string accountingOnly =
        "38 36 0:34 / /sys/fs/cgroup/cpuacct rw - cgroup cgroup rw,cpuacct\n";
    const std::string hybrid =
        "36 27 0:32 / /sys/fs/cgroup rw - tmpfs tmpfs rw,mode=755\n"
        "37 36 0:33 / /sys/fs/cgroup/cpu rw,relatime - cgroup cgroup rw,cpu\n"
        "46 36 0:42 / /sys/fs/cgroup/unified rw,relatime - cgroup2 cgroup2 rw\n";
    const std::string container =
        "1200 1100 0:33 /docker/abc /sys/fs/cgroup/cpu ro - cgroup cgroup rw,cpu\n";
    using Folders = std::vector<std::pair<std::string, bool>>;
    const struct
    {
        const char* name;
        std::string mountinfo;
        std::string cgroups;
        Folders folders;
    } cases[] = {
        {"v2",
         unified,
         "0::/user.slice/session-2.scope\n",
         {{"/sys/fs/cgroup/user.slice/session-2.scope", true},
          {"/sys/fs/cgroup/user.slice", true},
          {"/sys/fs/cgroup", true}}},
        {"v2 in a namespace of its own", unified, "0::/\n", {{"/sys/fs/cgroup", true}}},
        {"v1",
         v1,
         "5:memory:/docker/abc\n4:cpu,cpuacct:/docker/abc\n",
         {{"/sys/fs/cgroup/cpu,cpuacct/docker/abc", false},
          {"/sys/fs/cgroup/cpu,cpuacct/docker", false},
          {"/sys/fs/cgroup/cpu,cpuacct", false}}},
        {"accounting is no limit", accountingOnly, "4:cpuacct:/a\n", {}},
        {"both",
         hybrid,
         "9:name=systemd:/\n1:cpu:/job\n0::/job\n",
         {{"/sys/fs/cgroup/cpu/job", false},
          {"/sys/fs/cgroup/cpu", false},
          {"/sys/fs/cgroup/unified/job", true},
          {"/sys/fs/cgroup/unified", true}}},
        {"the mount's root is the group",
         container,
         "4:cpu:/docker/abc\n",
         {{"/sys/fs/cgroup/cpu", false}}},
        {"a group outside the mount", container, "4:cpu:/docker/other\n", {}},
        {"no groups", unified, "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Folders folders;
        for (const CpuLimitFolder& folder : CpuLimitFolders(c.mountinfo, c.cgroups))
            folders.emplace_back(folder.path, folder.unified);
        EXPECT_EQ(folders, c.folders);
    }
}
