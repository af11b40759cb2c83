// Layout of the dialog that edits a revision's log message.

#ifndef KESTROW_GUI_MESSAGEEDIT_H
#define KESTROW_GUI_MESSAGEEDIT_H

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

// Layout of the message editor: which revision, its log message in a
// field of several lines, OK and Cancel. KestrowMessageEdit supplies the
// behaviour; the handlers here only skip the event.
class MessageEdit : public wxDialog
{
public:
    explicit MessageEdit(wxWindow* parent);
    ~MessageEdit() override;

protected:
    wxStaticText* m_staticRevision;
    wxTextCtrl* m_textMessage;
    wxButton* m_btnOK;
    wxButton* m_btnCancel;

    virtual void OnText(wxCommandEvent& event) { event.Skip(); }
    virtual void OnOK(wxCommandEvent& event) { event.Skip(); }

private:
    void RouteEvents(bool connect);

    friend struct MessageEditAccess;
};

#endif
