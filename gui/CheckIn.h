#ifndef KESTROW_GUI_CHECKIN_H
#define KESTROW_GUI_CHECKIN_H

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

// Layout of the check-in dialog: the file, the text box for the description
// or the log message, and the two options, above OK and Cancel. Its handlers
// only skip the event; KestrowCheckIn supplies the behaviour.
class CheckIn : public wxDialog
{
public:
    explicit CheckIn(wxWindow* parent);
    ~CheckIn() override;

protected:
    wxStaticText* m_staticFile;
    wxStaticText* m_staticModifications;
    wxTextCtrl* m_textModifications;
    wxCheckBox* m_checkKeepLocked;
    wxCheckBox* m_checkBinary;
    wxButton* m_buttonOK;
    wxButton* m_buttonCancel;

    virtual void OnInitDialog(wxInitDialogEvent& event) { event.Skip(); }
    virtual void OnCancel(wxCommandEvent& event) { event.Skip(); }
    virtual void OnOK(wxCommandEvent& event) { event.Skip(); }

    friend struct CheckInAccess;

private:
    void RouteEvents(bool connect);
};

#endif
