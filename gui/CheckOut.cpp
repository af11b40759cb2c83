#include "CheckOut.h"

#include "DialogParts.h"
#include "EventRoute.h"

CheckOut::CheckOut(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "Check Out", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE)
{
    wxFlexGridSizer* grid = CreateDialogGrid();

    m_staticFile = AddFileRow(this, grid);

    AddGridLabel(this, grid, "Options");
    m_checkLock = new wxCheckBox(this, wxID_ANY, "Lock file");
    m_checkLock->SetToolTip("Lock the file, so that you can edit or change it.");
    grid->Add(m_checkLock, 0, wxTOP | wxBOTTOM | wxRIGHT, 5);

    FinishDialogLayout(this, grid);
    m_buttonOK = static_cast<wxButton*>(FindWindow(wxID_OK));
    m_buttonCancel = static_cast<wxButton*>(FindWindow(wxID_CANCEL));
    RouteEvents(true);
}

CheckOut::~CheckOut()
{
    RouteEvents(false);
}

void CheckOut::RouteEvents(bool connect)
{
    Route(connect, this, wxEVT_INIT_DIALOG, &CheckOut::OnInitDialog, this);
    Route(connect, m_buttonCancel, wxEVT_BUTTON, &CheckOut::OnCancel, this);
    Route(connect, m_buttonOK, wxEVT_BUTTON, &CheckOut::OnOK, this);
}
