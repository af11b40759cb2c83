#include "KestrowCheckOut.h"

#include "FileOperations.h"
#include "KestrowApp.h"
#include "Messages.h"

#include <wx/intl.h>

KestrowCheckOut::KestrowCheckOut(wxWindow* parent) : CheckOut(parent)
{}

void KestrowCheckOut::OnInitDialog(wxInitDialogEvent&)
{
    m_staticFile->SetLabel(FileName);
    m_checkLock->SetValue(!LockedBySomeoneElseOnly(Flags));
    Layout();
}

void KestrowCheckOut::OnCancel(wxCommandEvent&)
{
    EndModal(wxID_CANCEL);
}

// Both questions come before any tool runs, so that a No leaves the archive
// and the working file exactly as they were.
void KestrowCheckOut::OnOK(wxCommandEvent&)
{
    const FileTarget file{Directory, FileName, Flags};
    const bool lock = m_checkLock->GetValue();
    if (lock && LockedBySomeoneElseOnly(Flags) &&
        !AskYesNo(this, _("This file is locked by someone else!\nLocking it will break the other "
                          "lock, possibly loosing the other person's changes.\n\nAre you sure?")))
        return;
    if (HasUncheckedChanges(file.Path()) &&
        !AskYesNo(this, _("The working file has changes that are not checked in.\nChecking it out "
                          "will overwrite these changes.\n\nContinue?")))
        return;
    ReportProblems(this, CheckOutFile(theApp->Tools(), file, lock));
    EndModal(wxID_OK);
}
