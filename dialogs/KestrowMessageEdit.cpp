// The behaviour of the dialog that edits a revision's log message.

#include "KestrowMessageEdit.h"

#include "ScreenReaderNames.h"

#include <wx/intl.h>

KestrowMessageEdit::KestrowMessageEdit(wxWindow* parent, const wxString& revision,
                                       const wxString& message)
    : MessageEdit(parent), m_message(message)
{
    m_staticRevision->SetLabel(wxString::Format(_("Log message of revision %s"), revision));
    // The label names the field for screen readers; it changed.
    NameForScreenReaders(m_textMessage, m_staticRevision->GetLabel());
    m_textMessage->ChangeValue(message);
    m_btnOK->Enable(!message.Strip(wxString::both).empty());
    m_textMessage->SetFocus();
}

void KestrowMessageEdit::OnText(wxCommandEvent&)
{
    m_btnOK->Enable(!m_textMessage->GetValue().Strip(wxString::both).empty());
}

void KestrowMessageEdit::OnOK(wxCommandEvent&)
{
    m_message = m_textMessage->GetValue();
    EndModal(wxID_OK);
}
