// The history dialog's behaviour.

#include "KestrowHistory.h"

#include "ColumnFitter.h"
#include "Comparisons.h"
#include "DialogParts.h"
#include "FileOperations.h"
#include "KeptOwnership.h"
#include "KestrowAnnotations.h"
#include "KestrowComparisonWindow.h"
#include "KestrowMessageEdit.h"
#include "Messages.h"
#include "PaintedCell.h"
#include "RcsNames.h"
#include "RevisionCopies.h"
#include "RevisionWork.h"
#include "TextBytes.h"

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/intl.h>

#include <algorithm>
#include <functional>
#include <future>

KestrowHistory::KestrowHistory(wxWindow* parent, const FileTarget& file,
                               std::shared_ptr<FileWork> work, int graphWidth)
    : History(parent), m_file(file), m_work(std::move(work)),
      m_model(new RevisionListModel(m_history.log, m_graph)), m_graphWidth(graphWidth)
{
    m_graphCell->SetPainter([this](wxDC& dc, const wxRect& rect, long row, bool selected) {
        if (m_picture)
            m_picture->DrawRow(dc, rect, static_cast<int>(row), selected);
    });
    SetTitle(TitleAt(GetTitle(), m_work->PlaceName()));
}

KestrowHistory::~KestrowHistory()
{
    // The model reads the log, which goes before the list does.
    m_listHistory->AssociateModel(nullptr);
}

void KestrowHistory::OnInitDialog(wxInitDialogEvent&)
{
    m_staticFile->SetLabel(VisibleText(m_file.name));
    const bool read = ReadHistory();
    EnableRevisionButtons();
    // The dialog is not on the screen yet: messages go over the main window.
    ReportProblems(GetParent(), m_history.problems);
    if (!read)
        return;
    Layout();
    m_listHistory->SetFocus();
}

// Reads the log again and lays out its graph; the search and the selected
// revisions stay.
bool KestrowHistory::ReadHistory()
{
    std::vector<wxString> selected;
    for (size_t row : SelectedLogRows())
        selected.push_back(m_history.log.rows[row].revision);
    m_history = m_work->ReadHistory(m_file);
    // The graph is laid out beside the measuring of the columns; both only
    // read the log.
    std::future<RevisionGraph> layout =
        std::async(std::launch::async, LayOutRevisionGraph, std::cref(m_history.log));
    const bool first = !m_listHistory->GetModel();
    if (first)
        SizeColumns();
    m_graph = layout.get();
    m_picture = std::make_unique<RevisionGraphPicture>(m_graph, m_listHistory);
    m_model->TakeOrder();
    ShowSearch();
    // Filled before the list reads it: the list takes thousands of rows
    // at once faster than it takes them anew.
    if (first)
        ShowRows(m_model.get());
    ShowGraph();
    std::vector<size_t> reselected;
    for (const wxString& revision : selected) {
        const int graphRow = m_graph.RowOf(revision);
        if (graphRow >= 0)
            reselected.push_back(m_graph.nodes[graphRow].logRow);
    }
    SelectLogRows(reselected);
    return m_history.read;
}

void KestrowHistory::ShowSearch()
{
    // This changes which revisions have a row in the list, so a caller has to note the selection
    // before and restore it after, as OnSearch and ReadHistory do.
    m_model->Show(RevisionsMatching(m_history.log, m_searchRevisions->GetValue()));
    ShowCount();
}

void KestrowHistory::ShowCount()
{
    const size_t total = m_history.log.rows.size();
    const size_t shown = m_model->Count();
    // With 12 revisions of which 3 match, the label reads "3 of 12 revisions"; with all of them
    // shown, "12 revisions". The plural follows the total in both forms.
    m_staticCount->SetLabel(
        shown == total
            ? wxString::Format(wxPLURAL("%zu revision", "%zu revisions", total), total)
            : wxString::Format(wxPLURAL("%zu of %zu revision", "%zu of %zu revisions", total),
                               shown, total));
    // The new text may need more room than the old one had.
    m_staticCount->GetContainingSizer()->Layout();
}

void KestrowHistory::OnSearch(wxCommandEvent&)
{
    // Log rows stay valid across a search, because the log is not read again; list rows do not.
    const std::vector<size_t> selected = SelectedLogRows();
    ShowSearch();
    SelectLogRows(selected);
    // A selected revision that the search hides drops out of the selection, so the buttons have to
    // be set again.
    SelectionChanged();
}

