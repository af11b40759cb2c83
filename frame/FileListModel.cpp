// What the main window's list shows of the rows: texts, colours and the filter.

#include "FileListModel.h"

#include "DialogParts.h"
#include "RowOrder.h"
#include "TextBytes.h"

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/settings.h>

#include <algorithm>
#include <ctime>

namespace {

// The colour of a reading's state on a light list.
wxColour ColourOfStatus(uint32_t flags)
{
    if (flags & STATUS_ARCHIVE_BUSY)
        return wxColour(176, 0, 96);
    if (flags & STATUS_NOT_VERSIONED)
        return wxColour(150, 150, 150);
    if (flags & STATUS_MISSING)
        return wxColour(150, 0, 0);
    if (flags & STATUS_UNMODIFIED) {
        if (flags & STATUS_LOCKED_BY_CURRENT_USER)
            return wxColour(0, 0, 0);
        if (flags & STATUS_LOCKED_BY_SOMEONE_ELSE)
            return wxColour(128, 64, 0);
        return wxColour(0, 64, 128);
    }
    if (flags & STATUS_LOCALLY_CHANGED)
        return wxColour(0, 128, 0);
    if (flags & STATUS_UPDATED_ON_SERVER)
        return wxColour(150, 0, 0);
    return wxColour();
}

} // namespace

// An archive that cannot be read shows "failure"; the row keeps the colour
// of its last reading.
StatusLook LookOf(const FileRow& row)
{
    if (!row.unreadable)
        return {StatusWord(row), ColourOfStatus(row.status)};
    return {StatusWord(row), row.lastReadStatus ? ColourOfStatus(row.lastReadStatus) : wxColour()};
}

wxString DateText(const FileFacts& facts)
{
    if (!facts.exists)
        return wxString();
    const time_t seconds = static_cast<time_t>(facts.modifiedSeconds);
    struct tm local;
    char date[32];
    if (!localtime_r(&seconds, &local) ||
        strftime(date, sizeof date, "%Y-%m-%d %H:%M", &local) == 0)
        return wxString();
    return wxString::FromAscii(date);
}

wxString SizeText(const FileFacts& facts)
{
    if (!facts.exists)
        return wxString();
    return wxFileName::GetHumanReadableSize(
        wxULongLong(static_cast<unsigned long long>(facts.size)), _("Not available"), 1,
        wxSIZE_CONV_TRADITIONAL);
}

// RCS keeps no time for a lock: what is known is when the archive last
// changed, which the lock's taking did, and whatever came after it.
wxString LockTip(const FileRow& row)
{
    if (row.lockHolder.empty())
        return wxString();
    return wxString::Format(_("Locked by %s; the archive last changed at %s"),
                            VisibleText(FromBytes(LockText(row).c_str())),
                            DateText(row.archiveFacts));
}

FileListModel::FileListModel(const WorkingDirectory& files)
    : wxDataViewVirtualListModel(static_cast<unsigned>(files.Count())), m_files(files)
{}

void FileListModel::SetFilter(FileFilter filter)
{
    m_filter = filter;
    Rebuild();
}

void FileListModel::SetSort(const SortOrder& order)
{
    std::vector<size_t> shown = ShownPositions();
    m_order = order;
    SortPositions(m_files, m_order, shown);
    m_shown = Identity() ? std::vector<size_t>() : std::move(shown);
    m_indexStale = true;
}

// The rows the list shows, in the order asked for, all read afresh.
void FileListModel::Rebuild()
{
    m_shown.clear();
    m_pending.clear();
    if (!Identity()) {
        for (size_t file = 0; file < m_files.Count(); ++file)
            if (Shows(m_filter, m_files.Row(file)))
                m_shown.push_back(file);
        SortPositions(m_files, m_order, m_shown);
    }
    m_indexStale = true;
    Reset(static_cast<unsigned>(ShownCount()));
}

