// How fast the change log of a tree is read: 10,000 archives (or the count
// given) of 10 revisions each in 500 folders, written in the tools' own
// format and order, their check-ins spread over change sets of twenty
// files by five authors. Prints the time to read and group the whole log
// (the core's ReadChangeLog and ChangeSetGrouping, as kestrow-cli log does)
// against the floor measured in the same run (every archive's bytes read
// once, one thread), the time to the first revisions handed over, and one
// rlog per archive (200 archives timed, scaled to the tree); then the log
// window on the same tree: the time to its first sets on the screen, to
// the whole log, and the longest pause of its event loop meanwhile, and
// the same window on a tree without archives, for what the window costs
// whatever the log. A
// sample of the archives is checked with rlog and co first. Needs an X
// display: run it under xvfb-run.

#include "BenchApp.h"
#include "ChangeLog.h"
#include "Corpus.h"
#include "KestrowApp.h"
#include "KestrowLog.h"
#include "Process.h"

#include <wx/timer.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

const int Revisions = 10;
const int Folders = 500;
const int SetSize = 20;
const char* const Authors[] = {"alice", "bob", "carol", "dave", "erin"};

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The check-in of revision 1.revision of file: a day apart for each
// revision, a minute apart for each set of SetSize files, and the files of
// a set within twenty seconds of each other.
struct CheckIn
{
    int file;
    int revision;

    int Set() const { return file / SetSize; }
    const char* Author() const { return Authors[(Set() + revision) % 5]; }
    std::string Message() const
    {
        return "Change " + std::to_string(revision) + " of set " + std::to_string(Set()) +
               "\n\nwith a reason on a second line";
    }
    std::string Date() const
    {
        return UtcText(1767225600L + revision * 86400L + Set() * 60L + file % SetSize,
                       "%Y.%m.%d.%H.%M.%S");
    }
};

std::string Line(int file, int revision)
{
    return "setting " + std::to_string(file) + " = " + std::to_string(revision) + "\n";
}

// An archive as ci writes it: the admin part, the revisions newest first,
// the description, then each revision's log and text, the head whole and
// each older one as the edits that make it from the next newer.
std::string Archive(int file)
{
    std::string archive = "head\t1." + std::to_string(Revisions) +
                          ";\naccess;\nsymbols;\nlocks; strict;\ncomment\t@# @;\n\n";
    for (int revision = Revisions; revision >= 1; --revision) {
        const CheckIn checkIn{file, revision};
        archive += "\n1." + std::to_string(revision) + "\ndate\t" + checkIn.Date() + ";\tauthor " +
                   checkIn.Author() + ";\tstate Exp;\nbranches;\nnext\t" +
                   (revision > 1 ? "1." + std::to_string(revision - 1) : std::string()) + ";\n";
    }
    archive += "\n\ndesc\n@@\n";
    for (int revision = Revisions; revision >= 1; --revision) {
        archive += "\n\n1." + std::to_string(revision) + "\nlog\n@" +
                   CheckIn{file, revision}.Message() + "\n@\ntext\n@";
        archive +=
            revision == Revisions ? Line(file, revision) : "d1 1\na1 1\n" + Line(file, revision);
        archive += "@\n";
    }
    return archive;
}

std::vector<std::string> MakeTree(const fs::path& tree, int files)
{
    std::vector<std::string> archives;
    for (int file = 0; file < files; ++file) {
        const fs::path folder = tree / ("folder" + std::to_string(file % Folders));
        if (file < Folders)
            fs::create_directories(folder / "RCS");
        const std::string name = "file" + std::to_string(file) + ".conf";
        const fs::path archive = folder / "RCS" / (name + ",v");
        std::ofstream(archive, std::ios::binary) << Archive(file);
        std::ofstream(folder / name) << Line(file, Revisions);
        archives.push_back(archive.string());
    }
    return archives;
}