// The graph's column is as wide as the user left it (before, or since the
// dialog opened), but never narrower than its lanes; else as wide as the
// lanes and the marks beside them.
void KestrowHistory::ShowGraph()
{
    // A width other than the one last set here means that the user dragged the column, and it
    // becomes the chosen width. An m_shownGraphWidth of 0 marks the first call, when there is
    // nothing to compare with.
    if (m_shownGraphWidth > 0 && m_graphColumn->GetWidth() != m_shownGraphWidth)
        m_graphWidth = m_graphColumn->GetWidth();
    // If the lanes need 60 and the user dragged the column to 40, it becomes 60 while m_graphWidth
    // stays 40; should a later graph need just 30, the column goes to 40.
    const int width =
        std::max(m_picture->LanesWidth(), m_graphWidth > 0 ? m_graphWidth : m_picture->Width());
    m_graphCell->SetCellSize(wxSize(width, GetCharHeight()));
    m_graphColumn->SetWidth(width);
    m_shownGraphWidth = width;
    // FitDescription subtracts this sum, so it is stored before the call.
    m_othersWidth = m_textColumnsWidth + width;
    FitDescription();
    m_listHistory->Refresh();
}

// Every column fits its texts and its heading; the description takes the
// room that the other columns leave, but never less than its heading needs.
void KestrowHistory::SizeColumns()
{
    ColumnFitter fitter(m_listHistory);
    const RevisionLog& log = m_history.log;
    m_textColumnsWidth = 0;
    for (unsigned column : {RevisionListModel::ColumnVersion, RevisionListModel::ColumnDate,
                            RevisionListModel::ColumnAuthor, RevisionListModel::ColumnTags}) {
        wxDataViewColumn* shown = ListColumn(column);
        const int width = std::max(fitter.Heading(shown->GetTitle()),
                                   fitter.WidestCell(log.rows.size(), [&](size_t row) {
                                       return RevisionListModel::Text(log.rows[row], column);
                                   }));
        shown->SetWidth(width);
        m_textColumnsWidth += width;
    }
}

wxDataViewColumn* KestrowHistory::ListColumn(unsigned modelColumn) const
{
    // A column's position in the list need not equal its model column, so each one is asked for
    // its own.
    for (unsigned position = 0; position < m_listHistory->GetColumnCount(); ++position)
        if (m_listHistory->GetColumn(position)->GetModelColumn() == modelColumn)
            return m_listHistory->GetColumn(position);
    // With no match the graph's column is returned, as the callers use the result without testing
    // it for null.
    return m_graphColumn;
}

void KestrowHistory::FitDescription()
{
    ColumnFitter fitter(m_listHistory);
    wxDataViewColumn* column = ListColumn(RevisionListModel::ColumnDescription);
    column->SetWidth(ColumnFitter::Stretching(m_listHistory->GetClientSize().GetWidth(),
                                              m_othersWidth, fitter.Heading(column->GetTitle())));
}

void KestrowHistory::OnListResized(wxSizeEvent& event)
{
    // m_othersWidth is 0 until the first ShowGraph. Size events before that are passed over, since
    // the room left for the description is not known yet.
    if (m_othersWidth > 0)
        FitDescription();
    // Skip lets the list handle its own resizing as well.
    event.Skip();
}

