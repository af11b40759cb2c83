// Layout of the tags dialog.

#include "Tags.h"

#include "DialogParts.h"
#include "ScreenReaderNames.h"
#include "EventRoute.h"

#include <wx/intl.h>
#include <wx/stattext.h>

namespace {

// Builds the tags dialog as a three-column grid and connects its controls to virtual handlers that
// a derived class overrides. The constructor fills the grid row by row, fits and centres the
// window, then routes the events; the destructor undoes the routing. The list of tags is left
// empty here.
const int Border = 5;

// Takes up one cell; with a height of 0 it only keeps the next item in its column.
void AddSpacer(wxFlexGridSizer* grid, int height = 0)
{
    grid->Add(0, height, 1, wxEXPAND, Border);
}

} // namespace

Tags::Tags(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, _("Tags"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE)
{
    wxFlexGridSizer* grid = new wxFlexGridSizer(0, 3, 0, 0);
    grid->SetFlexibleDirection(wxBOTH);
    grid->SetNonFlexibleGrowMode(wxFLEX_GROWMODE_SPECIFIED);

    // Three spacers fill the whole first row, leaving 8 pixels above the controls.
    for (int column = 0; column < 3; ++column)
        AddSpacer(grid, 8);

    wxStaticText* existing = AddGridLabel(this, grid, _("Existing tag names"));
    m_choiceTags = new wxChoice(this, wxID_ANY);
    TieLabel(existing, m_choiceTags);
    // With 5 pixels of border on both sides, the middle column is at least 160 wide; the name
    // field below expands to the same width.
    m_choiceTags->SetMinSize(wxSize(150, -1));
    grid->Add(m_choiceTags, 0, wxEXPAND | wxBOTTOM | wxLEFT | wxRIGHT, Border);
    m_btnExport = new wxButton(this, wxID_ANY, _("Export"));
    m_btnExport->SetToolTip(_("Save all files to disk, where each file is rolled back to the state "
                              "of the selected tag."));
    grid->Add(m_btnExport, 0, wxBOTTOM | wxLEFT | wxRIGHT, Border);

    wxStaticText* add = AddGridLabel(this, grid, _("Add tag"));
    m_textTag = new wxTextCtrl(this, wxID_ANY);
    TieLabel(add, m_textTag);
    m_textTag->SetToolTip(_("The name of a new tag. This name may not contain space characters."));
    grid->Add(m_textTag, 0, wxEXPAND | wxBOTTOM | wxLEFT | wxRIGHT, Border);
    m_btnAdd = new wxButton(this, wxID_ANY, _("Add"));
    m_btnAdd->SetToolTip(_("Add a new tag that reflects the current version of all files."));
    grid->Add(m_btnAdd, 0, wxBOTTOM | wxLEFT | wxRIGHT, Border);

    AddSpacer(grid);
    AddSpacer(grid);
    m_btnClose = NewCloseButton(this);
    grid->Add(m_btnClose, 0, wxALL, Border);
    // Return in the new tag's name adds it.
    ConfirmWith(this, m_btnAdd);

    SetSizer(grid);
    Layout();
    // Fit gives the window its final size, so centring has to come after it.
    grid->Fit(this);
    Centre(wxBOTH);
    RouteEvents(true);
}

Tags::~Tags()
{
    RouteEvents(false);
}

// wxEVT_TEXT also comes when the program calls SetValue on the field, while setting the choice's
// selection from code sends no wxEVT_CHOICE.
void Tags::RouteEvents(bool connect)
{
    Route(connect, this, wxEVT_INIT_DIALOG, &Tags::OnInitDialog, this);
    Route(connect, m_choiceTags, wxEVT_CHOICE, &Tags::OnTagSelected, this);
    Route(connect, m_btnExport, wxEVT_BUTTON, &Tags::OnExportTag, this);
    Route(connect, m_textTag, wxEVT_TEXT, &Tags::OnTagNameChanged, this);
    Route(connect, m_btnAdd, wxEVT_BUTTON, &Tags::OnAddTag, this);
    Route(connect, m_btnClose, wxEVT_BUTTON, &Tags::OnClose, this);
}
