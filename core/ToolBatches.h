// Running an RCS tool over many files in few runs.

#ifndef KESTROW_CORE_TOOLBATCHES_H
#define KESTROW_CORE_TOOLBATCHES_H

#include "RcsTools.h"
#include "WorkingDirectory.h"

#include <wx/string.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

// Running an RCS tool over many files at once, for any operation on many
// files (checking in or out, tagging, exporting): a process per file would
// take minutes for thousands of files, and the tools take many files in
// one run and go on after one they refuse.

// One word of a tool's arguments as ToolArguments takes it: a path's bytes
// (a std::string) as they are, a text of the program's (a wxString: an
// option with a message or a revision in it) as TextWord makes it.
struct ToolWord
{
    ToolWord(const char* word) : bytes(word) {}
    ToolWord(std::string word) : bytes(std::move(word)) {}
    ToolWord(const wxString& text) : bytes(TextWord(text)) {}
    std::string bytes;
};

// The arguments of a tool run, as given.
ToolWords ToolArguments(std::initializer_list<ToolWord> words);

// Each file's own arguments: its path.
std::vector<ToolWords> PathArguments(const std::vector<FileTarget>& files);

// One file of such an operation: the revision it works on and the file's
// own arguments (its path, or its archive followed by the output path).
struct RevisionFile
{
    wxString revision;
    ToolWords arguments;
};

// One run of the tool, and the files (indexes into the operation's list)
// that it covers.
struct BatchRun
{
    ToolWords arguments;
    std::vector<size_t> files;
};

// Files that share the tool's leading arguments (indexes into the
// operation's list).
struct BatchGroup
{
    ToolWords head;
    std::vector<size_t> files;
};

// The runs of each group in turn: its head, then the files' arguments, in
// the order of the group's files. No run gets more than MaxFilesPerRun
// files or MaxArgumentBytes bytes of arguments.
std::vector<BatchRun> GroupRuns(const std::vector<BatchGroup>& groups,
                                const std::vector<ToolWords>& fileArguments);

// Files with the same revision share runs, in the order of the files:
// options, then revisionOption(revision), then the files' arguments. No
// run gets more than MaxFilesPerRun files or MaxArgumentBytes bytes of
// arguments.
std::vector<BatchRun> BatchRuns(const ToolWords& options,
                                const std::function<wxString(const wxString&)>& revisionOption,
                                const std::vector<RevisionFile>& files);

const size_t MaxFilesPerRun = 500;
const size_t MaxArgumentBytes = 100 * 1024;

// One group of every file of an operation (count of them) under head.
BatchGroup EveryFile(const ToolWords& head, size_t count);

// Runs the tool once per batch, calling afterRun with each run that
// started and what it wrote. Returns false when the tool cannot be started; the remaining runs
// are then left out.
bool RunBatches(const ToolSettings& settings, const wxString& tool,
                const std::vector<BatchRun>& runs, ToolProblems& problems,
                const std::function<void(const BatchRun&, const ToolRun&)>& afterRun = {});

#endif
