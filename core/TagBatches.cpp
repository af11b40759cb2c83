/*
 * Splits work on many files into tool runs that stay within a limit on files and on argument
 * bytes, then carries the runs out one after another. BatchRuns groups the files by revision,
 * since a run carries a single revision option, and records in each run the indexes of its files.
 * RunBatches passes each run's arguments to the tool and hands the run to a callback, which can
 * use those indexes to find the files it covered.
 */
#include "TagBatches.h"

#include <map>

namespace {

// Counts one byte more than each argument's UTF-8 text for its closing null: "-q" and "a.c" make 3
// + 4 = 7.
size_t ArgumentBytes(const wxArrayString& arguments)
{
    size_t bytes = 0;
    for (const wxString& argument : arguments)
        bytes += argument.utf8_str().length() + 1;
    return bytes;
}

} // namespace

std::vector<BatchRun> BatchRuns(const wxArrayString& options,
                                const std::function<wxString(const wxString&)>& revisionOption,
                                const std::vector<RevisionFile>& files)
{
    // Revisions in the order the files first name them.
    std::vector<wxString> revisions;
    // For files at revisions 1.2, 1.1, 1.2 the groups are 1.2 with files 0 and 2, then 1.1 with
    // file 1.
    std::map<wxString, std::vector<size_t>> filesOf;
    for (size_t i = 0; i < files.size(); ++i) {
        std::vector<size_t>& group = filesOf[files[i].revision];
        if (group.empty())
            revisions.push_back(files[i].revision);
        group.push_back(i);
    }

    std::vector<BatchRun> runs;
    for (const wxString& revision : revisions) {
        wxArrayString head = options;
        head.Add(revisionOption(revision));
        const size_t headBytes = ArgumentBytes(head);
        BatchRun run;
        size_t bytes = headBytes;
        for (size_t file : filesOf[revision]) {
            const size_t fileBytes = ArgumentBytes(files[file].arguments);
            // The byte limit applies only to a run that already has a file, so a file too long for
            // it still gets a run of its own instead of an endless row of empty ones.
            const bool full = run.files.size() == MaxFilesPerRun ||
                              (!run.files.empty() && bytes + fileBytes > MaxArgumentBytes);
            if (full) {
                runs.push_back(run);
                run = BatchRun();
                bytes = headBytes;
            }
            if (run.files.empty())
                run.arguments = head;
            for (const wxString& argument : files[file].arguments)
                run.arguments.Add(argument);
            run.files.push_back(file);
            bytes += fileBytes;
        }
        // The last run holds at least one file, because a revision is listed only with its first
        // file.
        runs.push_back(run);
    }
    return runs;
}

bool RunBatches(const ToolSettings& settings, const wxString& tool,
                const std::vector<BatchRun>& runs, ToolProblems& problems,
                const std::function<void(const BatchRun&)>& afterRun)
{
    for (const BatchRun& run : runs) {
        // Status -1 gives up the remaining runs, while those already done stand. Any other status,
        // a refusal included, still reaches afterRun.
        if (RunRcs(settings, tool, run.arguments, problems).status == -1)
            return false;
        if (afterRun)
            afterRun(run);
    }
    return true;
}
