// The rows of the history's list.

#include "RevisionListModel.h"

#include <algorithm>

// Maps the rows of a list control onto log rows. TakeOrder gives each log row a place, Show keeps
// the chosen log rows sorted by place in m_shown, and the lookups and cell texts then read from
// m_shown. The log and graph are held by reference, so both must outlive the model, and TakeOrder
// has to run again before Show once the log's rows change.
RevisionListModel::RevisionListModel(const RevisionLog& log, const RevisionGraph& graph)
    : m_log(log), m_graph(graph)
{}

void RevisionListModel::TakeOrder()
{
    const size_t rows = m_log.rows.size();
    // With one node per log row, places end at rows - 1, so rows is free to mark a row without
    // one.
    const size_t unplaced = rows;
    m_place.assign(rows, unplaced);
    size_t place = 0;
    for (const GraphNode& node : m_graph.nodes)
        if (node.logRow < rows)
            m_place[node.logRow] = place++;
    // With five log rows and nodes naming 3, 0 and 4, those take places 0, 1 and 2; rows 1 and 2
    // follow with 3 and 4.
    for (size_t& logRowPlace : m_place)
        if (logRowPlace == unplaced)
            logRowPlace = place++;
    m_shown.clear();
    Reset(0);
}

void RevisionListModel::Show(const std::vector<size_t>& logRows)
{
    m_shown.clear();
    // Before indexes m_place unchecked, so a log row without a place must not get in.
    for (size_t logRow : logRows)
        if (logRow < m_place.size())
            m_shown.push_back(logRow);
    std::sort(m_shown.begin(), m_shown.end(), [this](size_t a, size_t b) { return Before(a, b); });
    Reset(Count());
}

int RevisionListModel::RowOfLogRow(size_t logRow) const
{
    if (logRow >= m_place.size())
        return -1;
    // The binary search relies on Show having sorted m_shown with this same comparison.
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
    if (row >= m_shown.size())
        return wxString();
    const RevisionLogRow& revision = m_log.rows[m_shown[row]];
    switch (column) {
    case ColumnVersion:
        return revision.revision;
    case ColumnDescription:
        return revision.description;
    case ColumnDate:
        return revision.date;
    case ColumnAuthor:
        return revision.author;
    case ColumnTags:
        return revision.tags;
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
