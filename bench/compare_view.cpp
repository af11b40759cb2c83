// How long Kestrow's own comparison takes: the difference computation alone
// and the window from the click on Compare (co of the head revision, both
// files read, the window built, shown and painted), next to GNU diff on the
// same two files. Needs an X display: run it under xvfb-run. Uses a file of
// 10,000 lines with 100 scattered changes and one of 100,000 lines with
// 1,000 changes (or the line count given, with a change per 100 lines), and
// two unrelated texts of 100,000 lines as the worst case; at 10,000 lines,
// a change copied and characters typed in a window that edits the file.

#include "BenchApp.h"
#include "Corpus.h"
#include "Comparisons.h"
#include "KestrowApp.h"
#include "KestrowComparisonWindow.h"
#include "Process.h"
#include "TextComparison.h"

#include <wx/app.h>

#include <gtk/gtk.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// Lines like a long configuration file's; every hundredth is changed in
// the working file (one in three replaced, one removed, one added).
void WriteTexts(const fs::path& head, const fs::path& working, long lines, bool unrelated)
{
    std::ofstream older(head);
    std::ofstream newer(working);
    std::mt19937 random(3);
    for (long line = 0; line < lines; ++line) {
        const std::string text = "option_" + std::to_string(line) + " = value " +
                                 std::to_string(random() % 1000) + "  # a comment of some length\n";
        older << text;
        if (unrelated) {
            newer << "other " << line << " " << random() << "\n";
            continue;
        }
        if (line % 100 != 50) {
            newer << text;
            continue;
        }
        switch (line / 100 % 3) {
        case 0:
            newer << "option_" << line << " = changed value\n";
            break;
        case 1:
            break;
        default:
            newer << text << "added_" << line << " = new\n";
        }
    }
}

long ResidentKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

} // namespace

// The benchmark's view of the window's panes and buttons.
struct ComparisonWindowAccess
{
    static wxTextCtrl* Left(ComparisonWindow& window) { return window.m_textLeft; }
    static wxTextCtrl* Right(ComparisonWindow& window) { return window.m_textRight; }
    static wxButton* Next(ComparisonWindow& window) { return window.m_btnNext; }
    static wxButton* CopyRight(ComparisonWindow& window) { return window.m_btnCopyRight; }
    static wxButton* Undo(ComparisonWindow& window) { return window.m_btnUndo; }
};

namespace {

// Counts the first paint of a pane's text view.
void WatchFirstPaint(wxTextCtrl* pane, int& painted)
{
    GtkWidget* view = gtk_bin_get_child(GTK_BIN(pane->GetHandle()));
    g_signal_connect_after(view, "draw",
                           G_CALLBACK(+[](GtkWidget* widget, cairo_t*, gpointer data) {
                               ++*static_cast<int*>(data);
                               g_signal_handlers_disconnect_matched(widget, G_SIGNAL_MATCH_DATA, 0,
                                                                    0, nullptr, nullptr, data);
                               return FALSE;
                           }),
                           &painted);
}

KestrowComparisonWindow* OpenWindow()
{
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* comparison = dynamic_cast<KestrowComparisonWindow*>(window))
            return comparison;
    return nullptr;
}

// The click on Compare: the head revision checked out, the window opened,
// and the toolkit's events handled until both panes have painted their
// text. The text view goes on measuring the lines further down in the
// background, between the user's events.
double ClickToShown(const FileTarget& file)
{
    const double seconds = Seconds([&] {
        const Comparison comparison = CompareWithHead(theApp->m_settings.Tools(), file);
        OpenComparison(nullptr, file, comparison, "1.1", "working file",
                       theApp->m_settings.diffOrder, wxString());
        KestrowComparisonWindow* window = OpenWindow();
        if (!window)
            Fail("the comparison window did not open");
        int painted = 0;
        WatchFirstPaint(ComparisonWindowAccess::Left(*window), painted);
        WatchFirstPaint(ComparisonWindowAccess::Right(*window), painted);
        while (painted < 2)
            g_main_context_iteration(nullptr, TRUE);
    });
    OpenWindow()->Destroy();
    wxTheApp->Yield(true); // and the rest of the measuring, before the next run
    return seconds;
}

