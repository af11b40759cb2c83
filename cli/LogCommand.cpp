// The change log: the paths of this machine checked first, then every
// archive below each place read (those elsewhere by their agents, at
// once), each place's revisions grouped into change sets, and the sets of
// all written newest first.

#include "LogCommand.h"

#include "ChangeLog.h"
#include "CliText.h"
#include "JsonText.h"
#include "ListedPaths.h"
#include "PlaceElsewhere.h"
#include "PlaceRuns.h"

#include <wx/intl.h>

#include <algorithm>
#include <getopt.h>

namespace {

// The values begin above those of a char, so that they cannot clash with 'r', 'h' or the '?'
// getopt_long returns for a refused option.
enum LongOnly
{
    OptionJson = 1000,
    OptionSince,
    OptionPlaces,
    OptionJobs,
};

const struct option LogOptions[] = {
    {"recursive", no_argument, nullptr, 'r'},
    {"json", no_argument, nullptr, OptionJson},
    {"since", required_argument, nullptr, OptionSince},
    {"places", required_argument, nullptr, OptionPlaces},
    {"jobs", required_argument, nullptr, OptionJobs},
    {"help", no_argument, nullptr, 'h'},
    {nullptr, 0, nullptr, 0},
};

// The rule rlog draws between revisions, and under its last one.
const char* const SetRule = "----------------------------";
const char* const EndRule =
    "=============================================================================";

// A folder of a listed path as its files' paths show it: below a folder
// given, ending in '/' where it is that folder itself; a file's as it was
// given.
std::string ShownUnder(const ListedPath& path, const std::string& folder)
{
    // Cut from the path as given and not taken from dir, which is "./" for a bare name: "src/a.c"
    // gives "src/", "a.c" gives "".
    if (!path.folder)
        return path.given.substr(0, path.given.size() - path.name.size());
    return folder.empty() ? path.prefix : path.prefix + folder;
}

// A set and the place its files are of.
struct PlacedSet
{
    // Points into the places of RunLog, which must neither change nor go away while the set is in
    // use.
    const CommandPlace* place;
    ChangeSet set;
};

// The change log of one place.
class LogReader
{
public:
    LogReader(const LogRequest& request, const CommandPlace& place, PlaceOutput& output)
        : m_request(request), m_prefix(place.ShownPrefix()), m_output(output)
    {}

    void ReadHere(const ListedPath& path)
    {
        if (path.folder)
            ReadFolder(path);
        else
            ReadFile(path);
    }

    void ReadElsewhere(PlaceElsewhere& place)
    {
        const std::string unreached = place.Reach();
        if (!unreached.empty())
            return Fail(unreached);
        // The 0 makes Problem write the folder's path without a reason. FolderError would open a
        // folder of that name on this machine, and tell nothing of the other one.
        const std::string broken = place.ReadLog(
            m_request.recursive, Steps(place.Path(), [](const std::string&) { return 0; }));
        // What was read before the connection broke stays in the grouping, so its sets are still
        // shown.
        if (!broken.empty())
            Fail(broken);
    }

    // The change sets of what was read, newest first.
    std::vector<ChangeSet> Sets() const
    {
        std::vector<ChangeSet> sets = m_grouping.Sets();
        // The limit is put on finished sets, not on revisions: with a limit of 12:00, a set with
        // revisions at 11:58 and 12:01 is kept, as its latest one counts.
        return m_request.limited ? ChangeSetsSince(std::move(sets), m_request.since) : sets;
    }
    bool Failed() const { return m_failed; }

private:
    void ReadFile(const ListedPath& path)
    {
        std::vector<LoggedRevision> revisions;
        // A failure is noted without leaving: the revisions that did come are added all the same.
        if (!ReadFileRevisions(path.dir, path.name, revisions))
            UnreadableArchive(path.given);
        for (LoggedRevision& revision : revisions)
            revision.folder = ShownUnder(path, revision.folder);
        m_grouping.Add(std::move(revisions));
    }

    void ReadFolder(const ListedPath& path)
    {
        // The call gets the steps shared with places elsewhere, but here the reason for a refused
        // folder is found by opening it again.
        ReadChangeLog(
            path.dir,
            Steps(path,
                  [&path](const std::string& folder) { return FolderError(path.dir + folder); }),
            Readers());
    }

