#include "CheckIn.h"

#include "DialogParts.h"
#include "EventRoute.h"

CheckIn::CheckIn(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "Check in", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE)
{
    wxFlexGridSizer* grid = CreateDialogGrid();
    grid->AddGrowableRow(1);

    m_staticFile = AddFileRow(this, grid);

    m_staticModifications = AddGridLabel(this, grid, "Modifications");
    m_staticModifications->SetToolTip("Description of the changes.");
    m_textModifications = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                         wxDefaultSize, wxTE_MULTILINE);
    grid->Add(m_textModifications, 1, wxEXPAND | wxBOTTOM | wxRIGHT, 5);

    AddGridLabel(this, grid, "Options");
    m_checkKeepLocked = new wxCheckBox(this, wxID_ANY, "Keep locked");
    m_checkKeepLocked->SetToolTip("Lock the file, so that you can keep editing or changing it.");
    grid->Add(m_checkKeepLocked, 0, wxTOP | wxBOTTOM | wxRIGHT, 5);

    grid->Add(0, 0, 1, wxEXPAND, 5);
    m_checkBinary = new wxCheckBox(this, wxID_ANY, "Binary file");
    m_checkBinary->SetToolTip(
        "Flag this file as binary (this can only be set at the first check-in of the file).");
    grid->Add(m_checkBinary, 0, wxTOP | wxBOTTOM | wxRIGHT, 5);

    FinishDialogLayout(this, grid);
    m_buttonOK = static_cast<wxButton*>(FindWindow(wxID_OK));
    m_buttonCancel = static_cast<wxButton*>(FindWindow(wxID_CANCEL));
    RouteEvents(true);
}

CheckIn::~CheckIn()
{
    RouteEvents(false);
}

void CheckIn::RouteEvents(bool connect)
{
    Route(connect, this, wxEVT_INIT_DIALOG, &CheckIn::OnInitDialog, this);
    Route(connect, m_buttonCancel, wxEVT_BUTTON, &CheckIn::OnCancel, this);
    Route(connect, m_buttonOK, wxEVT_BUTTON, &CheckIn::OnOK, this);
}
