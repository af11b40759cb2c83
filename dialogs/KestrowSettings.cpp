#include "KestrowSettings.h"

#include "KestrowApp.h"

#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/intl.h>

KestrowSettings::KestrowSettings(wxWindow* parent)
    : Settings(parent, wxID_ANY, "Settings", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE)
{}

void KestrowSettings::OnInitDialog(wxInitDialogEvent&)
{
    m_textRcsPath->SetValue(theApp->m_rcsDir.empty() ? theApp->m_programDir : theApp->m_rcsDir);
    m_textDiffPath->SetValue(theApp->m_diffTool);
    m_checkDiffOrder->SetValue(theApp->m_diffOrder);
    m_textBinary->SetValue(theApp->m_binaryExtensions);
    if (theApp->m_useRcsSubdir)
        m_radioRcsDirYes->SetValue(true);
    else
        m_radioRcsDirNo->SetValue(true);
}

void KestrowSettings::OnBrowseRcsPath(wxCommandEvent&)
{
    wxDirDialog chooser(this, wxGetTranslation("Select directory"), m_textRcsPath->GetValue(),
                        wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
    if (chooser.ShowModal() == wxID_OK)
        m_textRcsPath->SetValue(chooser.GetPath());
}

// Programs on Linux have no extension, so every file is offered first.
void KestrowSettings::OnBrowseDiffPath(wxCommandEvent&)
{
    wxFileDialog chooser(
        this, _("Select File-compare program"), wxString(), m_textDiffPath->GetValue(),
        _("All files (*)|*|Program files (*.exe)|*.exe"), wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (chooser.ShowModal() == wxID_OK)
        m_textDiffPath->SetValue(chooser.GetPath());
}

void KestrowSettings::OnCancel(wxCommandEvent&)
{
    EndModal(wxID_CANCEL);
}

void KestrowSettings::OnOK(wxCommandEvent&)
{
    theApp->m_rcsDir = m_textRcsPath->GetValue();
    theApp->m_diffTool = m_textDiffPath->GetValue();
    theApp->m_diffOrder = m_checkDiffOrder->GetValue();
    theApp->m_binaryExtensions = m_textBinary->GetValue();
    theApp->m_useRcsSubdir = m_radioRcsDirYes->GetValue();
    EndModal(wxID_OK);
}