    // The steps of reading a log of path; folderError tells why a folder
    // of it (relative) could not be read.
    ChangeLogSteps Steps(const ListedPath& path,
                         std::function<int(const std::string& folder)> folderError)
    {
        ChangeLogSteps steps;
        steps.stopped = [] { return false; };
        steps.subfolders = m_request.recursive;
        // path is held by reference and must outlive the reading, while folderError is copied into
        // its step below, as the parameter is gone once Steps returns.
        steps.hand = [this, &path](std::vector<LoggedRevision> read) {
            // The folders are rewritten before the revisions are grouped, so the files of each set
            // already carry the paths they are shown under.
            for (LoggedRevision& revision : read)
                revision.folder = ShownUnder(path, revision.folder);
            m_grouping.Add(std::move(read));
        };
        steps.unreadableFolder = [this, &path, folderError](const std::string& folder) {
            Fail(Filled(_("cannot read the folder %s"),
                        {Problem(m_prefix + ShownFolder(path, folder), folderError(folder))}));
        };
        steps.unreadableArchive = [this, &path](const std::string& file, const std::string&) {
            // The empty folder gives the start of the listed path alone, and file follows it:
            // "src/" and "lib/a.c" read "src/lib/a.c".
            UnreadableArchive(ShownUnder(path, std::string()) + file);
        };
        return steps;
    }

    void UnreadableArchive(const std::string& file)
    {
        // The place's prefix is added here, so callers pass the path without it.
        Fail(Filled(_("cannot read the archive of %s"), {m_prefix + file}));
    }

    // Says the line and marks the place as failed without stopping the reading; RunLog turns the
    // mark into exit status 2.
    void Fail(const std::string& line)
    {
        m_output.Say(line);
        m_failed = true;
    }

    const LogRequest& m_request;
    const std::string m_prefix;
    PlaceOutput& m_output;
    ChangeSetGrouping m_grouping;
    bool m_failed = false;
};

void WriteJson(const PlacedSet& placed, std::string& out)
{
    const ChangeSet& set = placed.set;
    out += "{\"place\":";
    AppendJsonString(out, placed.place->given);
    // The date needs no escaping, as its format yields only digits and fixed signs; the texts go
    // through AppendJsonString, since a message may hold quotes and line breaks.
    out += ",\"date\":\"" + UtcText(set.latest, "%Y-%m-%dT%H:%M:%SZ") + "\",\"author\":";
    AppendJsonString(out, set.author);
    out += ",\"message\":";
    AppendJsonString(out, set.message);
    out += ",\"files\":[";
    for (size_t i = 0; i < set.files.size(); ++i) {
        out += i ? ",{\"place\":" : "{\"place\":";
        // Each file repeats its place, and its path is written without the prefix that the plain
        // form puts before it.
        AppendJsonString(out, placed.place->given);
        out += ",\"path\":";
        AppendJsonString(out, set.files[i].Path());
        out += ",\"revision\":";
        AppendJsonString(out, set.files[i].revision);
        out += "}";
    }
    // The line break makes each set a line of its own, so a reader can take the output line by
    // line.
    out += "]}\n";
}

// As rlog writes a revision: a rule, a line of facts, the message; then
// the set's files, a revision and a path a line.
void WritePlain(const PlacedSet& placed, std::string& out)
{
    const ChangeSet& set = placed.set;
    const std::string prefix = placed.place->ShownPrefix();
    out += SetRule;
    out += "\ndate: " + UtcText(set.latest, "%Y/%m/%d %H:%M:%S") + ";  author: " + set.author +
           ";  files: " + std::to_string(set.files.size()) + "\n" + set.message + "\n";
    for (const LoggedRevision& file : set.files)
        out += "  " + file.revision + "  " + prefix + file.Path() + "\n";
}

// JSON goes byte for byte; the plain form as WriteShown writes it.
void Write(const std::vector<PlacedSet>& sets, bool json, FILE* out)
{
    std::string text;
    const auto write = [json, out](const std::string& part) {
        if (json)
            std::fwrite(part.data(), 1, part.size(), out);
        else
            WriteShown(out, part);
    };
    for (const PlacedSet& set : sets) {
        if (json)
            WriteJson(set, text);
        else
            WritePlain(set, text);
        // Looked at between sets, so each part handed on ends where a set ends, and the text held
        // stays near 64 KiB unless one set is larger.
        if (text.size() >= 65536) {
            write(text);
            text.clear();
        }
    }
    // The closing rule comes once, after the last set. With no sets neither form adds any text.
    if (!json && !sets.empty())
        text += std::string(EndRule) + "\n";
    write(text);
    std::fflush(out);
}

} // namespace

