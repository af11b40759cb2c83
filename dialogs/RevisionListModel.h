// The rows of the history's list: the revisions that the search lets
// through, in the graph's order, with their texts.

#ifndef KESTROW_DIALOGS_REVISIONLISTMODEL_H
#define KESTROW_DIALOGS_REVISIONLISTMODEL_H

#include "RevisionGraph.h"
#include "RevisionLog.h"

#include <wx/dataview.h>

#include <vector>

// The history's list reads its rows here, so that thousands of revisions
// cost nothing until they are shown. Each row is a row of the log; rows
// come in the graph's order (each branch above its branch point), with any
// row the graph leaves out last, and the search chooses which are shown.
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
        ColumnGraph, // the row of the graph, as a number; -1 for none
        ColumnCount
    };

    RevisionListModel(const RevisionLog& log, const RevisionGraph& graph);

    // Takes the order from the graph, once the log is read and laid out;
    // shows no row until Show.
    void TakeOrder();
    // Shows these rows of the log, in the graph's order.
    void Show(const std::vector<size_t>& logRows);

    unsigned Count() const { return static_cast<unsigned>(m_shown.size()); }
    // The log row of a row of the list.
    size_t LogRow(unsigned row) const { return m_shown[row]; }
    // The list's row of a log row, or -1 when the search hides it.
    int RowOfLogRow(size_t logRow) const;
    // The text of a row's cell, read where the log holds it.
    wxString CellText(unsigned row, unsigned column) const;
    // The text a column shows of a revision.
    static wxString Text(const RevisionLogRow& revision, unsigned column);

    unsigned GetColumnCount() const override { return ColumnCount; }
    wxString GetColumnType(unsigned column) const override;
    void GetValueByRow(wxVariant& value, unsigned row, unsigned column) const override;
    bool SetValueByRow(const wxVariant&, unsigned, unsigned) override { return false; }

private:
    bool Before(size_t logRow, size_t other) const { return m_place[logRow] < m_place[other]; }

    const RevisionLog& m_log;
    const RevisionGraph& m_graph;
    std::vector<size_t> m_place; // each log row's place in the order
    std::vector<size_t> m_order; // every log row, in order
    std::vector<size_t> m_shown; // the log rows shown, in order
};

#endif
