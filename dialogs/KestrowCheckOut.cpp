#include "KestrowCheckOut.h"

#include "Messages.h"
#include "RcsCommands.h"
#include "archive_header.h"
#include "rcsfuncs.h"

#include <wx/intl.h>

#include <sys/stat.h>

KestrowCheckOut::KestrowCheckOut(wxWindow* parent) : CheckOut(parent)
{}

bool HasUncheckedChanges(const wxString& path)
{
    const wxCharBuffer bytes = ToBytes(path);
    struct stat st;
    if (stat(bytes, &st) != 0 || !(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)))
        return false;
    ArchiveHeader header{};
    return ReadArchiveHeader(bytes, &header) == ARCHIVE_OK &&
           (header.status & (STATUS_LOCALLY_CHANGED | STATUS_UPDATED_ON_SERVER));
}

bool KestrowCheckOut::LockedBySomeoneElseOnly() const
{
    return (Flags & (STATUS_LOCKED_BY_CURRENT_USER | STATUS_LOCKED_BY_SOMEONE_ELSE)) ==
           STATUS_LOCKED_BY_SOMEONE_ELSE;
}

void KestrowCheckOut::OnInitDialog(wxInitDialogEvent&)
{
    m_staticFile->SetLabel(FileName);
    m_checkLock->SetValue(!LockedBySomeoneElseOnly());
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
    const wxString path = Directory + "/" + FileName;
    const bool lock = m_checkLock->GetValue();
    const bool breakLock = lock && LockedBySomeoneElseOnly();
    if (breakLock &&
        !AskYesNo(_("This file is locked by someone else!\nLocking it will break the other lock, "
                    "possibly loosing the other person's changes.\n\nAre you sure?")))
        return;
    if (HasUncheckedChanges(path) &&
        !AskYesNo(_("The working file has changes that are not checked in.\nChecking it out will "
                    "overwrite these changes.\n\nContinue?")))
        return;

    ToolProblems problems;
    wxArrayString output;
    if (breakLock) {
        // -M: the other user gets no mail about the broken lock; without it
        // the tool would ask on a terminal that is not there and refuse.
        const wxString unlock[] = {"-M", "-u", path};
        RunRcsCommand("rcs", wxArrayString(3, unlock), output, problems);
    }
    const wxString checkOut[] = {"-f", lock ? "-l" : "-r", path};
    RunRcsCommand("co", wxArrayString(3, checkOut), output, problems);
    problems.Report();
    EndModal(wxID_OK);
}
