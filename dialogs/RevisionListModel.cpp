// The rows of the history's list.

#include "RevisionListModel.h"

#include "TextBytes.h"

#include <algorithm>

// Maps the list's rows to log rows and answers the control's requests for cells. TakeOrder comes
// first, once the log and graph are filled, because Show picks its rows by walking the order built
// there. Lookups and cell reads then go through m_shown. Both end in Reset, so the control drops
// what it had and asks again. The log and graph are held by reference and must outlive the model.
RevisionListModel::RevisionListModel(const RevisionLog& log, const RevisionGraph& graph)
    : m_log(log), m_graph(graph)
{}

void RevisionListModel::TakeOrder()
{
    const size_t rows = m_log.rows.size();
    // Places run from 0 to rows - 1, so rows itself can mean "no place yet". With four log rows
    // and nodes for 2 and 0, the order becomes 2, 0, 1, 3.
    const size_t unplaced = rows;
    m_place.assign(rows, unplaced);
    m_order.clear();
    m_order.reserve(rows);
    for (const GraphNode& node : m_graph.nodes)
        if (node.logRow < rows && m_place[node.logRow] == unplaced) {
            m_place[node.logRow] = m_order.size();
            m_order.push_back(node.logRow);
        }
    for (size_t logRow = 0; logRow < rows; ++logRow)
        if (m_place[logRow] == unplaced) {
            m_place[logRow] = m_order.size();
            m_order.push_back(logRow);
        }
    m_shown.clear();
    Reset(0);
}

// The rows are taken in order rather than sorted: thousands of them are
// shown at once whenever the search changes.
void RevisionListModel::Show(const std::vector<size_t>& logRows)
{
    // Marking first drops duplicates and numbers out of range, and costs one pass over the order.
    std::vector<bool> shown(m_order.size(), false);
    for (size_t logRow : logRows)
        if (logRow < shown.size())
            shown[logRow] = true;
    m_shown.clear();
    for (size_t logRow : m_order)
        if (shown[logRow])
            m_shown.push_back(logRow);
    Reset(Count());
}

int RevisionListModel::RowOfLogRow(size_t logRow) const
{
    if (logRow >= m_place.size())
        return -1;
    // m_shown is a subsequence of m_order, so it ascends by place and can be searched by halves; a
    // hidden row lands on a neighbour, hence the equality test.
    const auto found = std::lower_bound(m_shown.begin(), m_shown.end(), logRow,
                                        [this](size_t a, size_t b) { return Before(a, b); });
    return found != m_shown.end() && *found == logRow ? static_cast<int>(found - m_shown.begin())
                                                      : -1;
}

wxString RevisionListModel::GetColumnType(unsigned column) const
{
    return column == ColumnGraph ? "long" : "string";
}

wxString RevisionListModel::CellText(unsigned row, unsigned column) const
{
    return row < m_shown.size() ? Text(m_log.rows[m_shown[row]], column) : wxString();
}

// What rlog says of a revision is the archive's: its control characters
// show as what they are.
wxString RevisionListModel::Text(const RevisionLogRow& revision, unsigned column)
{
    switch (column) {
    case ColumnVersion:
        return VisibleText(revision.revision);
    case ColumnDescription:
        return VisibleText(revision.description);
    case ColumnDate:
        return VisibleText(revision.date);
    case ColumnAuthor:
        return VisibleText(revision.author);
    case ColumnTags:
        return VisibleText(revision.tags);
    default:
        return wxString();
    }
}

void RevisionListModel::GetValueByRow(wxVariant& value, unsigned row, unsigned column) const
{
    if (column == ColumnGraph)
        value = static_cast<long>(row < m_shown.size() ? m_graph.RowOfLogRow(m_shown[row]) : -1);
    else
        value = CellText(row, column);
}
