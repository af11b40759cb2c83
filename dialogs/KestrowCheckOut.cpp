// The check-out dialog's behaviour.

#include "KestrowCheckOut.h"

#include "DialogParts.h"
#include "FileOperations.h"
#include "Messages.h"

#include <wx/intl.h>

namespace {

wxString NameList(const std::vector<wxString>& names)
{
    wxString list;
    for (const wxString& name : names)
        list += name + "\n";
    return list;
}

} // namespace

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
        othersLock |= LockedBySomeoneElseOnly(file.status);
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
        if (lock && LockedBySomeoneElseOnly(file.status))
            othersLocks.push_back(file.name);
        if (HasUncheckedChanges(file.Path()))
            unchecked.push_back(file.name);
    }
    const bool one = files.size() == 1;
    if (!othersLocks.empty() &&
        !AskYesNo(this, one ? _("This file is locked by someone else!\nLocking it will break the "
                                "other lock, possibly loosing the other person's changes.\n\nAre "
                                "you sure?")
                            : "These files are locked by someone else:\n\n" +
                                  NameList(othersLocks) +
                                  "\nLocking them will break the other locks, possibly loosing "
                                  "the other persons' changes.\n\nAre you sure?"))
        return;
    if (!unchecked.empty() &&
        !AskYesNo(this, one ? _("The working file has changes that are not checked in.\nChecking "
                                "it out will overwrite these changes.\n\nContinue?")
                            : "These working files have changes that are not checked in:\n\n" +
                                  NameList(unchecked) +
                                  "\nChecking them out will overwrite these changes.\n\n"
                                  "Continue?"))
        return;
    ReportProblems(this, CheckOutFiles(m_tools, files, lock));
    EndModal(wxID_OK);
}
