// Layout of the dialog that renames or moves files with their archives.

#include "Rename.h"

#include "DialogParts.h"
#include "EventRoute.h"
#include "ScreenReaderNames.h"

#include <wx/intl.h>

namespace {

// The field is wide enough for a path of a few folders.
const int PathColumns = 50;

} // namespace

Rename::Rename(wxWindow* parent) : FileDialogLayout(parent, _("Rename"))
{
    m_staticTo = AddGridLabel(this, m_grid, _("New name"));
    m_textTo = new wxTextCtrl(this, wxID_ANY);
    m_textTo->SetMinSize(wxSize(m_textTo->GetCharWidth() * PathColumns, -1));
    m_grid->Add(m_textTo, 1, wxEXPAND | wxBOTTOM | wxRIGHT, 5);
    TieLabel(m_staticTo, m_textTo);

    m_grid->Add(0, 0, 1, wxEXPAND, 5);
    m_staticRelative = new wxStaticText(this, wxID_ANY, wxEmptyString);
    m_grid->Add(m_staticRelative, 0, wxBOTTOM | wxRIGHT, 5);

    FinishLayout();
    RouteEvents(true);
}

Rename::~Rename()
{
    RouteEvents(false);
}

void Rename::RouteEvents(bool connect)
{
    Route(connect, m_textTo, wxEVT_TEXT, &Rename::OnText, this);
}