// rlog reads the archive as written, and co takes its oldest revision out.
void CheckSample(const std::vector<std::string>& archives)
{
    for (size_t i = 0; i < archives.size(); i += archives.size() / 5 + 1) {
        const ToolResult log = RunProgram({"/usr/bin/rlog", archives[i]});
        if (log.status != 0 || log.output.find("revision 1.1\n") == std::string::npos ||
            log.output.find("with a reason on a second line") == std::string::npos)
            Fail("rlog refuses a written archive: " + log.output.substr(0, 300));
        const ToolResult co = RunProgram({"/usr/bin/co", "-q", "-p1.1", archives[i]});
        if (co.status != 0 || co.output != Line(static_cast<int>(i), 1))
            Fail("co takes out another text: " + co.output);
    }
}

size_t ReadEveryByte(const std::vector<std::string>& archives)
{
    size_t bytes = 0;
    std::vector<char> buffer(1 << 16);
    for (const std::string& archive : archives) {
        const int fd = open(archive.c_str(), O_RDONLY | O_CLOEXEC);
        for (ssize_t n; fd >= 0 && (n = read(fd, buffer.data(), buffer.size())) > 0;)
            bytes += static_cast<size_t>(n);
        if (fd >= 0)
            close(fd);
    }
    return bytes;
}

struct LogRun
{
    double seconds = 0;
    double read = 0; // of which the reading, before the grouping
    double firstBatch = 0;
    size_t revisions = 0;
    size_t sets = 0;
};

LogRun ReadLog(const fs::path& tree)
{
    LogRun run;
    ChangeSetGrouping grouping;
    const Clock::time_point start = Clock::now();
    ChangeLogSteps steps;
    steps.stopped = [] { return false; };
    steps.hand = [&](std::vector<LoggedRevision> batch) {
        if (grouping.Count() == 0)
            run.firstBatch = SecondsSince(start);
        grouping.Add(std::move(batch));
    };
    ReadChangeLog(tree.string() + "/", steps, LogReaders());
    run.read = SecondsSince(start);
    run.revisions = grouping.Count();
    run.sets = grouping.Sets().size();
    run.seconds = SecondsSince(start);
    return run;
}

} // namespace

// The benchmark's view of the log window.
struct LogWindowAccess
{
    static unsigned Sets(LogWindow& window)
    {
        return static_cast<wxDataViewVirtualListModel*>(window.m_listSets->GetModel())->GetCount();
    }
};

