// Layout of the history dialog.

#include "History.h"

#include "EventRoute.h"
#include "DialogParts.h"
#include "ScreenReaderNames.h"

#include <wx/intl.h>
#include <wx/sizer.h>

namespace {

// Room for a few revisions and their messages. The list keeps it as its
// minimum, since the toolkit opens a modal dialog at its minimum size.
const wxSize ListMinSize(600, 250);

} // namespace

History::History(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, _("History"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    wxBoxSizer* outer = new wxBoxSizer(wxVERTICAL);

    outer->Add(NewFileRow(this, m_staticFile), 0, 0, 0);

    m_listHistory = new FileListCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                     wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_HRULES);
    m_listHistory->SetMinSize(ListMinSize);
    outer->Add(m_listHistory, 1, wxALL | wxEXPAND, 5);
    NameForScreenReaders(m_listHistory, _("Revisions"));

    wxBoxSizer* buttonRow = new wxBoxSizer(wxHORIZONTAL);
    buttonRow->AddStretchSpacer();
    m_btnChanges = new wxButton(this, wxID_ANY, _("Changes"));
    m_btnChanges->SetToolTip(_("Compare this revision with the previous one.\n"
                               "Show the changes of this revision."));
    buttonRow->Add(m_btnChanges, 0, wxALL, 5);
    m_btnAnnotate = new wxButton(this, wxID_ANY, _("Annotate"));
    m_btnAnnotate->SetToolTip(_("Show which revision brought in each line of this revision."));
    buttonRow->Add(m_btnAnnotate, 0, wxALL, 5);
    m_btnExport = new wxButton(this, wxID_ANY, _("Export"));
    m_btnExport->SetToolTip(_("Save this revision into a file."));
    buttonRow->Add(m_btnExport, 0, wxALL, 5);
    m_btnClose = EndWithCloseButton(this, outer, buttonRow);
    SetMinSize(wxSize(500, -1));
    Centre(wxBOTH);
    RouteEvents(true);
}

History::~History()
{
    RouteEvents(false);
}

void History::RouteEvents(bool connect)
{
    Route(connect, this, wxEVT_INIT_DIALOG, &History::OnInitDialog, this);
    Route(connect, m_listHistory, wxEVT_LIST_ITEM_SELECTED, &History::OnSelection, this);
    Route(connect, m_listHistory, wxEVT_LIST_ITEM_DESELECTED, &History::OnSelection, this);
    Route(connect, m_btnChanges, wxEVT_BUTTON, &History::OnDiff, this);
    Route(connect, m_btnAnnotate, wxEVT_BUTTON, &History::OnAnnotate, this);
    Route(connect, m_btnExport, wxEVT_BUTTON, &History::OnExport, this);
    Route(connect, m_btnClose, wxEVT_BUTTON, &History::OnClose, this);
}
