// The check-out dialog's behaviour.

#include "KestrowCheckOut.h"

#include "DialogParts.h"
#include "FileOperations.h"
#include "Messages.h"
#include "TextBytes.h"

#include <wx/intl.h>

// Works out what a check-out of the given files would destroy, asks about each such loss, and then
// runs one order for all the files together. OnInitDialog proposes the lock from the files'
// states; OnOK reads the box again, so the user's last choice counts. The list is fixed at
// construction and must not be empty, since both handlers use its first entry.
KestrowCheckOut::KestrowCheckOut(wxWindow* parent, std::vector<FileTarget> files,
                                 std::shared_ptr<FileWork> work)
    : CheckOut(parent), m_files(std::move(files)), m_work(std::move(work))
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
    m_staticFile->SetLabel(FilesNamed(VisibleText(files[0].name), files.size()));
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
    ToolProblems lookProblems;
    // Looks are matched to files by position: looks[i] describes files[i].
    const std::vector<FileLook> looks =
        m_work->Look(files, LookAtChanges | LookAtLinks | LookAtMail, lookProblems);
    std::vector<OthersLock> othersLocks;
    std::vector<wxString> unchecked;
    for (size_t i = 0; i < files.size(); ++i) {
        // With the lock box cleared no lock is broken, so another user's lock raises no question.
        if (lock && HeadLockedBySomeoneElse(files[i].status))
            othersLocks.push_back({files[i].name, files[i].lockHolder, files[i].lockRevision});
        if (looks[i].uncheckedChanges)
            unchecked.push_back(files[i].name);
    }
    const bool one = files.size() == 1;
    const LockBreak broken = AskToBreakLocks(this, othersLocks, one, looks[0].mailTransport);
    // The first No ends the chain: later questions are not asked, and the dialog stays open.
    if (!broken.go || !AskToOverwriteChanges(this, unchecked, one) ||
        !AskToBreakHardLinks(this, HardLinkedNames(files, looks)))
        return;
    WorkOrder order;
    order.operation = Operation::CheckOut;
    order.files = files;
    order.lock = lock;
    order.notice = broken.notice;
    ReportProblems(this, m_work->Run(order));
    EndModal(wxID_OK);
}
