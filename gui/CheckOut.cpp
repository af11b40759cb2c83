// Layout of the check-out dialog.

#include "CheckOut.h"

#include "DialogParts.h"

CheckOut::CheckOut(wxWindow* parent) : FileDialogLayout(parent, "Check Out")
{
    AddGridLabel(this, m_grid, "Options");
    m_checkLock = new wxCheckBox(this, wxID_ANY, "Lock file");
    m_checkLock->SetToolTip("Lock the file, so that you can edit or change it.");
    m_grid->Add(m_checkLock, 0, wxTOP | wxBOTTOM | wxRIGHT, 5);

    FinishLayout();
}
