// The behaviour of the question asked before someone's lock is broken and
// its holder told by mail.

#ifndef KESTROW_DIALOGS_KESTROWLOCKQUESTION_H
#define KESTROW_DIALOGS_KESTROWLOCKQUESTION_H

#include "LockQuestion.h"

// Asks the question over parent, centred on it; the reason typed is read
// from Reason() once it is answered.
class KestrowLockQuestion : public LockQuestion
{
public:
    KestrowLockQuestion(wxWindow* parent, const wxString& question);

    wxString Reason() const { return m_textReason->GetValue().Strip(wxString::both); }
};

#endif
