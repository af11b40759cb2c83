// The rows of the history's list.

#include "RevisionListModel.h"

#include <algorithm>

RevisionListModel::RevisionListModel(const RevisionLog& log) : m_log(log)
{
    for (size_t row = 0; row < log.rows.size(); ++row)
        m_shown.push_back(row);
    Reset(Count());
}

void RevisionListModel::Show(std::vector<size_t> logRows)
{
    m_shown = std::move(logRows);
    Reset(Count());
}

int RevisionListModel::RowOfLogRow(size_t logRow) const
{
    // The shown rows keep the log's order.
    const auto found = std::lower_bound(m_shown.begin(), m_shown.end(), logRow);
    return found != m_shown.end() && *found == logRow ? static_cast<int>(found - m_shown.begin())
                                                      : -1;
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
    value = CellText(row, column);
}
