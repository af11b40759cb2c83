#ifndef KESTROW_DIALOGS_KESTROWCHECKOUT_H
#define KESTROW_DIALOGS_KESTROWCHECKOUT_H

#include "CheckOut.h"

// Replaces one working file with the head revision, locked (writable) or
// read-only. Taking a lock that someone else holds breaks theirs after the
// user confirmed it, and local changes that were never checked in are only
// overwritten after the user confirmed that too.
class KestrowCheckOut : public CheckOut
{
public:
    explicit KestrowCheckOut(wxWindow* parent);

    long Flags = 0;     // the file's status flags
    wxString Directory; // the working directory, without a trailing slash
    wxString FileName;  // the file's name in Directory

protected:
    void OnInitDialog(wxInitDialogEvent& event) override;
    void OnCancel(wxCommandEvent& event) override;
    void OnOK(wxCommandEvent& event) override;

private:
    bool LockedBySomeoneElseOnly() const;
};

// Whether the working file is writable and differs from its head revision:
// changes that a forced check-out would destroy.
bool HasUncheckedChanges(const wxString& path);

#endif
