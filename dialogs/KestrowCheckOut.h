#ifndef KESTROW_DIALOGS_KESTROWCHECKOUT_H
#define KESTROW_DIALOGS_KESTROWCHECKOUT_H

#include "CheckOut.h"

#include <cstdint>

// Replaces one working file with the head revision, locked (writable) or
// read-only. Taking a lock that someone else holds breaks theirs after the
// user confirmed it, and local changes that were never checked in are only
// overwritten after the user confirmed that too.
class KestrowCheckOut : public CheckOut
{
public:
    explicit KestrowCheckOut(wxWindow* parent);

    uint32_t Flags = 0; // the file's status flags
    wxString Directory; // the working directory, without a trailing slash
    wxString FileName;  // the file's name in Directory

protected:
    void OnInitDialog(wxInitDialogEvent& event) override;
    void OnCancel(wxCommandEvent& event) override;
    void OnOK(wxCommandEvent& event) override;
};

#endif
