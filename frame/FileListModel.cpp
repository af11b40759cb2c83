// What the main window's list shows of the rows: texts, colours and the filter.

#include "FileListModel.h"

#include "TextBytes.h"

#include <wx/filename.h>
#include <wx/intl.h>

#include <algorithm>
#include <ctime>

namespace {

StatusLook LookOfStatus(uint32_t flags)
{
    if (flags & STATUS_NOT_VERSIONED)
        return {"Not versioned", wxColour(150, 150, 150)};
    if (flags & STATUS_MISSING)
        return {"Missing", wxColour(150, 0, 0)};
    if (flags & STATUS_UNMODIFIED) {
        if (flags & STATUS_LOCKED_BY_CURRENT_USER)
            return {"Unmodified", wxColour(0, 0, 0)};
        if (flags & STATUS_LOCKED_BY_SOMEONE_ELSE)
            return {"Unmodified", wxColour(128, 64, 0)};
        return {"Unmodified", wxColour(0, 64, 128)};
    }
    if (flags & STATUS_LOCALLY_CHANGED)
        return {"Locally changed", wxColour(0, 128, 0)};
    if (flags & STATUS_UPDATED_ON_SERVER)
        return {"Updated on server", wxColour(150, 0, 0)};
    return {"Unknown", wxColour()};
}

} // namespace

const char* const StatusTexts[] = {"Not versioned",     "Missing", "Unmodified", "Locally changed",
                                   "Updated on server", "Unknown", "failure"};
const size_t StatusTextCount = sizeof StatusTexts / sizeof StatusTexts[0];

// An archive that cannot be read shows "failure"; the row keeps the colour
// of its last reading.
StatusLook LookOf(const FileRow& row)
{
    if (!row.unreadable)
        return LookOfStatus(row.status);
    const wxColour kept = row.lastReadStatus ? LookOfStatus(row.lastReadStatus).colour : wxColour();
    return {"failure", kept};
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

bool Shows(FileFilter filter, const FileRow& file)
{
    if (filter == FileFilter::All)
        return true;
    if (file.unreadable)
        return false;
    switch (filter) {
    case FileFilter::Changed:
        return file.status & (STATUS_LOCALLY_CHANGED | STATUS_UPDATED_ON_SERVER | STATUS_MISSING);
    case FileFilter::Locked:
        return file.status & (STATUS_LOCKED_BY_CURRENT_USER | STATUS_LOCKED_BY_SOMEONE_ELSE);
    default:
        return file.status & STATUS_NOT_VERSIONED;
    }
}

FileListModel::FileListModel(const WorkingDirectory& files)
    : wxDataViewVirtualListModel(static_cast<unsigned>(files.Count())), m_files(files)
{}

void FileListModel::SetFilter(FileFilter filter)
{
    m_filter = filter;
    m_shown.clear();
    if (filter != FileFilter::All) {
        for (size_t file = 0; file < m_files.Count(); ++file)
            if (Shows(filter, m_files.Row(file)))
                m_shown.push_back(file);
    }
    Reset(static_cast<unsigned>(ShownCount()));
}

size_t FileListModel::ShownCount() const
{
    return m_filter == FileFilter::All ? m_files.Count() : m_shown.size();
}

size_t FileListModel::CountOf(FileFilter filter) const
{
    size_t count = 0;
    for (size_t file = 0; file < m_files.Count(); ++file)
        count += Shows(filter, m_files.Row(file));
    return count;
}

size_t FileListModel::FileOf(unsigned row) const
{
    return m_filter == FileFilter::All ? row : m_shown.at(row);
}

long FileListModel::RowOf(size_t file) const
{
    if (m_filter == FileFilter::All)
        return file < m_files.Count() ? static_cast<long>(file) : -1;
    const size_t at = Position(file);
    return at < m_shown.size() && m_shown[at] == file ? static_cast<long>(at) : -1;
}

size_t FileListModel::Position(size_t file) const
{
    return static_cast<size_t>(std::lower_bound(m_shown.begin(), m_shown.end(), file) -
                               m_shown.begin());
}

void FileListModel::FileRemoved(size_t file)
{
    if (m_filter == FileFilter::All)
        return RowDeleted(static_cast<unsigned>(file));
    const size_t at = Position(file);
    const bool shown = at < m_shown.size() && m_shown[at] == file;
    if (shown)
        m_shown.erase(m_shown.begin() + static_cast<long>(at));
    for (size_t i = at; i < m_shown.size(); ++i)
        --m_shown[i];
    if (shown)
        RowDeleted(static_cast<unsigned>(at));
}

void FileListModel::FileAdded(size_t file)
{
    if (m_filter == FileFilter::All)
        return RowInserted(static_cast<unsigned>(file));
    const size_t at = Position(file);
    for (size_t i = at; i < m_shown.size(); ++i)
        ++m_shown[i];
    if (!Shows(m_filter, m_files.Row(file)))
        return;
    m_shown.insert(m_shown.begin() + static_cast<long>(at), file);
    RowInserted(static_cast<unsigned>(at));
}

void FileListModel::FileChanged(size_t file)
{
    if (m_filter == FileFilter::All)
        return RowChanged(static_cast<unsigned>(file));
    const size_t at = Position(file);
    const bool shown = at < m_shown.size() && m_shown[at] == file;
    const bool shows = Shows(m_filter, m_files.Row(file));
    if (shown && shows) {
        RowChanged(static_cast<unsigned>(at));
    } else if (shown) {
        m_shown.erase(m_shown.begin() + static_cast<long>(at));
        RowDeleted(static_cast<unsigned>(at));
    } else if (shows) {
        m_shown.insert(m_shown.begin() + static_cast<long>(at), file);
        RowInserted(static_cast<unsigned>(at));
    }
}

wxString FileListModel::CellText(unsigned row, unsigned column) const
{
    if (row >= ShownCount())
        return wxString();
    const FileRow& file = m_files.Row(FileOf(row));
    switch (column) {
    case ColumnName:
        return file.Name();
    case ColumnDate:
        return DateText(file.facts);
    case ColumnSize:
        return SizeText(file.facts);
    case ColumnVersion:
        return FromBytes(file.head.c_str());
    case ColumnStatus:
        return LookOf(file).text;
    case ColumnLock:
        return FromBytes(file.lockHolder.c_str());
    case ColumnFolder:
        return file.Folder();
    default:
        return wxString();
    }
}

wxColour FileListModel::RowColour(unsigned row) const
{
    return row < ShownCount() ? LookOf(m_files.Row(FileOf(row))).colour : wxColour();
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
    return true;
}
