// Sorting the file list's rows by the value of any column.

#include "RowOrder.h"

#include "FileListModel.h"

#include <cstdlib>

namespace {

// A byte as names are compared: ASCII letters without their case.
int FoldedByte(char c)
{
    const unsigned char byte = static_cast<unsigned char>(c);
    return byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte;
}

} // namespace

int CompareRevisions(const std::string& a, const std::string& b)
{
    if (a.empty() || b.empty())
        return a.empty() == b.empty() ? 0 : a.empty() ? 1 : -1;
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const size_t aEnd = std::min(a.find('.', i), a.size());
        const size_t bEnd = std::min(b.find('.', j), b.size());
        // Numbers of any length: without leading zeros, the longer is the
        // larger, and numbers of one length compare as their digits.
        size_t x = i, y = j;
        while (x + 1 < aEnd && a[x] == '0')
            ++x;
        while (y + 1 < bEnd && b[y] == '0')
            ++y;
        if (aEnd - x != bEnd - y)
            return aEnd - x < bEnd - y ? -1 : 1;
        const int digits = a.compare(x, aEnd - x, b, y, bEnd - y);
        if (digits != 0)
            return digits < 0 ? -1 : 1;
        i = aEnd + 1;
        j = bEnd + 1;
    }
    const bool aLeft = i < a.size(), bLeft = j < b.size();
    return aLeft == bLeft ? 0 : aLeft ? 1 : -1;
}

int StatusRank(const FileRow& row)
{
    if (row.unreadable)
        return 3;
    const uint32_t status = row.status;
    if (status & STATUS_LOCALLY_CHANGED)
        return 0;
    if (status & STATUS_UPDATED_ON_SERVER)
        return 1;
    if (status & STATUS_MISSING)
        return 2;
    if (status & STATUS_NOT_VERSIONED)
        return 4;
    if (status & STATUS_UNMODIFIED)
        return 5;
    return 6;
}

int CompareNames(const std::string& a, const std::string& b)
{
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        const int x = FoldedByte(a[i]), y = FoldedByte(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    const int bytes = a.compare(b);
    return bytes < 0 ? -1 : bytes > 0 ? 1 : 0;
}

namespace {

template <typename T> int Compare(const T& a, const T& b)
{
    return a < b ? -1 : b < a ? 1 : 0;
}

// Rows without the value (no working file, no revision, no lock) come
// after those with one, whichever way the list is sorted.
int CompareByColumn(const FileRow& a, const FileRow& b, int column, bool& absent)
{
    switch (column) {
    case FileListModel::ColumnName:
        return CompareNames(a.name, b.name);
    case FileListModel::ColumnFolder:
        return a.folder == b.folder ? 0 : FolderBefore(a.folder, b.folder) ? -1 : 1;
    case FileListModel::ColumnDate:
    case FileListModel::ColumnSize:
        if (!a.facts.exists || !b.facts.exists) {
            absent = a.facts.exists != b.facts.exists;
            return a.facts.exists == b.facts.exists ? 0 : a.facts.exists ? -1 : 1;
        }
        if (column == FileListModel::ColumnSize)
            return Compare(a.facts.size, b.facts.size);
        return a.facts.modifiedSeconds != b.facts.modifiedSeconds
                   ? Compare(a.facts.modifiedSeconds, b.facts.modifiedSeconds)
                   : Compare(a.facts.modifiedNanoseconds, b.facts.modifiedNanoseconds);
    case FileListModel::ColumnVersion:
        absent = a.head.empty() != b.head.empty();
        return CompareRevisions(a.head, b.head);
    case FileListModel::ColumnStatus:
        return Compare(StatusRank(a), StatusRank(b));
    case FileListModel::ColumnLock:
        if (a.lockHolder.empty() || b.lockHolder.empty()) {
            absent = a.lockHolder.empty() != b.lockHolder.empty();
            return a.lockHolder.empty() == b.lockHolder.empty() ? 0 : a.lockHolder.empty() ? 1 : -1;
        }
        return Compare(a.lockHolder, b.lockHolder);
    default:
        return 0;
    }
}

} // namespace

bool RowBefore(const WorkingDirectory& files, const SortOrder& order, size_t a, size_t b)
{
    if (order.column >= 0) {
        bool absent = false;
        const int by = CompareByColumn(files.Row(a), files.Row(b), order.column, absent);
        if (by != 0)
            return (order.ascending || absent) ? by < 0 : by > 0;
    }
    return a < b;
}
