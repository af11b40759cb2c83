// How fast kestrow-cli diff and check read a tree: the tree of
// bench/tree_scan (200,000 files in 10,020 folders, or the count given)
// with 1% of its files changed in a few lines. `kestrow-cli diff -r` is
// run as a process whose output a reader counts, against the floor
// measured in the same run: the status reader alone (one thread, nothing
// written) plus GNU diff -u over the changed pairs with both texts at hand;
// and against one rcsdiff -u per file (timed on a sample, scaled to the
// tree). `kestrow-cli check -r` is held against `kestrow-cli status -r`.
// Prints the times, the ratios and the peak resident memory of each
// process, at a tenth of the tree and at the whole.

#include "Corpus.h"
#include "Process.h"
#include "TreeCorpus.h"

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

struct CliRun
{
    double seconds = 0;
    size_t headers = 0; // lines that open a file's diff
    int status = 0;
    double peakMegabytes = 0;
};

// Runs kestrow-cli with the words on the tree, its output on a pipe that
// is read and counted as a mail or a script reads it.
CliRun RunCli(const std::vector<std::string>& words, const fs::path& tree)
{
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0)
        Fail("no pipe");
    std::vector<std::string> argv = {KESTROW_CLI};
    argv.insert(argv.end(), words.begin(), words.end());
    argv.push_back(tree.string());
    std::vector<char*> args;
    for (std::string& word : argv)
        args.push_back(word.data());
    args.push_back(nullptr);
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        execv(args[0], args.data());
        _exit(127);
    }
    close(out[1]);
    CliRun run;
    char buffer[1 << 16];
    bool lineStart = true;
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0)
            continue;
        for (ssize_t i = 0; i < n; ++i) {
            if (lineStart && buffer[i] == '+' && i + 2 < n && buffer[i + 1] == '+' &&
                buffer[i + 2] == '+')
                ++run.headers;
            lineStart = buffer[i] == '\n';
        }
    }
    close(out[0]);
    int status = 0;
    struct rusage usage;
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status))
        Fail("kestrow-cli did not end");
    run.status = WEXITSTATUS(status);
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    run.peakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
    return run;
}

// The best of three runs, the peak the largest of them.
CliRun BestCli(const std::vector<std::string>& words, const fs::path& tree)
{
    CliRun best;
    best.seconds = 1e30;
    for (int i = 0; i < 3; ++i) {
        const CliRun run = RunCli(words, tree);
        const double peak = std::max(best.peakMegabytes, run.peakMegabytes);
        if (run.seconds < best.seconds)
            best = run;
        best.peakMegabytes = peak;
    }
    return best;
}

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteText(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// A few lines of a working file changed: three options, spread out.
std::string Edited(std::string text)
{
    for (const char* option : {"option_10 ", "option_30 ", "option_50 "}) {
        const size_t at = text.find(option);
        if (at != std::string::npos)
            text.insert(text.find('\n', at), " (changed here)");
    }
    return text;
}

// The tree made from the templates, its changed working files put back to
// their revision's text, and then one in a hundred of its text files
// edited; the pairs of each edited file's old text (written beside it, in
// old) and working file are returned.
std::vector<std::pair<std::string, std::string>>
MakeChangedTree(const fs::path& tree, const fs::path& templateDir,
                const std::vector<Template>& templates, const Shape& shape, const fs::path& old)
{
    const std::vector<std::string> files = MakeTree(tree, templateDir, templates, shape);
    const std::string original = ReadText(templateDir / "unmodified.conf");
    std::vector<std::string> texts;
    for (size_t i = 0; i < files.size(); ++i) {
        const Template& t = templates[i % templates.size()];
        if (!t.present || t.name == "image.bin")
            continue;
        if (t.changed)
            WriteText(files[i], original);
        texts.push_back(files[i]);
    }
    fs::create_directories(old);
    std::vector<std::pair<std::string, std::string>> pairs;
    const size_t wanted = std::max<size_t>(1, files.size() / 100);
    const size_t stride = std::max<size_t>(1, texts.size() / wanted);
    for (size_t i = 0; i < texts.size() && pairs.size() < wanted; i += stride) {
        const fs::path before = old / std::to_string(pairs.size());
        WriteText(before, original);
        fs::permissions(texts[i], fs::perms::owner_write, fs::perm_options::add);
        WriteText(texts[i], Edited(original));
        pairs.push_back({before.string(), texts[i]});
    }
    return pairs;
}

} // namespace

