// The diff of a tree: the paths checked, each folder walked as the status
// walks it, and each changed file compared where it is, as it is read.

#include "DiffCommand.h"

#include "CliText.h"
#include "ListedPaths.h"
#include "RowStatus.h"

#include <wx/intl.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <getopt.h>

namespace {

enum LongOnly
{
    OptionStat = 1000,
    OptionNameOnly,
};

const struct option DiffOptions[] = {
    {"recursive", no_argument, nullptr, 'r'},
    {"stat", no_argument, nullptr, OptionStat},
    {"name-only", no_argument, nullptr, OptionNameOnly},
    {"unified", required_argument, nullptr, 'U'},
    {"help", no_argument, nullptr, 'h'},
    {nullptr, 0, nullptr, 0},
};

// A count of context lines: digits alone.
bool ReadContext(const char* text, size_t& context)
{
    if (!*text || std::string(text).find_first_not_of("0123456789") != std::string::npos)
        return false;
    errno = 0;
    const unsigned long long value = std::strtoull(text, nullptr, 10);
    if (errno == ERANGE || value > INT_MAX)
        return false;
    context = static_cast<size_t>(value);
    return true;
}

// Why an archive or a working file could not be compared, as the status
// says it of a row that cannot be read.
std::string FailureReason(const FileRow& row, const WorkingDiff& diff)
{
    FileRow failed = row;
    failed.unreadable = true;
    failed.problem = diff.problem;
    failed.problemErrno = diff.problemErrno;
    if (!diff.revision.empty())
        failed.head = diff.revision;
    return std::string(StatusReason(failed).utf8_str());
}

class Comparison
{
public:
    Comparison(const DiffRequest& request, FILE* out, FILE* err)
        : m_request(request), m_writer(request.form, out), m_err(err)
    {}

    void Compare(const std::vector<ListedPath>& paths)
    {
        RowSteps steps;
        steps.row = [this](const std::string& shown, const std::string& dir, const FileRow& row) {
            Take(shown, dir, row);
        };
        steps.unreadableFolder = [this](const std::string& shown, int error) {
            Trouble(Filled(_("cannot read the folder %s"), {Problem(shown, error)}));
        };
        WalkListedPaths(paths, m_request.recursive, steps);
    }

    void Trouble(const std::string& line)
    {
        m_writer.Flush();
        SayError(m_err, line);
        m_trouble = true;
    }

    int ExitStatus()
    {
        m_writer.Finish();
        return m_trouble ? 2 : m_differs ? 1 : 0;
    }

private:
    void Take(const std::string& shown, const std::string& dir, const FileRow& row)
    {
        if (row.unreadable) {
            Trouble(Filled(_("cannot read the archive of %s: %s"),
                           {shown, std::string(StatusReason(row).utf8_str())}));
            return;
        }
        if (!WorkingFileDiffers(row))
            return;
        if (m_request.form == DiffForm::NamesOnly) {
            m_writer.Write(shown, WorkingDiff());
            m_differs = true;
            return;
        }
        const WorkingDiff diff = DiffWorkingFile(dir, row, m_request.context);
        if (diff.kind == WorkingDiff::Kind::Failed) {
            Trouble(Filled(_("cannot compare %s: %s"), {shown, FailureReason(row, diff)}));
            return;
        }
        if (diff.kind == WorkingDiff::Kind::Same)
            return;
        m_writer.Write(shown, diff);
        m_differs = true;
    }

    const DiffRequest& m_request;
    DiffWriter m_writer;
    FILE* m_err;
    bool m_differs = false;
    bool m_trouble = false;
};

} // namespace

wxString DiffUsage()
{
    return _("Usage: kestrow-cli diff [OPTION]... [PATH]...\n"
             "Shows how each changed file of each PATH (a folder, or a file; the current\n"
             "folder when none is given) differs from the revision co checks out, as\n"
             "unified diffs that patch -R takes back.\n"
             "\n"
             "  -r, --recursive    every file in the folders below too\n"
             "      --stat         a line per file with its lines added and removed, and a\n"
             "                     total, as diffstat writes them (in English)\n"
             "      --name-only    only the paths of the changed files\n"
             "  -U, --unified=N    N lines of context around each change (3)\n"
             "  -h, --help         show this help and exit\n"
             "\n"
             "Exit status: 0 when no file differs, 1 when one does, 2 after trouble.\n");
}

std::string ParseDiffRequest(int argc, char** argv, DiffRequest& request)
{
    opterr = 0;
    optind = 0;
    bool stat = false;
    bool namesOnly = false;
    int option;
    while ((option = getopt_long(argc, argv, "rU:h", DiffOptions, nullptr)) != -1) {
        if (option == 'r')
            request.recursive = true;
        else if (option == 'h')
            request.help = true;
        else if (option == OptionStat)
            stat = true;
        else if (option == OptionNameOnly)
            namesOnly = true;
        else if (option == 'U') {
            if (!ReadContext(optarg, request.context))
                return Filled(_("the number of context lines %s is not a number"), {optarg});
        } else
            return OptionRefusal(argv, OptionStat, optopt == 'U');
    }
    if (stat && namesOnly)
        return Filled(_("give --stat or --name-only, not both"), {});
    request.form = stat ? DiffForm::Stat : namesOnly ? DiffForm::NamesOnly : DiffForm::Patch;
    return TakePaths(argc, argv, optind, request.paths);
}

int RunDiff(const DiffRequest& request, FILE* out, FILE* err)
{
    const std::string address = FirstAddress(request.paths);
    if (!address.empty()) {
        SayError(err, Filled(_("%s names a folder on another machine; diff compares the files "
                               "of this machine only (write ./%s for a file of that name here)"),
                             {address, address}));
        return 2;
    }
    Comparison comparison(request, out, err);
    std::vector<ListedPath> paths;
    for (const std::string& problem : CheckEachPath(request.paths, paths))
        comparison.Trouble(problem);
    comparison.Compare(paths);
    return comparison.ExitStatus();
}
