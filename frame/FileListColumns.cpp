#include "FileListColumns.h"

#include "FileListModel.h"
#include "TextBytes.h"

#include <wx/dcclient.h>
#include <wx/intl.h>
#include <wx/settings.h>

#include <algorithm>
#include <set>

namespace {

// Room the list leaves around a cell's text, and around a heading.
const int TextMargin = 12;
const int HeadingMargin = 24;

// How many of the longest names are measured for the name column.
const size_t MeasuredNames = 20;

// Widths of the texts the columns hold. Dates, sizes and revisions are
// digits with a few separators, so their widths are bounded from the
// widest digit without measuring a text per row; lock holders are few.
class ColumnTexts
{
public:
    explicit ColumnTexts(wxWindow* list) : m_dc(list)
    {
        m_dc.SetFont(list->GetFont());
        for (char digit = '0'; digit <= '9'; ++digit)
            m_digit = std::max(m_digit, Width(wxString(digit)));
        m_dot = Width(".");
    }

    int Width(const wxString& text) { return m_dc.GetTextExtent(text).GetWidth(); }

    int DateWidth() { return Width("-- :") + 12 * m_digit; }

    int SizeWidth()
    {
        int widest = Width(_("Not available"));
        for (const char* unit : {" B", " KB", " MB", " GB", " TB"})
            widest = std::max(widest, Width(wxString(".") + unit) + 5 * m_digit);
        return widest;
    }

    int RevisionWidth(const std::string& revision)
    {
        const int dots = static_cast<int>(std::count(revision.begin(), revision.end(), '.'));
        return dots * m_dot + (static_cast<int>(revision.size()) - dots) * m_digit;
    }

    int HeadingWidth(wxDataViewColumn* column) { return Width(column->GetTitle()) + HeadingMargin; }

private:
    wxClientDC m_dc;
    int m_digit = 0;
    int m_dot = 0;
};

} // namespace

void FileListColumns::Fit(const WorkingDirectory& files)
{
    ColumnTexts texts(m_list);
    int widths[FileListModel::ColumnCount] = {0};
    widths[FileListModel::ColumnDate] = texts.DateWidth();
    widths[FileListModel::ColumnSize] = texts.SizeWidth();
    for (size_t i = 0; i < StatusTextCount; ++i)
        widths[FileListModel::ColumnStatus] =
            std::max(widths[FileListModel::ColumnStatus], texts.Width(StatusTexts[i]));
    std::set<std::string> holders;
    for (size_t row = 0; row < files.Count(); ++row) {
        const FileRow& file = files.Row(row);
        widths[FileListModel::ColumnVersion] =
            std::max(widths[FileListModel::ColumnVersion], texts.RevisionWidth(file.head));
        if (!file.lockHolder.empty())
            holders.insert(file.lockHolder);
    }
    for (const std::string& holder : holders)
        widths[FileListModel::ColumnLock] =
            std::max(widths[FileListModel::ColumnLock], texts.Width(FromBytes(holder.c_str())));

    m_othersWidth = 0;
    for (unsigned column = FileListModel::ColumnDate; column < FileListModel::ColumnCount;
         ++column) {
        wxDataViewColumn* shown = m_list->GetColumn(column);
        const int width = std::max(widths[column] + TextMargin, texts.HeadingWidth(shown));
        shown->SetWidth(width);
        m_othersWidth += width;
    }
    FitName();
}

void FileListColumns::FitName()
{
    wxDataViewColumn* name = m_list->GetColumn(FileListModel::ColumnName);
    name->SetWidth(std::max(m_list->GetClientSize().GetWidth() - m_othersWidth,
                            ColumnTexts(m_list).HeadingWidth(name)));
}

wxSize FileListColumns::SizeShowing(const WorkingDirectory& files, int rows) const
{
    const int line = m_list->GetCharHeight() + 8;
    return wxSize(m_othersWidth + NameWidth(files) +
                      wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, m_list) + 8,
                  (rows + 1) * line + 8);
}

// The names longest in bytes are measured, so that a directory of any size
// costs a few measurements.
int FileListColumns::NameWidth(const WorkingDirectory& files) const
{
    std::vector<size_t> rows(files.Count());
    for (size_t row = 0; row < rows.size(); ++row)
        rows[row] = row;
    const size_t measured = std::min<size_t>(rows.size(), MeasuredNames);
    std::partial_sort(rows.begin(), rows.begin() + measured, rows.end(),
                      [&files](size_t a, size_t b) {
                          return files.Row(a).name.size() > files.Row(b).name.size();
                      });
    ColumnTexts texts(m_list);
    int widest = texts.HeadingWidth(m_list->GetColumn(FileListModel::ColumnName));
    for (size_t i = 0; i < measured; ++i)
        widest = std::max(widest, texts.Width(files.Row(rows[i]).Name()) + TextMargin);
    return widest;
}
