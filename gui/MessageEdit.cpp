// Layout of the dialog that edits a revision's log message.

#include "MessageEdit.h"

#include "DialogParts.h"
#include "EventRoute.h"
#include "ScreenReaderNames.h"

#include <wx/intl.h>
#include <wx/sizer.h>

namespace {

const int MessageLines = 8;
const int MessageColumns = 60;

} // namespace

MessageEdit::MessageEdit(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, _("Edit message"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    wxBoxSizer* outer = new wxBoxSizer(wxVERTICAL);
    m_staticRevision = new wxStaticText(this, wxID_ANY, _("Log message"));
    outer->Add(m_staticRevision, 0, wxALL, 5);
    m_textMessage = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                   wxTE_MULTILINE);
    // Sized from the field's font: characters 10 pixels wide and 20 high give 600 by 160. The
    // width is that of an average character, so 60 columns is approximate in a proportional font.
    m_textMessage->SetMinSize(wxSize(m_textMessage->GetCharWidth() * MessageColumns,
                                     m_textMessage->GetCharHeight() * MessageLines));
    outer->Add(m_textMessage, 1, wxALL | wxEXPAND, 5);
    TieLabel(m_staticRevision, m_textMessage);
    // The row comes before RouteEvents because m_btnOK gets its button here and is routed there.
    outer->Add(NewOkCancelRow(this, m_btnOK, m_btnCancel), 0, wxALL | wxEXPAND, 5);
    SetSizerAndFit(outer);
    Centre(wxBOTH);
    RouteEvents(true);
}

MessageEdit::~MessageEdit()
{
    // Undoes the constructor's routes while the field and the buttons still exist; the base class
    // destroys them afterwards.
    RouteEvents(false);
}

void MessageEdit::RouteEvents(bool connect)
{
    // The handler is virtual, so the override of a derived class runs, though the pointer names
    // this class.
    Route(connect, m_textMessage, wxEVT_TEXT, &MessageEdit::OnText, this);
    Route(connect, m_btnOK, wxEVT_BUTTON, &MessageEdit::OnOK, this);
}
