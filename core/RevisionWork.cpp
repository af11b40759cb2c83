// Editing a revision's message, checking out a revision to work on, what a
// check-in creates from it, and merging revisions into the working file.

#include "RevisionWork.h"

#include "KeptOwnership.h"
#include "RcsNames.h"
#include "RevisionGraph.h"
#include "TextBytes.h"
#include "ToolBatches.h"
#include "archive_header.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <string>

namespace {

// Expects lowered in lower case already; only the field is lowered here, so RevisionsMatching
// lowers the user's text once for the whole log.
bool Holds(const wxString& field, const wxString& lowered)
{
    return field.Lower().Contains(lowered);
}

// rlog's output for many files, cut into each file's lines by the line that
// opens each ("RCS file: path"). A path may hold line breaks: it runs on to
// the "Working file:" line that rlog writes next.
std::map<wxString, wxArrayString> LogsByArchive(const wxArrayString& output)
{
    std::map<wxString, wxArrayString> logs;
    // Points into logs, whose entries stay in place as a std::map grows. It is null until a file's
    // path is complete, so output before the first "RCS file:" line is dropped.
    wxArrayString* current = nullptr;
    wxString archive;
    bool inPath = false;
    for (const wxString& line : output) {
        wxString rest;
        if (line.StartsWith("RCS file: ", &rest)) {
            archive = rest;
            inPath = true;
            current = nullptr;
        } else if (inPath && !line.StartsWith("Working file:")) {
            // A path with a line break arrives as two lines, "RCS file: a" and "b,v", and is
            // joined again here with the break between them.
            archive += "\n" + line;
        } else {
            // The entry is made only now that the path is whole; the "Working file:" line itself
            // becomes the first line added to it.
            if (inPath)
                current = &logs[archive];
            inPath = false;
            if (current)
                current->Add(line);
        }
    }
    return logs;
}

} // namespace

std::vector<size_t> RevisionsMatching(const RevisionLog& log, const wxString& text)
{
    const wxString lowered = text.Lower();
    std::vector<size_t> rows;
    for (size_t row = 0; row < log.rows.size(); ++row) {
        const RevisionLogRow& revision = log.rows[row];
        if (lowered.empty() || Holds(revision.message, lowered) ||
            Holds(revision.author, lowered) || Holds(revision.revision, lowered) ||
            Holds(revision.tags, lowered))
            rows.push_back(row);
    }
    return rows;
}

bool IsCurrentUser(const wxString& holder)
{
    return archive_is_current_user(ToBytes(holder)) != 0;
}

wxString OwnLockedRevision(const RevisionLog& log)
{
    // With several locks of the user's, the first in the log's order is given.
    for (const RevisionLock& lock : log.locks)
        if (IsCurrentUser(lock.holder))
            return lock.revision;
    return wxString();
}

std::vector<RevisionLog> ReadLogHeaders(const ToolSettings& settings,
                                        const std::vector<FileTarget>& files,
                                        ToolProblems& problems)
{
    std::vector<RevisionLog> headers(files.size());
    RunBatches(settings, "rlog",
               GroupRuns({EveryFile(ToolArguments({"-h"}), files.size())}, PathArguments(files)),
               problems, [&](const BatchRun& run, const ToolRun& ran) {
                   const std::map<wxString, wxArrayString> logs = LogsByArchive(ran.output);
                   for (size_t i : run.files) {
                       const auto log = logs.find(ArchivePath(files[i].name, files[i].directory));
                       if (log != logs.end())
                           headers[i] = ParseRevisionLog(log->second);
                   }
               });
    return headers;
}

std::vector<wxString> OwnLockedRevisions(const ToolSettings& settings,
                                         const std::vector<FileTarget>& files,
                                         ToolProblems& problems)
{
    std::vector<wxString> locked;
    for (const RevisionLog& header : ReadLogHeaders(settings, files, problems))
        locked.push_back(OwnLockedRevision(header));
    return locked;
}

ToolProblems EditRevisionMessage(const ToolSettings& settings, const FileTarget& file,
                                 const wxString& revision, const wxString& message)
{
    ToolProblems problems;
    // The first colon ends the revision number, so the message may hold colons itself.
    RunRcs(settings, "rcs", ToolArguments({"-q", "-m" + revision + ":" + message, file.Path()}),
           problems);
    return problems;
}

ToolProblems CheckOutForWork(const ToolSettings& settings, const FileTarget& file,
                             const wxString& revision, const RevisionLog& log,
                             const HolderNotice& notice)
{
    ToolProblems problems;
    std::vector<BrokenLock> broken;
    for (const RevisionLock& lock : log.locks) {
        const bool mine = IsCurrentUser(lock.holder);
        const bool theirs = lock.revision == revision && !mine;
        // -M: without it the tool would ask on a terminal that is not
        // there; the holder is told afterwards.
        const wxArrayString unlock = theirs
                                         ? ToolArguments({"-q", "-M", "-u" + revision, file.Path()})
                                     : lock.revision != revision && mine
                                         ? ToolArguments({"-q", "-u" + lock.revision, file.Path()})
                                         : wxArrayString();
        if (unlock.empty())
            continue;
        const long status = RunRcs(settings, "rcs", unlock, problems).status;
        if (status == -1)
            return problems;
        if (theirs && status == 0)
            broken.push_back({ArchivePath(file.name, file.directory), lock.holder, revision});
    }
    TellHolders(broken, notice, problems);
    const KeptOwnership kept({file});
    RunRcs(settings, "co", ToolArguments({"-q", "-f", "-l" + revision, file.Path()}), problems);
    kept.Restore(problems);
    return problems;
}

