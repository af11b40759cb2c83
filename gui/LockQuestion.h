// Layout of the question asked before someone's lock is broken and its
// holder told by mail.

#ifndef KESTROW_GUI_LOCKQUESTION_H
#define KESTROW_GUI_LOCKQUESTION_H

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

// Layout of the lock question: the question, a field for the reason the
// holder is told, and Yes and No, with No the default and Escape's, as a
// question whose Yes loses something has them. Yes ends the dialog with
// wxID_YES. KestrowLockQuestion supplies the behaviour.
class LockQuestion : public wxDialog
{
public:
    explicit LockQuestion(wxWindow* parent);

protected:
    wxStaticText* m_staticQuestion;
    wxStaticText* m_staticReason;
    wxTextCtrl* m_textReason;
    wxButton* m_buttonYes;
    wxButton* m_buttonNo;

    friend struct LockQuestionAccess;
};

#endif
