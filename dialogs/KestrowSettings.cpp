// The settings dialog's behaviour.

#include "KestrowSettings.h"

#include "ToolRunner.h"

#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/intl.h>

KestrowSettings::KestrowSettings(wxWindow* parent, const UserSettings& settings,
                                 const wxString& listedDir)
    : Settings(parent, wxID_ANY, _("Settings"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE),
      m_settings(settings), m_listedDir(listedDir)
{}

void KestrowSettings::OnInitDialog(wxInitDialogEvent&)
{
    m_textRcsPath->SetValue(m_settings.RcsFolder());
    m_textDiffPath->SetValue(m_settings.diffTool);
    m_checkDiffOrder->SetValue(m_settings.diffOrder);
    m_textBinary->SetValue(m_settings.binaryExtensions);
    m_textSudoWithin->SetValue(m_settings.sudoWithin);
    if (m_settings.useRcsSubdir)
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
                        value.empty() ? m_listedDir : value,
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
                         folder.empty() ? m_listedDir : folder, wxFileNameFromPath(program),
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
    m_settings.rcsDir = m_textRcsPath->GetValue();
    // Leaving the comparison program as shown keeps the default coming from
    // where it is installed; any change is the user's choice.
    if (m_textDiffPath->GetValue() != m_settings.diffTool) {
        m_settings.diffTool = m_textDiffPath->GetValue();
        m_settings.diffToolChosen = true;
    }
    m_settings.diffOrder = m_checkDiffOrder->GetValue();
    m_settings.binaryExtensions = m_textBinary->GetValue();
    m_settings.useRcsSubdir = m_radioRcsDirYes->GetValue();
    m_settings.sudoWithin = m_textSudoWithin->GetValue();
    EndModal(wxID_OK);
}
