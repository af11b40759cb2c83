// How many processors this process may keep busy at once: the number of
// threads that read archives side by side follows it.

#ifndef KESTROW_CORE_PROCESSORS_H
#define KESTROW_CORE_PROCESSORS_H

#include <string>
#include <vector>

// The processors this process may run on: those its CPU affinity allows
// (as taskset or a container's cpuset sets it), fewer where a control group
// limits its CPU time (cgroup v2's cpu.max, v1's CFS quota), at least one.
// The toolkit's count of the machine's processors knows neither.
unsigned UsableProcessors();

// How many threads read archives side by side: one a processor, four at
// most, beyond which the file system's work gains little.
unsigned ArchiveReaders();

// The processors that a CPU time limit of quota microseconds in every
// period of microseconds keeps busy, rounded up; 0 when there is no limit
// (a quota or period below one).
unsigned ProcessorsOfQuota(long long quota, long long period);

// The processors allowed by the text of a cgroup v2 cpu.max file ("max
// 100000": no limit, 0; "200000 100000": 2); 0 for a text it cannot read.
unsigned ProcessorsOfCpuMax(const std::string& text);

// The processors allowed by the texts of cgroup v1's cpu.cfs_quota_us and
// cpu.cfs_period_us ("-1": no limit, 0); 0 for texts it cannot read.
unsigned ProcessorsOfCfsQuota(const std::string& quota, const std::string& period);

// A folder of a control group whose CPU limit applies to the process.
struct CpuLimitFolder
{
    std::string path;
    bool unified = false; // cgroup v2 (cpu.max), or v1 (cpu.cfs_quota_us)
};

// The folders whose CPU limits apply to a process, from the texts of its
// /proc/self/mountinfo and /proc/self/cgroup: for each mounted hierarchy
// that can limit CPU time, the folder of the process's group and each one
// above it up to the mounted root (a limit on any of them holds).
std::vector<CpuLimitFolder> CpuLimitFolders(const std::string& mountinfo,
                                            const std::string& cgroups);

#endif
