// Layout of the window that shows while the program waits for a place.

#include "Waiting.h"

#include <wx/intl.h>
#include <wx/sizer.h>

Waiting::Waiting(wxWindow* parent) : wxDialog(parent, wxID_ANY, "Kestrow")
{
    wxBoxSizer* outer = new wxBoxSizer(wxVERTICAL);
    m_staticWaiting = new wxStaticText(this, wxID_ANY, wxEmptyString);
    outer->Add(m_staticWaiting, 0, wxALL | wxEXPAND, 10);
    m_buttonCancel = new wxButton(this, wxID_CANCEL, _("Cancel"));
    m_buttonCancel->SetToolTip(_("Stop waiting: a command not answered yet may not have "
                                 "finished."));
    outer->Add(m_buttonCancel, 0, wxALL | wxALIGN_RIGHT, 10);
    SetSizer(outer);
}
