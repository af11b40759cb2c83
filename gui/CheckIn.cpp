#include "CheckIn.h"

CheckIn::CheckIn(wxWindow* parent) : FileDialogLayout(parent, "Check in")
{
    m_grid->AddGrowableRow(1);

    m_staticModifications = AddGridLabel("Modifications");
    m_staticModifications->SetToolTip("Description of the changes.");
    m_textModifications = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                         wxDefaultSize, wxTE_MULTILINE);
    m_grid->Add(m_textModifications, 1, wxEXPAND | wxBOTTOM | wxRIGHT, 5);

    AddGridLabel("Options");
    m_checkKeepLocked = new wxCheckBox(this, wxID_ANY, "Keep locked");
    m_checkKeepLocked->SetToolTip("Lock the file, so that you can keep editing or changing it.");
    m_grid->Add(m_checkKeepLocked, 0, wxTOP | wxBOTTOM | wxRIGHT, 5);

    m_grid->Add(0, 0, 1, wxEXPAND, 5);
    m_checkBinary = new wxCheckBox(this, wxID_ANY, "Binary file");
    m_checkBinary->SetToolTip(
        "Flag this file as binary (this can only be set at the first check-in of the file).");
    m_grid->Add(m_checkBinary, 0, wxTOP | wxBOTTOM | wxRIGHT, 5);

    FinishLayout();
}
