// Running an RCS tool over many files in few runs.

#ifndef KESTROW_CORE_TOOLBATCHES_H
#define KESTROW_CORE_TOOLBATCHES_H

#include "RcsTools.h"
#include "WorkingDirectory.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <functional>
#include <initializer_list>
#include <vector>

// Running an RCS tool over many files at once, for any operation on many
// files (checking in or out, tagging, exporting): a process per file would
// take minutes for thousands of files, and the tools take many files in
// one run and go on after one they refuse.

// The arguments of a tool run, as given.
wxArrayString ToolArguments(std::initializer_list<wxString> words);

// Each file's own arguments: its path.
std::vector<wxArrayString> PathArguments(const std::vector<FileTarget>& files);

// One file of such an operation: the revision it works on and the file's
// own arguments (its path, or its archive followed by the output path).
struct RevisionFile
{
    wxString revision;
    wxArrayString arguments;
};

// One run of the tool, and the files (indexes into the operation's list)
// that it covers.
struct BatchRun
{
    wxArrayString arguments;
    std::vector<size_t> files;
};

// Files that share the tool's leading arguments (indexes into the
// operation's list).
struct BatchGroup
{
    wxArrayString head;
    std::vector<size_t> files;
};

// The runs of each group in turn: its head, then the files' arguments, in
// the order of the group's files. No run gets more than MaxFilesPerRun
// files or MaxArgumentBytes bytes of arguments.
std::vector<BatchRun> GroupRuns(const std::vector<BatchGroup>& groups,
                                const std::vector<wxArrayString>& fileArguments);

// Files with the same revision share runs, in the order of the files:
// options, then revisionOption(revision), then the files' arguments. No
// run gets more than MaxFilesPerRun files or MaxArgumentBytes bytes of
// arguments.
std::vector<BatchRun> BatchRuns(const wxArrayString& options,
                                const std::function<wxString(const wxString&)>& revisionOption,
                                const std::vector<RevisionFile>& files);

const size_t MaxFilesPerRun = 500;
const size_t MaxArgumentBytes = 100 * 1024;

// One group of every file of an operation (count of them) under head.
BatchGroup EveryFile(const wxArrayString& head, size_t count);

// Runs the tool once per batch, calling afterRun with each run that
// started and what it wrote. Returns false when the tool cannot be started; the remaining runs
// are then left out.
bool RunBatches(const ToolSettings& settings, const wxString& tool,
                const std::vector<BatchRun>& runs, ToolProblems& problems,
                const std::function<void(const BatchRun&, const ToolRun&)>& afterRun = {});

#endif
