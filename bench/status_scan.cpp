// How fast Kestrow learns the state of every file in a directory.
//
// Builds corpora of real RCS archives (a few made by the RCS tools, copied to
// N working files with their archives) and times, in one run:
//   (a) ReadArchiveHeader over every file,
//   (b) `rcsdiff -q --brief` once per file, what a diff program's RCS view
//       runs to get the same answer,
//   (c) plain reads of every byte of every working file and archive.
// The corpora: one revision, 1,000 revisions, files with RCS keywords (a
// tenth with $Log$), and vendor imports with ten revisions on their default
// branch.
// Prints the times, the ratios (b)/(a) and (a)/(c), and how often (a) and (b)
// agree on changed versus unchanged.

#include "Corpus.h"
#include "Process.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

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
    // The two are timed in turns, so that a slow spell of the machine
    // weighs on both alike; the fastest of each counts.
    row.reader = row.plainReads = 1e30;
    for (int turn = 0; turn < 15; ++turn) {
        row.reader = std::min(row.reader, Seconds([&] { status = ReadAllHeaders(corpus.files); }));
        row.plainReads = std::min(row.plainReads, Seconds([&] { ReadEveryByte(corpus); }));
    }

    const size_t step = std::max<size_t>(1, corpus.files.size() / rcsdiffLimit);
    const double sampled = Seconds([&] {
        for (size_t i = 0; i < corpus.files.size(); i += step) {
            ++row.rcsdiffSample;
            const ToolResult r = RunProgram({"rcsdiff", "-q", "--brief", corpus.files[i]},
                                            {{"LOGNAME", BenchUser}, {"USER", BenchUser}});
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
                "revisions; (a)/(c) <= 2 with keywords and with a default branch; full "
                "agreement.\n");
}

} // namespace

int main(int argc, char** argv)
{
    const fs::path root = BenchDirectory("status_scan");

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

    // Every file with $Id$ and $Revision$; a tenth also with $Log$ and five
    // revisions, whose entries co inserts.
    const size_t keywordCount = std::min<size_t>(sizes.back(), 2000);
    std::printf("Corpus of %zu files with keywords...\n", keywordCount);
    const auto keywords = MakeTemplates(root / "template-kw", 1, "# $Id$\n# $Revision$\n");
    const auto keywordLogs =
        MakeTemplates(root / "template-log", 5, "# $Id$\n# $Revision$\n# $Log$\n");
    const int withLog = static_cast<int>(keywordCount / 10);
    Corpus keywordCorpus = CopyCorpus(root / "template-kw", keywords, root / "keywords",
                                      static_cast<int>(keywordCount) - withLog);
    const Corpus logCorpus = CopyCorpus(root / "template-log", keywordLogs, root / "keywords",
                                        withLog, static_cast<int>(keywordCount) - withLog);
    keywordCorpus.files.insert(keywordCorpus.files.end(), logCorpus.files.begin(),
                               logCorpus.files.end());
    keywordCorpus.archives.insert(keywordCorpus.archives.end(), logCorpus.archives.begin(),
                                  logCorpus.archives.end());
    keywordCorpus.changed.insert(keywordCorpus.changed.end(), logCorpus.changed.begin(),
                                 logCorpus.changed.end());
    keywordCorpus.present.insert(keywordCorpus.present.end(), logCorpus.present.begin(),
                                 logCorpus.present.end());
    rows.push_back(Measure("keywords, a tenth $Log$", keywordCorpus, 2000));

    // Vendor imports: ten revisions on the default branch 1.1.1, whose
    // text is built from the trunk's head and the branch's edits.
    const size_t vendorCount = std::min<size_t>(sizes.back(), 2000);
    std::printf("Corpus of %zu files on a vendor branch...\n", vendorCount);
    const auto vendor = MakeTemplates(root / "template-vendor", 11, "", true);
    const Corpus vendorCorpus = CopyCorpus(root / "template-vendor", vendor, root / "vendor",
                                           static_cast<int>(vendorCount));
    rows.push_back(Measure("default branch, 10 revisions", vendorCorpus, 2000));

    Print(rows);
    fs::remove_all(root);
    return 0;
}
