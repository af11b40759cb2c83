// The change log: the paths checked first, then every archive below them
// read, the revisions grouped into change sets and written newest first.

#include "LogCommand.h"

#include "ChangeLog.h"
#include "CliText.h"
#include "JsonText.h"
#include "ListedPaths.h"

#include <wx/intl.h>

#include <cerrno>
#include <dirent.h>
#include <getopt.h>

namespace {

enum LongOnly
{
    OptionJson = 1000,
    OptionSince,
};

const struct option LogOptions[] = {
    {"recursive", no_argument, nullptr, 'r'},
    {"json", no_argument, nullptr, OptionJson},
    {"since", required_argument, nullptr, OptionSince},
    {"help", no_argument, nullptr, 'h'},
    {nullptr, 0, nullptr, 0},
};

// The rule rlog draws between revisions, and under its last one.
const char* const SetRule = "----------------------------";
const char* const EndRule =
    "=============================================================================";

// A folder of a listed path as its files' paths show it, ending in '/'
// where it is the given path itself.
std::string ShownUnder(const ListedPath& path, const std::string& folder)
{
    return folder.empty() ? path.prefix : path.prefix + folder;
}

class LogReader
{
public:
    explicit LogReader(const LogRequest& request, FILE* err) : m_request(request), m_err(err) {}

    void Read(const ListedPath& path)
    {
        if (path.folder)
            ReadFolder(path);
        else
            ReadFile(path);
    }

    // The change sets of what was read.
    std::vector<ChangeSet> Sets() const { return m_grouping.Sets(); }
    bool Failed() const { return m_failed; }

private:
    void ReadFile(const ListedPath& path)
    {
        std::vector<LoggedRevision> revisions;
        if (!ReadFileRevisions(path.dir, path.name, revisions))
            UnreadableArchive(path.given);
        for (LoggedRevision& revision : revisions)
            revision.folder = path.given.substr(0, path.given.size() - path.name.size());
        m_grouping.Add(std::move(revisions));
    }

    void ReadFolder(const ListedPath& path)
    {
        ChangeLogSteps steps;
        steps.stopped = [] { return false; };
        steps.subfolders = m_request.recursive;
        steps.hand = [this, &path](std::vector<LoggedRevision> read) {
            for (LoggedRevision& revision : read)
                revision.folder = ShownUnder(path, revision.folder);
            m_grouping.Add(std::move(read));
        };
        steps.unreadableFolder = [this, &path](const std::string& folder) {
            UnreadableFolder(path.dir + folder, ShownFolder(path, folder));
        };
        steps.unreadableArchive = [this, &path](const std::string& file, const std::string&) {
            UnreadableArchive(path.prefix + file);
        };
        ReadChangeLog(path.dir, steps, Readers());
    }

    void UnreadableFolder(const std::string& folder, const std::string& shown)
    {
        DIR* opened = opendir(folder.c_str());
        const int error = opened ? EACCES : errno;
        if (opened)
            closedir(opened);
        SayError(m_err, Filled(_("cannot read the folder %s"), {Problem(shown, error)}));
        m_failed = true;
    }

    void UnreadableArchive(const std::string& file)
    {
        SayError(m_err, Filled(_("cannot read the archive of %s"), {file}));
        m_failed = true;
    }

    const LogRequest& m_request;
    FILE* m_err;
    ChangeSetGrouping m_grouping;
    bool m_failed = false;
};

void WriteJson(const ChangeSet& set, std::string& out)
{
    out += "{\"date\":\"" + UtcText(set.latest, "%Y-%m-%dT%H:%M:%SZ") + "\",\"author\":";
    AppendJsonString(out, set.author);
    out += ",\"message\":";
    AppendJsonString(out, set.message);
    out += ",\"files\":[";
    for (size_t i = 0; i < set.files.size(); ++i) {
        out += i ? ",{\"path\":" : "{\"path\":";
        AppendJsonString(out, set.files[i].Path());
        out += ",\"revision\":";
        AppendJsonString(out, set.files[i].revision);
        out += "}";
    }
    out += "]}\n";
}

// As rlog writes a revision: a rule, a line of facts, the message; then
// the set's files, a revision and a path a line.
void WritePlain(const ChangeSet& set, std::string& out)
{
    out += SetRule;
    out += "\ndate: " + UtcText(set.latest, "%Y/%m/%d %H:%M:%S") + ";  author: " + set.author +
           ";  files: " + std::to_string(set.files.size()) + "\n" + set.message + "\n";
    for (const LoggedRevision& file : set.files)
        out += "  " + file.revision + "  " + file.Path() + "\n";
}

// JSON goes byte for byte; the plain form as WriteShown writes it.
void Write(const std::vector<ChangeSet>& sets, bool json, FILE* out)
{
    std::string text;
    const auto write = [json, out](const std::string& part) {
        if (json)
            std::fwrite(part.data(), 1, part.size(), out);
        else
            WriteShown(out, part);
    };
    for (const ChangeSet& set : sets) {
        if (json)
            WriteJson(set, text);
        else
            WritePlain(set, text);
        if (text.size() >= 65536) {
            write(text);
            text.clear();
        }
    }
    if (!json && !sets.empty())
        text += std::string(EndRule) + "\n";
    write(text);
    std::fflush(out);
}

} // namespace

wxString LogUsage()
{
    return _("Usage: kestrow-cli log [OPTION]... [PATH]...\n"
             "Shows what changed in each PATH (a folder, or a file; the current folder when\n"
             "none is given): the revisions of its archives as change sets, a set for the\n"
             "revisions that one author checked in within five minutes with one message,\n"
             "newest first.\n"
             "\n"
             "  -r, --recursive  the archives in the folders below too\n"
             "      --json       a JSON object per change set\n"
             "      --since=TIME only the sets whose latest revision is at or after TIME,\n"
             "                   YYYY-MM-DD, YYYY-MM-DDTHH:MM or YYYY-MM-DDTHH:MM:SS, in UTC\n"
             "  -h, --help       show this help and exit\n");
}

std::string ParseLogRequest(int argc, char** argv, LogRequest& request)
{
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
            request.limited = true;
        } else
            return OptionRefusal(argv, OptionJson, optopt == OptionSince);
    }
    return TakePaths(argc, argv, optind, request.paths);
}

int RunLog(const LogRequest& request, FILE* out, FILE* err)
{
    std::vector<ListedPath> paths;
    const std::string problem = CheckPaths(request.paths, paths);
    if (!problem.empty()) {
        SayError(err, problem);
        return 2;
    }
    LogReader reader(request, err);
    for (const ListedPath& path : paths)
        reader.Read(path);
    std::vector<ChangeSet> sets = reader.Sets();
    if (request.limited)
        sets = ChangeSetsSince(std::move(sets), request.since);
    Write(sets, request.json, out);
    return reader.Failed() ? 2 : 0;
}
