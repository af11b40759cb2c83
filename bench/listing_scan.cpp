// How long the main window takes to list a directory, next to the archive
// reader alone on the same files (the working files and those only in
// their archive, which the list shows as missing). Needs an X display: run it under
// xvfb-run. Lists corpora of 200, 2,000 and 20,000 files (or the count
// given) and prints the times and their ratio.

#include "BenchApp.h"
#include "Corpus.h"
#include "KestrowApp.h"
#include "KestrowFrame.h"

#include <cstdio>
#include <memory>

namespace fs = std::filesystem;

// The benchmark's way to the directory the main window lists.
struct KestrowFrameAccess
{
    static void ListDirectory(KestrowFrame& frame, const wxString& dir)
    {
        frame.m_currentDir = dir;
        frame.ScanDirectory();
    }
    static void Repaint(KestrowFrame& frame)
    {
        frame.m_listFiles->Refresh();
        frame.m_listFiles->Update();
    }
    static int Rows(KestrowFrame& frame) { return static_cast<int>(frame.m_files.Count()); }
};

int main(int argc, char** argv)
{
    const BenchApp app("listing_scan", argv);
    const fs::path& root = app.Root();
    const std::vector<long> sizes = BenchSizes(argc, argv, {200, 2000, 20000});
    theApp->m_recentDirs.Add(root.string());

    std::printf("Making template archives with the RCS tools...\n");
    const auto templates = MakeTemplates(root / "template", 1);
    KestrowFrame* frame = new KestrowFrame(nullptr, wxPoint(-1, -1), wxSize(900, 600));
    frame->Show();
    wxTheApp->Yield(true);

    std::printf("\n%7s %12s %12s %9s %12s %7s\n", "files", "reader", "listing", "ratio", "repaint",
                "rows");
    for (long n : sizes) {
        const fs::path dir = root / ("n" + std::to_string(n));
        const Corpus corpus = CopyCorpus(root / "template", templates, dir, static_cast<int>(n));
        // Small corpora take milliseconds: more runs keep the noise out.
        const int runs = n <= 2000 ? 10 : 3;
        const double reader = Best(runs, [&] { ReadAllHeaders(corpus.files); });
        const double listing = Best(runs, [&] {
            KestrowFrameAccess::ListDirectory(*frame, wxString::FromUTF8(dir.string()));
        });
        const double repaint = Best(runs, [&] { KestrowFrameAccess::Repaint(*frame); });
        std::printf("%7ld %10.1fms %10.1fms %8.2fx %10.1fms %7d\n", n, reader * 1e3, listing * 1e3,
                    listing / reader, repaint * 1e3, KestrowFrameAccess::Rows(*frame));
        fs::remove_all(dir);
    }
    std::printf(
        "\nTarget: the listing (ScanDirectory) within 2 times the reader alone. The\n"
        "repaint of the visible rows follows in the event loop, for any number of files.\n");

    delete frame;
    return 0;
}
