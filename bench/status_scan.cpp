// How fast Kestrow learns the state of every file in a directory.
//
// Builds corpora of real RCS archives (a few made by the RCS tools, copied to
// N working files with their archives) and times, in one run:
//   (a) ReadArchiveHeader over every file,
//   (b) `rcsdiff -q --brief` once per file, what a diff program's RCS view
//       runs to get the same answer,
//   (c) plain reads of every byte of every working file and archive.
// Prints the times, the ratios (b)/(a) and (a)/(c), and how often (a) and (b)
// agree on changed versus unchanged.

#include "Process.h"
#include "archive_header.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

const char* const Me = "benchuser";
const char* const Other = "someoneelse";

void Fail(const std::string& what)
{
    std::fprintf(stderr, "status_scan: %s\n", what.c_str());
    std::exit(1);
}

void Run(const std::vector<std::string>& argv, const char* user = Me)
{
    const ToolResult r = RunProgram(argv, {{"LOGNAME", user}, {"USER", user}});
    if (r.status != 0)
        Fail(argv[0] + " failed: " + r.output);
}

void Write(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

void Append(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::app) << text;
}

// A 60-line configuration file; revision r changes option r % 60.
std::string ConfigText(int revision)
{
    std::string text = "# Settings of the nightly jobs\n";
    for (int line = 0; line < 60; ++line) {
        const int value = line == revision % 60 ? revision : line * 7;
        text += "option_" + std::to_string(line) + " = value " + std::to_string(value) +
                " for the service\n";
    }
    return text;
}

struct Template
{
    std::string name;     // file name in the template directory
    std::string state;    // label for the table
    bool changed = false; // what rcsdiff should report
    bool present = true;  // whether the working file exists
};

// One working file and archive per state, made by the real tools.
std::vector<Template> MakeTemplates(const fs::path& dir, int revisions)
{
    fs::create_directories(dir / "RCS");
    std::vector<Template> templates = {{"unmodified.conf", "unmodified"},
                                       {"locked-changed.conf", "locally changed", true},
                                       {"other-lock.conf", "locked by someone else"},
                                       {"changed.conf", "updated on server", true},
                                       {"missing.conf", "missing", false, false},
                                       {"image.bin", "binary"}};
    for (const Template& t : templates) {
        const std::string path = (dir / t.name).string();
        Write(path, ConfigText(1));
        if (t.name == "image.bin")
            Run({"rcs", "-q", "-i", "-kb", "-t-Image", path});
        Run({"ci", "-q", "-l", "-t-Template", "-mFirst", path});
        for (int r = 2; r <= revisions; ++r) {
            Write(path, ConfigText(r));
            Run({"ci", "-q", "-l",
                 "-mAdjust option " + std::to_string(r % 60) + " of the nightly jobs after review",
                 path});
        }
        Run({"co", "-q", "-f", "-u", path});
    }
    Run({"co", "-q", "-f", "-l", (dir / "other-lock.conf").string()}, Other);
    Run({"co", "-q", "-f", "-l", (dir / "locked-changed.conf").string()});
    Append(dir / "locked-changed.conf", "an edit\n");
    fs::permissions(dir / "changed.conf", fs::perms::owner_write, fs::perm_options::add);
    Append(dir / "changed.conf", "an edit\n");
    fs::remove(dir / "missing.conf");
    return templates;
}

struct Corpus
{
    std::vector<std::string> files;
    std::vector<std::string> archives;
    std::vector<bool> changed;
    std::vector<bool> present;
};

Corpus CopyCorpus(const fs::path& from, const std::vector<Template>& templates, const fs::path& to,
                  int count)
{
    fs::create_directories(to / "RCS");
    Corpus corpus;
    for (int i = 0; i < count; ++i) {
        const Template& t = templates[static_cast<size_t>(i) % templates.size()];
        const std::string name = std::to_string(i) + "-" + t.name;
        fs::copy_file(from / "RCS" / (t.name + ",v"), to / "RCS" / (name + ",v"));
        if (t.present)
            fs::copy_file(from / t.name, to / name);
        corpus.files.push_back((to / name).string());
        corpus.archives.push_back((to / "RCS" / (name + ",v")).string());
        corpus.changed.push_back(t.changed);
        corpus.present.push_back(t.present);
    }
    return corpus;
}

