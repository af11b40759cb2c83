// Layout of the check-out dialog.

#include "CheckOut.h"

#include "DialogParts.h"

#include <wx/intl.h>

// Adds a single row to the layout of the base class, and routes no events of its own.
CheckOut::CheckOut(wxWindow* parent) : FileDialogLayout(parent, _("Check Out"))
{
    AddGridLabel(this, m_grid, _("Options"));
    m_checkLock = new wxCheckBox(this, wxID_ANY, _("Lock file"));
    m_checkLock->SetToolTip(_("Lock the file, so that you can edit or change it."));
    m_grid->Add(m_checkLock, 0, wxTOP | wxBOTTOM | wxRIGHT, 5);

    // Called once the lock row is in.
    FinishLayout();
}
