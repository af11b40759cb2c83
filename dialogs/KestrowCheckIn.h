#ifndef KESTROW_DIALOGS_KESTROWCHECKIN_H
#define KESTROW_DIALOGS_KESTROWCHECKIN_H

#include "CheckIn.h"

#include <cstdint>

// Checks one working file in: creates the archive of a new file (with its
// description and, when chosen, the binary mode) and deposits the file as
// the new head revision, keeping the lock or leaving a read-only copy.
class KestrowCheckIn : public CheckIn
{
public:
    explicit KestrowCheckIn(wxWindow* parent);

    wxString Directory; // the working directory, without a trailing slash
    wxString FileName;  // the file's name in Directory
    uint32_t Flags = 0; // the file's status flags

protected:
    void OnInitDialog(wxInitDialogEvent& event) override;
    void OnCancel(wxCommandEvent& event) override;
    void OnOK(wxCommandEvent& event) override;
};

#endif
