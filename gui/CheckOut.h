// Layout of the check-out dialog.

#ifndef KESTROW_GUI_CHECKOUT_H
#define KESTROW_GUI_CHECKOUT_H

#include "FileDialogLayout.h"

#include <wx/checkbox.h>

// Layout of the check-out dialog: the file and the lock option above OK and
// Cancel. KestrowCheckOut supplies the behaviour.
class CheckOut : public FileDialogLayout
{
public:
    explicit CheckOut(wxWindow* parent);

protected:
    wxCheckBox* m_checkLock;

    friend struct CheckOutAccess;
};

#endif
