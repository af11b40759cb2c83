// Sorting the file list's rows by the value of any column.

#include "RowOrder.h"

#include "FileListModel.h"

#include <algorithm>
#include <cstdint>

namespace {

// A byte as names are compared: ASCII letters without their case.
int FoldedByte(char c)
{
    const unsigned char byte = static_cast<unsigned char>(c);
    return byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte;
}

} // namespace

int CompareRevisions(std::string_view a, std::string_view b)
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
    const uint32_t status = row.status;
    if (status & STATUS_ARCHIVE_BUSY)
        return 0;
    if (row.unreadable)
        return 4;
    if (status & STATUS_LOCALLY_CHANGED)
        return 1;
    if (status & STATUS_UPDATED_ON_SERVER)
        return 2;
    if (status & STATUS_MISSING)
        return 3;
    if (status & STATUS_NOT_VERSIONED)
        return 5;
    if (status & STATUS_UNMODIFIED)
        return 6;
    return 7;
}

int CompareNames(std::string_view a, std::string_view b)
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

// What a row holds in a column, as it is sorted: rows without the value
// (no working file, no revision, no lock) come after the others whichever
// way the list is sorted. Rows with one compare by key, then by minor,
// then by text; the key orders as the whole value does wherever two keys
// differ, so that most comparisons end at the key.
struct ColumnValue
{
    bool present = true;
    uint64_t key = 0;
    uint32_t minor = 0;
    std::string_view text;
};

// Bytes of text from first on, count of them, as one number that orders as
// they do, letters folded when asked; a shorter text is padded with zeros,
// which order before any byte a name holds. A folder's '/' counts as zero,
// as FolderBefore has it.
uint64_t PrefixKey(std::string_view text, size_t first, size_t count, bool fold, bool folder)
{
    uint64_t key = 0;
    for (size_t i = first; i < first + count; ++i) {
        int byte = 0;
        if (i < text.size())
            byte = fold                       ? FoldedByte(text[i])
                   : folder && text[i] == '/' ? 0
                                              : static_cast<unsigned char>(text[i]);
        key = key << 8 | static_cast<uint64_t>(byte);
    }
    return key;
}

// A text's first twelve bytes as key and minor.
void SetPrefix(ColumnValue& value, std::string_view text, bool fold, bool folder)
{
    value.key = PrefixKey(text, 0, 8, fold, folder);
    value.minor = static_cast<uint32_t>(PrefixKey(text, 8, 4, fold, folder));
    value.text = text;
}

// A revision's first two numbers as key and its third as minor (0 for
// none, so that a revision comes before its branches). Those say all of
// a revision of up to three numbers below four thousand million; the text
// is kept for the others.
void SetRevision(ColumnValue& value, std::string_view revision)
{
    const uint64_t most = UINT32_MAX - 1;
    uint64_t numbers[3] = {0, 0, 0};
    size_t n = 0;
    bool whole = true;
    for (char c : revision) {
        if (c == '.' && ++n == 3) {
            whole = false;
            break;
        }
        if (c >= '0' && c <= '9')
            numbers[n] = numbers[n] * 10 + static_cast<uint64_t>(c - '0');
        else if (c != '.')
            whole = false;
        if (numbers[n] > most) {
            numbers[n] = most;
            whole = false;
        }
    }
    value.key = numbers[0] << 32 | numbers[1];
    value.minor = n >= 2 ? static_cast<uint32_t>(numbers[2] + 1) : 0;
    if (!whole)
        value.text = revision;
}

// A signed number as a key: moved by half the range, so that negative
// numbers order before the others.
uint64_t SignedKey(int64_t value)
{
    return static_cast<uint64_t>(value) ^ (uint64_t(1) << 63);
}

ColumnValue ValueOf(const FileRow& row, int column)
{
    ColumnValue value;
    switch (column) {
    case FileListModel::ColumnName:
        SetPrefix(value, row.name, true, false);
        break;
    case FileListModel::ColumnFolder:
        SetPrefix(value, row.folder, false, true);
        break;
    case FileListModel::ColumnDate:
        value.present = row.facts.exists;
        value.key = SignedKey(row.facts.modifiedSeconds);
        value.minor = static_cast<uint32_t>(row.facts.modifiedNanoseconds);
        break;
    case FileListModel::ColumnSize:
        value.present = row.facts.exists;
        value.key = SignedKey(row.facts.size);
        break;
    case FileListModel::ColumnVersion:
        value.present = !row.head.empty();
        SetRevision(value, row.head);
        break;
    case FileListModel::ColumnStatus:
        value.key = static_cast<uint64_t>(StatusRank(row));
        break;
    case FileListModel::ColumnLock:
        value.present = !row.lockHolder.empty();
        SetPrefix(value, row.lockHolder, false, false);
        break;
    default:
        break;
    }
    return value;
}

