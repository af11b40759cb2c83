// The check-out dialog's behaviour.

#ifndef KESTROW_DIALOGS_KESTROWCHECKOUT_H
#define KESTROW_DIALOGS_KESTROWCHECKOUT_H

#include "CheckOut.h"
#include "FileWork.h"
#include "WorkingDirectory.h"

#include <cstdint>
#include <memory>
#include <vector>

// Replaces working files with their head revisions, locked (writable) or
// read-only. Taking a lock that someone else holds breaks theirs after the
// user confirmed it, and local changes that were never checked in are only
// overwritten after the user confirmed that too: for several files, one
// question names every such file, and No runs nothing.
class KestrowCheckOut : public CheckOut
{
public:
    // Checks files out (at least one) where work carries commands out.
    KestrowCheckOut(wxWindow* parent, std::vector<FileTarget> files,
                    std::shared_ptr<FileWork> work);

    const std::vector<FileTarget>& Files() const { return m_files; }

protected:
    void OnInitDialog(wxInitDialogEvent& event) override;
    void OnCancel(wxCommandEvent& event) override;
    void OnOK(wxCommandEvent& event) override;

private:
    const std::vector<FileTarget> m_files;
    const std::shared_ptr<FileWork> m_work;
};

#endif
