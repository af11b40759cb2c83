// How long annotating a long-lived file takes: the computation alone next to
// rcs-blame's `blame` on the same archive, and the annotate window from its
// opening to its first paint. Needs an X display: run it under xvfb-run.
// The archive holds 2,000 lines and 1,000 revisions (or the revisions
// given); the head and the revision 500 steps down are annotated.

#include "Annotate.h"
#include "BenchApp.h"
#include "Corpus.h"
#include "KestrowAnnotations.h"
#include "KestrowApp.h"
#include "Process.h"

#include <wx/app.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

const int LineCount = 2000;

std::string Revision(int n)
{
    return "1." + std::to_string(n);
}

// The line that revision n rewrites, spread over the file.
int ChangedLine(int n)
{
    return static_cast<int>((n * 7919L) % LineCount);
}

std::string LineText(int line, int revision)
{
    return "option_" + std::to_string(line) + " = " + std::to_string(revision);
}

// An archive whose revision n rewrites one line and, every tenth revision,
// the next one too; written directly, since checking in a thousand
// revisions takes longer than the whole measurement.
void WriteArchive(const fs::path& archive, int count)
{
    std::vector<std::vector<std::string>> texts(count + 1);
    texts[1].resize(LineCount);
    for (int line = 0; line < LineCount; ++line)
        texts[1][line] = LineText(line, 1);
    for (int n = 2; n <= count; ++n) {
        texts[n] = texts[n - 1];
        texts[n][ChangedLine(n)] = LineText(ChangedLine(n), n);
        if (n % 10 == 0)
            texts[n][(ChangedLine(n) + 1) % LineCount] = LineText(ChangedLine(n) + 1, n);
    }

    std::ofstream out(archive);
    out << "head\t" << Revision(count) << ";\naccess;\nsymbols;\nlocks; strict;\n"
        << "comment\t@# @;\n\n";
    for (int n = count; n >= 1; --n) {
        const int minutes = n - 1;
        char date[32];
        std::snprintf(date, sizeof date, "2020.01.%02d.%02d.%02d.00", 1 + minutes / 1440,
                      minutes / 60 % 24, minutes % 60);
        out << "\n"
            << Revision(n) << "\ndate\t" << date << ";\tauthor admin" << n % 3
            << ";\tstate Exp;\nbranches;\nnext\t" << (n > 1 ? Revision(n - 1) : "") << ";\n";
    }
    out << "\n\ndesc\n@A configuration file with a long history\n@\n";
    for (int n = count; n >= 1; --n) {
        out << "\n\n" << Revision(n) << "\nlog\n@Change " << n << "\n@\ntext\n@";
        if (n == count) {
            for (const std::string& line : texts[n])
                out << line << "\n";
        } else {
            // The reverse delta that makes revision n from revision n + 1.
            for (int line = 0; line < LineCount; ++line) {
                if (texts[n][line] != texts[n + 1][line])
                    out << "d" << line + 1 << " 1\na" << line + 1 << " 1\n"
                        << texts[n][line] << "\n";
            }
        }
        out << "@\n";
    }
}

// The revision of each line as blame prints it ("1.5  (admin 01-Jan-20): text"),
// passing over the heading it writes to its error output.
std::vector<std::string> BlameRevisions(const std::string& output)
{
    std::vector<std::string> revisions;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t end = line.find(' ');
        const size_t open = line.find_first_not_of(' ', end);
        if (end != std::string::npos && open != std::string::npos && line[open] == '(')
            revisions.push_back(line.substr(0, end));
    }
    return revisions;
}

std::vector<std::string> Revisions(const std::vector<AnnotatedLine>& lines)
{
    std::vector<std::string> revisions;
    for (const AnnotatedLine& line : lines)
        revisions.push_back(line.revision);
    return revisions;
}

// From the call that opens the window to its first paint: the window's own
// event loop lets the toolkit map and draw it, then ends it.
double WindowSeconds(const fs::path& dir, const std::string& revision)
{
    KestrowAnnotations window(nullptr, {dir.string(), "settings.conf"},
                              wxString::FromUTF8(revision),
                              std::make_shared<LocalWork>(theApp->m_settings.Tools()));
    double shown = 0;
    const auto start = std::chrono::steady_clock::now();
    wxTheApp->CallAfter([&] {
        while (!window.IsShownOnScreen())
            wxTheApp->Yield(true);
        wxTheApp->Yield(true);
        window.Update();
        shown = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        window.EndModal(wxID_OK);
    });
    if (window.ShowModal() != wxID_OK)
        Fail("the annotate window did not open");
    return shown;
}

} // namespace

int main(int argc, char** argv)
{
    const BenchApp app("annotate", argv);
    const int count = static_cast<int>(BenchSizes(argc, argv, {1000}).front());
    if (count < 2)
        Fail("give at least two revisions");
    theApp->m_settings.rcsDir = "/usr/bin";

    const fs::path dir = app.Root() / "work";
    fs::create_directories(dir / "RCS");
    const std::string archive = (dir / "RCS" / "settings.conf,v").string();
    WriteArchive(archive, count);
    std::printf("\nArchive: %d lines, %d revisions, %.0f KB\n", LineCount, count,
                fs::file_size(archive) / 1024.0);

    std::printf("\n%9s %11s %11s %8s %11s %11s\n", "revision", "blame", "computed", "ratio",
                "window", "agreement");
    for (const int steps : {0, 500}) {
        const std::string revision = Revision(std::max(1, count - steps));
        std::vector<AnnotatedLine> lines;
        std::string error;
        if (!AnnotateArchive(archive, revision, lines, error))
            Fail("the archive could not be annotated: " + error);
        const ToolResult blame = RunProgram({"/usr/bin/blame", "-r" + revision, archive});
        if (blame.status != 0)
            Fail("blame refused the archive: " + blame.output.substr(0, 200));
        const bool agree = BlameRevisions(blame.output) == Revisions(lines);

        const int runs = 10;
        const double blameTime = Best(runs, [&] {
            RunProgram({"/usr/bin/blame", "-r" + revision, archive});
        });
        const double computed = Best(runs, [&] {
            std::vector<AnnotatedLine> again;
            AnnotateArchive(archive, revision, again, error);
        });
        double window = 1e30;
        for (int run = 0; run < runs; ++run)
            window = std::min(window, WindowSeconds(dir, revision));
        std::printf("%9s %9.1fms %9.1fms %7.2fx %9.1fms %11s\n", revision.c_str(), blameTime * 1e3,
                    computed * 1e3, computed / blameTime, window * 1e3,
                    agree ? "same" : "DIFFERENT");
    }
    std::printf("\nTargets: the computation within 1.5 times blame's time, the window shown\n"
                "within 300 ms.\n");
    return 0;
}
