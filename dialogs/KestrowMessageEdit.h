// The behaviour of the dialog that edits a revision's log message.

#ifndef KESTROW_DIALOGS_KESTROWMESSAGEEDIT_H
#define KESTROW_DIALOGS_KESTROWMESSAGEEDIT_H

#include "MessageEdit.h"

// Shows a revision's log message to edit; OK is offered once the text
// holds more than blanks, since rcs would store an empty message as none.
// The message written is read from Message() after OK.
class KestrowMessageEdit : public MessageEdit
{
public:
    KestrowMessageEdit(wxWindow* parent, const wxString& revision, const wxString& message);

    wxString Message() const { return m_message; }

protected:
    void OnText(wxCommandEvent& event) override;
    void OnOK(wxCommandEvent& event) override;

private:
    wxString m_message;
};

#endif
