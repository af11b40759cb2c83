#ifndef KESTROW_DIALOGS_RCSCOMMANDS_H
#define KESTROW_DIALOGS_RCSCOMMANDS_H

#include "ToolRunner.h"

#include <wx/arrstr.h>
#include <wx/string.h>

// Running the RCS tools and the comparison program as the settings say,
// and telling the user when that fails.

// Gathers what the RCS tools of one operation (a check-in, a check-out, a
// comparison) refused, so that the user reads it once, after every step of
// the operation has run.
class ToolProblems
{
public:
    // Keeps the standard-error lines of a run that exited non-zero.
    void Add(const ToolRun& run);

    // When any run was refused: one message box with what the tools said,
    // at most MaxLines lines of it.
    void Report() const;

    // Whether any run was refused.
    bool Any() const { return m_any; }

    static const size_t MaxLines = 20;

private:
    wxArrayString m_lines;
    bool m_any = false;
};

// Runs an RCS tool from the RCS setting's directory (the program's own
// directory when the setting is empty) and appends its standard output to
// output. Returns -1 after telling the user that the tool could not be run,
// otherwise the tool's exit status; a refusal (non-zero status) is added to
// problems.
long RunRcsCommand(const wxString& tool, const wxArrayString& arguments, wxArrayString& output,
                   ToolProblems& problems);

// Starts the comparison program of the Diff setting on two files, the older
// one first when Diff-order is set, without waiting. Returns false after
// telling the user that it could not be started.
bool LaunchCompareTool(const wxString& olderFile, const wxString& newerFile);

#endif