// The selected revisions as rows of the log, newest first.
std::vector<size_t> KestrowHistory::SelectedLogRows() const
{
    // Before the first ReadHistory has attached the model there are no rows to ask about.
    if (!m_listHistory->GetModel())
        return {};
    wxDataViewItemArray items;
    m_listHistory->GetSelections(items);
    std::vector<size_t> rows;
    for (const wxDataViewItem& item : items) {
        const unsigned row = m_model->GetRow(item);
        // LogRow is asked just for rows that the model shows now.
        if (row < m_model->Count())
            rows.push_back(m_model->LogRow(row));
    }
    // The list stands in graph order. Sorting gives log order, so two revisions reach MergeOf the
    // same way round however they were picked.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void KestrowHistory::SelectLogRows(const std::vector<size_t>& logRows)
{
    wxDataViewItemArray items;
    for (size_t logRow : logRows) {
        // A revision that the search hides has no row in the list and is left out.
        const int row = m_model->RowOfLogRow(logRow);
        if (row >= 0)
            items.push_back(m_model->GetItem(static_cast<unsigned>(row)));
    }
    // This replaces the whole selection, so an empty array clears it.
    m_listHistory->SetSelections(items);
    if (!items.empty())
        m_listHistory->EnsureVisible(items.front());
}

void KestrowHistory::OnSelection(wxDataViewEvent&)
{
    SelectionChanged();
}

void KestrowHistory::SelectionChanged()
{
    EnableRevisionButtons();
    const std::vector<size_t> selected = SelectedLogRows();
    m_textMessage->ChangeValue(
        selected.size() == 1 ? VisibleText(m_history.log.rows[selected[0]].message) : wxString());
}

// The log row of the revision a revision grew from, or -1 for none.
int KestrowHistory::ParentLogRow(size_t logRow) const
{
    // Goes from log row to graph row, to the parent's graph row and back to a log row. The result
    // is -1 when the revision has no node, or when its node has no parent.
    const int row = m_graph.RowOfLogRow(logRow);
    const int parent = row < 0 ? -1 : m_graph.nodes[row].parent;
    return parent < 0 ? -1 : static_cast<int>(m_graph.nodes[parent].logRow);
}

// Changes needs two revisions, or the revision the selected one grew from;
// a merge needs two revisions, or one on a branch.
void KestrowHistory::EnableRevisionButtons()
{
    const std::vector<size_t> selected = SelectedLogRows();
    const bool one = selected.size() == 1;
    m_btnChanges->Enable(!ComparedOf(selected).newer.empty());
    for (wxButton* button : {m_btnAnnotate, m_btnExport, m_btnEditMessage, m_btnCheckOutForWork})
        button->Enable(one);
    m_btnMerge->Enable(!MergeOf(selected).newer.empty());
}

wxString KestrowHistory::SelectedRevision() const
{
    const std::vector<size_t> selected = SelectedLogRows();
    // The empty string stands for no selection and for several revisions alike; the callers then
    // do nothing.
    return selected.size() == 1 ? m_history.log.rows[selected[0]].revision : wxString();
}

// Two revisions: the one with the other. One revision: the one it grew
// from with it; none for the first.
KestrowHistory::RevisionPair KestrowHistory::ComparedOf(const std::vector<size_t>& logRows) const
{
    if (logRows.size() == 2)
        return OlderFirst(logRows[0], logRows[1]);
    const int parent = logRows.size() == 1 ? ParentLogRow(logRows[0]) : -1;
    if (parent < 0)
        return {};
    return {m_history.log.rows[parent].revision, m_history.log.rows[logRows[0]].revision};
}

void KestrowHistory::OnDiff(wxCommandEvent&)
{
    const RevisionPair pair = ComparedOf(SelectedLogRows());
    if (pair.newer.empty())
        return;
    const Comparison comparison = m_work->CompareRevisions(m_file, pair.older, pair.newer);
    ReportProblems(this, comparison.problems);
    OpenComparison(this, m_file, comparison, pair.older, pair.newer, m_work->Tools().diffOrder,
                   m_work->PlaceName());
}

void KestrowHistory::OnAnnotate(wxCommandEvent&)
{
    const wxString revision = SelectedRevision();
    if (revision.empty())
        return;
    KestrowAnnotations annotations(this, m_file, revision, m_work);
    annotations.ShowModal();
}

void KestrowHistory::OnExport(wxCommandEvent&)
{
    const wxString revision = SelectedRevision();
    if (revision.empty())
        return;
    wxFileDialog chooser(this, _("Export file"), m_file.directory,
                         CreateVersionedName(m_file.name, revision), _("All files (*)|*"),
                         wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (chooser.ShowModal() != wxID_OK)
        return;

    const wxString destination = chooser.GetPath();
    const SavedRevision saved = m_work->SaveRevision(m_file, revision, destination);
    ReportProblems(this, saved.problems);
    if (!saved.failure.empty())
        ShowMessage(this, wxString::Format(_("The revision could not be saved as %s:\n%s"),
                                           destination, saved.failure));
}

void KestrowHistory::OnEditMessage(wxCommandEvent&)
{
    const std::vector<size_t> selected = SelectedLogRows();
    if (selected.size() != 1)
        return;
    const RevisionLogRow& row = m_history.log.rows[selected[0]];
    KestrowMessageEdit editor(this, row.revision, row.message);
    if (editor.ShowModal() != wxID_OK || editor.Message() == row.message)
        return;
    WorkOrder order;
    order.operation = Operation::EditMessage;
    order.files = {m_file};
    order.revision = row.revision;
    order.choices.text = editor.Message();
    ReportProblems(this, m_work->Run(order));
    ReadHistory();
}

// The questions that a check-out asks, for the one revision: another
// user's lock on it, changes in the working file it would overwrite, and
// hard links that would keep the old text; what the lock's holder is told.
LockBreak KestrowHistory::AskBeforeCheckOutForWork(const wxString& revision)
{
    std::vector<OthersLock> othersLock;
    for (const RevisionLock& lock : m_history.log.locks)
        if (lock.revision == revision && !IsCurrentUser(lock.holder))
            othersLock.push_back({m_file.name, lock.holder, lock.revision});
    const wxString own = OwnLockedRevision(m_history.log);
    const bool working = !own.empty() && own != m_history.log.head;
    ToolProblems lookProblems;
    const std::vector<FileLook> looks =
        m_work->Look({m_file}, LookAtChanges | LookAtLinks | LookAtMail, lookProblems);
    std::vector<wxString> unchecked;
    if (looks[0].uncheckedChanges || (working && looks[0].writable))
        unchecked.push_back(m_file.name);
    LockBreak broken = AskToBreakLocks(this, othersLock, true, looks[0].mailTransport);
    broken.go = broken.go && AskToOverwriteChanges(this, unchecked, true) &&
                AskToBreakHardLinks(this, HardLinkedNames({m_file}, looks));
    return broken;
}

void KestrowHistory::OnCheckOutForWork(wxCommandEvent&)
{
    const wxString revision = SelectedRevision();
    if (revision.empty())
        return;
    const LockBreak asked = AskBeforeCheckOutForWork(revision);
    if (!asked.go)
        return;
    WorkOrder order;
    order.operation = Operation::CheckOutForWork;
    order.files = {m_file};
    order.revision = revision;
    order.notice = asked.notice;
    ReportProblems(this, m_work->Run(order));
    m_workingFileChanged = true;
    ReadHistory();
}

bool KestrowHistory::IsAncestor(int graphRow, int of) const
{
    // Starts at the parent, so a revision is not its own ancestor, and ends at a node without one.
    // Both rows index the graph, so the caller must rule out negative ones first.
    for (int row = m_graph.nodes[of].parent; row >= 0; row = m_graph.nodes[row].parent)
        if (row == graphRow)
            return true;
    return false;
}

// The one the other grew from first; of two on lines apart, the older by
// date, and of two of the same second, the one the graph puts lower.
KestrowHistory::RevisionPair KestrowHistory::OlderFirst(size_t logRow, size_t otherLogRow) const
{
    const RevisionLog& log = m_history.log;
    const int a = m_graph.RowOfLogRow(logRow);
    const int b = m_graph.RowOfLogRow(otherLogRow);
    const RevisionPair inOrder = {log.rows[logRow].revision, log.rows[otherLogRow].revision};
    const RevisionPair turned = {inOrder.newer, inOrder.older};
    if (a >= 0 && b >= 0 && IsAncestor(a, b))
        return inOrder;
    if (a >= 0 && b >= 0 && IsAncestor(b, a))
        return turned;
    const wxString& aDate = log.rows[logRow].date;
    const wxString& bDate = log.rows[otherLogRow].date;
    if (aDate != bDate)
        return aDate < bDate ? inOrder : turned;
    return a > b ? inOrder : turned;
}

// Two revisions: the changes from the older (see OlderFirst) to the other.
// One revision on a branch: the changes from its branch point.
KestrowHistory::RevisionPair KestrowHistory::MergeOf(const std::vector<size_t>& logRows) const
{
    const RevisionLog& log = m_history.log;
    if (logRows.size() == 1) {
        const wxString revision = log.rows[logRows[0]].revision;
        const std::vector<long> fields = RevisionFields(revision);
        if (fields.size() < 4)
            return {};
        wxString branchPoint;
        for (size_t i = 0; i + 2 < fields.size(); ++i)
            branchPoint << (i ? "." : "") << fields[i];
        return {branchPoint, revision};
    }
    if (logRows.size() != 2)
        return {};
    return OlderFirst(logRows[0], logRows[1]);
}

void KestrowHistory::OnMerge(wxCommandEvent&)
{
    const RevisionPair pair = MergeOf(SelectedLogRows());
    if (pair.newer.empty())
        return;
    ToolProblems lookProblems;
    if (!AskToBreakHardLinks(
            this, HardLinkedNames({m_file}, m_work->Look({m_file}, LookAtLinks, lookProblems))))
        return;
    const MergeResult merged = m_work->Merge(m_file, pair.older, pair.newer);
    ReportProblems(this, merged.problems);
    if (!merged.merged)
        return;
    m_workingFileChanged = true;
    if (merged.conflicts == 0) {
        ShowMessage(this, wxString::Format(_("The changes from %s to %s are merged into %s.\n"
                                             "Nothing is checked in."),
                                           pair.older, pair.newer, m_file.name));
        return;
    }
    ShowMessage(this,
                wxString::Format(wxPLURAL("The changes from %s to %s are merged into %s, with %d "
                                          "conflict: the file marks it between <<<<<<< and "
                                          ">>>>>>>.\nNothing is checked in.",
                                          "The changes from %s to %s are merged into %s, with %d "
                                          "conflicts: the file marks them between <<<<<<< and "
                                          ">>>>>>>.\nNothing is checked in.",
                                          merged.conflicts),
                                 pair.older, pair.newer, m_file.name, merged.conflicts));
    const Comparison comparison = m_work->CompareWithHead(m_file);
    OpenComparison(this, m_file, comparison, m_history.log.head, _("working file"),
                   m_work->Tools().diffOrder, m_work->PlaceName());
    ReportProblems(this, comparison.problems);
}

void KestrowHistory::OnClose(wxCommandEvent&)
{
    // The result is wxID_CANCEL whatever was done, so a caller learns of a rewritten file from
    // WorkingFileChanged.
    EndModal(wxID_CANCEL);
}
