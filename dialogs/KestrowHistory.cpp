// The history dialog's behaviour.

#include "KestrowHistory.h"

#include "ColumnFitter.h"
#include "Comparisons.h"
#include "FileHistory.h"
#include "KestrowAnnotations.h"
#include "KestrowComparisonWindow.h"
#include "Messages.h"
#include "RcsNames.h"
#include "RevisionCopies.h"

#include <wx/filedlg.h>
#include <wx/intl.h>

namespace {

enum Column
{
    ColumnVersion,
    ColumnDescription,
    ColumnDate,
    ColumnAuthor,
    ColumnTags,
};

} // namespace

KestrowHistory::KestrowHistory(wxWindow* parent, const FileTarget& file, const ToolSettings& tools)
    : History(parent), m_file(file), m_tools(tools)
{}

void KestrowHistory::OnInitDialog(wxInitDialogEvent&)
{
    m_staticFile->SetLabel(m_file.name);
    AddColumns();

    const FileHistory history = ReadFileHistory(m_tools, m_file);
    // The dialog is not on the screen yet: messages go over the main window.
    if (!history.read) {
        EnableRevisionButtons(false, false);
        ReportProblems(GetParent(), history.problems);
        return;
    }
    const RevisionLog& log = history.log;
    m_symbols = log.symbols;
    for (const RevisionLogRow& row : log.rows) {
        m_revisions.push_back(row.revision);
        const long index = m_listHistory->InsertRow(m_listHistory->GetItemCount(), row.revision);
        m_listHistory->SetCellText(index, ColumnDescription, row.description);
        m_listHistory->SetCellText(index, ColumnDate, row.date);
        m_listHistory->SetCellText(index, ColumnAuthor, row.author);
        m_listHistory->SetCellText(index, ColumnTags, row.tags);
    }
    SizeColumns();
    EnableRevisionButtons(false, false);
    Layout();
    ReportProblems(GetParent(), history.problems);
}

void KestrowHistory::AddColumns()
{
    const wxString headings[] = {_("Version"), _("Description"), _("Date"), _("Author"), _("Tags")};
    for (const wxString& heading : headings)
        m_listHistory->AppendColumn(heading, wxLIST_FORMAT_LEFT, wxLIST_AUTOSIZE);
}

// Every column fits its texts and its heading; the description takes the
// room that the other columns leave, but never less than its heading needs.
void KestrowHistory::SizeColumns()
{
    m_listHistory->SizeColumn(ColumnVersion, wxLIST_AUTOSIZE_USEHEADER);
    int others = m_listHistory->GetColumnWidth(ColumnVersion);
    for (int column : {ColumnDate, ColumnAuthor, ColumnTags}) {
        m_listHistory->SizeColumn(column, wxLIST_AUTOSIZE_USEHEADER);
        others += m_listHistory->GetColumnWidth(column);
    }
    m_listHistory->SizeColumn(
        ColumnDescription,
        ColumnFitter::Stretching(m_listHistory->GetClientSize().GetWidth(), others,
                                 m_listHistory->HeadingWidth(ColumnDescription)));
}

// Annotate and Export need a revision; Changes needs one below it too.
void KestrowHistory::EnableRevisionButtons(bool changes, bool chosen)
{
    m_btnChanges->Enable(changes);
    m_btnAnnotate->Enable(chosen);
    m_btnExport->Enable(chosen);
}

long KestrowHistory::SelectedRow() const
{
    return m_listHistory->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
}

void KestrowHistory::OnSelection(wxListEvent&)
{
    wxASSERT(m_listHistory->GetSelectedItemCount() <= 1);
    if (m_listHistory->GetSelectedItemCount() != 1) {
        EnableRevisionButtons(false, false);
        return;
    }
    const long selected = SelectedRow();
    wxASSERT(selected >= 0);
    const bool hasPredecessor = selected >= 0 && selected < m_listHistory->GetItemCount() - 1;
    EnableRevisionButtons(hasPredecessor, selected >= 0);
}

void KestrowHistory::OnDiff(wxCommandEvent&)
{
    wxASSERT(m_listHistory->GetSelectedItemCount() == 1);
    const long selected = SelectedRow();
    wxASSERT(selected >= 0 && selected + 1 < m_listHistory->GetItemCount());
    if (selected < 0 || selected + 1 >= m_listHistory->GetItemCount())
        return;

    const wxString older = m_revisions[selected + 1];
    const wxString newer = m_revisions[selected];
    const Comparison comparison = CompareRevisions(m_tools, m_file, older, newer);
    ReportProblems(this, comparison.problems);
    OpenComparison(this, m_file, comparison, older, newer, m_tools.diffOrder);
}

void KestrowHistory::OnAnnotate(wxCommandEvent&)
{
    const long selected = SelectedRow();
    if (selected < 0)
        return;
    KestrowAnnotations annotations(this, m_file, m_revisions[selected], m_tools);
    annotations.ShowModal();
}

void KestrowHistory::OnExport(wxCommandEvent&)
{
    wxASSERT(m_listHistory->GetSelectedItemCount() == 1);
    const long selected = SelectedRow();
    wxASSERT(selected >= 0);
    if (selected < 0)
        return;
    const wxString revision = m_revisions[selected];

    wxFileDialog chooser(this, _("Export file"), m_file.directory,
                         CreateVersionedName(m_file.name, revision), _("All files (*)|*"),
                         wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (chooser.ShowModal() != wxID_OK)
        return;

    const wxString destination = chooser.GetPath();
    const SavedRevision saved = SaveRevisionAs(m_tools, m_file, revision, destination);
    ReportProblems(this, saved.problems);
    if (!saved.failure.empty())
        ShowMessage(this, wxString::Format(_("The revision could not be saved as %s:\n%s"),
                                           destination, saved.failure));
}

void KestrowHistory::OnClose(wxCommandEvent&)
{
    EndModal(wxID_CANCEL);
}
