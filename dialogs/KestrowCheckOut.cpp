// The check-out dialog's behaviour.

#include "KestrowCheckOut.h"

#include "DialogParts.h"
#include "FileOperations.h"
#include "KeptOwnership.h"
#include "Messages.h"

#include <wx/intl.h>

KestrowCheckOut::KestrowCheckOut(wxWindow* parent, std::vector<FileTarget> files,
                                 const ToolSettings& tools)
    : CheckOut(parent), m_files(std::move(files)), m_tools(tools)
{
    wxASSERT(!m_files.empty());
}

// The lock is offered unless a file's lock belongs to someone else.
void KestrowCheckOut::OnInitDialog(wxInitDialogEvent&)
{
    const std::vector<FileTarget>& files = m_files;
    bool othersLock = false;
    for (const FileTarget& file : files)
        othersLock |= HeadLockedBySomeoneElse(file.status);
    m_staticFile->SetLabel(FilesNamed(files[0].name, files.size()));
    m_checkLock->SetValue(!othersLock);
    Layout();
}

void KestrowCheckOut::OnCancel(wxCommandEvent&)
{
    EndModal(wxID_CANCEL);
}

// Both questions come before any tool runs, so that a No leaves the
// archives and the working files exactly as they were.
void KestrowCheckOut::OnOK(wxCommandEvent&)
{
    const std::vector<FileTarget>& files = m_files;
    const bool lock = m_checkLock->GetValue();
    std::vector<wxString> othersLocks;
    std::vector<wxString> unchecked;
    for (const FileTarget& file : files) {
        if (lock && HeadLockedBySomeoneElse(file.status))
            othersLocks.push_back(file.name);
        if (HasUncheckedChanges(file.Path()))
            unchecked.push_back(file.name);
    }
    const bool one = files.size() == 1;
    if (!AskToBreakLocks(this, othersLocks, one) || !AskToOverwriteChanges(this, unchecked, one) ||
        !AskToBreakHardLinks(this, HardLinkedFiles(files)))
        return;
    ReportProblems(this, CheckOutFiles(m_tools, files, lock));
    EndModal(wxID_OK);
}
