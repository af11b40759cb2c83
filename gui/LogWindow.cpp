// Layout of the log window.

#include "LogWindow.h"

#include "DialogParts.h"
#include "EventRoute.h"
#include "NativeList.h"
#include "ScreenReaderNames.h"

#include <wx/intl.h>
#include <wx/sizer.h>

namespace {

// Room for a few sets and their files; a modal dialog opens at its
// minimum size.
const wxSize SetsMinSize(760, 240);
const wxSize FilesMinSize(760, 140);
// The lines of a message shown whole below the sets.
const int MessageLines = 4;

} // namespace

// The controls are created from top to bottom, which is also the order in which Tab visits them.
// The helpers set the member pointers as they go, and RouteEvents comes last because it connects
// to those controls.
LogWindow::LogWindow(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, _("Log"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    wxBoxSizer* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(CreateFilterRow(), 0, wxEXPAND, 0);
    // The dates are the archives' own, which RCS keeps in UTC.
    const wxString setHeadings[4] = {_("Date (UTC)"), _("Author"), _("Message"), _("Files")};
    m_listSets = CreateList(_("Changes"), setHeadings);
    m_listSets->SetMinSize(SetsMinSize);
    // Height gained by resizing is shared by proportion: for every 3 pixels this list gets, the
    // list of files gets 2.
    outer->Add(m_listSets, 3, wxALL | wxEXPAND, 5);
    m_textMessage = AddMessageView(this, outer, _("The selected change's &message"), MessageLines);
    const wxString fileHeadings[4] = {_("Folder"), _("Name"), _("Revision"), _("Made from")};
    m_listFiles = CreateList(_("Files"), fileHeadings);
    m_listFiles->SetMinSize(FilesMinSize);
    outer->Add(m_listFiles, 2, wxALL | wxEXPAND, 5);
    outer->Add(CreateProgressRow(), 0, wxEXPAND, 0);
    m_btnClose = EndWithCloseButton(this, outer, CreateButtonRow());
    Centre(wxBOTH);
    RouteEvents(true);
}

// The handlers are disconnected while the child controls still exist, since the base class
// destroys them only after this body. An event sent during that destruction then finds no handler
// of a window already half gone.
LogWindow::~LogWindow()
{
    RouteEvents(false);
}

// Like the other row helpers, this returns a sizer that belongs to nobody yet; the constructor
// hands it on to the outer sizer.
wxBoxSizer* LogWindow::CreateFilterRow()
{
    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    m_searchSets = AddSearchField(
        this, row, _("Show only the changes whose message, author or file names hold this text."));
    wxStaticText* since = new wxStaticText(this, wxID_ANY, _("S&ince"));
    row->Add(since, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    m_textSince = new wxTextCtrl(this, wxID_ANY);
    // Wide enough for the longest form the field takes, a date with its time, and four characters
    // to spare; -1 leaves the height alone.
    m_textSince->SetMinSize(wxSize(m_textSince->GetTextExtent("0000-00-00T00:00").GetWidth() +
                                       4 * m_textSince->GetCharWidth(),
                                   -1));
    m_textSince->SetHint(_("YYYY-MM-DD"));
    m_textSince->SetToolTip(_("Show only the changes made on or after this day (UTC): "
                              "YYYY-MM-DD, or YYYY-MM-DDTHH:MM."));
    row->Add(m_textSince, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    TieLabel(since, m_textSince);
    return row;
}

// The loop's index serves both as the heading's place and as the model column it reads, so the
// headings must stand in the order of the model's columns. The array reference makes the compiler
// insist on exactly four. The list has no model yet when it is returned.
wxDataViewCtrl* LogWindow::CreateList(const wxString& name, const wxString (&headings)[4])
{
    wxDataViewCtrl* list =
        new wxDataViewCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxDV_HORIZ_RULES);
    for (unsigned column = 0; column < 4; ++column)
        list->AppendTextColumn(headings[column], column, wxDATAVIEW_CELL_INERT, wxDVC_DEFAULT_WIDTH,
                               wxALIGN_LEFT, wxDATAVIEW_COL_RESIZABLE);
    ClearSelectionOnEmptyClick(list);
    NameForScreenReaders(list, name);
    return list;
}

// The text takes all the spare width, which keeps Stop at the right edge however long the progress
// line gets.
wxBoxSizer* LogWindow::CreateProgressRow()
{
    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    m_staticProgress = new wxStaticText(this, wxID_ANY, wxEmptyString);
    row->Add(m_staticProgress, 1, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    m_btnStop = new wxButton(this, wxID_ANY, _("Stop"));
    m_btnStop->SetToolTip(_("Stop reading the archives; the changes found so far stay listed."));
    row->Add(m_btnStop, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    return row;
}

// The leading stretch spacer pushes the buttons to the right.
wxBoxSizer* LogWindow::CreateButtonRow()
{
    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    row->AddStretchSpacer();
    const auto add = [this, row](const wxString& label, const wxString& tip) {
        wxButton* button = new wxButton(this, wxID_ANY, label);
        button->SetToolTip(tip);
        row->Add(button, 0, wxALL, 5);
        return button;
    };
    m_btnChanges = add(_("Changes"), _("Compare the selected file's revision with the revision "
                                       "it was made from."));
    m_btnSavePatch = add(_("Save as patch..."),
                         _("Save the changes of the selected set as one patch, which patch -p0 "
                           "applies in the listed folder to the older texts."));
    m_btnHistory = add(_("History"), _("Show the history of the selected file."));
    return row;
}

// Connecting and disconnecting share this one table, so each handler the constructor connects is
// also released by the destructor. The handlers are virtual, and a pointer to a virtual member
// calls the override, so a derived class overrides them without connecting anything itself.
void LogWindow::RouteEvents(bool connect)
{
    Route(connect, this, wxEVT_INIT_DIALOG, &LogWindow::OnInitDialog, this);
    Route(connect, m_searchSets, wxEVT_TEXT, &LogWindow::OnSearch, this);
    // Sent at each change of the text, so the handler also meets half-typed dates such as
    // "2024-0".
    Route(connect, m_textSince, wxEVT_TEXT, &LogWindow::OnSince, this);
    Route(connect, m_listSets, wxEVT_DATAVIEW_SELECTION_CHANGED, &LogWindow::OnSetSelected, this);
    Route(connect, m_listFiles, wxEVT_DATAVIEW_SELECTION_CHANGED, &LogWindow::OnFileSelected, this);
    Route(connect, m_btnStop, wxEVT_BUTTON, &LogWindow::OnStop, this);
    Route(connect, m_btnChanges, wxEVT_BUTTON, &LogWindow::OnChanges, this);
    Route(connect, m_btnSavePatch, wxEVT_BUTTON, &LogWindow::OnSavePatch, this);
    Route(connect, m_btnHistory, wxEVT_BUTTON, &LogWindow::OnHistory, this);
    Route(connect, m_btnClose, wxEVT_BUTTON, &LogWindow::OnClose, this);
}
