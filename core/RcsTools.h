// Running the RCS tools and the comparison program as the settings say.

#ifndef KESTROW_CORE_RCSTOOLS_H
#define KESTROW_CORE_RCSTOOLS_H

#include "ToolRunner.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <functional>
#include <string>

// Running the RCS tools and the comparison program as the settings say.
// Nothing here shows a message: an operation gathers what the tools said in
// its ToolProblems, and the window that started it tells the user.

// Where the tools are and how they are used.
struct ToolSettings
{
    wxString rcsDir;        // the directory holding rcs, ci, co and rlog
    wxString diffCommand;   // the comparison program and its options; "" for none
    bool diffOrder = false; // the older file goes first
    wxString binaryExtensions;
    bool useRcsSubdir = true; // new archives go into an RCS subdirectory
};

// What the RCS tools of one operation (a check-in, a check-out, a tag over
// the directory) said, to be read once after every step has run.
class ToolProblems
{
public:
    // Notes a run: one that could not start, or the standard-error lines
    // of one that exited non-zero.
    void Add(const ToolRun& run);

    // Notes a refusal in the tools' manner for a step that was not run.
    void Refuse(const wxString& line);

    // Notes a fact of a working file (owner, group, mode) that the tools
    // changed and that could not be put back; no refusal.
    void NotKept(const wxString& line) { m_notKept.Add(line); }

    // Notes everything other noted, after what is noted here.
    void Include(const ToolProblems& other);
    // What another process noted, as it told it.
    static ToolProblems Told(wxArrayString lines, wxArrayString notKept, bool any,
                             bool toolMissing);
    const wxArrayString& NotKeptLines() const { return m_notKept; }

    // Whether a tool could not be started.
    bool ToolMissing() const { return m_toolMissing; }
    // Whether any run was refused.
    bool Any() const { return m_any; }
    const wxArrayString& Lines() const { return m_lines; }

private:
    wxArrayString m_lines;
    wxArrayString m_notKept;
    bool m_any = false;
    bool m_toolMissing = false;
};

// Runs an RCS tool of the settings' directory with the arguments, and notes
// the run in problems; its output's lines go to outputLine when given, as
// RunTool hands them.
ToolRun RunRcs(const ToolSettings& settings, const wxString& tool, const ToolWords& arguments,
               ToolProblems& problems, const std::function<void(const wxString&)>& outputLine = {});

// Starts the comparison program on two files (their paths' bytes), the
// older one first when diffOrder is set, without waiting; onExit is
// called once it has ended. False when it cannot be started.
bool StartComparison(const ToolSettings& settings, const std::string& olderFile,
                     const std::string& newerFile, std::function<void()> onExit = {});

#endif
