// The order of the file list's rows under a sort by any column.

#ifndef KESTROW_FRAME_ROWORDER_H
#define KESTROW_FRAME_ROWORDER_H

#include "WorkingDirectory.h"

#include <string>
#include <string_view>
#include <vector>

// How the list is sorted: by a model column of FileListModel (-1: the
// listing's own order, folder then name), ascending or not.
struct SortOrder
{
    int column = -1;
    bool ascending = true;
};

// Whether the row at position a of files comes before the one at b under
// the order: by the column's value (a date by its time, a size by its
// bytes, a revision by its numbers, a status in the order a user acts on,
// a lock by its holder with unlocked rows last, a folder by its path),
// then, for rows equal in it, by folder and name, so that the same files
// always come in the same order.
bool RowBefore(const WorkingDirectory& files, const SortOrder& order, size_t a, size_t b);

// Sorts the rows at these positions of files as RowBefore orders them,
// quickly: 200,000 rows in a few tens of milliseconds.
void SortPositions(const WorkingDirectory& files, const SortOrder& order,
                   std::vector<size_t>& positions);

// Compares two revision numbers number by number: 1.10 after 1.9, and a
// branch after its branch point (1.2 < 1.2.1.1 < 1.3). An empty revision
// comes after every other.
int CompareRevisions(std::string_view a, std::string_view b);

// Compares two names as a user reads them: ASCII letters without their
// case, other bytes as they are; names that differ only by case by their
// bytes ("README" before "Readme" before "readme").
int CompareNames(std::string_view a, std::string_view b);

// Where a status comes when the list is sorted by status: what needs the
// user first.
int StatusRank(const FileRow& row);

#endif
