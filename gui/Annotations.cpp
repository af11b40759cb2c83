// Layout of the annotate window.

#include "Annotations.h"

#include "DialogParts.h"
#include "ScreenReaderNames.h"
#include "EventRoute.h"
#include "NativeList.h"

#include <wx/intl.h>
#include <wx/settings.h>
#include <wx/sizer.h>

namespace {

// Room for a screenful of lines; the list keeps it as its minimum, since
// the toolkit opens a modal dialog at its minimum size.
const wxSize ListMinSize(760, 360);

// The log message shows a few lines without scrolling.
const int LogLines = 5;

// The model column of the line's text, fifth in AddListColumns. The type-ahead search reads this
// column, so a change in the order there must be made here too.
const int TextColumn = 4;

} // namespace

Annotations::Annotations(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, _("Annotate"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    wxBoxSizer* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(CreateHeadingRow(), 0, 0, 0);

    m_listLines = new wxDataViewCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                     wxDV_SINGLE | wxDV_VERT_RULES);
    m_listLines->SetFont(TextLinesFont());
    m_listLines->SetMinSize(ListMinSize);
    AddListColumns();
    EnableTypeAheadSearch(m_listLines, TextColumn, TypeAheadMatch::Anywhere);
    NameForScreenReaders(m_listLines, _("Lines"));
    // Only the list has a proportion of 1, so it takes all the height gained when the window
    // grows, while the log message keeps its few lines.
    outer->Add(m_listLines, 1, wxALL | wxEXPAND, 5);

    wxStaticText* logCaption = new wxStaticText(this, wxID_ANY, _("&Log message"));
    outer->Add(logCaption, 0, wxLEFT | wxRIGHT | wxTOP, 5);
    m_textLog = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                               wxTE_MULTILINE | wxTE_READONLY);
    // The height is five text lines plus 10 pixels for the border: with characters 16 pixels high,
    // 5 * 16 + 10 = 90. The -1 leaves the width to the sizer.
    m_textLog->SetMinSize(wxSize(-1, m_textLog->GetCharHeight() * LogLines + 10));
    outer->Add(m_textLog, 0, wxALL | wxEXPAND, 5);
    TieLabel(logCaption, m_textLog);

    wxBoxSizer* buttonRow = new wxBoxSizer(wxHORIZONTAL);
    buttonRow->AddStretchSpacer();
    m_btnChanges = new wxButton(this, wxID_ANY, _("Changes"));
    m_btnChanges->SetToolTip(_("Compare the revision of this line with the one it was made from."));
    buttonRow->Add(m_btnChanges, 0, wxALL, 5);
    m_btnClose = EndWithCloseButton(this, outer, buttonRow);
    Centre(wxBOTH);
    // Comes last because routing needs the list and both buttons to exist.
    RouteEvents(true);
}

Annotations::~Annotations()
{
    // The child controls are destroyed later, by the base class, so their pointers still hold
    // here.
    RouteEvents(false);
}

wxBoxSizer* Annotations::CreateHeadingRow()
{
    // NewFileRow has to come first, since the revision label below copies the font of
    // m_staticFile.
    wxBoxSizer* row = NewFileRow(this, m_staticFile);
    wxStaticText* caption = new wxStaticText(this, wxID_ANY, _("Revision"));
    row->Add(caption, 0, wxALL, 5);
    m_staticRevision = new wxStaticText(this, wxID_ANY, "-");
    m_staticRevision->SetFont(m_staticFile->GetFont());
    row->Add(m_staticRevision, 0, wxALL, 5);
    return row;
}

void Annotations::AddListColumns()
{
    const wxString headings[] = {_("Line"), _("Revision"), _("Author"), _("Date"), _("Text")};
    // The index picks the heading and is also the model column, so the headings must stay in the
    // model's order. Only column 0, the line number, is aligned right.
    for (unsigned column = 0; column < 5; ++column)
        m_listLines->AppendTextColumn(
            headings[column], column, wxDATAVIEW_CELL_INERT, wxDVC_DEFAULT_WIDTH,
            column == 0 ? wxALIGN_RIGHT : wxALIGN_LEFT, wxDATAVIEW_COL_RESIZABLE);
}

// Connects or disconnects by one list, so that the destructor undoes just what the constructor
// did. The handlers are virtual, so an override in a derived class is called without being routed
// again.
void Annotations::RouteEvents(bool connect)
{
    Route(connect, m_listLines, wxEVT_DATAVIEW_SELECTION_CHANGED, &Annotations::OnLineSelected,
          this);
    Route(connect, m_listLines, wxEVT_SIZE, &Annotations::OnListResized, this);
    Route(connect, m_btnChanges, wxEVT_BUTTON, &Annotations::OnChanges, this);
    Route(connect, m_btnClose, wxEVT_BUTTON, &Annotations::OnClose, this);
}
