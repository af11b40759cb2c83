// Grouping the files of an operation into as few tool runs as the limits
// allow, and running them.

#include "ToolBatches.h"

#include <map>

namespace {

// Each argument counts one byte more than its length, for the NUL that ends it: "-q" and "a.c"
// come to 7.
size_t ArgumentBytes(const ToolWords& arguments)
{
    size_t bytes = 0;
    for (const std::string& argument : arguments)
        bytes += argument.size() + 1;
    return bytes;
}

} // namespace

// A run never mixes groups, and a group without files gives no run. The numbers in a group's files
// must be valid indexes into fileArguments.
std::vector<BatchRun> GroupRuns(const std::vector<BatchGroup>& groups,
                                const std::vector<ToolWords>& fileArguments)
{
    std::vector<BatchRun> runs;
    for (const BatchGroup& group : groups) {
        if (group.files.empty())
            continue;
        const size_t headBytes = ArgumentBytes(group.head);
        BatchRun run;
        size_t bytes = headBytes;
        for (size_t file : group.files) {
            const size_t fileBytes = ArgumentBytes(fileArguments[file]);
            // With a head of 400 bytes, files of 60000 and 50000 bytes would reach 110400, over
            // the limit of 102400, so the second starts a new run. A file too large by itself
            // still gets a run of its own; without the check for an empty run, a run with no files
            // would be added before it.
            const bool full = run.files.size() == MaxFilesPerRun ||
                              (!run.files.empty() && bytes + fileBytes > MaxArgumentBytes);
            if (full) {
                runs.push_back(run);
                run = BatchRun();
                bytes = headBytes;
            }
            if (run.files.empty())
                run.arguments = group.head;
            run.arguments.insert(run.arguments.end(), fileArguments[file].begin(),
                                 fileArguments[file].end());
            run.files.push_back(file);
            bytes += fileBytes;
        }
        // The run left over always holds at least one file, as a full one is replaced only when
        // another file is about to go in.
        runs.push_back(run);
    }
    return runs;
}

std::vector<BatchRun> BatchRuns(const ToolWords& options,
                                const std::function<wxString(const wxString&)>& revisionOption,
                                const std::vector<RevisionFile>& files)
{
    // Revisions in the order the files first name them.
    std::vector<BatchGroup> groups;
    // Holds indexes rather than pointers, which would go stale as groups grows.
    std::map<wxString, size_t> groupOf;
    std::vector<ToolWords> arguments;
    for (size_t i = 0; i < files.size(); ++i) {
        // For a new revision, groups.size() is the index its group is about to get; for a known
        // one, emplace keeps the old index. Revisions 1.2, 1.3, 1.2 give the groups {0, 2} and
        // {1}.
        const auto found = groupOf.emplace(files[i].revision, groups.size());
        if (found.second) {
            groups.push_back({options, {}});
            groups.back().head.push_back(TextWord(revisionOption(files[i].revision)));
        }
        groups[found.first->second].files.push_back(i);
        // One entry per file, in step with files, so that the indexes in the groups fit this list
        // too.
        arguments.push_back(files[i].arguments);
    }
    return GroupRuns(groups, arguments);
}

ToolWords ToolArguments(std::initializer_list<ToolWord> words)
{
    ToolWords arguments;
    for (const ToolWord& word : words)
        arguments.push_back(word.bytes);
    return arguments;
}

std::vector<ToolWords> PathArguments(const std::vector<FileTarget>& files)
{
    std::vector<ToolWords> arguments(files.size());
    for (size_t i = 0; i < files.size(); ++i)
        arguments[i].push_back(files[i].Path());
    return arguments;
}

// A count of 0 gives a group without files, for which GroupRuns makes no run.
BatchGroup EveryFile(const ToolWords& head, size_t count)
{
    BatchGroup all = {head, std::vector<size_t>(count)};
    for (size_t i = 0; i < count; ++i)
        all.files[i] = i;
    return all;
}

bool RunBatches(const ToolSettings& settings, const wxString& tool,
                const std::vector<BatchRun>& runs, ToolProblems& problems,
                const std::function<void(const BatchRun&, const ToolRun&)>& afterRun)
{
    for (const BatchRun& run : runs) {
        const ToolRun ran = RunRcs(settings, tool, run.arguments, problems);
        // Any other status, failures included, goes on to afterRun and the next run. Runs finished
        // before a false return keep their effects.
        if (ran.status == -1)
            return false;
        // Calling an empty std::function would throw, and afterRun is empty by default.
        if (afterRun)
            afterRun(run, ran);
    }
    return true;
}