namespace {

struct WindowRun
{
    double firstSets = 0;
    double whole = 0;
    double longestPause = 0;
    unsigned sets = 0;
};

// The log window on the tree, shown as the main window shows it; its event
// loop turned until the reading ends, a 10 ms timer timing its pauses.
WindowRun OpenWindow(const fs::path& tree, bool setsToCome = true)
{
    WindowRun run;
    wxGUIEventLoop& loop = *static_cast<wxGUIEventLoop*>(wxEventLoopBase::GetActive());
    KestrowLog window(nullptr, wxString::FromUTF8(tree.string()), true,
                      std::make_shared<LocalWork>(theApp->m_settings.Tools()),
                      theApp->m_settings.comparisonFilesWidth);
    Clock::time_point lastTick = Clock::now();
    wxTimer ticker;
    ticker.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        run.longestPause = std::max(run.longestPause, SecondsSince(lastTick) * 1e3);
        lastTick = Clock::now();
    });
    const Clock::time_point start = Clock::now();
    window.Show();
    lastTick = Clock::now();
    ticker.Start(10);
    while (window.Reading() || (setsToCome && run.firstSets == 0)) {
        loop.DispatchTimeout(2);
        wxTheApp->ProcessPendingEvents();
        if (run.firstSets == 0 && LogWindowAccess::Sets(window) > 0)
            run.firstSets = SecondsSince(start);
        if (SecondsSince(start) > 60)
            Fail("the log window did not end its reading within a minute");
    }
    run.whole = SecondsSince(start);
    ticker.Stop();
    run.sets = LogWindowAccess::Sets(window);
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    const BenchApp app("tree_log", argv);
    theApp->m_settings.rcsDir = "/usr/bin";
    const int files = static_cast<int>(BenchSizes(argc, argv, {10000}).front());
    const fs::path tree = app.Root() / "tree";
    std::printf("Writing %d archives of %d revisions in %d folders...\n", files, Revisions,
                std::min(files, Folders));
    const std::vector<std::string> archives = MakeTree(tree, files);
    CheckSample(archives);

    // Each twice, so that the file system's caches are warm for both.
    ReadEveryByte(archives);
    size_t bytes = 0;
    double floor = 1e30;
    for (int i = 0; i < 3; ++i) {
        const Clock::time_point start = Clock::now();
        bytes = ReadEveryByte(archives);
        floor = std::min(floor, SecondsSince(start));
    }
    ReadLog(tree);
    LogRun best;
    best.seconds = 1e30;
    for (int i = 0; i < 3; ++i) {
        const LogRun run = ReadLog(tree);
        if (run.seconds < best.seconds)
            best = run;
    }
    const size_t expectedSets = static_cast<size_t>((files + SetSize - 1) / SetSize) * Revisions;
    if (best.revisions != static_cast<size_t>(files) * Revisions || best.sets != expectedSets)
        Fail("the log holds " + std::to_string(best.revisions) + " revisions in " +
             std::to_string(best.sets) + " sets, not " +
             std::to_string(static_cast<size_t>(files) * Revisions) + " in " +
             std::to_string(expectedSets));

    const size_t sampled = std::min<size_t>(200, archives.size());
    const Clock::time_point rlogStart = Clock::now();
    for (size_t i = 0; i < sampled; ++i)
        RunProgram({"/usr/bin/rlog", archives[i * archives.size() / sampled]});
    const double rlog = SecondsSince(rlogStart) / static_cast<double>(sampled) *
                        static_cast<double>(archives.size());

    std::printf("\n%9s %10s %8s %10s %10s %8s %8s %12s %12s %8s\n", "archives", "revisions", "sets",
                "bytes", "floor", "read", "log", "of floor", "first batch", "rlog");
    std::printf("%9zu %10zu %8zu %8.1fMB %8.0fms %6.0fms %6.0fms %11.2fx %10.0fms %7.1fs\n",
                archives.size(), best.revisions, best.sets, static_cast<double>(bytes) / 1e6,
                floor * 1e3, best.read * 1e3, best.seconds * 1e3, best.seconds / floor,
                best.firstBatch * 1e3, rlog);
    std::printf("\nOne rlog per archive (%zu timed, scaled): %.1f s, %.0f times the log.\n",
                sampled, rlog, rlog / best.seconds);

    OpenWindow(tree);
    WindowRun window;
    window.whole = 1e30;
    for (int i = 0; i < 3; ++i) {
        const WindowRun run = OpenWindow(tree);
        if (run.sets != best.sets)
            Fail("the window shows " + std::to_string(run.sets) + " sets");
        if (run.whole < window.whole)
            window = run;
    }
    // The same window on a tree without archives: what showing the window
    // costs whatever the log.
    const fs::path empty = app.Root() / "empty";
    fs::create_directories(empty);
    double alone = 1e30;
    for (int i = 0; i < 3; ++i)
        alone = std::min(alone, OpenWindow(empty, false).whole);
    std::printf("\nThe log window: first sets shown %.0f ms, the whole log %.0f ms (%.2fx the "
                "floor), longest pause of its loop %.0f ms; the window on a tree without "
                "archives %.0f ms, so the log in the window %.0f ms (%.2fx the floor).\n",
                window.firstSets * 1e3, window.whole * 1e3, window.whole / floor,
                window.longestPause, alone * 1e3, (window.whole - alone) * 1e3,
                (window.whole - alone) / floor);
    std::printf("\nTargets: the whole log (read and grouped) within 1.5 times the floor (every\n"
                "archive's bytes read once); at least 20 times faster than one rlog per\n"
                "archive; the first sets shown within 300 ms; no pause of the window's loop\n"
                "over 50 ms.\n");
    fs::remove_all(tree);
    return 0;
}