template <typename F> double Seconds(F&& work)
{
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The fastest of a few runs, so that one disturbed run does not count.
template <typename F> double Best(int runs, F&& work)
{
    double best = 1e30;
    for (int i = 0; i < runs; ++i)
        best = std::min(best, Seconds(work));
    return best;
}

std::vector<uint32_t> ReadAllHeaders(const Corpus& corpus)
{
    std::vector<SymbolEntry> symbols(1000);
    std::vector<uint32_t> status;
    status.reserve(corpus.files.size());
    for (const std::string& file : corpus.files) {
        ArchiveHeader header{};
        header.symbols = symbols.data();
        header.symbolCapacity = symbols.size();
        if (ReadArchiveHeader(file.c_str(), &header) != ARCHIVE_OK)
            Fail("cannot read the archive of " + file);
        status.push_back(header.status);
    }
    return status;
}

size_t ReadWholeFile(const std::string& path, char* buffer, size_t size)
{
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return 0;
    size_t total = 0;
    ssize_t n;
    while ((n = read(fd, buffer, size)) > 0)
        total += static_cast<size_t>(n);
    close(fd);
    return total;
}

size_t ReadEveryByte(const Corpus& corpus)
{
    static char buffer[64 * 1024];
    size_t total = 0;
    for (size_t i = 0; i < corpus.files.size(); ++i) {
        total += ReadWholeFile(corpus.files[i], buffer, sizeof buffer);
        total += ReadWholeFile(corpus.archives[i], buffer, sizeof buffer);
    }
    return total;
}

struct Row
{
    std::string name;
    size_t files;
    double reader, rcsdiff, plainReads;
    size_t rcsdiffSample;
    size_t agree, compared;
};

// rcsdiff costs milliseconds a file; on large corpora it runs on an evenly
// spread sample and its time is scaled to the whole corpus.
Row Measure(const std::string& name, const Corpus& corpus, size_t rcsdiffLimit)
{
    Row row{name, corpus.files.size(), 0, 0, 0, 0, 0, 0};
    std::vector<uint32_t> status;
    row.reader = Best(5, [&] { status = ReadAllHeaders(corpus); });
    row.plainReads = Best(5, [&] { ReadEveryByte(corpus); });

    const size_t step = std::max<size_t>(1, corpus.files.size() / rcsdiffLimit);
    const double sampled = Seconds([&] {
        for (size_t i = 0; i < corpus.files.size(); i += step) {
            ++row.rcsdiffSample;
            const ToolResult r = RunProgram({"rcsdiff", "-q", "--brief", corpus.files[i]},
                                            {{"LOGNAME", Me}, {"USER", Me}});
            if (!corpus.present[i])
                continue;
            const bool readerChanged =
                status[i] & (STATUS_LOCALLY_CHANGED | STATUS_UPDATED_ON_SERVER);
            ++row.compared;
            row.agree += (r.status == 1) == readerChanged && readerChanged == corpus.changed[i] &&
                         r.status != 2;
        }
    });
    row.rcsdiff =
        sampled * static_cast<double>(corpus.files.size()) / static_cast<double>(row.rcsdiffSample);
    return row;
}

void Print(const std::vector<Row>& rows)
{
    std::printf("\n%-26s %7s %11s %12s %11s %9s %9s %10s\n", "corpus", "files", "(a) reader",
                "(b) rcsdiff", "(c) reads", "(b)/(a)", "(a)/(c)", "agreement");
    for (const Row& r : rows) {
        std::printf("%-26s %7zu %9.1fms %10.1fms%s %9.1fms %8.0fx %8.2fx %6zu/%zu\n",
                    r.name.c_str(), r.files, r.reader * 1e3, r.rcsdiff * 1e3,
                    r.rcsdiffSample < r.files ? "*" : " ", r.plainReads * 1e3, r.rcsdiff / r.reader,
                    r.reader / r.plainReads, r.agree, r.compared);
    }
    std::printf("\n* rcsdiff ran on an evenly spread sample of %s files; its time is scaled "
                "to the whole corpus.\n",
                "2,000");
    std::printf("Targets: (b)/(a) >= 100 everywhere; (a)/(c) <= 1.5, and < 1 with 1,000 "
                "revisions.\n");
}

} // namespace

int main(int argc, char** argv)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/status_scan-XXXXXX";
    if (!mkdtemp(pattern.data()))
        Fail("cannot make a working directory");
    const fs::path root = pattern;
    setenv("USER", Me, 1);
    setenv("LOGNAME", Me, 1);
    unsetenv("USERNAME");

    std::vector<size_t> sizes = {200, 2000, 20000};
    if (argc > 1)
        sizes = {static_cast<size_t>(std::atol(argv[1]))};

    std::printf("Making template archives with the RCS tools...\n");
    const auto templates = MakeTemplates(root / "template", 1);
    const auto longHistory = MakeTemplates(root / "template-long", 1000);

    std::vector<Row> rows;
    for (size_t n : sizes) {
        std::printf("Corpus of %zu files...\n", n);
        const fs::path dir = root / ("n" + std::to_string(n));
        const Corpus corpus = CopyCorpus(root / "template", templates, dir, static_cast<int>(n));
        rows.push_back(Measure("1 revision", corpus, 2000));
        fs::remove_all(dir);
    }
    const size_t longCount = std::min<size_t>(sizes.back(), 2000);
    std::printf("Corpus of %zu files with 1,000 revisions each...\n", longCount);
    const Corpus longCorpus =
        CopyCorpus(root / "template-long", longHistory, root / "long", static_cast<int>(longCount));
    rows.push_back(Measure("1,000 revisions", longCorpus, 2000));

    Print(rows);
    fs::remove_all(root);
    return 0;
}
