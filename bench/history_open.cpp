// How long the history dialog takes to open, next to rlog alone writing the
// same log and to the log reader alone; and how fast its revision graph
// shows its first view and scrolls. Needs an X display: run it under
// xvfb-run. Uses archives of 100, 1,000 and 10,000 revisions (or the count
// given), each with a three-line message and a few tags, and a branch of
// five revisions for every fifty (200 of them at 10,000), and prints the
// times and their ratios. The graph's view and a scroll step are painted
// into a bitmap of the list's size on the screen, a cell of the graph's
// column a row, as the list paints them.

#include "BenchApp.h"
#include "Corpus.h"
#include "KestrowApp.h"
#include "KestrowHistory.h"
#include "Process.h"
#include "RevisionGraph.h"
#include "RevisionGraphPicture.h"
#include "RevisionLog.h"

#include <wx/dcgraph.h>
#include <wx/dcmemory.h>
#include <wx/tokenzr.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>

namespace fs = std::filesystem;

// The benchmark's view of the dialog's list and graph.
struct HistoryAccess
{
    static unsigned Rows(History& dialog)
    {
        return static_cast<wxDataViewVirtualListModel*>(dialog.m_listHistory->GetModel())
            ->GetCount();
    }
    static void Repaint(wxWindow* window)
    {
        window->Refresh();
        window->Update();
    }
    static void RepaintList(History& dialog) { Repaint(dialog.m_listHistory); }
    static wxDataViewCtrl* List(History& dialog) { return dialog.m_listHistory; }
};

namespace {

const int TagCount = 5;
// A branch of BranchLength revisions for every BranchShare revisions.
const int BranchShare = 50;
const int BranchLength = 5;

std::string Revision(int n)
{
    return "1." + std::to_string(n);
}

std::string Date(int minutes)
{
    char date[32];
    std::snprintf(date, sizeof date, "2020.%02d.%02d.%02d.%02d.00", 1 + minutes / 40320,
                  1 + minutes / 1440 % 28, minutes / 60 % 24, minutes % 60);
    return date;
}

// The archive's shape: trunk revisions 1.1 to 1.trunk, and branches of
// BranchLength revisions, from trunk revisions spread evenly.
struct Shape
{
    int trunk;
    int branches;

    int BranchPoint(int branch) const { return 1 + (branch + 1) * (trunk - 1) / (branches + 1); }
    static std::string OnBranch(int point, int revision)
    {
        return Revision(point) + ".1." + std::to_string(revision);
    }
};

// The admin and delta entries of one revision; every text is the same.
void WriteDelta(std::ostream& out, const std::string& number, int minutes,
                const std::string& branches, const std::string& next)
{
    out << "\n"
        << number << "\ndate\t" << Date(minutes) << ";\tauthor " << BenchUser
        << ";\tstate Exp;\nbranches" << branches << ";\nnext\t" << next << ";\n";
}

void WriteText(std::ostream& out, const std::string& number, bool head)
{
    out << "\n\n"
        << number << "\nlog\n@Change " << number
        << " of the configuration\nwith a second line of explanation\nand a third one\n@\n"
        << "text\n@" << (head ? "setting = value\n" : "") << "@\n";
}

// An archive of the shape, one minute between revisions; written
// directly, since checking in thousands of revisions one by one takes
// longer than the whole measurement.
void WriteArchive(const fs::path& archive, const Shape& shape)
{
    std::map<int, int> branchAt; // trunk revision -> branch
    for (int branch = 0; branch < shape.branches; ++branch)
        branchAt[shape.BranchPoint(branch)] = branch;
    std::ofstream out(archive);
    out << "head\t" << Revision(shape.trunk) << ";\naccess;\nsymbols";
    for (int tag = 0; tag < TagCount; ++tag)
        out << "\n\trelease_" << tag << ":" << Revision(1 + tag * (shape.trunk - 1) / TagCount);
    out << ";\nlocks; strict;\ncomment\t@# @;\n\n";
    // The tools' own order: the trunk from the head down, then the
    // branches, those of the oldest revisions first.
    for (int n = shape.trunk; n >= 1; --n)
        WriteDelta(out, Revision(n), n, branchAt.count(n) ? " " + Shape::OnBranch(n, 1) : "",
                   n > 1 ? Revision(n - 1) : "");
    for (int n = 1; n <= shape.trunk; ++n)
        for (int b = 1; branchAt.count(n) && b <= BranchLength; ++b)
            WriteDelta(out, Shape::OnBranch(n, b), n + b, "",
                       b < BranchLength ? Shape::OnBranch(n, b + 1) : "");
    out << "\n\ndesc\n@A file with a long history\n@\n";
    for (int n = shape.trunk; n >= 1; --n) {
        WriteText(out, Revision(n), n == shape.trunk);
        for (int b = 1; branchAt.count(n) && b <= BranchLength; ++b)
            WriteText(out, Shape::OnBranch(n, b), false);
    }
}

wxArrayString Lines(const std::string& text)
{
    return wxStringTokenize(wxString::FromUTF8(text), "\n", wxTOKEN_RET_EMPTY);
}

} // namespace

