// How long tagging a directory and exporting a tag take when the files
// share runs of rcs and co, next to one run per file; and the batched tag
// next to its floor, a single rcs run started directly and given every
// archive. Needs an X display (the tools run through the program's own
// settings): run it under xvfb-run. Uses directories of 200, 2,000 and
// 20,000 files (or the count given) whose archives have one to three
// revisions; at 20,000 files the run per file is timed on the first 1,000
// and scaled.

#include "BenchApp.h"
#include "Corpus.h"
#include "KestrowApp.h"
#include "Process.h"
#include "ToolBatches.h"

#include <cstdio>

namespace fs = std::filesystem;

namespace {

// Kinds of template archive, with heads 1.1 to 1.3. MakeDirectory indexes the templates modulo
// this count, so MakeTemplateArchives has to return at least this many.
const int HeadKinds = 3;
// Upper limit on the files timed one by one, applied by main only to directories above 2,000
// files.
const size_t SampledFiles = 1000;

void RunOrFail(const std::vector<std::string>& argv)
{
    const ToolResult run = RunProgram(argv);
    if (run.status != 0)
        Fail(argv[0] + " failed: " + run.output);
}

// Archives with 1, 2 and 3 revisions, made by the real tools.
std::vector<fs::path> MakeTemplateArchives(const fs::path& dir)
{
    // ci puts its archive in an RCS folder when there is one and beside the file otherwise, so the
    // folder has to exist before the first check-in for the paths returned below to be right.
    fs::create_directories(dir / "RCS");
    std::vector<fs::path> archives;
    for (int kind = 1; kind <= HeadKinds; ++kind) {
        const std::string file = (dir / ("t" + std::to_string(kind) + ".conf")).string();
        // Each pass adds one line and checks it in, so t3.conf gets three check-ins and its head
        // is 1.3.
        for (int revision = 1; revision <= kind; ++revision) {
            std::FILE* out = std::fopen(file.c_str(), "a");
            std::fprintf(out, "setting%d = %d\n", revision, revision);
            std::fclose(out);
            // -l checks the file out again locked and writable, which lets the next pass append to
            // it. -t- and -m give the description and log message that ci would otherwise ask for.
            RunOrFail({"/usr/bin/ci", "-q", "-l", "-t-Template", "-mChange", file});
        }
        archives.push_back(dir / "RCS" / ("t" + std::to_string(kind) + ".conf,v"));
    }
    return archives;
}

// A generated directory. names and heads run in parallel: heads[i] is the newest revision in the
// archive of names[i].
struct Directory
{
    fs::path dir;
    std::vector<std::string> names;
    std::vector<wxString> heads;
};

Directory MakeDirectory(const fs::path& dir, const std::vector<fs::path>& templates, long count)
{
    Directory made{dir, {}, {}};
    fs::create_directories(dir / "RCS");
    for (long i = 0; i < count; ++i) {
        // The kinds take turns: file0 has head 1.1, file1 1.2, file2 1.3, file3 1.1 again.
        const int kind = static_cast<int>(i % HeadKinds);
        const std::string name = "file" + std::to_string(i) + ".conf";
        // Copying a finished archive spares a ci run per file. Only archives are made, no working
        // files.
        fs::copy_file(templates[kind], dir / "RCS" / (name + ",v"));
        made.names.push_back(name);
        made.heads.push_back("1." + std::to_string(kind + 1));
    }
    return made;
}

std::vector<RevisionFile> AddFiles(const Directory& d, size_t count)
{
    std::vector<RevisionFile> files;
    for (size_t i = 0; i < count; ++i)
        files.push_back({d.heads[i], {(d.dir / d.names[i]).string()}});
    return files;
}

std::vector<RevisionFile> ExportFiles(const Directory& d, const fs::path& out, size_t count)
{
    std::vector<RevisionFile> files;
    for (size_t i = 0; i < count; ++i)
        files.push_back(
            {d.heads[i],
             {(d.dir / "RCS" / d.names[i]).string() + ",v", (out / d.names[i]).string()}});
    return files;
}

// The same files as one run per file, with the arguments the tools get
// there: options, revision option, the file's own arguments.
double OneRunPerFile(const wxString& tool, const ToolWords& options,
                     const std::function<wxString(const wxString&)>& revisionOption,
                     const std::vector<RevisionFile>& files)
{
    return Seconds([&] {
        for (const RevisionFile& file : files) {
            ToolWords arguments = options;
            arguments.push_back(TextWord(revisionOption(file.revision)));
            arguments.insert(arguments.end(), file.arguments.begin(), file.arguments.end());
            ToolProblems problems;
            RunRcs(theApp->m_settings.Tools(), tool, arguments, problems);
        }
    });
}

// The least tagging the directory can take: one rcs run, started
// directly, given every archive. A name with an empty revision tags each
// archive at its head, as the batched add tags each file.
double DirectRun(const Directory& d, const std::string& name)
{
    std::vector<std::string> argv = {"/usr/bin/rcs", "-q", "-n" + name + ":"};
    for (const std::string& file : d.names)
        argv.push_back("RCS/" + file + ",v");
    RunPlace place;
    place.folder = d.dir.string();
    CapturedRun run;
    const double seconds = Seconds([&] { run = RunCaptured(argv, place); });
    if (run.status != 0)
        Fail("rcs refused to tag the archives: " + run.err.substr(0, 200));
    return seconds;
}

double Batched(const wxString& tool, const ToolWords& options,
               const std::function<wxString(const wxString&)>& revisionOption,
               const std::vector<RevisionFile>& files)
{
    return Seconds([&] {
        ToolProblems problems;
        RunBatches(theApp->m_settings.Tools(), tool, BatchRuns(options, revisionOption, files),
                   problems);
    });
}

} // namespace

