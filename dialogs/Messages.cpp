#include "Messages.h"

#include <wx/msgdlg.h>

void ShowMessage(const wxString& text)
{
    wxMessageBox(text, "Kestrow", wxOK | wxCENTRE);
}

bool AskYesNo(const wxString& question)
{
    return wxMessageBox(question, "Kestrow", wxYES_NO | wxCENTRE) == wxYES;
}
