// The behaviour of the question asked before someone's lock is broken and
// its holder told by mail.

#include "KestrowLockQuestion.h"

#include <wx/sizer.h>

// The reason is what the user came to type.
KestrowLockQuestion::KestrowLockQuestion(wxWindow* parent, const wxString& question)
    : LockQuestion(parent)
{
    m_staticQuestion->SetLabel(question);
    GetSizer()->SetSizeHints(this);
    CentreOnParent();
    m_textReason->SetFocus();
}
