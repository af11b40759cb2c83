/*
 * Builds the bold, non-wrapping label for a file's name, with a dash as its first text and a
 * minimum width.
 */
#include "FileNameLabel.h"

#include <wx/settings.h>

wxStaticText* NewFileNameLabel(wxWindow* parent)
{
    wxStaticText* label = new wxStaticText(parent, wxID_ANY, "-");
    label->Wrap(-1);
    const wxFont gui = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    label->SetFont(
        wxFont(gui.GetPointSize(), wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD));
    label->SetMinSize(wxSize(300, -1));
    return label;
}
