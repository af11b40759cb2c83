// Layout of the window that shows while the program waits for the work of
// a place (another machine's answer, a long run of the tools).

#ifndef KESTROW_GUI_WAITING_H
#define KESTROW_GUI_WAITING_H

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/stattext.h>

// Layout of the waiting window: what is waited for, and Cancel.
// KestrowWaiting supplies the behaviour.
class Waiting : public wxDialog
{
public:
    explicit Waiting(wxWindow* parent);

protected:
    wxStaticText* m_staticWaiting;
    wxButton* m_buttonCancel;

    friend struct WaitingAccess;
};

#endif
