// How fast kestrow-cli lists a tree: `kestrow-cli status -r --json` on the
// tree of bench/tree_scan (200,000 files in 10,020 folders, or the count
// given), run as a process whose output a reader counts, against the floor
// of the same tree measured in the same run (the reader alone, one thread,
// nothing written) and against one rcsdiff per file (1,000 files timed,
// scaled to the tree). Prints the time to the first line, the peak
// resident memory of the process at a tenth of the tree and at the whole
// tree, and the ratios.

#include "Corpus.h"
#include "Process.h"
#include "TreeCorpus.h"

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

struct CliRun
{
    double seconds = 0;
    double firstLine = 0; // seconds to the first line read
    size_t lines = 0;
    double peakMegabytes = 0;
};

// Runs kestrow-cli status -r --json on the tree with its output on a pipe
// that is read and counted, as a script reads it.
CliRun RunCli(const fs::path& tree)
{
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0)
        Fail("no pipe");
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        execl(KESTROW_CLI, KESTROW_CLI, "status", "-r", "--json", tree.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    CliRun run;
    char buffer[1 << 16];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0)
            continue;
        for (ssize_t i = 0; i < n; ++i)
            if (buffer[i] == '\n' && run.lines++ == 0)
                run.firstLine = std::chrono::duration<double>(Clock::now() - start).count();
    }
    close(out[0]);
    int status = 0;
    struct rusage usage;
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        Fail("kestrow-cli failed");
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    run.peakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
    return run;
}

// The best of three runs, the peak the largest of them.
CliRun BestCli(const fs::path& tree)
{
    CliRun best;
    best.seconds = 1e30;
    for (int i = 0; i < 3; ++i) {
        const CliRun run = RunCli(tree);
        const double peak = std::max(best.peakMegabytes, run.peakMegabytes);
        if (run.seconds < best.seconds)
            best = run;
        best.peakMegabytes = peak;
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    const fs::path root = BenchDirectory("cli_status");
    const long wanted = BenchSizes(argc, argv, {200000}).front();
    std::printf("Making template archives with the RCS tools...\n");
    const auto templates = MakeTemplates(root / "template", 1);

    const Shape tenthShape = ShapeFor(wanted / 10);
    std::printf("Making a tree of %d folders, and one of %d...\n", ShapeFor(wanted).Folders(),
                tenthShape.Folders());
    const std::vector<std::string> tenthFiles =
        MakeTree(root / "tenth", root / "template", templates, tenthShape);
    const std::vector<std::string> files =
        MakeTree(root / "tree", root / "template", templates, ShapeFor(wanted));

    // Each measured twice, the first to warm the file system's caches.
    Floor(root / "tree");
    size_t floorRows = 0;
    const double floor = Best(3, [&] { floorRows = Floor(root / "tree"); });
    RunCli(root / "tenth");
    const CliRun tenth = BestCli(root / "tenth");
    const CliRun whole = BestCli(root / "tree");
    if (whole.lines != floorRows || whole.lines != files.size() || tenth.lines != tenthFiles.size())
        Fail("kestrow-cli listed " + std::to_string(whole.lines) + " files, the floor " +
             std::to_string(floorRows) + ", the tree holds " + std::to_string(files.size()));

    const size_t sampled = std::min<size_t>(1000, files.size());
    const double rcsdiff = Seconds([&] {
        for (size_t i = 0; i < sampled; ++i)
            RunProgram({"/usr/bin/rcsdiff", "-q", "--brief", files[i * files.size() / sampled]});
    });
    const double perFileWay =
        rcsdiff / static_cast<double>(sampled) * static_cast<double>(files.size());

    std::printf("\n%9s %10s %10s %8s %12s %10s %14s %10s\n", "files", "floor", "cli", "ratio",
                "first line", "peak", "rcsdiff each", "speed-up");
    std::printf("%9zu %9s %9.2fs %8s %10.0fms %7.1f MB %14s %10s\n", tenth.lines, "", tenth.seconds,
                "", tenth.firstLine * 1e3, tenth.peakMegabytes, "", "");
    std::printf("%9zu %9.2fs %9.2fs %7.2fx %10.0fms %7.1f MB %13.0fs %9.0fx\n", whole.lines, floor,
                whole.seconds, whole.seconds / floor, whole.firstLine * 1e3, whole.peakMegabytes,
                perFileWay, perFileWay / whole.seconds);
    std::printf("\nrcsdiff: %.0f ms per file, %zu files timed and scaled to the tree.\n",
                rcsdiff / static_cast<double>(sampled) * 1e3, sampled);
    std::printf("Targets: within 1.3 times the floor; at least 1,000 times faster than one\n"
                "rcsdiff per file; peak memory under 100 MB whatever the size of the tree.\n");
    fs::remove_all(root);
    return 0;
}