int main(int argc, char** argv)
{
    const BenchApp app("history_open", argv);
    const std::vector<long> sizes = BenchSizes(argc, argv, {100, 1000, 10000});
    theApp->m_settings.rcsDir = "/usr/bin";

    std::printf("\n%9s %8s %11s %11s %11s %8s %11s %7s\n", "revisions", "branches", "rlog",
                "parser", "dialog", "ratio", "repaint", "rows");
    std::vector<std::string> graphLines;
    for (long size : sizes) {
        const int count = static_cast<int>(size);
        const int branches = count / BranchShare;
        const Shape shape{count - branches * BranchLength, branches};
        const fs::path dir = app.Root() / ("n" + std::to_string(count));
        fs::create_directories(dir / "RCS");
        WriteArchive(dir / "RCS" / "settings.conf,v", shape);
        const std::string working = (dir / "settings.conf").string();

        const ToolResult log = RunProgram({"/usr/bin/rlog", working});
        if (log.status != 0)
            Fail("rlog refused the archive: " + log.output.substr(0, 200));
        const wxArrayString lines = Lines(log.output);
        if (ParseRevisionLog(lines).rows.size() != static_cast<size_t>(count))
            Fail("the log does not hold every revision");

        const int runs = count <= 1000 ? 10 : 3;
        const double rlog = Best(runs, [&] { RunProgram({"/usr/bin/rlog", working}); });
        const double parser = Best(runs, [&] { ParseRevisionLog(lines); });
        unsigned rows = 0;
        double dialog = 1e30;
        double repaint = 1e30;
        double firstView = 1e30;
        double scroll = 1e30;
        const RevisionLog parsed = ParseRevisionLog(lines);
        for (int run = 0; run < runs; ++run) {
            std::unique_ptr<KestrowHistory> history;
            dialog =
                std::min(dialog, Seconds([&] {
                             history = std::make_unique<KestrowHistory>(
                                 nullptr, FileTarget{dir.string(), "settings.conf"},
                                 std::make_shared<LocalWork>(theApp->m_settings.Tools()));
                             history->Show(); // initialises the dialog, as showing it modally does
                         }));
            rows = HistoryAccess::Rows(*history);
            repaint = std::min(repaint, Seconds([&] { HistoryAccess::RepaintList(*history); }));
            // The graph's first view: laying it out from the log, and
            // painting the cells in sight; then steps of scrolling, each
            // painting the view anew one row further down.
            wxDataViewCtrl* list = HistoryAccess::List(*history);
            const wxSize view = list->GetClientSize();
            const int rowHeight = std::max(1, list->GetCharHeight() * 3 / 2);
            wxBitmap bitmap(view);
            std::unique_ptr<RevisionGraph> graph;
            std::unique_ptr<RevisionGraphPicture> picture;
            const auto paint = [&](int top) {
                wxMemoryDC memory(bitmap);
                wxGCDC dc(memory);
                dc.SetBackground(wxBrush(picture->Background()));
                dc.Clear();
                const int last = std::min(count - 1, top + view.GetHeight() / rowHeight);
                for (int row = top; row <= last; ++row)
                    picture->DrawRow(
                        dc, wxRect(0, (row - top) * rowHeight, picture->Width(), rowHeight), row,
                        false);
            };
            firstView =
                std::min(firstView, Seconds([&] {
                             graph = std::make_unique<RevisionGraph>(LayOutRevisionGraph(parsed));
                             picture = std::make_unique<RevisionGraphPicture>(*graph, list);
                             paint(0);
                         }));
            if (graph->nodes.size() != static_cast<size_t>(count))
                Fail("the graph does not hold every revision");
            const int steps = 200;
            const int start = count / 2;
            scroll = std::min(scroll, Seconds([&] {
                                          for (int step = 0; step < steps; ++step)
                                              paint(start + step);
                                      }) / steps);
        }
        std::printf("%9d %8d %9.1fms %9.1fms %9.1fms %7.2fx %9.1fms %7u\n", count, branches,
                    rlog * 1e3, parser * 1e3, dialog * 1e3, dialog / rlog, repaint * 1e3, rows);
        char line[160];
        std::snprintf(line, sizeof line, "%9d %8d %9.1fms %7.2fx %9.2fms %7.2fx", count, branches,
                      firstView * 1e3, firstView / 0.100, scroll * 1e3, scroll / 0.016);
        graphLines.push_back(line);
        fs::remove_all(dir);
    }
    std::printf("\nTarget: opening the dialog (rlog, reading its log, filling the list and the\n"
                "graph) within 1.5 times rlog alone. The repaint of the visible rows follows in\n"
                "the event loop.\n");
    std::printf("\n%9s %8s %11s %8s %11s %8s\n", "revisions", "branches", "graph view", "of 100ms",
                "scroll step", "of 16ms");
    for (const std::string& line : graphLines)
        std::printf("%s\n", line.c_str());
    std::printf("\nTarget: the graph's first view (its layout and the painting of what is in\n"
                "sight) within 100 ms, and a step of scrolling within 16 ms, at 10,000\n"
                "revisions with 200 branches.\n");

    return 0;
}