wxString LogUsage()
{
    // The 32 named for --jobs is typed into the text, so it has to be changed by hand together
    // with DefaultJobs.
    return _("Usage: kestrow-cli log [OPTION]... [PATH]...\n"
             "Shows what changed in each PATH (a folder, or a file; the current folder when\n"
             "none is given): the revisions of its archives as change sets, a set for the\n"
             "revisions that one author checked in within five minutes with one message,\n"
             "newest first. A PATH of another machine, HOST:/path, USER@HOST:/path or\n"
             "ssh://[USER@]HOST[:PORT]/path, is reached through ssh; one of root's,\n"
             "sudo:/path, through sudo. A set holds the files of one PATH.\n"
             "\n"
             "  -r, --recursive  the archives in the folders below too\n"
             "      --json       a JSON object per change set\n"
             "      --since=TIME only the sets whose latest revision is at or after TIME,\n"
             "                   YYYY-MM-DD, YYYY-MM-DDTHH:MM or YYYY-MM-DDTHH:MM:SS, in UTC\n"
             "      --places=FILE\n"
             "                   the places listed in FILE too, one a line (- for standard\n"
             "                   input)\n"
             "      --jobs=N     read at most N places of other machines at once (32)\n"
             "  -h, --help       show this help and exit\n");
}

std::string ParseLogRequest(int argc, char** argv, LogRequest& request)
{
    // getopt_long prints nothing itself, as the reason for a refusal is returned to the caller. An
    // optind of 0 makes glibc start afresh, whatever was parsed before in this process.
    opterr = 0;
    optind = 0;
    int option;
    while ((option = getopt_long(argc, argv, "rh", LogOptions, nullptr)) != -1) {
        if (option == 'r')
            request.recursive = true;
        else if (option == 'h')
            request.help = true;
        else if (option == OptionJson)
            request.json = true;
        else if (option == OptionSince) {
            if (!ParseUtcTime(optarg, request.since))
                return Filled(_("--since takes YYYY-MM-DD, YYYY-MM-DDTHH:MM or "
                                "YYYY-MM-DDTHH:MM:SS, not %s"),
                              {optarg});
            // Tells Sets that since holds a time. When the option is repeated, the last time
            // counts.
            request.limited = true;
        } else if (option == OptionPlaces) {
            // The file is read as soon as its option is met, while the paths of the command line
            // are taken after the loop. So the listed places come first, wherever the option
            // stands, and they alone are read when no path is given.
            if (std::string refusal = ReadPlacesFile(optarg, request.paths); !refusal.empty())
                return refusal;
        } else if (option == OptionJobs) {
            if (std::string refusal = TakeJobs(optarg, request.jobs); !refusal.empty())
                return refusal;
        } else
            return OptionRefusal(argv, OptionJson,
                                 optopt == OptionSince || optopt == OptionPlaces ||
                                     optopt == OptionJobs);
    }
    return TakePaths(argc, argv, optind, request.paths);
}

int RunLog(const LogRequest& request, FILE* out, FILE* err)
{
    const std::vector<CommandPlace> places = PlacesOf(request.paths);
    std::vector<ListedPath> here;
    // Every path of this machine is checked before a place is read, so a mistyped one ends the
    // command with 2 and no output. RunDiff, in contrast, reports such a path and goes on.
    const std::string problem = CheckPlacesHere(places, here);
    if (!problem.empty()) {
        SayError(err, problem);
        return 2;
    }
    std::vector<PlacedSet> sets;
    bool failed = false;
    // sets and failed are shared by all places and have no lock. A place elsewhere therefore does
    // not call take where it reads, but passes the call to steps.Hand.
    const auto take = [&sets, &failed, &places](size_t place, std::vector<ChangeSet> read,
                                                bool placeFailed) {
        for (ChangeSet& set : read)
            sets.push_back({&places[place], std::move(set)});
        failed = failed || placeFailed;
    };
    ReadPlaces(
        places, request.jobs,
        [&](size_t place) {
            PlaceOutput output(out, err);
            LogReader reader(request, places[place], output);
            reader.ReadHere(here[place]);
            take(place, reader.Sets(), reader.Failed());
        },
        [&](size_t place, PlaceSteps& steps) {
            PlaceOutput output(out, err, &steps);
            LogReader reader(request, places[place], output);
            PlaceElsewhere elsewhere(places[place]);
            reader.ReadElsewhere(elsewhere);
            // The sets and the mark are copied into the step, as reader ends with this function
            // and the step may run later; take belongs to RunLog and can be held by reference.
            steps.Hand([&take, place, read = reader.Sets(), placeFailed = reader.Failed()] {
                take(place, read, placeFailed);
            });
        });
    // Each place's sets come newest first; those of the places given
    // first stay first among sets of the same second.
    std::stable_sort(sets.begin(), sets.end(), [](const PlacedSet& a, const PlacedSet& b) {
        return a.set.latest > b.set.latest;
    });
    // Nothing is written until every place has been read, as the newest set may come from the last
    // of them.
    Write(sets, request.json, out);
    // A failed place gives 2 even though the sets that could be read were written; finding no sets
    // at all is no failure.
    return failed ? 2 : 0;
}
