// The check: every file of the places read as the status reads them (those
// of other machines by their agents, at once), the counts held against
// their ranges; the changed files named as diff names them.

#include "CheckCommand.h"

#include "CliText.h"
#include "DiffWriter.h"
#include "ListedPaths.h"
#include "PlaceElsewhere.h"
#include "PlaceRuns.h"
#include "WorkingDiff.h"

#include <wx/intl.h>

#include <getopt.h>

namespace {

// The changed files a check names below its first line.
const size_t NamedFiles = 20;

// Numbered from 1000, above every character, so that what getopt_long returns and leaves in optopt
// cannot be mistaken for a short option. OptionRefusal is given the first of them as its bound:
// what lies below it is named as a letter.
enum LongOnly
{
    OptionLockedWarning = 1000,
    OptionLockedCritical,
};

// The flag field is null in each row, so getopt_long returns the last field, and --warning and -w
// both arrive as 'w'. A letter here needs its match in the short string ParseCheckRequest passes;
// the zeroed row ends the table.
const struct option CheckOptions[] = {
    {"recursive", no_argument, nullptr, 'r'},
    {"warning", required_argument, nullptr, 'w'},
    {"critical", required_argument, nullptr, 'c'},
    {"locked-warn", required_argument, nullptr, OptionLockedWarning},
    {"locked-crit", required_argument, nullptr, OptionLockedCritical},
    {"help", no_argument, nullptr, 'h'},
    {nullptr, 0, nullptr, 0},
};

// RunCheck keeps one of these for the whole check, and each place elsewhere fills its own, merged
// by Add. named stops growing at NamedFiles while changed goes on, so named.size() is never above
// changed.
struct Counts
{
    size_t changed = 0;
    size_t locked = 0; // by someone else
    size_t unversioned = 0;
    size_t failures = 0;
    std::vector<std::string> named; // the first changed files' paths

    // Adds a place's counts read after these.
    void Add(const Counts& more)
    {
        changed += more.changed;
        locked += more.locked;
        unversioned += more.unversioned;
        failures += more.failures;
        // Paths past the limit are dropped here, but their files are already in changed: 15 named
        // files joined by 10 more leave 20 names and a count of 25, and Report then writes "and 5
        // more".
        for (const std::string& path : more.named)
            if (named.size() < NamedFiles)
                named.push_back(path);
    }
};

const char* StateWord(int state)
{
    static const char* const words[] = {"OK", "WARNING", "CRITICAL", "UNKNOWN"};
    return words[state];
}

// Critical is tried before warning, so a count that both ranges alert on is critical, and one
// failure is critical whatever the ranges say. CheckUnknown never comes from here: RunCheck
// returns it through RefuseCheck.
int StateOf(const CheckRequest& request, const Counts& counts)
{
    const double changed = static_cast<double>(counts.changed);
    const double locked = static_cast<double>(counts.locked);
    if (counts.failures > 0 || Alerts(request.changedCritical, changed) ||
        Alerts(request.lockedCritical, locked))
        return CheckCritical;
    if (Alerts(request.changedWarning, changed) || Alerts(request.lockedWarning, locked))
        return CheckWarning;
    return CheckOk;
}

std::string Count(size_t count)
{
    return std::to_string(count);
}

// "label=value;warning;critical;0;", as the monitoring systems graph it.
std::string Performance(const char* label, size_t value, const std::string& warning = "",
                        const std::string& critical = "")
{
    // The fields after the value are warning, critical, minimum and maximum; the maximum is left
    // empty. A value of 3 with warning "0" and no critical gives "changed=3;0;;0;".
    return std::string(label) + "=" + Count(value) + ";" + warning + ";" + critical + ";0;";
}

std::string Summary(const Counts& counts)
{
    std::string summary =
        Filled(wxPLURAL("%s file changed", "%s files changed", counts.changed),
               {Count(counts.changed)}) +
        ", " +
        Filled(wxPLURAL("%s locked by others", "%s locked by others", counts.locked),
               {Count(counts.locked)});
    if (counts.failures > 0)
        summary +=
            ", " + Filled(wxPLURAL("%s cannot be read", "%s cannot be read", counts.failures),
                          {Count(counts.failures)});
    return summary;
}

void Report(const CheckRequest& request, const Counts& counts, FILE* out)
{
    const int state = StateOf(request, counts);
    std::string text = std::string("RCS ") + StateWord(state) + " - " + Summary(counts) + " | " +
                       Performance("changed", counts.changed, request.changedWarning.text,
                                   request.changedCritical.text) +
                       " " +
                       Performance("locked", counts.locked, request.lockedWarning.text,
                                   request.lockedCritical.text) +
                       " " + Performance("unversioned", counts.unversioned) + " " +
                       Performance("failures", counts.failures) + "\n";
    for (const std::string& path : counts.named)
        text += path + "\n";
    if (counts.changed > counts.named.size())
        text += Filled(_("and %s more"), {Count(counts.changed - counts.named.size())}) + "\n";
    std::fputs(text.c_str(), out);
}

// An unreadable row counts as a failure and nothing else. The other counts are independent: a
// changed file locked by someone else adds to both locked and changed.
void CountRow(const std::string& shown, const FileRow& row, Counts& counts)
{
    if (row.unreadable) {
        ++counts.failures;
        return;
    }
    if (row.status & STATUS_NOT_VERSIONED)
        ++counts.unversioned;
    if (row.status & STATUS_LOCKED_BY_SOMEONE_ELSE)
        ++counts.locked;
    if (!WorkingFileDiffers(row))
        return;
    if (counts.named.size() < NamedFiles)
        counts.named.push_back(DiffPathName(shown));
    ++counts.changed;
}

// Reads a range option's value; "" when it is one, else the refusal.
std::string TakeRange(const char* option, const char* text, PluginRange& range)
{
    if (ParsePluginRange(text, range) && *text)
        return std::string();
    return Filled(_("the range %s of %s does not parse"), {text, option});
}

} // namespace

