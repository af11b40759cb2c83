#include "FileListModel.h"

#include "rcsfuncs.h"

#include <wx/filename.h>
#include <wx/intl.h>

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

FileListModel::FileListModel(const WorkingDirectory& files)
    : wxDataViewVirtualListModel(static_cast<unsigned>(files.Count())), m_files(files)
{}

wxString FileListModel::CellText(unsigned row, unsigned column) const
{
    if (row >= m_files.Count())
        return wxString();
    const FileRow& file = m_files.Row(row);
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
    default:
        return wxString();
    }
}

wxColour FileListModel::RowColour(unsigned row) const
{
    return row < m_files.Count() ? LookOf(m_files.Row(row)).colour : wxColour();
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
