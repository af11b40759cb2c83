// What the per-file dialogs' layouts share.

#include "FileDialogLayout.h"

#include "EventRoute.h"
#include "DialogParts.h"

#include <wx/intl.h>

FileDialogLayout::FileDialogLayout(wxWindow* parent, const wxString& title)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE)
{
    // Zero rows means as many as the cells need, so a derived dialog can go on adding pairs of
    // label and control to m_grid.
    m_grid = new wxFlexGridSizer(0, 2, 0, 0);
    m_grid->AddGrowableCol(1);
    m_grid->SetFlexibleDirection(wxBOTH);
    m_grid->SetNonFlexibleGrowMode(wxFLEX_GROWMODE_SPECIFIED);

    AddGridLabel(this, m_grid, _("File"));
    m_staticFile = NewFileNameLabel(this);
    m_grid->Add(m_staticFile, 0, wxALL | wxEXPAND, 5);
}

FileDialogLayout::~FileDialogLayout()
{
    // m_buttonOK stays null until FinishLayout has run, and without it there are no routes to undo
    // and no buttons to undo them on.
    if (m_buttonOK)
        RouteEvents(false);
}

void FileDialogLayout::FinishLayout()
{
    wxStdDialogButtonSizer* buttons = NewOkCancelRow(this, m_buttonOK, m_buttonCancel);

    StackGridAndButtons(this, m_grid, 0, buttons);
    // Has to follow NewOkCancelRow, since the two buttons are sources of events here.
    RouteEvents(true);
}

void FileDialogLayout::RouteEvents(bool connect)
{
    // The handlers are virtual, so a derived dialog's override is reached through these same
    // routes.
    Route(connect, this, wxEVT_INIT_DIALOG, &FileDialogLayout::OnInitDialog, this);
    Route(connect, m_buttonCancel, wxEVT_BUTTON, &FileDialogLayout::OnCancel, this);
    Route(connect, m_buttonOK, wxEVT_BUTTON, &FileDialogLayout::OnOK, this);
}
