#ifndef KESTROW_DIALOGS_KESTROWCHECKOUT_H
#define KESTROW_DIALOGS_KESTROWCHECKOUT_H

#include "CheckOut.h"
#include "WorkingDirectory.h"

#include <cstdint>
#include <vector>

// Replaces working files with their head revisions, locked (writable) or
// read-only. Taking a lock that someone else holds breaks theirs after the
// user confirmed it, and local changes that were never checked in are only
// overwritten after the user confirmed that too: for several files, one
// question names every such file, and No runs nothing.
class KestrowCheckOut : public CheckOut
{
public:
    explicit KestrowCheckOut(wxWindow* parent);

    uint32_t Flags = 0; // the file's status flags
    wxString Directory; // the working directory, without a trailing slash
    wxString FileName;  // the file's name in Directory
    // Every file to check out, when more than the one above.
    std::vector<FileTarget> Files;

protected:
    void OnInitDialog(wxInitDialogEvent& event) override;
    void OnCancel(wxCommandEvent& event) override;
    void OnOK(wxCommandEvent& event) override;

private:
    std::vector<FileTarget> Targets() const;
};

#endif
