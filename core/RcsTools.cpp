// The RCS tools and the comparison program run as the settings say, and
// what the tools refused gathered for the window.

#include "RcsTools.h"

void ToolProblems::Add(const ToolRun& run)
{
    // A status of -1 sets only this flag: Any() stays as it was, and the run's error lines are not
    // taken over.
    if (run.status == -1)
        m_toolMissing = true;
    // What a tool wrote to standard error while exiting with 0 is dropped here.
    if (run.status <= 0)
        return;
    m_any = true;
    for (const wxString& line : run.errors)
        m_lines.Add(line);
}

void ToolProblems::Refuse(const wxString& line)
{
    m_any = true;
    m_lines.Add(line);
}

void ToolProblems::Include(const ToolProblems& other)
{
    // Lines are appended and flags only ever go from false to true, so including an operation
    // without problems changes nothing.
    for (const wxString& line : other.m_lines)
        m_lines.Add(line);
    for (const wxString& line : other.m_notKept)
        m_notKept.Add(line);
    m_any = m_any || other.m_any;
    m_toolMissing = m_toolMissing || other.m_toolMissing;
}

ToolProblems ToolProblems::Told(wxArrayString lines, wxArrayString notKept, bool any,
                                bool toolMissing)
{
    ToolProblems told;
    told.m_lines = std::move(lines);
    told.m_notKept = std::move(notKept);
    // The flag is taken as told rather than worked out from the lines, since a tool can exit
    // non-zero without a word, which leaves any true and lines empty.
    told.m_any = any;
    told.m_toolMissing = toolMissing;
    return told;
}

ToolRun RunRcs(const ToolSettings& settings, const wxString& tool, const ToolWords& arguments,
               ToolProblems& problems, const std::function<void(const wxString&)>& outputLine)
{
    ToolRun run = RunTool(settings.rcsDir, tool, arguments, outputLine);
    // Noted before the run is returned, so a caller may look at the status alone and leave the
    // words to problems.
    problems.Add(run);
    return run;
}

bool StartComparison(const ToolSettings& settings, const std::string& olderFile,
                     const std::string& newerFile, std::function<void()> onExit)
{
    const wxArrayString command = SplitCommandWords(settings.diffCommand);
    // With no program set, onExit is dropped without being called.
    if (command.empty())
        return false;
    // The paths are added as words of their own after the command was split, so a blank in a path
    // does not go through SplitCommandWords.
    const ToolWords files =
        settings.diffOrder ? ToolWords{olderFile, newerFile} : ToolWords{newerFile, olderFile};
    return StartProgram(command, files, std::move(onExit)) != 0;
}