wxString CheckUsage()
{
    return _("Usage: kestrow-cli check [OPTION]... [PATH]...\n"
             "Checks the files of each PATH (a folder, or a file; the current folder when\n"
             "none is given) as the Monitoring Plugins do: a line with the state and\n"
             "performance data, then the changed files. A PATH of another machine,\n"
             "HOST:/path, USER@HOST:/path or ssh://[USER@]HOST[:PORT]/path, is read there,\n"
             "reached through ssh; one of root's, sudo:/path, through sudo.\n"
             "\n"
             "  -r, --recursive          every file in the folders below too\n"
             "  -w, --warning=RANGE      warning when the changed files are outside RANGE\n"
             "                           (0: any changed file)\n"
             "  -c, --critical=RANGE     critical when the changed files are outside RANGE\n"
             "      --locked-warn=RANGE  warning when the files locked by others are\n"
             "                           outside RANGE\n"
             "      --locked-crit=RANGE  critical when the files locked by others are\n"
             "                           outside RANGE\n"
             "  -h, --help               show this help and exit\n"
             "\n"
             "RANGE as the Monitoring Plugins write it: 10 (outside 0 to 10), 10: (below\n"
             "10), ~:10 (above 10), 10:20 (outside 10 to 20), @10:20 (inside 10 to 20).\n"
             "An archive or a folder that cannot be read is critical; a PATH that cannot be\n"
             "reached is unknown.\n"
             "Exit status: 0 OK, 1 WARNING, 2 CRITICAL, 3 UNKNOWN.\n");
}

