// The status listing: the paths of this machine checked first, then each
// place's folders walked and its rows written as they are read, nothing of
// the tree held; the places elsewhere read at once, each through its agent.

#include "StatusCommand.h"

#include "CliText.h"
#include "ListedPaths.h"
#include "PlaceElsewhere.h"
#include "PlaceRuns.h"

#include <wx/intl.h>

#include <getopt.h>

namespace {

// Turns the words after status into a request and carries it out. The parser folds options into
// one filter, one format and a list of paths, and refuses combinations that contradict each other.
// The run then gives each place a Listing of its own, whose callbacks pass rows through the filter
// to a writer and turn problems into messages. Two flags, whether a row was written and whether
// something failed, travel back from each Listing and are merged into the exit status.
enum LongOnly
{
    // Starts above any character code, so that these values cannot collide with 'r', 'z' and 'h',
    // or with the '?' getopt_long returns for a bad option.
    OptionJson = 1000,
    OptionChanged,
    OptionLocked,
    OptionMine,
    OptionOthers,
    OptionUnversioned,
    OptionVersioned,
    OptionExitCode,
    OptionPlaces,
    OptionJobs,
};

// A null flag field makes getopt_long return the last field, which the parser compares with. The
// entry of zeros ends the table and has to stay last. -z has no long name, so it appears only in
// the parser's short option string.
const struct option StatusOptions[] = {
    {"recursive", no_argument, nullptr, 'r'},
    {"json", no_argument, nullptr, OptionJson},
    {"changed", no_argument, nullptr, OptionChanged},
    {"locked", no_argument, nullptr, OptionLocked},
    {"mine", no_argument, nullptr, OptionMine},
    {"others", no_argument, nullptr, OptionOthers},
    {"unversioned", no_argument, nullptr, OptionUnversioned},
    {"versioned", no_argument, nullptr, OptionVersioned},
    {"exit-code", no_argument, nullptr, OptionExitCode},
    {"places", required_argument, nullptr, OptionPlaces},
    {"jobs", required_argument, nullptr, OptionJobs},
    {"help", no_argument, nullptr, 'h'},
    {nullptr, 0, nullptr, 0},
};

// Returns false, with filter left unset, for whatever is not a filter option; the parser relies on
// this to send unknown options on to its refusal.
bool FilterOf(int option, FileFilter& filter)
{
    switch (option) {
    case OptionChanged:
        filter = FileFilter::Changed;
        return true;
    case OptionLocked:
        filter = FileFilter::Locked;
        return true;
    case OptionMine:
        filter = FileFilter::LockedByMe;
        return true;
    case OptionOthers:
        filter = FileFilter::LockedByOthers;
        return true;
    case OptionUnversioned:
        filter = FileFilter::NotVersioned;
        return true;
    case OptionVersioned:
        filter = FileFilter::Versioned;
        return true;
    default:
        return false;
    }
}

// The listing of one place, written as it is read.
class Listing
{
public:
    // The writer's callback keeps a reference to output and its own copy of whether the format is
    // Plain, so output must outlive the Listing.
    Listing(const StatusRequest& request, const CommandPlace& place, PlaceOutput& output)
        : m_request(request), m_prefix(place.ShownPrefix()), m_output(output),
          m_writer(request.format, {place.given, m_prefix},
                   [&output, shown = request.format == RowFormat::Plain](std::string text) {
                       output.Write(std::move(text), shown);
                   })
    {}

    void ListHere(const ListedPath& path) { WalkListedPaths({path}, m_request.recursive, Steps()); }

    void ListElsewhere(PlaceElsewhere& place)
    {
        // An empty string means success, here and from Walk. A place that is not reached is never
        // walked, and its reason becomes the failure.
        const std::string unreached = place.Reach();
        if (!unreached.empty())
            return Fail(unreached);
        const std::string broken = place.Walk(m_request.recursive, Steps());
        if (!broken.empty())
            Fail(broken);
    }

    // Hands what is written so far over, once the place is read.
    void Finish() { m_writer.Flush(); }

    bool Listed() const { return m_listed; }
    bool Failed() const { return m_failed; }

private:
    // The callbacks hold this, so they may be used only while the Listing exists and stays where
    // it is. Both kinds of walk get the same ones, so a file here and one elsewhere are filtered
    // and counted alike.
    RowSteps Steps()
    {
        RowSteps steps;
        steps.row = [this](const std::string& shown, const std::string&, const FileRow& row) {
            Write(shown, row);
        };
        steps.folderDone = [this] { m_writer.FlushIfDue(); };
        steps.unreadableFolder = [this](const std::string& shown, int error) {
            // The prefix is added by hand because this message bypasses the writer, which was
            // given the prefix at construction; rows are passed to it without one.
            Fail(Filled(_("cannot read the folder %s"), {Problem(m_prefix + shown, error)}));
        };
        steps.refused = [this](const std::string& sentence) { Fail(sentence); };
        return steps;
    }

    void Write(const std::string& shownPath, const FileRow& row)
    {
        // A filtered row does not count as listed: with --changed, a tree of 50 unchanged files
        // leaves m_listed false, and --exit-code then gives 0.
        if (!Shows(m_request.filter, row))
            return;
        m_writer.Write(shownPath, row);
        m_listed = true;
    }

    // What could not be read (a folder of the tree, a place): named as
    // the listing names its files, and the rest listed.
    void Fail(const std::string& line)
    {
        // Rows still held by the writer go out first, so that the message follows the files read
        // before the problem.
        m_writer.Flush();
        m_output.Say(line);
        m_failed = true;
    }

