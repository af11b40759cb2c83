// How the main window lists a whole tree: a generated tree of 200,000
// files (or the count given) in folders three levels deep, every status
// present. Prints the time to the first rows drawn, the whole listing
// against a floor measured in the same run (one thread that lists every
// folder and reads every archive header, no window), the longest pause of
// the event loop while the tree is read, the resident memory per row, the
// processor time of the idle window with every folder watched, how soon
// an edit in any folder shows, and the peers' way (one rcsdiff per file,
// measured on 1,000 files and scaled to the tree). Needs an X display: run
// it under xvfb-run.

#include "BenchApp.h"
#include "Corpus.h"
#include "TreeCorpus.h"
#include "KestrowApp.h"
#include "KestrowFrame.h"
#include "Process.h"
#include "TreeWalk.h"

#include <wx/evtloop.h>
#include <wx/timer.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <random>
#include <sys/resource.h>

namespace fs = std::filesystem;

// The benchmark's way into the main window.
struct KestrowFrameAccess
{
    static void List(KestrowFrame& frame, const wxString& dir) { frame.ChangeDirectoryTo(dir); }
    static bool Scanning(KestrowFrame& frame) { return frame.m_scanner.Running(); }
    static size_t Rows(KestrowFrame& frame) { return frame.m_files.Count(); }
    static size_t Unwatched(KestrowFrame& frame) { return frame.m_places.Current().Unwatched(); }
    static wxString Status(KestrowFrame& frame, const std::string& file)
    {
        const size_t row = frame.m_files.Find(file);
        return row == WorkingDirectory::npos
                   ? wxString("(no row)")
                   : frame.m_view.Model()->CellText(static_cast<unsigned>(row),
                                                    FileListModel::ColumnStatus);
    }
    static void Draw(KestrowFrame& frame)
    {
        GtkWidget* view = frame.m_listFiles->GtkGetTreeView();
        cairo_surface_t* image =
            cairo_image_surface_create(CAIRO_FORMAT_ARGB32, gtk_widget_get_allocated_width(view),
                                       gtk_widget_get_allocated_height(view));
        cairo_t* cr = cairo_create(image);
        gtk_widget_draw(view, cr);
        cairo_destroy(cr);
        cairo_surface_destroy(image);
    }
};

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

// Lets the window's loop run once, as it does when idle.
void Pump(wxGUIEventLoop& loop)
{
    loop.DispatchTimeout(2);
    wxTheApp->ProcessPendingEvents();
}

} // namespace

