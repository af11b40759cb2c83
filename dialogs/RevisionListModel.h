// The rows of the history's list: the revisions that the search lets
// through, with their texts.

#ifndef KESTROW_DIALOGS_REVISIONLISTMODEL_H
#define KESTROW_DIALOGS_REVISIONLISTMODEL_H

#include "RevisionLog.h"

#include <wx/dataview.h>

#include <vector>

// The history's list reads its rows here, so that thousands of revisions
// cost nothing until they are shown. Each row is a row of the log; the
// search chooses which, in log order.
class RevisionListModel : public wxDataViewVirtualListModel
{
public:
    enum Column
    {
        ColumnVersion,
        ColumnDescription,
        ColumnDate,
        ColumnAuthor,
        ColumnTags,
        ColumnCount
    };

    explicit RevisionListModel(const RevisionLog& log);

    // Shows these rows of the log, in this order.
    void Show(std::vector<size_t> logRows);

    unsigned Count() const { return static_cast<unsigned>(m_shown.size()); }
    // The log row of a row of the list.
    size_t LogRow(unsigned row) const { return m_shown[row]; }
    // The list's row of a log row, or -1 when the search hides it.
    int RowOfLogRow(size_t logRow) const;
    wxString CellText(unsigned row, unsigned column) const;

    unsigned GetColumnCount() const override { return ColumnCount; }
    wxString GetColumnType(unsigned) const override { return "string"; }
    void GetValueByRow(wxVariant& value, unsigned row, unsigned column) const override;
    bool SetValueByRow(const wxVariant&, unsigned, unsigned) override { return false; }

private:
    const RevisionLog& m_log;
    std::vector<size_t> m_shown;
};

#endif
