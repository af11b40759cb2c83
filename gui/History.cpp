// Layout of the history dialog.

#include "History.h"

#include "DialogParts.h"
#include "EventRoute.h"
#include "NativeList.h"
#include "PaintedCell.h"
#include "ScreenReaderNames.h"

#include <wx/intl.h>
#include <wx/sizer.h>

namespace {

// Room for a few revisions, their graph and their messages. The list
// keeps it as its minimum, since the toolkit opens a modal dialog at its
// minimum size.
const wxSize ListMinSize(820, 300);
// The lines of a message shown whole below the list.
const int MessageLines = 4;
// The model column the graph's cells read.
const unsigned GraphModelColumn = 5;

} // namespace

// Builds the dialog from top to bottom and connects the events last. The Tab order follows the
// order in which the controls are made: search field, list, message, command buttons, Close.
// RouteEvents calls Bind through the controls' pointers, so it has to stay after the last of them
// is made.
History::History(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, _("History"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    wxBoxSizer* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(NewFileRow(this, m_staticFile), 0, 0, 0);
    outer->Add(CreateSearchRow(), 0, wxEXPAND, 0);
    CreateList();
    // The proportion of 1 hands the list the extra height when the user enlarges the dialog; the
    // search row above has 0 and keeps its own.
    outer->Add(m_listHistory, 1, wxALL | wxEXPAND, 5);
    m_textMessage =
        AddMessageView(this, outer, _("The selected revision's &message"), MessageLines);
    // CreateButtonRow is an argument, so it has run before EndWithCloseButton starts: Close is
    // made after the six command buttons and comes last in the Tab order too.
    m_btnClose = EndWithCloseButton(this, outer, CreateButtonRow());
    // Set after the dialog was fitted, so that this minimum is the one that stays: 500 pixels
    // wide, and with -1 no least height.
    SetMinSize(wxSize(500, -1));
    Centre(wxBOTH);
    RouteEvents(true);
}

// This body runs before the base class deletes the child controls, so the pointers that
// RouteEvents uses still hold, and an event sent while the controls go away no longer reaches a
// handler here.
History::~History()
{
    RouteEvents(false);
}

wxBoxSizer* History::CreateSearchRow()
{
    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    m_searchRevisions = AddSearchField(
        this, row,
        _("Show only the revisions whose message, author, number or tags hold this text."));
    // Empty until a count is set. A longer text needs the row laid out again, so that the search
    // field gives up the room.
    m_staticCount = new wxStaticText(this, wxID_ANY, wxEmptyString);
    row->Add(m_staticCount, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    return row;
}

void History::CreateList()
{
    // No rules between the rows: they would cut the graph's lines.
    m_listHistory =
        new wxDataViewCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxDV_MULTIPLE);
    m_listHistory->SetMinSize(ListMinSize);
    // The column takes over the cell and the list takes over the column, so both members are plain
    // pointers that must not be deleted and are good for as long as the list is.
    m_graphCell = new PaintedCell();
    // Appended first, so it stands at position 0 while it reads model column 5. The text columns
    // below are shifted by one: Version reads model column 0 and stands at position 1.
    m_graphColumn =
        new wxDataViewColumn(_("Graph"), m_graphCell, GraphModelColumn, wxDVC_DEFAULT_WIDTH,
                             wxALIGN_LEFT, wxDATAVIEW_COL_RESIZABLE);
    m_listHistory->AppendColumn(m_graphColumn);
    const wxString headings[] = {_("Version"), _("Description"), _("Date"), _("Author"), _("Tags")};
    // The counter is both the index of the heading and the model column, so the headings must keep
    // the model's order and the bound must match their number.
    for (unsigned column = 0; column < 5; ++column)
        m_listHistory->AppendTextColumn(headings[column], column, wxDATAVIEW_CELL_INERT,
                                        wxDVC_DEFAULT_WIDTH, wxALIGN_LEFT,
                                        wxDATAVIEW_COL_RESIZABLE);
    // The 0 is the model column of the version, not the position in the list, where the graph
    // comes first.
    EnableTypeAheadSearch(m_listHistory, 0);
    ClearSelectionOnEmptyClick(m_listHistory);
}

void History::ShowRows(wxDataViewModel* model)
{
    // The list takes a reference of its own to the model; the caller still has to release the one
    // it holds.
    m_listHistory->AssociateModel(model);
    NameForScreenReaders(m_listHistory, _("Revisions"));
}

wxBoxSizer* History::CreateButtonRow()
{
    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    row->AddStretchSpacer();
    // The buttons get no fixed id, so each click is told apart by the button it is bound to in
    // RouteEvents. The dialog owns the buttons; the row only places them.
    const auto add = [this, row](const wxString& label, const wxString& tip) {
        wxButton* button = new wxButton(this, wxID_ANY, label);
        button->SetToolTip(tip);
        row->Add(button, 0, wxALL, 5);
        return button;
    };
    m_btnChanges = add(_("Changes"), _("Compare this revision with the previous one, or the two "
                                       "selected revisions with each other.\nShow the changes of "
                                       "this revision."));
    m_btnAnnotate =
        add(_("Annotate"), _("Show which revision brought in each line of this revision."));
    m_btnExport = add(_("Export"), _("Save this revision into a file."));
    m_btnEditMessage = add(_("Edit message..."), _("Change the log message of this revision."));
    m_btnCheckOutForWork =
        add(_("Check out for work"),
            _("Check this revision out locked, to work on it: checking it in then makes the "
              "next revision on its line, or a new branch."));
    m_btnMerge = add(_("Merge into working file"),
                     _("Apply the changes between the two selected revisions (or of the "
                       "selected branch) to the working file. Nothing is checked in."));
    return row;
}

// Connects with true and disconnects with false from the same lines, since Unbind finds a handler
// only by the same event, method and sink that Bind was given. The methods are virtual, so an
// override in a derived class is called without being bound itself.
void History::RouteEvents(bool connect)
{
    Route(connect, this, wxEVT_INIT_DIALOG, &History::OnInitDialog, this);
    Route(connect, m_listHistory, wxEVT_DATAVIEW_SELECTION_CHANGED, &History::OnSelection, this);
    Route(connect, m_listHistory, wxEVT_SIZE, &History::OnListResized, this);
    // Comes with each change of the text, so a search runs while the user is still typing.
    Route(connect, m_searchRevisions, wxEVT_TEXT, &History::OnSearch, this);
    Route(connect, m_btnChanges, wxEVT_BUTTON, &History::OnDiff, this);
    Route(connect, m_btnAnnotate, wxEVT_BUTTON, &History::OnAnnotate, this);
    Route(connect, m_btnExport, wxEVT_BUTTON, &History::OnExport, this);
    Route(connect, m_btnEditMessage, wxEVT_BUTTON, &History::OnEditMessage, this);
    Route(connect, m_btnCheckOutForWork, wxEVT_BUTTON, &History::OnCheckOutForWork, this);
    Route(connect, m_btnMerge, wxEVT_BUTTON, &History::OnMerge, this);
    Route(connect, m_btnClose, wxEVT_BUTTON, &History::OnClose, this);
}
