#ifndef KESTROW_GUI_CHECKOUT_H
#define KESTROW_GUI_CHECKOUT_H

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/stattext.h>

// Layout of the check-out dialog: the file and the lock option above OK and
// Cancel. Its handlers only skip the event; KestrowCheckOut supplies the
// behaviour.
class CheckOut : public wxDialog
{
public:
    explicit CheckOut(wxWindow* parent);
    ~CheckOut() override;

protected:
    wxStaticText* m_staticFile;
    wxCheckBox* m_checkLock;
    wxButton* m_buttonOK;
    wxButton* m_buttonCancel;

    virtual void OnInitDialog(wxInitDialogEvent& event) { event.Skip(); }
    virtual void OnCancel(wxCommandEvent& event) { event.Skip(); }
    virtual void OnOK(wxCommandEvent& event) { event.Skip(); }

    friend struct CheckOutAccess;

private:
    void RouteEvents(bool connect);
};

#endif
