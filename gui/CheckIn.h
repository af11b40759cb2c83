// Layout of the check-in dialog.

#ifndef KESTROW_GUI_CHECKIN_H
#define KESTROW_GUI_CHECKIN_H

#include "FileDialogLayout.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>

// Layout of the check-in dialog: the file (or, for several, the list of
// files), the last messages to pick from, the text box for the description
// or the log message (and one for the new files' description when they come
// with changed ones), the number of the new revision, and the two options,
// above OK and Cancel.
// KestrowCheckIn supplies the behaviour.
class CheckIn : public FileDialogLayout
{
public:
    explicit CheckIn(wxWindow* parent);
    ~CheckIn() override;

protected:
    wxStaticText* m_staticFiles;
    wxListBox* m_listSelected;         // the files, with their states
    wxStaticText* m_staticLockFirst;   // which files are locked before they are checked in
    wxStaticText* m_staticNewRevision; // the revisions a check-in off the head creates
    wxChoice* m_choiceMessages;        // the last messages, most recent first
    wxStaticText* m_staticModifications;
    wxTextCtrl* m_textModifications;
    wxStaticText* m_staticDescription;
    wxTextCtrl* m_textDescription;
    wxTextCtrl* m_textRevision; // the number of the new revisions; empty for the next
    wxCheckBox* m_checkKeepLocked;
    wxCheckBox* m_checkBinary;

    // One of the earlier messages was picked.
    virtual void OnEarlierMessage(wxCommandEvent& event) { event.Skip(); }
    // The revision number was typed.
    virtual void OnRevisionText(wxCommandEvent& event) { event.Skip(); }

private:
    void RouteEvents(bool connect);

    friend struct CheckInAccess;
};

#endif