int main(int argc, char** argv)
{
    const BenchApp app("tag_directory", argv);
    theApp->m_settings.rcsDir = "/usr/bin";
    const std::vector<long> sizes = BenchSizes(argc, argv, {200, 2000, 20000});
    std::printf("Making template archives with the RCS tools...\n");
    const std::vector<fs::path> templates = MakeTemplateArchives(app.Root() / "templates");

    std::printf("\n%7s %13s %11s %8s %11s %9s %13s %11s %8s\n", "files", "add per file",
                "add batched", "ratio", "add floor", "of floor", "export p. f.", "exp. batched",
                "ratio");
    for (long count : sizes) {
        const Directory d =
            MakeDirectory(app.Root() / ("n" + std::to_string(count)), templates, count);
        const size_t all = d.names.size();
        const size_t sampled = std::min(all, count > 2000 ? SampledFiles : all);
        const double scale = static_cast<double>(all) / static_cast<double>(sampled);
        const fs::path perFileOut = app.Root() / ("out-single-" + std::to_string(count));
        const fs::path batchedOut = app.Root() / ("out-batched-" + std::to_string(count));
        fs::create_directories(perFileOut);
        fs::create_directories(batchedOut);

        const auto tagA = [](const wxString& revision) { return "-nbench_a:" + revision; };
        const auto tagB = [](const wxString& revision) { return "-nbench_b:" + revision; };
        const auto revision = [](const wxString& r) { return "-r" + r; };
        const double addSingle =
            scale * OneRunPerFile("rcs", ToolWords(), tagA, AddFiles(d, sampled));
        const double addBatched = Batched("rcs", {"-q"}, tagB, AddFiles(d, all));
        const double addFloor = DirectRun(d, "bench_c");
        const double exportSingle = scale * OneRunPerFile("co", {"-M", "-f"}, revision,
                                                          ExportFiles(d, perFileOut, sampled));
        const double exportBatched =
            Batched("co", {"-q", "-M", "-f"}, revision, ExportFiles(d, batchedOut, all));
        std::printf("%7zu %11.2fs %10.2fs %7.0fx %10.2fs %8.2fx %11.2fs %10.2fs %7.0fx\n", all,
                    addSingle, addBatched, addSingle / addBatched, addFloor, addBatched / addFloor,
                    exportSingle, exportBatched, exportSingle / exportBatched);
        fs::remove_all(d.dir);
        fs::remove_all(perFileOut);
        fs::remove_all(batchedOut);
    }
    std::printf("\nTarget: batched at least 20 times faster than one run per file at 2,000 "
                "files.\nThe floor: one rcs run, started directly, tagging every archive; "
                "\"of floor\" is the\nbatched add's time over it, below 1x where the batches' "
                "shorter runs beat one long\nrun.\n");
    return 0;
}
