// Corpora of real RCS archives and the timing helpers the benchmarks share.

#ifndef KESTROW_BENCH_CORPUS_H
#define KESTROW_BENCH_CORPUS_H

#include "archive_header.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Corpora of real RCS archives for the benchmarks: a few archives made by
// the RCS tools in each state, copied to as many working files as wanted.

extern const char* const BenchUser;
// The user who holds the lock of the "locked by someone else" files.
extern const char* const OtherUser;

struct Template
{
    std::string name;     // file name in the template directory
    std::string state;    // label for the tables
    bool changed = false; // what rcsdiff should report
    bool present = true;  // whether the working file exists
};

struct Corpus
{
    std::vector<std::string> files;
    std::vector<std::string> archives;
    std::vector<bool> changed;
    std::vector<bool> present;
};

[[noreturn]] void Fail(const std::string& what);

// The sizes a benchmark runs at: the given defaults, or the one count on
// its command line.
std::vector<long> BenchSizes(int argc, char** argv, std::vector<long> defaults);

// A fresh directory for a benchmark's files, under TMPDIR or /tmp; the
// benchmark runs as BenchUser.
std::filesystem::path BenchDirectory(const char* name);

// One working file and archive per state, each with the given number of
// revisions (whose text begins with header), made in dir by the real tools.
// With onVendorBranch, every revision after the first goes on the branch
// 1.1.1, which becomes the default branch, as a vendor import leaves it.
std::vector<Template> MakeTemplates(const std::filesystem::path& dir, int revisions,
                                    const std::string& header = "", bool onVendorBranch = false);

// count working files with their archives (in to/RCS), copied round-robin
// from the templates in from, numbered from firstIndex.
Corpus CopyCorpus(const std::filesystem::path& from, const std::vector<Template>& templates,
                  const std::filesystem::path& to, int count, int firstIndex = 0);

// ReadArchiveHeader over every file, as the file list reads them.
std::vector<uint32_t> ReadAllHeaders(const std::vector<std::string>& files);

template <typename F> double Seconds(F&& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The program's resident memory in MB, as the kernel counts it, and the
// processor time it has used so far, in seconds.
double ResidentMegabytes();
double ProcessorSeconds();

// The fastest of a few runs, so that one disturbed run does not count.
template <typename F> double Best(int runs, F&& work)
{
    double best = 1e30;
    for (int i = 0; i < runs; ++i)
        best = std::min(best, Seconds(work));
    return best;
}

#endif
