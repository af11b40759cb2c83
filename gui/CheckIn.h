#ifndef KESTROW_GUI_CHECKIN_H
#define KESTROW_GUI_CHECKIN_H

#include "FileDialogLayout.h"

#include <wx/checkbox.h>
#include <wx/textctrl.h>

// Layout of the check-in dialog: the file, the text box for the description
// or the log message, and the two options, above OK and Cancel.
// KestrowCheckIn supplies the behaviour.
class CheckIn : public FileDialogLayout
{
public:
    explicit CheckIn(wxWindow* parent);

protected:
    wxStaticText* m_staticModifications;
    wxTextCtrl* m_textModifications;
    wxCheckBox* m_checkKeepLocked;
    wxCheckBox* m_checkBinary;

    friend struct CheckInAccess;
};

#endif
