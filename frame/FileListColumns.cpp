// The widths of the main window's list columns.

#include "FileListColumns.h"

#include "ColumnFitter.h"
#include "FileListModel.h"
#include "TextBytes.h"

#include <wx/intl.h>
#include <wx/settings.h>

#include <algorithm>
#include <set>

namespace {

// How many of the longest names are measured for the name column.
const size_t MeasuredNames = 20;

// Widths of the texts the columns hold. Dates, sizes and revisions are
// digits with a few separators, so their widths are bounded from the
// widest digit without measuring a text per row; lock holders are few.
class ColumnTexts
{
public:
    explicit ColumnTexts(wxWindow* list) : fitter(list)
    {
        for (char digit = '0'; digit <= '9'; ++digit)
            m_digit = std::max(m_digit, fitter.Text(wxString(digit)));
        m_dot = fitter.Text(".");
    }

    int DateWidth() { return fitter.Text("-- :") + 12 * m_digit; }

    int SizeWidth()
    {
        int widest = fitter.Text(_("Not available"));
        for (const char* unit : {" B", " KB", " MB", " GB", " TB"})
            widest = std::max(widest, fitter.Text(wxString(".") + unit) + 5 * m_digit);
        return widest;
    }

    int RevisionWidth(const std::string& revision)
    {
        const int dots = static_cast<int>(std::count(revision.begin(), revision.end(), '.'));
        return dots * m_dot + (static_cast<int>(revision.size()) - dots) * m_digit;
    }

    ColumnFitter fitter;

private:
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
            std::max(widths[FileListModel::ColumnStatus], texts.fitter.Text(StatusTexts[i]));
    std::set<std::string> holders;
    for (size_t row = 0; row < files.Count(); ++row) {
        const FileRow& file = files.Row(row);
        widths[FileListModel::ColumnVersion] =
            std::max(widths[FileListModel::ColumnVersion], texts.RevisionWidth(file.head));
        if (!file.lockHolder.empty())
            holders.insert(file.lockHolder);
    }
    for (const std::string& holder : holders)
        widths[FileListModel::ColumnLock] = std::max(widths[FileListModel::ColumnLock],
                                                     texts.fitter.Text(FromBytes(holder.c_str())));

    m_othersWidth = 0;
    for (unsigned column = FileListModel::ColumnDate; column < FileListModel::ColumnCount;
         ++column) {
        wxDataViewColumn* shown = m_list->GetColumn(column);
        const int width = std::max(texts.fitter.Cell(wxString()) + widths[column],
                                   texts.fitter.Heading(shown->GetTitle()));
        shown->SetWidth(width);
        m_othersWidth += width;
    }
    FitName();
}

void FileListColumns::FitName()
{
    wxDataViewColumn* name = m_list->GetColumn(FileListModel::ColumnName);
    name->SetWidth(ColumnFitter::Stretching(m_list->GetClientSize().GetWidth(), m_othersWidth,
                                            ColumnFitter(m_list).Heading(name->GetTitle())));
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
    ColumnFitter fitter(m_list);
    int widest = fitter.Heading(m_list->GetColumn(FileListModel::ColumnName)->GetTitle());
    for (size_t i = 0; i < measured; ++i)
        widest = std::max(widest, fitter.Cell(files.Row(rows[i]).Name()));
    return widest;
}
