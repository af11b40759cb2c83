#include "KestrowSettings.h"

#include "KestrowApp.h"

#include "ToolRunner.h"

#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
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

// Each chooser opens in the folder of the field's value, or in the listed
// directory when the field is empty: a chooser without a folder opens on a
// view where nothing can be chosen.
void KestrowSettings::OnBrowseRcsPath(wxCommandEvent&)
{
    const wxString value = m_textRcsPath->GetValue();
    wxDirDialog chooser(this, wxGetTranslation("Select directory"),
                        value.empty() ? Directory : value,
                        wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
    if (chooser.ShowModal() == wxID_OK)
        m_textRcsPath->SetValue(chooser.GetPath());
}

// The program is the command's first word, looked up as it would be run.
// Programs on Linux have no extension, so every file is offered.
void KestrowSettings::OnBrowseDiffPath(wxCommandEvent&)
{
    const wxArrayString words = SplitCommandWords(m_textDiffPath->GetValue());
    wxString program = words.empty() ? wxString() : FindProgram(words[0]);
    if (program.empty() && !words.empty())
        program = words[0];
    const wxString folder = program.Contains("/") ? wxPathOnly(program) : wxString();
    wxFileDialog chooser(this, _("Select File-compare program"),
                         folder.empty() ? Directory : folder, wxFileNameFromPath(program),
                         _("All files (*)|*"), wxFD_OPEN | wxFD_FILE_MUST_EXIST);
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