void Press(wxButton* button)
{
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->ProcessWindowEvent(click);
}

// How long a pane takes to draw itself, from the start of its next draw to
// its end.
class DrawTimer
{
public:
    explicit DrawTimer(wxTextCtrl* pane) : m_view(gtk_bin_get_child(GTK_BIN(pane->GetHandle())))
    {
        m_before =
            g_signal_connect(m_view, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t*, gpointer data) {
                                 static_cast<DrawTimer*>(data)->m_start = Now();
                                 return FALSE;
                             }),
                             this);
        m_after = g_signal_connect_after(m_view, "draw",
                                         G_CALLBACK(+[](GtkWidget*, cairo_t*, gpointer data) {
                                             auto* timer = static_cast<DrawTimer*>(data);
                                             timer->m_drawn += Now() - timer->m_start;
                                             ++timer->m_draws;
                                             return FALSE;
                                         }),
                                         this);
    }
    ~DrawTimer()
    {
        g_signal_handler_disconnect(m_view, m_before);
        g_signal_handler_disconnect(m_view, m_after);
    }

    void Reset()
    {
        m_draws = 0;
        m_drawn = 0;
    }

    // Runs the event loop until the pane has drawn, each turn of it that
    // handled something timed (not the waits for the display's next frame
    // between them); the time the pane's drawing took, and the longest turn
    // in longest.
    double UntilDrawn(double& longest)
    {
        while (m_draws == 0) {
            const double start = Now();
            if (g_main_context_iteration(nullptr, FALSE))
                longest = std::max(longest, Now() - start);
            else
                g_usleep(200);
        }
        return m_drawn;
    }

private:
    static double Now()
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    GtkWidget* m_view;
    gulong m_before;
    gulong m_after;
    double m_start = 0;
    double m_drawn = 0;
    int m_draws = 0;
};

// The working file beside its head in a window that edits it: a change in
// the middle copied from the head over the working file (of each kind:
// replaced, removed, added), re-compared and drawn, and taken back; then
// characters typed into a line in the middle, each inserted as the text
// view inserts what is typed, re-compared and drawn. The figures are the
// window's own work (handling and drawing), not the wait for the display's
// next frame.
void MeasureEditing(const FileTarget& file, double computed)
{
    const auto work = std::make_shared<LocalWork>(theApp->m_settings.Tools());
    const ComparisonRequest request{file, "settings.conf", "1.1", wxString()};
    ComparedPair pair;
    ToolProblems problems;
    if (!work->ReadPair(request, pair, problems))
        Fail("the texts could not be read");
    OpenComparisonAt(nullptr, work, request, std::move(pair), "1.1", "working file", true, {});
    KestrowComparisonWindow* window = OpenWindow();
    wxTextCtrl* pane = ComparisonWindowAccess::Right(*window);
    wxTheApp->Yield(true);
    auto drawing = std::make_unique<DrawTimer>(pane);
    DrawTimer& drawn = *drawing;

    double copy = 0;
    for (int change = 0; change < 50; ++change)
        Press(ComparisonWindowAccess::Next(*window));
    for (int kind = 0; kind < 3; ++kind) {
        for (int run = 0; run < 5; ++run) {
            wxTheApp->Yield(true);
            drawn.Reset();
            double longest = 0;
            const double handled =
                Seconds([&] { Press(ComparisonWindowAccess::CopyRight(*window)); });
            copy = std::max(copy, handled + drawn.UntilDrawn(longest));
            Press(ComparisonWindowAccess::Undo(*window));
        }
        Press(ComparisonWindowAccess::Next(*window));
    }

    GtkTextBuffer* buffer =
        gtk_text_view_get_buffer(GTK_TEXT_VIEW(gtk_bin_get_child(GTK_BIN(pane->GetHandle()))));
    pane->SetInsertionPoint(pane->XYToPosition(12, 5000));
    pane->ShowPosition(pane->GetInsertionPoint());
    // The pane scrolled there and drawn first: the pause is the scroll's,
    // not the typing's.
    drawn.Reset();
    double scrolled = 0;
    drawn.UntilDrawn(scrolled);
    wxTheApp->Yield(true);
    const int typed = 200;
    double total = 0;
    double slowest = 0;
    double longest = 0;
    for (int character = 0; character < typed; ++character) {
        drawn.Reset();
        const double handled = Seconds([&] {
            gtk_text_buffer_begin_user_action(buffer);
            gtk_text_buffer_insert_interactive_at_cursor(buffer, "x", 1, TRUE);
            gtk_text_buffer_end_user_action(buffer);
        });
        longest = std::max(longest, handled);
        const double each = handled + drawn.UntilDrawn(longest);
        total += each;
        slowest = std::max(slowest, each);
    }
    drawing.reset();
    window->Destroy();
    wxTheApp->Yield(true);
    std::printf("%-10s copied change %7.1fms %6.2fx   typed character %5.1fms (slowest %5.1fms, "
                "%6.2fx)   longest pause %5.1fms\n",
                "", copy * 1e3, copy / computed, total / typed * 1e3, slowest * 1e3,
                slowest / computed, longest * 1e3);
}