int main(int argc, char** argv)
{
    const BenchApp app("tree_scan", argv);
    const fs::path& root = app.Root();
    const long wanted = BenchSizes(argc, argv, {200000}).front();
    const Shape shape = ShapeFor(wanted);
    fs::create_directories(root / "empty");
    theApp->m_settings.recentDirs.Add((root / "empty").string());
    theApp->m_settings.subfolders = true;

    std::printf("Making template archives with the RCS tools...\n");
    const auto templates = MakeTemplates(root / "template", 1);
    std::printf("Making a tree of %d folders...\n", shape.Folders());
    const fs::path tree = root / "tree";
    const std::vector<std::string> files = MakeTree(tree, root / "template", templates, shape);

    // The floor, twice, so that the file system's caches are warm for both.
    Floor(tree);
    size_t floorRows = 0;
    const double floor = Seconds([&] { floorRows = Floor(tree); });

    KestrowFrame* frame = theApp->CreateMainWindow(wxPoint(-1, -1), wxSize(1000, 700));
    frame->Show();
    wxGUIEventLoop& loop = *static_cast<wxGUIEventLoop*>(wxEventLoopBase::GetActive());
    // The window shown and painted first, as the user sees it before any
    // listing: its first painting (when the toolkit loads its icon theme)
    // belongs to the program's start.
    RunIdle(1);
    const double empty = ResidentMegabytes();

    // A timer every 10 ms: its largest gap is the longest pause of the loop.
    // Where it fell: how far into the listing, and how many rows were in.
    Clock::time_point lastTick = Clock::now();
    double longestPause = 0;
    double pauseAt = 0;
    size_t rowsAtPause = 0;
    const Clock::time_point start = Clock::now();
    wxTimer ticker;
    ticker.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        const double pause = Milliseconds(lastTick);
        if (pause > longestPause) {
            longestPause = pause;
            pauseAt = Milliseconds(start) / 1e3;
            rowsAtPause = KestrowFrameAccess::Rows(*frame);
        }
        lastTick = Clock::now();
    });

    KestrowFrameAccess::List(*frame, wxString::FromUTF8(tree.string()));
    lastTick = Clock::now();
    ticker.Start(10);
    double firstRows = -1;
    while (KestrowFrameAccess::Scanning(*frame)) {
        Pump(loop);
        if (firstRows < 0 && KestrowFrameAccess::Rows(*frame) > 0) {
            KestrowFrameAccess::Draw(*frame);
            firstRows = Milliseconds(start);
        }
    }
    const double listing = Milliseconds(start) / 1e3;
    ticker.Stop();
    const size_t rows = KestrowFrameAccess::Rows(*frame);
    for (int i = 0; i < 20; ++i)
        Pump(loop);
    const double resident = ResidentMegabytes();

    // Idle, every folder watched: the window's own loop for 30 seconds.
    const double before = ProcessorSeconds();
    RunIdle(30);
    const double idle = (ProcessorSeconds() - before) * 2;

    // Edits in folders across the tree, each timed to its row's new status.
    std::mt19937 random(2027);
    std::vector<double> edits;
    for (int i = 0; i < 20; ++i) {
        std::string file;
        do
            file = files[random() % files.size()];
        while (KestrowFrameAccess::Status(*frame, file.substr(tree.string().size() + 1)) !=
               "Unmodified");
        const std::string relative = file.substr(tree.string().size() + 1);
        fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
        const Clock::time_point edited = Clock::now();
        std::ofstream(file, std::ios::app) << "an edit\n";
        while (KestrowFrameAccess::Status(*frame, relative) == "Unmodified") {
            Pump(loop);
            if (Milliseconds(edited) > 10000)
                Fail("an edit was not shown within 10 seconds");
        }
        edits.push_back(Milliseconds(edited));
    }
    std::sort(edits.begin(), edits.end());

    // The peers' way: one rcsdiff per file.
    const size_t sampled = std::min<size_t>(1000, files.size());
    const double rcsdiff = Seconds([&] {
        for (size_t i = 0; i < sampled; ++i)
            RunProgram({"/usr/bin/rcsdiff", "-q", "--brief", files[i * files.size() / sampled]});
    });

    std::printf("\n%9s %8s %12s %12s %12s %8s %12s %10s\n", "files", "folders", "first rows",
                "listing", "floor", "ratio", "longest gap", "per row");
    std::printf("%9zu %8d %10.0fms %10.2fs %10.2fs %7.2fx %10.0fms %8.0f B\n", rows,
                shape.Folders(), firstRows, listing, floor, listing / floor, longestPause,
                (resident - empty) * 1024 * 1024 / static_cast<double>(std::max<size_t>(rows, 1)));
    std::printf("The longest gap ended %.2f s into the listing, with %zu rows listed.\n", pauseAt,
                rowsAtPause);
    std::printf("\nIdle with every folder watched (%zu unwatched): %.3f s of processor time per "
                "minute.\n",
                KestrowFrameAccess::Unwatched(*frame), idle);
    std::printf("An edit in any folder shown: median %.0f ms, worst %.0f ms (20 edits).\n",
                edits[edits.size() / 2], edits.back());
    std::printf("The peers' way, one rcsdiff per file: %.1f s for the tree (%.0f ms per file, "
                "%zu files timed).\n",
                rcsdiff / static_cast<double>(sampled) * static_cast<double>(rows),
                rcsdiff / static_cast<double>(sampled) * 1e3, sampled);
    if (rows != floorRows)
        Fail("the window listed " + std::to_string(rows) + " files, the floor " +
             std::to_string(floorRows));
    std::printf("\nTargets: first rows within 200 ms; the listing within 1.3 times the floor;\n"
                "the longest pause of the loop within 50 ms; at most 1 KB per row; idle at\n"
                "most 0.2 s of processor time per minute; an edit shown within 0.5 s.\n");

    delete frame;
    return 0;
}