std::vector<size_t> FileListModel::ShownPositions() const
{
    if (!Identity())
        return m_shown;
    std::vector<size_t> all(m_files.Count());
    for (size_t file = 0; file < all.size(); ++file)
        all[file] = file;
    return all;
}

size_t FileListModel::ShownCount() const
{
    return Identity() ? m_files.Count() : m_shown.size();
}

size_t FileListModel::FileOf(unsigned row) const
{
    return Identity() ? row : m_shown.at(row);
}

long FileListModel::RowOf(size_t file) const
{
    if (Identity())
        return file < m_files.Count() ? static_cast<long>(file) : -1;
    const size_t at = IndexOf(file);
    return at < m_shown.size() ? static_cast<long>(at) : -1;
}

// Where the row at position file stands among the rows shown (their count
// when it is not shown). In the listing's own order the rows shown keep
// their positions' order; sorted, they are indexed afresh after rows came,
// went or moved.
size_t FileListModel::IndexOf(size_t file) const
{
    if (!Sorted()) {
        const size_t at = static_cast<size_t>(
            std::lower_bound(m_shown.begin(), m_shown.end(), file) - m_shown.begin());
        return at < m_shown.size() && m_shown[at] == file ? at : m_shown.size();
    }
    if (m_indexStale) {
        m_indexOf.assign(m_files.Count(), m_shown.size());
        for (size_t at = 0; at < m_shown.size(); ++at)
            m_indexOf[m_shown[at]] = at;
        m_indexStale = false;
    }
    return file < m_indexOf.size() ? m_indexOf[file] : m_shown.size();
}

// Where the row at position file goes among the rows shown.
size_t FileListModel::PlaceOf(size_t file) const
{
    return static_cast<size_t>(std::lower_bound(m_shown.begin(), m_shown.end(), file,
                                                [this](size_t shown, size_t wanted) {
                                                    return RowBefore(m_files, m_order, shown,
                                                                     wanted);
                                                }) -
                               m_shown.begin());
}

// Positions from a row that came or went on move by one.
void FileListModel::ShiftPositions(size_t from, long by)
{
    for (std::vector<size_t>* positions : {&m_shown, &m_pending})
        for (size_t& shown : *positions)
            if (shown >= from)
                shown = static_cast<size_t>(static_cast<long>(shown) + by);
    m_indexStale = true;
}

void FileListModel::HoldNewRows()
{
    m_holding = Sorted();
}

// The rows that came while held take their places in one merge: the list
// is told of each, from the top, so that the rows above the one it is told
// of are those it shows.
void FileListModel::PlaceNewRows()
{
    m_holding = false;
    PlacePending();
}

// A row read again or gone is looked for among the rows placed: those held
// take their places first.
void FileListModel::PlacePending()
{
    if (m_pending.empty())
        return;
    const auto before = [this](size_t a, size_t b) { return RowBefore(m_files, m_order, a, b); };
    SortPositions(m_files, m_order, m_pending);
    std::vector<size_t> merged(m_shown.size() + m_pending.size());
    std::merge(m_shown.begin(), m_shown.end(), m_pending.begin(), m_pending.end(), merged.begin(),
               before);
    m_shown.swap(merged);
    m_indexStale = true;
    size_t next = 0;
    for (size_t at = 0; at < m_shown.size() && next < m_pending.size(); ++at)
        if (m_shown[at] == m_pending[next]) {
            ++next;
            RowInserted(static_cast<unsigned>(at));
        }
    m_pending.clear();
}

void FileListModel::FileRemoved(size_t file)
{
    if (Identity()) {
        m_rowsTakenOut = true;
        return RowDeleted(static_cast<unsigned>(file));
    }
    PlacePending();
    const size_t at = IndexOf(file);
    const bool shown = at < m_shown.size();
    if (shown) {
        m_shown.erase(m_shown.begin() + static_cast<long>(at));
        m_indexStale = true;
    }
    // Nothing moves when the last row went.
    if (file < m_files.Count())
        ShiftPositions(file + 1, -1);
    if (shown) {
        m_rowsTakenOut = true;
        RowDeleted(static_cast<unsigned>(at));
    }
}

