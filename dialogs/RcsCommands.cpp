/*
 * Runs the RCS tools and the comparison program with the folders and command held in theApp.
 * RunRcsCommand reports a failed start at once, but passes refusals to the caller's ToolProblems,
 * which collects them across runs until Report() shows them together. LaunchCompareTool works
 * apart from this and only starts its program.
 */
#include "RcsCommands.h"

#include "KestrowApp.h"
#include "Messages.h"

#include <wx/intl.h>

void ToolProblems::Add(const ToolRun& run)
{
    // Zero is success; -1 means the tool could not be run, which RunRcsCommand tells the user
    // itself.
    if (run.status <= 0)
        return;
    m_any = true;
    for (const wxString& line : run.errors)
        m_lines.Add(line);
}

void ToolProblems::Report() const
{
    if (!m_any)
        return;
    wxString text = _("The RCS tools reported a problem:\n\n");
    for (size_t i = 0; i < m_lines.size() && i < MaxLines; ++i)
        text += (i > 0 ? "\n" : "") + m_lines[i];
    if (m_lines.size() > MaxLines)
        text += "\n...";
    ShowMessage(text);
}

long RunRcsCommand(const wxString& tool, const wxArrayString& arguments, wxArrayString& output,
                   ToolProblems& problems)
{
    const wxString toolDir = theApp->m_rcsDir.empty() ? theApp->m_programDir : theApp->m_rcsDir;
    ToolRun run = RunTool(toolDir, tool, arguments);
    if (run.status == -1) {
        ShowMessage(_("Failure running the RCS tool.\nVerify the path in the settings."));
        return -1;
    }
    // A long log is handed over, not copied line by line.
    if (output.empty())
        output.swap(run.output);
    else
        for (const wxString& line : run.output)
            output.Add(line);
    problems.Add(run);
    return run.status;
}

bool LaunchCompareTool(const wxString& olderFile, const wxString& newerFile)
{
    wxArrayString words = SplitCommandWords(theApp->m_diffTool);
    // The files are added only when there is a command, so an empty setting stays an empty list
    // and takes the failure path below without calling StartProgram.
    if (!words.empty()) {
        words.Add(theApp->m_diffOrder ? olderFile : newerFile);
        words.Add(theApp->m_diffOrder ? newerFile : olderFile);
    }
    if (words.empty() || StartProgram(words) == 0) {
        ShowMessage(
            _("Failure running the File Comparison tool.\nVerify the path in the settings."));
        return false;
    }
    return true;
}
