// How long the history dialog takes to open, next to rlog alone writing the
// same log and to the log reader alone. Needs an X display: run it under
// xvfb-run. Uses archives of 100, 1,000 and 10,000 revisions (or the count
// given), each with a three-line message and a few tags, and prints the
// times and their ratio.

#include "BenchApp.h"
#include "Corpus.h"
#include "KestrowApp.h"
#include "KestrowHistory.h"
#include "Process.h"
#include "RevisionLog.h"

#include <wx/tokenzr.h>

#include <cstdio>
#include <fstream>
#include <memory>

namespace fs = std::filesystem;

// The benchmark's view of the dialog's list.
struct HistoryAccess
{
    static int Rows(History& dialog) { return dialog.m_listHistory->GetItemCount(); }
    static void Repaint(History& dialog)
    {
        dialog.m_listHistory->Refresh();
        dialog.m_listHistory->Update();
    }
};

namespace {

const int TagCount = 5;

std::string Revision(int n)
{
    return "1." + std::to_string(n);
}

// An archive of revisions 1.1 to 1.count, one minute apart, all with the
// same text; written directly, since checking in thousands of revisions
// one by one takes longer than the whole measurement.
void WriteArchive(const fs::path& archive, int count)
{
    std::ofstream out(archive);
    out << "head\t" << Revision(count) << ";\naccess;\nsymbols";
    for (int tag = 0; tag < TagCount; ++tag)
        out << "\n\trelease_" << tag << ":" << Revision(1 + tag * (count - 1) / TagCount);
    out << ";\nlocks; strict;\ncomment\t@# @;\n\n";
    for (int n = count; n >= 1; --n) {
        const int minutes = n - 1;
        char date[32];
        std::snprintf(date, sizeof date, "2020.01.%02d.%02d.%02d.00", 1 + minutes / 1440,
                      minutes / 60 % 24, minutes % 60);
        out << "\n"
            << Revision(n) << "\ndate\t" << date << ";\tauthor " << BenchUser
            << ";\tstate Exp;\nbranches;\nnext\t" << (n > 1 ? Revision(n - 1) : "") << ";\n";
    }
    out << "\n\ndesc\n@A file with a long history\n@\n";
    for (int n = count; n >= 1; --n) {
        out << "\n\n"
            << Revision(n) << "\nlog\n@Change number " << n
            << " of the configuration\nwith a second line of explanation\nand a third one\n@\n"
            << "text\n@" << (n == count ? "setting = value\n" : "") << "@\n";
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

    std::printf("\n%9s %11s %11s %11s %8s %11s %7s\n", "revisions", "rlog", "parser", "dialog",
                "ratio", "repaint", "rows");
    for (long size : sizes) {
        const int count = static_cast<int>(size);
        const fs::path dir = app.Root() / ("n" + std::to_string(count));
        fs::create_directories(dir / "RCS");
        WriteArchive(dir / "RCS" / "settings.conf,v", count);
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
        int rows = 0;
        double dialog = 1e30;
        double repaint = 1e30;
        for (int run = 0; run < runs; ++run) {
            std::unique_ptr<KestrowHistory> history;
            dialog = std::min(
                dialog, Seconds([&] {
                    history = std::make_unique<KestrowHistory>(
                        nullptr, FileTarget{wxString::FromUTF8(dir.string()), "settings.conf"},
                        theApp->m_settings.Tools());
                    history->Show(); // initialises the dialog, as showing it modally does
                }));
            rows = HistoryAccess::Rows(*history);
            repaint = std::min(repaint, Seconds([&] { HistoryAccess::Repaint(*history); }));
        }
        std::printf("%9d %9.1fms %9.1fms %9.1fms %7.2fx %9.1fms %7d\n", count, rlog * 1e3,
                    parser * 1e3, dialog * 1e3, dialog / rlog, repaint * 1e3, rows);
        fs::remove_all(dir);
    }
    std::printf("\nTarget: opening the dialog (rlog, reading its log, filling the list) within\n"
                "2 times rlog alone. The repaint of the visible rows follows in the event loop.\n");

    return 0;
}