void Measure(const fs::path& root, const char* label, long lines, bool unrelated)
{
    const fs::path dir = root / label;
    fs::create_directories(dir / "RCS");
    const fs::path working = dir / "settings.conf";
    const fs::path head = dir / "head.conf";
    WriteTexts(head, working, lines, unrelated);
    fs::copy_file(head, working.string() + ".tmp");
    fs::rename(working, dir / "working.conf");
    fs::rename(working.string() + ".tmp", working);
    const ToolResult ci =
        RunProgram({"/usr/bin/ci", "-q", "-l", "-t-Settings", "-mFirst", working.string()});
    if (ci.status != 0)
        Fail("ci refused the file: " + ci.output);
    fs::rename(dir / "working.conf", working);

    const std::string older = ReadAll(head);
    const std::string newer = ReadAll(working);
    const int runs = lines > 20000 ? 3 : 10;
    const double diff = Best(runs, [&] {
        RunProgram({"/usr/bin/diff", head.string(), working.string()});
    });
    size_t changes = 0;
    const double computed = Best(
        runs, [&] { changes = AlignTexts(SplitText(older), SplitText(newer), {}).changes.size(); });
    const long before = ResidentKilobytes();
    const FileTarget file = {dir.string(), "settings.conf", 0};
    double window = 1e30;
    long resident = 0;
    for (int run = 0; run < runs; ++run) {
        window = std::min(window, ClickToShown(file));
        resident = std::max(resident, ResidentKilobytes() - before);
    }
    std::printf("%-10s %8ld %8zu %9.1fms %9.1fms %7.2fx %9.1fms %8.1fMB\n", label, lines, changes,
                diff * 1e3, computed * 1e3, computed / diff, window * 1e3, resident / 1024.0);
    if (!unrelated && lines <= 10000)
        MeasureEditing(file, computed);
    fs::remove_all(dir);
}

} // namespace

int main(int argc, char** argv)
{
    const BenchApp app("compare_view", argv);
    theApp->m_settings.rcsDir = "/usr/bin";
    theApp->m_settings.diffTool = "";
    theApp->m_settings.diffOrder = true;

    std::printf("\n%-10s %8s %8s %11s %11s %8s %11s %10s\n", "texts", "lines", "changes", "diff",
                "computed", "ratio", "window", "resident");
    if (argc > 1) {
        Measure(app.Root(), "given", BenchSizes(argc, argv, {}).front(), false);
        return 0;
    }
    Measure(app.Root(), "scattered", 10000, false);
    Measure(app.Root(), "scattered", 100000, false);
    Measure(app.Root(), "unrelated", 100000, true);
    std::printf("\nTargets: the window shown within 300 ms at 10,000 lines and within 3 s at\n"
                "100,000; the computation within 5 times diff. Resident: what the window\n"
                "added to the process at most, over the runs. Editing, at 10,000 lines: a\n"
                "copied change re-compared and drawn within 50 ms, a typed character within\n"
                "16 ms (the ratios against the computation alone); the longest pause is the\n"
                "longest turn of the event loop while typing 200 characters.\n");
    return 0;
}
