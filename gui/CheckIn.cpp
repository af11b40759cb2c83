// Layout of the check-in dialog.

#include "CheckIn.h"

#include "DialogParts.h"
#include "ScreenReaderNames.h"

#include "EventRoute.h"

#include <wx/intl.h>

// Builds the rows of the check-in dialog in the inherited grid m_grid and connects two of its
// controls to virtual handlers that a derived class can override. A control goes in after its
// label, or after an empty cell where it has none, so the order of the calls decides the cell it
// lands in as well as the tab order. RouteEvents runs once the controls it names exist, and the
// destructor calls it again to undo the connections.
CheckIn::CheckIn(wxWindow* parent) : FileDialogLayout(parent, _("Check in"))
{
    // Shown when several files are checked in at once.
    m_staticFiles = AddGridLabel(this, m_grid, _("Files"));
    m_listSelected = new wxListBox(this, wxID_ANY);
    // Asks for a height of six lines and leaves the width open: a character height of 16 gives 96
    // pixels.
    m_listSelected->SetMinSize(wxSize(-1, m_listSelected->GetCharHeight() * 6));
    m_grid->Add(m_listSelected, 1, wxEXPAND | wxBOTTOM | wxRIGHT, 5);

    // Shown when files edited without a check-out are locked first, and
    // when a check-in grows a revision other than the head.
    m_grid->Add(0, 0, 1, wxEXPAND, 5);
    // Both notes share one cell, so they count as a single row of the grid.
    wxBoxSizer* notes = new wxBoxSizer(wxVERTICAL);
    m_staticLockFirst = new wxStaticText(this, wxID_ANY, wxEmptyString);
    notes->Add(m_staticLockFirst, 0, 0, 0);
    m_staticNewRevision = new wxStaticText(this, wxID_ANY, wxEmptyString);
    notes->Add(m_staticNewRevision, 0, 0, 0);
    m_grid->Add(notes, 0, wxBOTTOM | wxRIGHT, 5);

    wxStaticText* earlier = AddGridLabel(this, m_grid, _("Earlier"));
    m_choiceMessages = new wxChoice(this, wxID_ANY);
    TieLabel(earlier, m_choiceMessages);
    m_choiceMessages->SetToolTip(_("Take one of the last messages again."));
    m_grid->Add(m_choiceMessages, 1, wxEXPAND | wxBOTTOM | wxRIGHT, 5);

    // Rows count from zero. With one row ahead of Files, the notes are row 2, Earlier is 3 and
    // Modifications is 4, so a row added or removed above it changes this number.
    m_grid->AddGrowableRow(4);
    m_staticModifications = AddGridLabel(this, m_grid, _("Modifications"));
    m_staticModifications->SetToolTip(_("Description of the changes."));
    m_textModifications = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                         wxDefaultSize, wxTE_MULTILINE);
    m_grid->Add(m_textModifications, 1, wxEXPAND | wxBOTTOM | wxRIGHT, 5);
    TieLabel(m_staticModifications, m_textModifications);

    // Shown when new files are checked in with changed ones.
    m_staticDescription = AddGridLabel(this, m_grid, _("Description"));
    m_textDescription = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                       wxDefaultSize, wxTE_MULTILINE);
    m_textDescription->SetToolTip(_("An (optional) description for the new files."));
    m_grid->Add(m_textDescription, 1, wxEXPAND | wxBOTTOM | wxRIGHT, 5);
    TieLabel(m_staticDescription, m_textDescription);

    wxStaticText* revision = AddGridLabel(this, m_grid, _("Revision"));
    m_textRevision = new wxTextCtrl(this, wxID_ANY);
    m_textRevision->SetToolTip(
        _("The number of the new revision, as ci -r takes it: 2.1 starts release 2, and a branch "
          "number such as 1.3.1 checks in onto that branch. Empty: the next number."));
    m_grid->Add(m_textRevision, 0, wxEXPAND | wxBOTTOM | wxRIGHT, 5);
    TieLabel(revision, m_textRevision);

    AddGridLabel(this, m_grid, _("Options"));
    m_checkKeepLocked = new wxCheckBox(this, wxID_ANY, _("Keep locked"));
    m_checkKeepLocked->SetToolTip(_("Lock the file, so that you can keep editing or changing it."));
    m_grid->Add(m_checkKeepLocked, 0, wxTOP | wxBOTTOM | wxRIGHT, 5);

    // The empty cell under the Options label keeps this box below the other one.
    m_grid->Add(0, 0, 1, wxEXPAND, 5);
    m_checkBinary = new wxCheckBox(this, wxID_ANY, _("Binary file"));
    m_checkBinary->SetToolTip(
        _("Flag this file as binary (this can only be set at the first check-in of the file)."));
    m_grid->Add(m_checkBinary, 0, wxTOP | wxBOTTOM | wxRIGHT, 5);

    FinishLayout();
    RouteEvents(true);
}

CheckIn::~CheckIn()
{
    // The controls still exist here, as wxWidgets destroys child windows in the base class
    // destructors.
    RouteEvents(false);
}

void CheckIn::RouteEvents(bool connect)
{
    Route(connect, m_choiceMessages, wxEVT_CHOICE, &CheckIn::OnEarlierMessage, this);
    // wxEVT_TEXT also comes when the program calls SetValue; ChangeValue sets the text without it.
    Route(connect, m_textRevision, wxEVT_TEXT, &CheckIn::OnRevisionText, this);
}