    const StatusRequest& m_request;
    // Declared before m_writer because members are initialised in this order and the writer's
    // construction reads it.
    const std::string m_prefix;
    PlaceOutput& m_output;
    RowWriter m_writer;
    bool m_listed = false;
    bool m_failed = false;
};

} // namespace

wxString StatusUsage()
{
    return _("Usage: kestrow-cli status [OPTION]... [PATH]...\n"
             "Lists the files of each PATH (a folder, or a file; the current folder when\n"
             "none is given) with their state, revision and lock holder. A PATH of another\n"
             "machine, HOST:/path, USER@HOST:/path or ssh://[USER@]HOST[:PORT]/path, is\n"
             "reached through ssh; one of root's, sudo:/path, through sudo.\n"
             "\n"
             "  -r, --recursive    every file in the folders below too\n"
             "      --json         a JSON object per file, in English\n"
             "  -z                 tab-separated fields, each file ended by a NUL byte,\n"
             "                     in English\n"
             "      --changed      only locally changed, updated and missing files\n"
             "      --locked       only files locked by anyone\n"
             "      --mine         only files locked by you\n"
             "      --others       only files locked by someone else\n"
             "      --unversioned  only files without an archive\n"
             "      --versioned    only files with an archive\n"
             "      --exit-code    exit with 1 when a file is listed, 0 when none is\n"
             "      --places=FILE  the places listed in FILE too, one a line (- for\n"
             "                     standard input)\n"
             "      --jobs=N       read at most N places of other machines at once (32)\n"
             "  -h, --help         show this help and exit\n");
}

// The request is filled in as the words are read, so after a refusal it may be half changed. Help
// does not end the reading: a bad option after -h is still refused.
std::string ParseStatusRequest(int argc, char** argv, StatusRequest& request)
{
    // Keeps getopt_long from printing messages of its own; the refusal is returned to the caller
    // instead.
    opterr = 0;
    // Zero rather than 1 has the GNU getopt_long start afresh, whatever an earlier scan left
    // behind.
    optind = 0;
    bool filtered = false;
    bool nul = false;
    int option;
    while ((option = getopt_long(argc, argv, "rzh", StatusOptions, nullptr)) != -1) {
        FileFilter filter;
        if (option == 'r')
            request.recursive = true;
        else if (option == 'z')
            nul = true;
        else if (option == 'h')
            request.help = true;
        else if (option == OptionJson)
            request.format = RowFormat::Json;
        else if (option == OptionExitCode)
            request.exitCode = true;
        else if (option == OptionPlaces) {
            if (std::string refusal = ReadPlacesFile(optarg, request.paths); !refusal.empty())
                return refusal;
        } else if (option == OptionJobs) {
            if (std::string refusal = TakeJobs(optarg, request.jobs); !refusal.empty())
                return refusal;
        } else if (FilterOf(option, filter)) {
            // The same filter given twice is accepted, while --mine --locked is refused. The flag
            // tells a filter that was given from the default.
            if (filtered && filter != request.filter)
                return Filled(_("give one of --changed, --locked, --mine, --others, "
                                "--unversioned and --versioned"),
                              {});
            filtered = true;
            request.filter = filter;
        } else
            return OptionRefusal(argv, OptionJson, optopt == OptionPlaces || optopt == OptionJobs);
    }
    // Looked at after the loop, so that -z --json and --json -z are refused alike; setting the
    // format at once for -z would let the later word win.
    if (nul && request.format == RowFormat::Json)
        return Filled(_("give --json or -z, not both"), {});
    if (nul)
        request.format = RowFormat::Nul;
    // By now getopt_long has moved the words that are not options to the end, and optind is the
    // first of them. Taking them last puts them after the paths read from --places.
    return TakePaths(argc, argv, optind, request.paths);
}

int RunStatus(const StatusRequest& request, FILE* out, FILE* err)
{
    const std::vector<CommandPlace> places = PlacesOf(request.paths);
    std::vector<ListedPath> here;
    // Comes before any reading, so that a bad path on this machine ends the run with no row
    // written.
    const std::string problem = CheckPlacesHere(places, here);
    if (!problem.empty()) {
        SayError(err, problem);
        return 2;
    }
    bool listed = false;
    bool failed = false;
    // Merges with "or", so a later place without rows or problems cannot clear what an earlier one
    // set. The flags are plain bools without a lock, so calls must not overlap.
    const auto tell = [&listed, &failed](bool placeListed, bool placeFailed) {
        listed = listed || placeListed;
        failed = failed || placeFailed;
    };
    ReadPlaces(
        places, request.jobs,
        [&](size_t place) {
            PlaceOutput output(out, err);
            Listing listing(request, places[place], output);
            // Indexed with the place's number among all places, so here has to stay aligned with
            // places.
            listing.ListHere(here[place]);
            listing.Finish();
            tell(listing.Listed(), listing.Failed());
        },
        [&](size_t place, PlaceSteps& steps) {
            PlaceOutput output(out, err, &steps);
            Listing listing(request, places[place], output);
            PlaceElsewhere elsewhere(places[place]);
            listing.ListElsewhere(elsewhere);
            listing.Finish();
            // Handed over after Finish rather than called directly, as places elsewhere are read
            // at the same time. The two results are copied into the step, which therefore does not
            // depend on listing still existing when it runs.
            steps.Hand([&tell, placeListed = listing.Listed(), placeFailed = listing.Failed()] {
                tell(placeListed, placeFailed);
            });
        });
    // Failure outranks the answer of --exit-code: one file listed and one unreadable folder give
    // 2, not 1, so a script never takes a partial listing for a complete one.
    if (failed)
        return 2;
    return request.exitCode && listed ? 1 : 0;
}
