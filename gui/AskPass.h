// Layout of the window in which a program Kestrow starts (ssh, sudo) asks
// the user something.

#ifndef KESTROW_GUI_ASKPASS_H
#define KESTROW_GUI_ASKPASS_H

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

// Layout of the question: the asking program's words, a field for the
// answer (its typing hidden when secret; none when withAnswer is false),
// OK and Cancel. KestrowAskPass supplies the behaviour.
class AskPass : public wxDialog
{
public:
    AskPass(wxWindow* parent, bool withAnswer, bool secret);

protected:
    wxStaticText* m_staticQuestion;
    wxTextCtrl* m_textAnswer = nullptr; // none for a question without one
    wxButton* m_btnOK;
    wxButton* m_btnCancel;

    friend struct AskPassAccess;
};

#endif