void FileListModel::FileAdded(size_t file)
{
    if (Identity())
        return RowInserted(static_cast<unsigned>(file));
    // Nothing moves when the row came at the end, as the rows of a scan do.
    if (file + 1 < m_files.Count())
        ShiftPositions(file, 1);
    if (!Shows(m_filter, m_files.Row(file)))
        return;
    if (m_holding)
        return m_pending.push_back(file);
    const size_t at = PlaceOf(file);
    m_shown.insert(m_shown.begin() + static_cast<long>(at), file);
    m_indexStale = true;
    RowInserted(static_cast<unsigned>(at));
}

bool FileListModel::FileChanged(size_t file)
{
    if (Identity()) {
        RowChanged(static_cast<unsigned>(file));
        return false;
    }
    PlacePending();
    const size_t at = IndexOf(file);
    const bool shown = at < m_shown.size();
    const bool shows = Shows(m_filter, m_files.Row(file));
    if (shown && shows && InPlace(at)) {
        RowChanged(static_cast<unsigned>(at));
        return false;
    }
    if (shown) {
        m_shown.erase(m_shown.begin() + static_cast<long>(at));
        m_rowsTakenOut = true;
        RowDeleted(static_cast<unsigned>(at));
    }
    if (shows) {
        const size_t place = PlaceOf(file);
        m_shown.insert(m_shown.begin() + static_cast<long>(place), file);
        RowInserted(static_cast<unsigned>(place));
    }
    m_indexStale = true;
    return shown && shows;
}

// Whether the row shown at index at still stands between its neighbours.
bool FileListModel::InPlace(size_t at) const
{
    const size_t file = m_shown[at];
    return (at == 0 || RowBefore(m_files, m_order, m_shown[at - 1], file)) &&
           (at + 1 == m_shown.size() || RowBefore(m_files, m_order, file, m_shown[at + 1]));
}

wxString FileListModel::CellText(unsigned row, unsigned column) const
{
    if (row >= ShownCount())
        return wxString();
    const FileRow& file = m_files.Row(FileOf(row));
    switch (column) {
    case ColumnName:
        return VisibleText(file.Name());
    case ColumnDate:
        return DateText(file.facts);
    case ColumnSize:
        return SizeText(file.facts);
    case ColumnVersion:
        return VisibleText(FromBytes(file.head.c_str()));
    case ColumnStatus:
        return wxGetTranslation(LookOf(file).text);
    case ColumnLock:
        return VisibleText(FromBytes(LockText(file).c_str()));
    case ColumnFolder:
        return VisibleText(file.Folder());
    default:
        return wxString();
    }
}

// In the theme's list background, light or dark. Rows not known to be
// current are taken most of the way to the background, and then only as
// far back as they need to read.
wxColour FileListModel::RowColour(unsigned row) const
{
    const wxColour background = wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOX);
    wxColour colour = row < ShownCount() ? LookOf(m_files.Row(FileOf(row))).colour : wxColour();
    if (!m_current)
        colour =
            Blend(colour.IsOk() ? colour : wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOXTEXT),
                  background, 0.8);
    return colour.IsOk() ? ReadableOn(colour, background) : colour;
}

void FileListModel::GetValueByRow(wxVariant& value, unsigned row, unsigned column) const
{
    value = CellText(row, column);
}

bool FileListModel::GetAttrByRow(unsigned row, unsigned, wxDataViewItemAttr& attr) const
{
    const wxColour colour = RowColour(row);
    if (!colour.IsOk())
        return false;
    attr.SetColour(colour);
    attr.SetItalic(!m_current);
    return true;
}