template <typename T> int Compare(const T& a, const T& b)
{
    return a < b ? -1 : b < a ? 1 : 0;
}

// The texts of two values of the column whose keys are equal.
int CompareTexts(int column, std::string_view a, std::string_view b)
{
    if (a == b)
        return 0;
    switch (column) {
    case FileListModel::ColumnName:
        return CompareNames(a, b);
    case FileListModel::ColumnFolder:
        return FolderBefore(a, b) ? -1 : 1;
    case FileListModel::ColumnVersion:
        return CompareRevisions(a, b);
    default:
        return Compare(a, b);
    }
}

// Two values of the column, both present.
int CompareValues(int column, const ColumnValue& a, const ColumnValue& b)
{
    if (a.key != b.key)
        return a.key < b.key ? -1 : 1;
    if (a.minor != b.minor)
        return a.minor < b.minor ? -1 : 1;
    return CompareTexts(column, a.text, b.text);
}

// Whether the row with value a (at position a) comes before the one with
// value b under the order.
bool ValueBefore(const SortOrder& order, const ColumnValue& a, size_t aAt, const ColumnValue& b,
                 size_t bAt)
{
    if (a.present != b.present)
        return a.present;
    if (a.present) {
        const int by = CompareValues(order.column, a, b);
        if (by != 0)
            return order.ascending ? by < 0 : by > 0;
    }
    return aAt < bAt;
}

// A row with its value as the sort moves it: sixteen bytes, the key and
// minor turned round for a descending order, so that comparing them one
// way serves both; the rest of the row is looked up by index where they tie.
struct SortRecord
{
    uint64_t key;
    uint32_t minor;
    uint32_t index;
};

struct RowText
{
    size_t position;
    std::string_view text;
};

// The texts of the rows copied side by side, so that the sort reads them
// from one place rather than from rows all over memory.
std::string GatherTexts(std::vector<RowText>& rows)
{
    size_t length = 0;
    for (const RowText& row : rows)
        length += row.text.size();
    std::string texts;
    texts.reserve(length);
    for (RowText& row : rows) {
        const size_t at = texts.size();
        texts.append(row.text);
        row.text = std::string_view(texts.data() + at, row.text.size());
    }
    return texts;
}

} // namespace

bool RowBefore(const WorkingDirectory& files, const SortOrder& order, size_t a, size_t b)
{
    if (order.column < 0)
        return a < b;
    return ValueBefore(order, ValueOf(files.Row(a), order.column), a,
                       ValueOf(files.Row(b), order.column), b);
}

void SortPositions(const WorkingDirectory& files, const SortOrder& order,
                   std::vector<size_t>& positions)
{
    if (order.column < 0)
        return std::sort(positions.begin(), positions.end());
    // Each row is read once, in the rows' order, so that records of rows
    // equal in the column keep that order by their index; the sort then
    // moves small records.
    std::vector<bool> wanted(files.Count());
    for (size_t position : positions)
        wanted[position] = true;
    std::vector<SortRecord> records;
    std::vector<RowText> rows;
    std::vector<size_t> absent;
    records.reserve(positions.size());
    rows.reserve(positions.size());
    const uint64_t turn = order.ascending ? 0 : UINT64_MAX;
    for (size_t position = 0; position < wanted.size(); ++position) {
        if (!wanted[position])
            continue;
        const ColumnValue value = ValueOf(files.Row(position), order.column);
        if (!value.present) {
            absent.push_back(position);
            continue;
        }
        records.push_back({value.key ^ turn, value.minor ^ static_cast<uint32_t>(turn),
                           static_cast<uint32_t>(rows.size())});
        rows.push_back({position, value.text});
    }
    const std::string textCopies = GatherTexts(rows);
    const int column = order.column;
    const bool ascending = order.ascending;
    // Without texts, rows that tie are not looked up at all.
    const bool texts = !textCopies.empty();
    std::sort(records.begin(), records.end(), [&](const SortRecord& a, const SortRecord& b) {
        if (a.key != b.key)
            return a.key < b.key;
        if (a.minor != b.minor)
            return a.minor < b.minor;
        if (texts) {
            const int by = CompareTexts(column, rows[a.index].text, rows[b.index].text);
            if (by != 0)
                return ascending ? by < 0 : by > 0;
        }
        return a.index < b.index;
    });
    for (size_t i = 0; i < records.size(); ++i)
        positions[i] = rows[records[i].index].position;
    std::copy(absent.begin(), absent.end(), positions.begin() + static_cast<long>(records.size()));
}
