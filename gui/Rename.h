// Layout of the dialog that renames or moves files with their archives.

#ifndef KESTROW_GUI_RENAME_H
#define KESTROW_GUI_RENAME_H

#include "FileDialogLayout.h"

#include <wx/textctrl.h>

// Layout of the rename dialog: the file, the field for its new name or
// path (for several files, the folder they move into), and a line on how
// a relative path is read, above OK and Cancel. KestrowRename supplies the
// behaviour.
class Rename : public FileDialogLayout
{
public:
    explicit Rename(wxWindow* parent);
    ~Rename() override;

protected:
    wxStaticText* m_staticTo;
    wxTextCtrl* m_textTo;
    wxStaticText* m_staticRelative;

    // The new name was typed.
    virtual void OnText(wxCommandEvent& event) { event.Skip(); }

    friend struct RenameAccess;

private:
    void RouteEvents(bool connect);
};

#endif