std::string ParseCheckRequest(int argc, char** argv, CheckRequest& request)
{
    opterr = 0;
    // Zero rather than 1 makes GNU getopt start afresh, dropping any state left by an earlier scan
    // of other words.
    optind = 0;
    // Set before the options are read, so that -w replaces it; without -w, one changed file is
    // outside 0 to 0 and warns.
    ParsePluginRange("0", request.changedWarning);
    int option;
    // The scan ends at the first refusal, even after -h. An option with a required value fails
    // only when that value is missing, which is how the test of optopt in the last branch tells
    // this from an unknown option.
    while ((option = getopt_long(argc, argv, "rw:c:h", CheckOptions, nullptr)) != -1) {
        std::string refusal;
        if (option == 'r')
            request.recursive = true;
        else if (option == 'h')
            request.help = true;
        else if (option == 'w')
            refusal = TakeRange("-w", optarg, request.changedWarning);
        else if (option == 'c')
            refusal = TakeRange("-c", optarg, request.changedCritical);
        else if (option == OptionLockedWarning)
            refusal = TakeRange("--locked-warn", optarg, request.lockedWarning);
        else if (option == OptionLockedCritical)
            refusal = TakeRange("--locked-crit", optarg, request.lockedCritical);
        else
            return OptionRefusal(argv, OptionLockedWarning,
                                 optopt == 'w' || optopt == 'c' || optopt == OptionLockedWarning ||
                                     optopt == OptionLockedCritical);
        if (!refusal.empty())
            return refusal;
    }
    // Unless POSIXLY_CORRECT is set, GNU getopt_long has by now moved the words that are not
    // options to the end, so the paths start at optind even for "check dir -r".
    return TakePaths(argc, argv, optind, request.paths);
}

int RefuseCheck(const std::string& refusal, FILE* out, FILE*)
{
    std::fprintf(out, "RCS UNKNOWN - %s\n", refusal.c_str());
    return CheckUnknown;
}

namespace {

// The steps that count a place's rows, its paths shown after prefix.
RowSteps CountingSteps(Counts& counts, const std::string& prefix)
{
    // The steps hold counts by reference, so it must outlive them; prefix is copied into the one
    // that needs it.
    RowSteps steps;
    steps.row = [&counts, prefix](const std::string& shown, const std::string&,
                                  const FileRow& row) { CountRow(prefix + shown, row, counts); };
    steps.unreadableFolder = [&counts](const std::string&, int) { ++counts.failures; };
    steps.refused = [&counts](const std::string&) { ++counts.failures; };
    return steps;
}

// Counts the rows of a place elsewhere; "" when it could be read whole,
// else why not.
std::string CountElsewhere(const CheckRequest& request, const CommandPlace& place, Counts& counts)
{
    // Walk comes only after Reach has succeeded. If Walk breaks off, the rows already handed to
    // the steps stay in counts, and its reason is returned so that RunCheck does not report on
    // them.
    PlaceElsewhere elsewhere(place);
    const std::string unreached = elsewhere.Reach();
    if (!unreached.empty())
        return unreached;
    return elsewhere.Walk(request.recursive, CountingSteps(counts, place.ShownPrefix()));
}

} // namespace

int RunCheck(const CheckRequest& request, FILE* out, FILE* err)
{
    const std::vector<CommandPlace> places = PlacesOf(request.paths);
    std::vector<ListedPath> here;
    // The paths on this machine are checked before anything is read, so a bad one makes the result
    // unknown without reaching another machine. here has an entry for each place, so the two lists
    // share their indexes.
    const std::string problem = CheckPlacesHere(places, here);
    if (!problem.empty())
        return RefuseCheck(problem, out, err);
    Counts counts;
    std::string unknown; // why the first place that could not be read whole could not
    ReadPlaces(
        places, DefaultJobs,
        [&](size_t place) {
            WalkListedPaths({here[place]}, request.recursive, CountingSteps(counts, std::string()));
        },
        [&](size_t place, PlaceSteps& steps) {
            // Counted apart and merged only in the step given to Hand. read and why are captured
            // by value because they end with this function, while counts and unknown belong to
            // RunCheck.
            Counts read;
            const std::string why = CountElsewhere(request, places[place], read);
            steps.Hand([&counts, &unknown, read, why] {
                counts.Add(read);
                if (unknown.empty())
                    unknown = why;
            });
        });
    // A place that could not be read whole outranks what was counted: even with changed or
    // unreadable files in other places the result is unknown, as the counts would be partial.
    if (!unknown.empty())
        return RefuseCheck(unknown, out, err);
    Report(request, counts, out);
    return StateOf(request, counts);
}
