// The diff of a tree: the paths checked, each folder walked as the status
// walks it, and each changed file compared where it is, as it is read: a
// file of another machine by the agent there, which sends the diff alone.

#include "DiffCommand.h"

#include "CliText.h"
#include "ListedPaths.h"
#include "PlaceElsewhere.h"
#include "PlaceRuns.h"
#include "RowStatus.h"

#include <wx/intl.h>

#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <getopt.h>
#include <memory>
#include <mutex>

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

// What a row of a tree asks of a diff.
enum class RowNeed
{
    Nothing,    // its working file is as co checks it out
    Unreadable, // its archive cannot be read: a trouble
    Name,       // it differs, and its name alone is written
    Diff        // it differs, and its diff is written
};

RowNeed NeedOf(const FileRow& row, DiffForm form)
{
    if (row.unreadable)
        return RowNeed::Unreadable;
    if (!WorkingFileDiffers(row))
        return RowNeed::Nothing;
    return form == DiffForm::NamesOnly ? RowNeed::Name : RowNeed::Diff;
}

// The diff of every place, written as its files come.
class Comparison
{
public:
    Comparison(const DiffRequest& request, FILE* out, FILE* err)
        : m_request(request), m_writer(request.form, out), m_err(err)
    {}

    // A row, shown as shown, whose diff, where one is wanted, diff gives.
    void Take(const std::string& shown, const FileRow& row,
              const std::function<WorkingDiff()>& diff)
    {
        switch (NeedOf(row, m_request.form)) {
        case RowNeed::Nothing:
            return;
        case RowNeed::Unreadable:
            return Trouble(Filled(_("cannot read the archive of %s: %s"),
                                  {shown, std::string(StatusReason(row).utf8_str())}));
        case RowNeed::Name:
            m_writer.Write(shown, WorkingDiff());
            m_differs = true;
            return;
        case RowNeed::Diff:
            break;
        }
        const WorkingDiff compared = diff();
        if (compared.kind == WorkingDiff::Kind::Failed)
            return Trouble(
                Filled(_("cannot compare %s: %s"), {shown, FailureReason(row, compared)}));
        if (compared.kind == WorkingDiff::Kind::Same)
            return;
        m_writer.Write(shown, compared);
        m_differs = true;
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

    const DiffRequest& Request() const { return m_request; }

private:
    const DiffRequest& m_request;
    DiffWriter m_writer;
    FILE* m_err;
    bool m_differs = false;
    bool m_trouble = false;
};

// The rows of a place here, compared as they are read.
void CompareHere(Comparison& comparison, const ListedPath& path)
{
    const size_t context = comparison.Request().context;
    RowSteps steps;
    steps.row = [&](const std::string& shown, const std::string& dir, const FileRow& row) {
        comparison.Take(shown, row, [&] { return DiffWorkingFile(dir, row, context); });
    };
    steps.unreadableFolder = [&comparison](const std::string& shown, int error) {
        comparison.Trouble(Filled(_("cannot read the folder %s"), {Problem(shown, error)}));
    };
    WalkListedPaths({path}, comparison.Request().recursive, steps);
}

// The rows of a place elsewhere that a diff needs, in their order, each
// handed over once what it needs has come: its diff is asked for as it
// is listed, while a few more are asked for meanwhile.
class DiffsElsewhere
{
public:
    DiffsElsewhere(Comparison& comparison, PlaceElsewhere& place, const std::string& prefix,
                   PlaceSteps& steps)
        : m_comparison(comparison), m_place(place), m_prefix(prefix), m_steps(steps)
    {}

    void Read()
    {
        const std::string unreached = m_place.Reach();
        if (!unreached.empty())
            return Trouble(unreached);
        RowSteps rows;
        rows.row = [this](const std::string& shown, const std::string& dir, const FileRow& row) {
            Add(shown, dir, row);
        };
        rows.unreadableFolder = [this](const std::string& shown, int error) {
            Trouble(Filled(_("cannot read the folder %s"), {Problem(m_prefix + shown, error)}));
        };
        rows.refused = [this](const std::string& sentence) { Trouble(sentence); };
        const std::string broken = m_place.Walk(m_comparison.Request().recursive, rows);
        HandOver(0);
        if (!broken.empty())
            Trouble(broken);
    }

private:
    // A row and, of one whose diff was asked for, what came back.
    struct Asked
    {
        std::string shown;
        FileRow row;
        bool over = true;
        WorkingDiff diff;
        std::string why; // no diff came: why not
    };

