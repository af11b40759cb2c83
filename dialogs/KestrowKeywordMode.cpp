// The keyword mode dialog's behaviour.

#include "KestrowKeywordMode.h"

#include "DialogParts.h"
#include "Messages.h"

#include <wx/intl.h>

#include <algorithm>

KestrowKeywordMode::KestrowKeywordMode(wxWindow* parent, std::vector<FileTarget> files,
                                       std::shared_ptr<FileWork> work)
    : KeywordMode(parent), m_files(std::move(files)), m_work(std::move(work))
{
    wxASSERT(!m_files.empty());
    wxASSERT(m_radioModes.size() == KeywordModes().size());
    SetTitle(TitleAt(GetTitle(), m_work->PlaceName()));
}

// The first file's mode is chosen; what rlog refused shows over the main
// window, as the dialog is not on the screen yet.
void KestrowKeywordMode::OnInitDialog(wxInitDialogEvent&)
{
    m_staticFile->SetLabel(FilesNamed(m_files[0].name, m_files.size()));
    ToolProblems problems;
    const std::vector<FileLook> looks = m_work->Look(m_files, LookAtKeywordMode, problems);
    ReportProblems(GetParent(), problems);
    bool mixed = false;
    for (const FileLook& look : looks)
        mixed |= look.keywordMode != looks[0].keywordMode;
    ChooseMode(looks.empty() ? wxString() : looks[0].keywordMode);
    m_staticMixed->Show(mixed);
    Fit();
    Layout();
}

// A mode the dialog does not offer leaves the default chosen.
void KestrowKeywordMode::ChooseMode(const wxString& mode)
{
    const std::vector<wxString>& modes = KeywordModes();
    const size_t at =
        static_cast<size_t>(std::find(modes.begin(), modes.end(), mode) - modes.begin());
    wxRadioButton* chosen = m_radioModes[at < modes.size() ? at : 0];
    chosen->SetValue(true);
    chosen->SetFocus();
}

wxString KestrowKeywordMode::ChosenMode() const
{
    for (size_t i = 0; i < m_radioModes.size(); ++i)
        if (m_radioModes[i]->GetValue())
            return KeywordModes()[i];
    return KeywordModes()[0];
}

void KestrowKeywordMode::OnCancel(wxCommandEvent&)
{
    EndModal(wxID_CANCEL);
}

void KestrowKeywordMode::OnOK(wxCommandEvent&)
{
    WorkOrder order;
    order.operation = Operation::SetKeywordMode;
    order.files = m_files;
    order.keywordMode = ChosenMode();
    ReportProblems(this, m_work->Run(order));
    EndModal(wxID_OK);
}
