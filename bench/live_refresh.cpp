// How soon the main window shows a change made by anyone to a listed file
// or its archive, and what the window costs while nothing changes. Lists a
// corpus of 20,000 files (or the count given), then times, 20 times each,
// from the change to the refreshed row: an edit of a working file, another
// user's check-in, and a new archive. Then lets the window sit idle for 30
// seconds and prints the processor time it used, per minute. Needs an X
// display: run it under xvfb-run.

#include "BenchApp.h"
#include "Corpus.h"
#include "KestrowApp.h"
#include "KestrowFrame.h"
#include "Process.h"

#include <wx/evtloop.h>
#include <wx/timer.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>

namespace fs = std::filesystem;

// The benchmark's way to the rows the main window shows.
struct KestrowFrameAccess
{
    // Lists dir and lets the window's loop run until the rows are in.
    static void ListDirectory(KestrowFrame& frame, const wxString& dir)
    {
        frame.ChangeDirectoryTo(dir);
        while (frame.m_scanner.Running()) {
            wxEventLoopBase::GetActive()->DispatchTimeout(1);
            wxTheApp->ProcessPendingEvents();
        }
    }
    static wxString Cell(KestrowFrame& frame, const std::string& name, unsigned column)
    {
        const size_t row = frame.m_files.Find(name);
        return row == WorkingDirectory::npos ? wxString("(no row)")
                                             : frame.m_view.Model()->CellText(row, column);
    }
    static bool Polling(KestrowFrame& frame) { return frame.m_places.Current().Unwatched() > 0; }
};

namespace {

const int Changes = 20;

// Milliseconds from the change until shown() holds, the window running
// meanwhile.
double TimeChange(const std::function<void()>& change, const std::function<bool()>& shown)
{
    const auto begin = std::chrono::steady_clock::now();
    const auto elapsed = [&begin] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    };
    change();
    while (!shown()) {
        // The window's own loop would do the same when idle.
        wxTheApp->Yield(true);
        wxTheApp->ProcessPendingEvents();
        if (elapsed() > 10)
            Fail("a change was not shown within 10 seconds");
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return elapsed() * 1e3;
}

struct Timing
{
    const char* change;
    std::vector<double> ms;
};

void Print(const Timing& t)
{
    std::vector<double> sorted = t.ms;
    std::sort(sorted.begin(), sorted.end());
    std::printf("%-28s %8zu %10.0fms %10.0fms\n", t.change, sorted.size(),
                sorted[sorted.size() / 2], sorted.back());
}

} // namespace

int main(int argc, char** argv)
{
    const BenchApp app("live_refresh", argv);
    const fs::path& root = app.Root();
    const long files = BenchSizes(argc, argv, {20000}).front();
    theApp->m_settings.recentDirs.Add(root.string());

    std::printf("Making template archives with the RCS tools...\n");
    const auto templates = MakeTemplates(root / "template", 1);
    const fs::path dir = root / "listed";
    CopyCorpus(root / "template", templates, dir, static_cast<int>(files));

    KestrowFrame* frame = theApp->CreateMainWindow(wxPoint(-1, -1), wxSize(900, 600));
    frame->Show();
    // The loop the benchmark runs the window in.
    wxGUIEventLoop loop;
    wxEventLoopActivator active(&loop);
    KestrowFrameAccess::ListDirectory(*frame, wxString::FromUTF8(dir.string()));
    if (KestrowFrameAccess::Polling(*frame))
        Fail("the listed directory cannot be watched here");

    Timing edits{"an edit", {}}, checkIns{"another user's check-in", {}},
        archives{"a new archive", {}};
    for (int i = 0; i < Changes; ++i) {
        // Every sixth file is an unmodified read-only copy; every sixth from
        // the third is locked by another user.
        const std::string edited = std::to_string(6 * i) + "-unmodified.conf";
        fs::permissions(dir / edited, fs::perms::owner_write, fs::perm_options::add);
        edits.ms.push_back(TimeChange(
            [&] {
                std::FILE* out = std::fopen((dir / edited).c_str(), "a");
                std::fputs("an edit\n", out);
                std::fclose(out);
            },
            [&] { return KestrowFrameAccess::Cell(*frame, edited, 4) == "Updated on server"; }));

        const std::string theirs = std::to_string(6 * i + 2) + "-other-lock.conf";
        checkIns.ms.push_back(TimeChange(
            [&] {
                const ToolResult run = RunProgram(
                    {"/usr/bin/ci", "-q", "-f", "-u", "-mTheirs", (dir / theirs).string()},
                    {{"LOGNAME", OtherUser}, {"USER", OtherUser}});
                if (run.status != 0)
                    Fail("ci failed: " + run.output);
            },
            [&] { return KestrowFrameAccess::Cell(*frame, theirs, 3) == "1.2"; }));

        const std::string added = "new-" + std::to_string(i) + ".conf";
        archives.ms.push_back(TimeChange(
            [&] {
                fs::copy_file(root / "template" / "RCS" / "unmodified.conf,v",
                              dir / "RCS" / (added + ",v"));
            },
            [&] { return KestrowFrameAccess::Cell(*frame, added, 4) == "Missing"; }));
    }

    std::printf("\n%-28s %8s %12s %12s\n", "change", "changes", "median", "worst");
    Print(edits);
    Print(checkIns);
    Print(archives);

    const int idleSeconds = 30;
    const double before = ProcessorSeconds();
    RunIdle(idleSeconds);
    const double used = ProcessorSeconds() - before;
    std::printf("\nIdle with %ld files listed: %.3f s of processor time in %d s, %.3f s per "
                "minute.\n",
                files, used, idleSeconds, used * 60 / idleSeconds);
    std::printf("Targets: every change shown within 0.5 s; idle under 0.2 s of processor time "
                "per minute.\n");

    delete frame;
    return 0;
}