NewRevision RevisionCheckInCreates(const RevisionLog& log, const wxString& locked)
{
    const std::vector<long> fields = RevisionFields(locked);
    // A revision has an even number of fields; 1.2.1 names a branch and gives the empty result.
    if (fields.size() < 2 || fields.size() % 2 != 0)
        return {};
    bool latest = true;
    long branches = 0;
    for (const RevisionLogRow& row : log.rows) {
        const std::vector<long> other = RevisionFields(row.revision);
        const bool sameLine = other.size() == fields.size() &&
                              std::equal(fields.begin(), fields.end() - 1, other.begin());
        if (sameLine && other.back() > fields.back())
            latest = false;
        if (other.size() == fields.size() + 2 &&
            std::equal(fields.begin(), fields.end(), other.begin()))
            branches = std::max(branches, other[fields.size()]);
    }
    // On the trunk, ci builds on the head alone: any other revision there
    // starts a branch.
    if (fields.size() == 2 && locked != log.head)
        latest = false;
    wxString number;
    for (size_t i = 0; i + 1 < fields.size(); ++i)
        number << fields[i] << ".";
    if (latest)
        return {number << fields.back() + 1, false};
    return {locked + wxString::Format(".%ld.1", branches + 1), true};
}

namespace {

// Digits in fields that dots part, none empty.
bool IsNumber(const wxString& text)
{
    bool digitBefore = false;
    for (wxUniChar c : text) {
        if (c == '.' && !digitBefore)
            return false;
        digitBefore = c != '.';
        if (digitBefore && (c < '0' || c > '9'))
            return false;
    }
    return digitBefore;
}

// The number a symbolic name of the log stands for; the text itself when
// it is a number, and empty when it is neither.
wxString NumberOf(const RevisionLog& log, const wxString& asked)
{
    if (IsNumber(asked))
        return asked;
    for (const wxString& symbol : log.symbols)
        if (symbol.BeforeFirst(':') == asked)
            return IsNumber(symbol.AfterFirst(':')) ? symbol.AfterFirst(':') : wxString();
    return wxString();
}

// The last field of the latest revision on a branch; 0 for none.
long LatestOnBranch(const RevisionLog& log, const std::vector<long>& branch)
{
    long latest = 0;
    for (const RevisionLogRow& row : log.rows) {
        const std::vector<long> fields = RevisionFields(row.revision);
        if (fields.size() == branch.size() + 1 &&
            std::equal(branch.begin(), branch.end(), fields.begin()))
            latest = std::max(latest, fields.back());
    }
    return latest;
}

} // namespace

NewRevision RevisionCheckInCreatesAs(const RevisionLog& log, const wxString& asked)
{
    const wxString number = NumberOf(log, asked);
    if (number.empty())
        return {};
    const std::vector<long> fields = RevisionFields(number);
    if (fields.size() % 2 == 0) {
        const std::vector<long> branch(fields.begin(), fields.end() - 1);
        return {number, fields.size() > 2 && LatestOnBranch(log, branch) == 0};
    }
    const long latest = LatestOnBranch(log, fields);
    return {number + wxString::Format(".%ld", latest + 1), fields.size() > 1 && latest == 0};
}

int CountConflicts(const wxString& path)
{
    // A file that cannot be opened yields no lines and so a count of 0.
    std::ifstream in(ToBytes(path).data(), std::ios::binary);
    int conflicts = 0;
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, 8, "<<<<<<< ") == 0)
            ++conflicts;
    return conflicts;
}

MergeResult MergeIntoWorkingFile(const ToolSettings& settings, const FileTarget& file,
                                 const wxString& older, const wxString& newer)
{
    MergeResult result;
    const KeptOwnership kept({file});
    // rcsmerge ends with 1 when changes overlap: the file is merged, with
    // markers, and that is no refusal. The two revisions are compared with
    // their keywords collapsed (-kk): an $Id$ line that differs only in its
    // value would otherwise overlap the working file's own.
    ToolProblems ran;
    const ToolRun run =
        RunRcs(settings, "rcsmerge",
               ToolArguments({"-q", "-kk", "-r" + older, "-r" + newer, file.Path()}), ran);
    result.merged = run.status == 0 || run.status == 1;
    if (result.merged)
        result.conflicts = run.status == 1 ? std::max(1, CountConflicts(file.Path())) : 0;
    else
        result.problems.Add(run);
    kept.Restore(result.problems);
    return result;
}