int main(int argc, char** argv)
{
    const fs::path root = BenchDirectory("cli_diff");
    const long wanted = BenchSizes(argc, argv, {200000}).front();
    std::printf("Making template archives with the RCS tools...\n");
    const auto templates = MakeTemplates(root / "template", 1);
    const Shape tenthShape = ShapeFor(wanted / 10);
    std::printf("Making a tree of %d folders, and one of %d...\n", ShapeFor(wanted).Folders(),
                tenthShape.Folders());
    const auto tenthPairs =
        MakeChangedTree(root / "tenth", root / "template", templates, tenthShape, root / "old10");
    const auto pairs = MakeChangedTree(root / "tree", root / "template", templates,
                                       ShapeFor(wanted), root / "old");

    // Each measured once more first, to warm the file system's caches.
    Floor(root / "tree");
    const double floor = Best(3, [&] { Floor(root / "tree"); });
    const double gnuDiff = Best(3, [&] {
        for (const auto& pair : pairs)
            RunProgram({"/usr/bin/diff", "-u", pair.first, pair.second});
    });
    RunCli({"diff", "-r"}, root / "tenth");
    const CliRun tenth = BestCli({"diff", "-r"}, root / "tenth");
    const CliRun diff = BestCli({"diff", "-r"}, root / "tree");
    if (diff.status != 1 || diff.headers != pairs.size() || tenth.headers != tenthPairs.size())
        Fail("kestrow-cli diff showed " + std::to_string(diff.headers) + " files of " +
             std::to_string(pairs.size()) + " changed, exit status " + std::to_string(diff.status));
    const CliRun status = BestCli({"status", "-r"}, root / "tree");
    const CliRun check = BestCli({"check", "-r"}, root / "tree");
    if (check.status != 1)
        Fail("kestrow-cli check did not warn of the changed files");

    const size_t sampled = std::min<size_t>(500, pairs.size());
    const double rcsdiff = Seconds([&] {
        for (size_t i = 0; i < sampled; ++i)
            RunProgram({"/usr/bin/rcsdiff", "-q", "-u", pairs[i * pairs.size() / sampled].second});
    });
    const size_t treeFiles = static_cast<size_t>(ShapeFor(wanted).FileFolders()) *
                             static_cast<size_t>(ShapeFor(wanted).filesPerFolder);
    const double perFileWay =
        rcsdiff / static_cast<double>(sampled) * static_cast<double>(treeFiles);

    std::printf("\n%9s %8s %10s %10s %10s %8s %10s %14s %10s\n", "files", "changed", "floor",
                "GNU diff", "cli diff", "ratio", "peak", "rcsdiff each", "speed-up");
    std::printf("%9zu %8zu %10s %10s %9.2fs %8s %7.1f MB %14s %10s\n", treeFiles / 10,
                tenthPairs.size(), "", "", tenth.seconds, "", tenth.peakMegabytes, "", "");
    std::printf("%9zu %8zu %9.2fs %9.2fs %9.2fs %7.2fx %7.1f MB %13.0fs %9.0fx\n", treeFiles,
                pairs.size(), floor, gnuDiff, diff.seconds, diff.seconds / (floor + gnuDiff),
                diff.peakMegabytes, perFileWay, perFileWay / diff.seconds);
    std::printf("\n%22s %10s %10s %8s %10s\n", "", "status", "check", "ratio", "peak");
    std::printf("%22s %9.2fs %9.2fs %7.2fx %7.1f MB\n", "kestrow-cli -r", status.seconds,
                check.seconds, check.seconds / status.seconds, check.peakMegabytes);
    std::printf("\nrcsdiff -u: %.0f ms per file, %zu files timed and scaled to the tree.\n",
                rcsdiff / static_cast<double>(sampled) * 1e3, sampled);
    std::printf("Targets: diff within 1.5 times the floor and GNU diff together; at least\n"
                "1,000 times faster than one rcsdiff per file; check within 1.1 times\n"
                "status; peak memory under 100 MB whatever the size of the tree.\n");
    fs::remove_all(root);
    return 0;
}
