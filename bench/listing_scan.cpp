// How long the main window takes to list a directory, next to the archive
// reader alone on the same files (the working files and those only in
// their archive, which the list shows as missing), how long the list takes
// to draw its visible rows, and how much memory the program holds per row.
// Needs an X display: run it under xvfb-run. Lists corpora of 2,000, 20,000
// and 200,000 files (or the count given) and prints the times, their ratio,
// the drawing time and the resident memory.

#include "BenchApp.h"
#include "Corpus.h"
#include "KestrowApp.h"
#include "KestrowFrame.h"

#include <wx/evtloop.h>

#include <gtk/gtk.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

namespace fs = std::filesystem;

// The benchmark's way to the directory the main window lists.
struct KestrowFrameAccess
{
    // Lists dir and lets the window's loop run, as it does when idle,
    // until the rows are in.
    static void ListDirectory(KestrowFrame& frame, const wxString& dir)
    {
        frame.ScanDirectory(dir);
        while (frame.m_scanner.Running()) {
            wxEventLoopBase::GetActive()->DispatchTimeout(1);
            wxTheApp->ProcessPendingEvents();
        }
    }
    // Draws the list as it stands on the screen, its visible rows and
    // headings, into an image of its size.
    static void Draw(KestrowFrame& frame)
    {
        GtkWidget* view = frame.m_listFiles->GtkGetTreeView();
        const int width = gtk_widget_get_allocated_width(view);
        const int height = gtk_widget_get_allocated_height(view);
        cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        cairo_t* cr = cairo_create(image);
        gtk_widget_draw(view, cr);
        cairo_destroy(cr);
        cairo_surface_destroy(image);
    }
    static size_t Rows(KestrowFrame& frame) { return frame.m_files.Count(); }
};

namespace {

// Lets the window's loop run for a moment, so that the list is laid out
// and drawn as the user sees it.
void Settle()
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
    while (std::chrono::steady_clock::now() < until) {
        wxEventLoopBase::GetActive()->DispatchTimeout(5);
        wxTheApp->ProcessPendingEvents();
    }
}

} // namespace

int main(int argc, char** argv)
{
    const BenchApp app("listing_scan", argv);
    const fs::path& root = app.Root();
    const std::vector<long> sizes = BenchSizes(argc, argv, {2000, 20000, 200000});
    fs::create_directories(root / "empty");
    theApp->m_settings.recentDirs.Add((root / "empty").string());

    std::printf("Making template archives with the RCS tools...\n");
    const auto templates = MakeTemplates(root / "template", 1);
    KestrowFrame* frame = theApp->CreateMainWindow(wxPoint(-1, -1), wxSize(900, 600));
    frame->Show();
    Settle();
    const double empty = ResidentMegabytes();

    std::printf("\n%7s %12s %12s %8s %10s %8s %10s %10s\n", "files", "reader", "listing", "ratio",
                "drawing", "rows", "resident", "per row");
    std::printf("%7s %12s %12s %8s %10s %8s %8.1fMB\n", "empty", "", "", "", "", "", empty);
    for (long n : sizes) {
        const fs::path dir = root / ("n" + std::to_string(n));
        const Corpus corpus = CopyCorpus(root / "template", templates, dir, static_cast<int>(n));
        // Small corpora take milliseconds: more runs keep the noise out.
        const int runs = n <= 2000 ? 10 : 3;
        const double reader = Best(runs, [&] { ReadAllHeaders(corpus.files); });
        const double listing = Best(runs, [&] {
            KestrowFrameAccess::ListDirectory(*frame, wxString::FromUTF8(dir.string()));
        });
        Settle();
        const double drawing = Best(10, [&] { KestrowFrameAccess::Draw(*frame); });
        const double resident = ResidentMegabytes();
        std::printf("%7ld %10.1fms %10.1fms %7.2fx %8.2fms %8zu %8.1fMB %8.0f B\n", n, reader * 1e3,
                    listing * 1e3, listing / reader, drawing * 1e3,
                    KestrowFrameAccess::Rows(*frame), resident,
                    (resident - empty) * 1024 * 1024 / static_cast<double>(n));
        KestrowFrameAccess::ListDirectory(*frame, wxString::FromUTF8((root / "empty").string()));
        fs::remove_all(dir);
    }
    std::printf("\nTargets: the listing (ScanDirectory) within 1.5 times the reader alone at\n"
                "20,000 files and within 2 times at 200,000; drawing the visible rows within\n"
                "10 ms; the resident memory at most 1 KB per row.\n");

    delete frame;
    return 0;
}
