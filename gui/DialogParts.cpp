#include "DialogParts.h"

#include <wx/button.h>
#include <wx/settings.h>

wxFlexGridSizer* CreateDialogGrid()
{
    wxFlexGridSizer* grid = new wxFlexGridSizer(0, 2, 0, 0);
    grid->AddGrowableCol(1);
    grid->SetFlexibleDirection(wxBOTH);
    grid->SetNonFlexibleGrowMode(wxFLEX_GROWMODE_SPECIFIED);
    return grid;
}

wxStaticText* AddGridLabel(wxDialog* dialog, wxFlexGridSizer* grid, const wxString& text)
{
    wxStaticText* label = new wxStaticText(dialog, wxID_ANY, text);
    label->Wrap(-1);
    grid->Add(label, 0, wxALL, 5);
    return label;
}

wxStaticText* AddFileRow(wxDialog* dialog, wxFlexGridSizer* grid)
{
    AddGridLabel(dialog, grid, "File");
    wxStaticText* file = new wxStaticText(dialog, wxID_ANY, "-");
    file->Wrap(-1);
    const wxFont gui = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    file->SetFont(wxFont(gui.GetPointSize(), wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL,
                         wxFONTWEIGHT_BOLD));
    file->SetMinSize(wxSize(300, -1));
    grid->Add(file, 0, wxALL | wxEXPAND, 5);
    return file;
}

void FinishDialogLayout(wxDialog* dialog, wxFlexGridSizer* grid)
{
    wxStdDialogButtonSizer* buttons = new wxStdDialogButtonSizer();
    buttons->AddButton(new wxButton(dialog, wxID_OK));
    buttons->AddButton(new wxButton(dialog, wxID_CANCEL));
    buttons->Realize();

    wxBoxSizer* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(grid, 1, wxEXPAND, 5);
    outer->Add(buttons, 0, wxEXPAND | wxBOTTOM, 5);
    dialog->SetSizer(outer);
    dialog->Layout();
    outer->Fit(dialog);
    dialog->Centre(wxBOTH);
}
