// Every message box of the program.

#include "Messages.h"

#include "RcsTools.h"

#include <wx/intl.h>
#include <wx/msgdlg.h>

void ShowMessage(wxWindow* parent, const wxString& text)
{
    wxMessageBox(text, "Kestrow", wxOK | wxCENTRE, parent);
}

bool AskYesNo(wxWindow* parent, const wxString& question)
{
    return wxMessageBox(question, "Kestrow", wxYES_NO | wxCENTRE, parent) == wxYES;
}

void ReportProblems(wxWindow* parent, const ToolProblems& problems)
{
    if (problems.ToolMissing())
        ShowMessage(parent, _("Failure running the RCS tool.\nVerify the path in the settings."));
    if (!problems.Any())
        return;
    const wxArrayString& lines = problems.Lines();
    wxString text = _("The RCS tools reported a problem:\n\n");
    for (size_t i = 0; i < lines.size() && i < MaxProblemLines; ++i)
        text += (i > 0 ? "\n" : "") + lines[i];
    if (lines.size() > MaxProblemLines)
        text += "\n...";
    ShowMessage(parent, text);
}

void ReportComparisonFailure(wxWindow* parent)
{
    ShowMessage(parent,
                _("Failure running the File Comparison tool.\nVerify the path in the settings."));
}
