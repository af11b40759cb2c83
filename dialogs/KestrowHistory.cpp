#include "KestrowHistory.h"

#include "KestrowApp.h"
#include "RcsCommands.h"
#include "RevisionLog.h"
#include "rcsfuncs.h"

#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/intl.h>

#include <algorithm>
#include <sys/stat.h>

namespace {

enum Column
{
    ColumnVersion,
    ColumnDescription,
    ColumnDate,
    ColumnAuthor,
    ColumnTags,
};

// The file a revision is checked out into, before it moves to its own name.
wxString ScratchPath(const wxString& fileName)
{
    return TemporaryPath(fileName, wxString());
}

} // namespace

KestrowHistory::KestrowHistory(wxWindow* parent) : History(parent)
{}

void KestrowHistory::OnInitDialog(wxInitDialogEvent&)
{
    m_staticFile->SetLabel(FileName);
    AddColumns();

    ToolProblems problems;
    wxArrayString lines;
    const wxString path = Directory + "/" + FileName;
    if (RunRcsCommand("rlog", wxArrayString(1, &path), lines, problems) == -1) {
        EnableRevisionButtons(false, false);
        return;
    }
    RevisionLog log = ParseRevisionLog(lines);
    Symbols = log.symbols;
    for (const RevisionLogRow& row : log.rows) {
        const long index = m_listHistory->InsertRow(m_listHistory->GetItemCount(), row.revision);
        m_listHistory->SetCellText(index, ColumnDescription, row.description);
        m_listHistory->SetCellText(index, ColumnDate, row.date);
        m_listHistory->SetCellText(index, ColumnAuthor, row.author);
        m_listHistory->SetCellText(index, ColumnTags, row.tags);
    }
    SizeColumns();
    EnableRevisionButtons(false, false);
    Layout();
    problems.Report();
}

void KestrowHistory::AddColumns()
{
    const wxString headings[] = {"Version", "Description", "Date", "Author", "Tags"};
    for (const wxString& heading : headings)
        m_listHistory->AppendColumn(heading, wxLIST_FORMAT_LEFT, wxLIST_AUTOSIZE);
}

// The description takes the room that the other columns leave, but never
// less than its heading needs.
void KestrowHistory::SizeColumns()
{
    m_listHistory->SizeColumn(ColumnVersion, wxLIST_AUTOSIZE_USEHEADER);
    int others = m_listHistory->GetColumnWidth(ColumnVersion);
    for (int column : {ColumnDate, ColumnAuthor, ColumnTags}) {
        m_listHistory->SizeColumn(column, wxLIST_AUTOSIZE);
        others += m_listHistory->GetColumnWidth(column);
    }
    const int room = m_listHistory->GetClientSize().GetWidth() - others;
    m_listHistory->SizeColumn(ColumnDescription,
                              std::max(room, m_listHistory->HeadingWidth(ColumnDescription)));
}

void KestrowHistory::EnableRevisionButtons(bool changes, bool exportable)
{
    m_btnChanges->Enable(changes);
    m_btnExport->Enable(exportable);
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

// Checks one revision out of the archive into the scratch file. A refusal
// leaves whatever the scratch file held before, so only a clean run counts.
bool KestrowHistory::CheckOutRevision(const wxArrayString& options, const wxString& revision,
                                      ToolProblems& problems)
{
    wxArrayString arguments = options;
    arguments.Add("-r" + revision);
    arguments.Add(ArchivePath(FileName, Directory));
    arguments.Add(ScratchPath(FileName));
    wxArrayString output;
    return RunRcsCommand("co", arguments, output, problems) == 0;
}

// A read-only copy of the revision with the revision's date, under its
// versioned name in the temporary directory, registered for removal.
wxString KestrowHistory::TakeOutForComparison(const wxString& revision, ToolProblems& problems)
{
    const wxString options[] = {"-M", "-f"};
    const wxString versioned = TemporaryPath(FileName, revision);
    if (!CheckOutRevision(wxArrayString(2, options), revision, problems))
        return versioned;
    const wxString scratch = ScratchPath(FileName);
    AddWritePermission(scratch);
    if (wxRenameFile(scratch, versioned, true)) {
        chmod(ToBytes(versioned), 0444);
        theApp->m_tempFiles.Add(versioned);
    }
    return versioned;
}

void KestrowHistory::OnDiff(wxCommandEvent&)
{
    theApp->RemoveTemporaryFiles();
    wxASSERT(m_listHistory->GetSelectedItemCount() == 1);
    const long selected = SelectedRow();
    wxASSERT(selected >= 0 && selected + 1 < m_listHistory->GetItemCount());
    if (selected < 0 || selected + 1 >= m_listHistory->GetItemCount())
        return;

    ToolProblems problems;
    const wxString newer =
        TakeOutForComparison(m_listHistory->CellText(selected, ColumnVersion), problems);
    const wxString older =
        TakeOutForComparison(m_listHistory->CellText(selected + 1, ColumnVersion), problems);
    problems.Report();
    if (IsRegularFile(newer) && IsRegularFile(older))
        LaunchCompareTool(older, newer);
}

void KestrowHistory::OnExport(wxCommandEvent&)
{
    wxASSERT(m_listHistory->GetSelectedItemCount() == 1);
    const long selected = SelectedRow();
    wxASSERT(selected >= 0);
    if (selected < 0)
        return;
    const wxString revision = m_listHistory->CellText(selected, ColumnVersion);

    wxFileDialog chooser(this, _("Export file"), wxString(),
                         CreateVersionedName(FileName, revision), _("All files (*)|*"),
                         wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (chooser.ShowModal() != wxID_OK)
        return;

    // Without -M the exported file carries the time of the export.
    ToolProblems problems;
    const wxString options[] = {"-f"};
    if (!CheckOutRevision(wxArrayString(1, options), revision, problems)) {
        problems.Report();
        return;
    }
    const wxString scratch = ScratchPath(FileName);
    AddWritePermission(scratch);
    wxRenameFile(scratch, chooser.GetPath(), true);
}

void KestrowHistory::OnClose(wxCommandEvent&)
{
    theApp->RemoveTemporaryFiles();
    EndModal(wxID_CANCEL);
}