    // The diffs asked for and not yet come, at most.
    static constexpr size_t Waiting = 32;

    void Add(const std::string& shown, const std::string& dir, const FileRow& row)
    {
        const RowNeed need = NeedOf(row, m_comparison.Request().form);
        if (need == RowNeed::Nothing)
            return;
        auto asked = std::make_shared<Asked>();
        asked->shown = m_prefix + shown;
        asked->row = row;
        asked->over = need != RowNeed::Diff;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_asked.push_back(asked);
        }
        if (need == RowNeed::Diff)
            m_place.AskDiff(dir, row, m_comparison.Request().context,
                            [this, asked](const WorkingDiff* diff, const std::string& why) {
                                const std::lock_guard<std::mutex> lock(m_mutex);
                                asked->over = true;
                                if (diff)
                                    asked->diff = *diff;
                                asked->why = why;
                                m_came.notify_all();
                            });
        HandOver(Waiting);
    }

    // Hands over the rows at the front whose diff has come, waiting while
    // more than left are asked for.
    void HandOver(size_t left)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            while (!m_asked.empty() && m_asked.front()->over) {
                std::shared_ptr<Asked> asked = std::move(m_asked.front());
                m_asked.pop_front();
                lock.unlock();
                Hand(std::move(asked));
                lock.lock();
            }
            if (m_asked.size() <= left)
                return;
            m_came.wait(lock, [this] { return m_asked.front()->over; });
        }
    }

    void Hand(std::shared_ptr<Asked> asked)
    {
        Comparison& comparison = m_comparison;
        if (!asked->why.empty())
            return Trouble(Filled(_("cannot compare %s: %s"), {asked->shown, asked->why}));
        m_steps.Hand([&comparison, asked] {
            comparison.Take(asked->shown, asked->row, [&asked] { return asked->diff; });
        });
    }

    void Trouble(std::string line)
    {
        Comparison& comparison = m_comparison;
        m_steps.Hand([&comparison, line = std::move(line)] { comparison.Trouble(line); });
    }

    Comparison& m_comparison;
    PlaceElsewhere& m_place;
    const std::string m_prefix;
    PlaceSteps& m_steps;
    std::mutex m_mutex;
    std::condition_variable m_came;
    std::deque<std::shared_ptr<Asked>> m_asked;
};

} // namespace

wxString DiffUsage()
{
    return _("Usage: kestrow-cli diff [OPTION]... [PATH]...\n"
             "Shows how each changed file of each PATH (a folder, or a file; the current\n"
             "folder when none is given) differs from the revision co checks out, as\n"
             "unified diffs that patch -R takes back. A PATH of another machine, HOST:/path,\n"
             "USER@HOST:/path or ssh://[USER@]HOST[:PORT]/path, is compared there, reached\n"
             "through ssh; one of root's, sudo:/path, through sudo.\n"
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
    Comparison comparison(request, out, err);
    const std::vector<CommandPlace> places = PlacesOf(request.paths);
    std::vector<ListedPath> here(places.size());
    std::vector<bool> readable(places.size(), false);
    for (size_t i = 0; i < places.size(); ++i) {
        if (places[i].elsewhere)
            continue;
        if (const int error = CheckListedPath(places[i].given, places[i].current, here[i]))
            comparison.Trouble(Problem(places[i].given, error));
        else
            readable[i] = true;
    }
    ReadPlaces(
        places, DefaultJobs,
        [&](size_t place) {
            if (readable[place])
                CompareHere(comparison, here[place]);
        },
        [&](size_t place, PlaceSteps& steps) {
            PlaceElsewhere elsewhere(places[place]);
            DiffsElsewhere(comparison, elsewhere, places[place].ShownPrefix(), steps).Read();
        });
    return comparison.ExitStatus();
}
