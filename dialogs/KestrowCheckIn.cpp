#include "KestrowCheckIn.h"

#include "FileOperations.h"
#include "KestrowApp.h"
#include "Messages.h"

KestrowCheckIn::KestrowCheckIn(wxWindow* parent) : CheckIn(parent)
{}

void KestrowCheckIn::OnInitDialog(wxInitDialogEvent&)
{
    const bool isNew = Flags & STATUS_NOT_VERSIONED;
    const bool hasChanges = isNew || (Flags & STATUS_LOCALLY_CHANGED);

    m_staticFile->SetLabel(FileName);
    if (isNew) {
        m_staticModifications->SetLabel("Description");
        m_textModifications->SetToolTip("An (optional) description for the file.");
    }
    m_textModifications->Enable(hasChanges);
    if (!hasChanges)
        m_textModifications->SetValue("no changes");
    m_checkKeepLocked->SetValue(hasChanges);
    if (isNew)
        m_checkKeepLocked->SetLabel("Lock file");
    m_checkBinary->Enable(isNew);
    m_checkBinary->SetValue((Flags & STATUS_BINARY) ||
                            HasBinaryExtension(FileName, theApp->m_binaryExtensions));
    Layout();
}

void KestrowCheckIn::OnCancel(wxCommandEvent&)
{
    EndModal(wxID_CANCEL);
}

void KestrowCheckIn::OnOK(wxCommandEvent&)
{
    CheckInChoices choices;
    choices.text = m_textModifications->GetValue();
    choices.keepLocked = m_checkKeepLocked->GetValue();
    choices.binary = m_checkBinary->GetValue();
    ReportProblems(this, CheckInFile(theApp->Tools(), {Directory, FileName, Flags}, choices));
    EndModal(wxID_OK);
}
