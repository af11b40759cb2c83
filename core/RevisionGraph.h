// A file's revisions laid out as a graph: lines of development side by side.

#ifndef KESTROW_CORE_REVISIONGRAPH_H
#define KESTROW_CORE_REVISIONGRAPH_H

#include "RevisionLog.h"

#include <wx/string.h>

#include <vector>

// One revision in the graph. The graph's row of a node is its index.
struct GraphNode
{
    wxString revision;
    size_t logRow = 0; // its row in the log
    int column = 0;    // 0 for the trunk, a column of its own for each branch
    int parent = -1;   // the node it grew from: the one before it on its line, or its branch point
    bool checkedOut = false; // the revision co checks out when asked for none
    wxString lockHolder;     // empty when nobody holds a lock on it
    wxString tags;           // as the log gives them
};

// The revisions newest first, each line of development (the trunk, or a
// branch) in a column of its own, and each branch in the rows right above
// its branch point, so that every revision stands above the one it grew
// from. Branches whose rows do not meet share a column; a branch lies to
// the right of the line it grows from.
struct RevisionGraph
{
    std::vector<GraphNode> nodes; // by row
    int columns = 0;

    // The first row whose line to its parent reaches down to row, so that
    // drawing rows from..to needs only the nodes from there on.
    int FirstRowReaching(int row) const;

    // The node of a revision, or -1; a search, for a few revisions.
    int RowOf(const wxString& revision) const;
    // The node of a row of the log, or -1 for a row that is no revision.
    int RowOfLogRow(size_t logRow) const;

    std::vector<int> firstReaching; // per row
    std::vector<int> rowOfLogRow;   // per row of the log
};

RevisionGraph LayOutRevisionGraph(const RevisionLog& log);

// A revision number's fields, for comparing numbers; a field too long to
// hold is held at a billion, and any character but a digit ends a field.
std::vector<long> RevisionFields(const wxString& revision);

#endif
