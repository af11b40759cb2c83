// The widths of the main window's list columns.

#include "FileListColumns.h"

#include "ColumnFitter.h"
#include "FileListModel.h"
#include "TextBytes.h"

#include <wx/intl.h>
#include <wx/settings.h>

#include <algorithm>
#include <set>

// How many of the longest names are measured for the name column.
const size_t MeasuredNames = 20;

// Room the list takes around its columns.
const int ListFrame = 8;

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

void FileListColumns::Fit(const WorkingDirectory& files)
{
    m_measured = 0;
    m_revisionWidth = m_folderWidth = m_nameWidth = 0;
    m_holders.clear();
    FitGrown(files);
}

// The rows past those measured before are measured, and the widths set
// from all that was measured: while a tree is read, its rows come at the
// end, and a batch costs what its own rows cost.
void FileListColumns::FitGrown(const WorkingDirectory& files)
{
    if (files.Count() < m_measured) {
        Fit(files);
        return;
    }
    ColumnTexts texts(m_list);
    std::vector<const std::string*> folders, names;
    for (size_t row = m_measured; row < files.Count(); ++row) {
        const FileRow& file = files.Row(row);
        m_revisionWidth = std::max(m_revisionWidth, texts.RevisionWidth(file.head));
        if (!file.lockHolder.empty())
            m_holders.insert(LockText(file));
        if (row == m_measured || file.folder != files.Row(row - 1).folder)
            folders.push_back(&file.folder);
        names.push_back(&file.name);
    }
    m_folderWidth = std::max(m_folderWidth, LongestText(texts.fitter, folders));
    m_nameWidth = std::max(m_nameWidth, LongestText(texts.fitter, names));
    m_measured = files.Count();
    SetWidths(texts);
}

void FileListColumns::FitToRoom()
{
    ColumnTexts texts(m_list);
    SetWidths(texts);
}

// Once the user has sized a column, the widths are the user's.
void FileListColumns::SetWidths(ColumnTexts& texts)
{
    if (m_userSized)
        return;
    int widths[FileListModel::ColumnCount] = {0};
    widths[FileListModel::ColumnDate] = texts.DateWidth();
    widths[FileListModel::ColumnSize] = texts.SizeWidth();
    for (size_t i = 0; i < StatusWordCount; ++i)
        widths[FileListModel::ColumnStatus] =
            std::max(widths[FileListModel::ColumnStatus],
                     texts.fitter.Text(wxGetTranslation(StatusWords[i])));
    widths[FileListModel::ColumnVersion] = m_revisionWidth;
    for (const std::string& holder : m_holders)
        widths[FileListModel::ColumnLock] =
            std::max(widths[FileListModel::ColumnLock],
                     texts.fitter.Text(VisibleText(FromBytes(holder.c_str()))));
    widths[FileListModel::ColumnFolder] = m_folderWidth;

    int shownWidths[FileListModel::ColumnCount] = {0};
    wxDataViewColumn* folder = nullptr;
    m_othersWidth = 0;
    for (unsigned column = 0; column < m_list->GetColumnCount(); ++column) {
        wxDataViewColumn* shown = m_list->GetColumn(column);
        const unsigned model = shown->GetModelColumn();
        if (model == FileListModel::ColumnName)
            continue;
        shownWidths[model] = std::max(texts.fitter.Cell(wxString()) + widths[model],
                                      texts.fitter.Heading(shown->GetTitle()));
        if (model == FileListModel::ColumnFolder)
            folder = shown;
        else
            m_othersWidth += shownWidths[model];
    }
    m_fixedWidth = m_othersWidth;
    if (folder) {
        shownWidths[FileListModel::ColumnFolder] = FolderWidth(
            shownWidths[FileListModel::ColumnFolder], texts.fitter.Cell(wxString()) + m_nameWidth,
            texts.fitter.Heading(folder->GetTitle()));
        m_othersWidth += shownWidths[FileListModel::ColumnFolder];
    }
    for (unsigned column = 0; column < m_list->GetColumnCount(); ++column) {
        wxDataViewColumn* shown = m_list->GetColumn(column);
        if (shown->GetModelColumn() != FileListModel::ColumnName)
            shown->SetWidth(shownWidths[shown->GetModelColumn()]);
    }
    FitName();
}

// While a tree is listed, the folder and the name share the room the other
// columns leave: the folder takes what it needs while both fit, and no more
// than its share of the room (as much as the name's, by what each needs)
// when they do not, so that the names and the columns after them stay in
// sight. It never goes below its heading.
int FileListColumns::FolderWidth(int needed, int nameNeeded, int heading) const
{
    const int room = m_list->GetClientSize().GetWidth() -
                     wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, m_list) - m_othersWidth;
    if (needed + nameNeeded <= room)
        return needed;
    const int share =
        static_cast<int>(static_cast<long long>(room) * needed / std::max(1, needed + nameNeeded));
    return std::max(heading, std::min(needed, std::min(share, room / 2)));
}

void FileListColumns::FitName()
{
    if (m_userSized)
        return;
    wxDataViewColumn* name = m_list->GetColumn(0); // the name comes first
    name->SetWidth(ColumnFitter::Stretching(m_list->GetClientSize().GetWidth(), m_othersWidth,
                                            ColumnFitter(m_list).Heading(name->GetTitle())));
}

int FileListColumns::LeastListWidth() const
{
    ColumnFitter fitter(m_list);
    int headings = 0;
    for (unsigned column = 0; column < m_list->GetColumnCount(); ++column) {
        const wxDataViewColumn* shown = m_list->GetColumn(column);
        if (shown->GetModelColumn() == FileListModel::ColumnName ||
            shown->GetModelColumn() == FileListModel::ColumnFolder)
            headings += fitter.Heading(shown->GetTitle());
    }
    return m_fixedWidth + headings + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, m_list) +
           ListFrame;
}

wxSize FileListColumns::SizeShowing(const WorkingDirectory& files, int rows) const
{
    const int line = m_list->GetCharHeight() + 8;
    int names = NameWidth(files);
    // A tree's rows come after the window opens: room for names and
    // folders of a usual length.
    if (files.IsTree())
        names = std::max(names, TreeNameCharacters * m_list->GetCharWidth());
    return wxSize(m_othersWidth + names + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, m_list) +
                      ListFrame,
                  (rows + 1) * line + 8);
}

// The texts longest in bytes are measured, so that a directory of any size
// costs a few measurements.
int FileListColumns::LongestText(ColumnFitter& fitter, std::vector<const std::string*> texts)
{
    const size_t measured = std::min<size_t>(texts.size(), MeasuredNames);
    std::partial_sort(
        texts.begin(), texts.begin() + static_cast<std::ptrdiff_t>(measured), texts.end(),
        [](const std::string* a, const std::string* b) { return a->size() > b->size(); });
    int widest = 0;
    for (size_t i = 0; i < measured; ++i)
        widest = std::max(widest, fitter.Text(VisibleText(FromBytes(texts[i]->c_str()))));
    return widest;
}

int FileListColumns::NameWidth(const WorkingDirectory& files) const
{
    std::vector<const std::string*> names(files.Count());
    for (size_t row = 0; row < names.size(); ++row)
        names[row] = &files.Row(row).name;
    ColumnFitter fitter(m_list);
    return std::max(fitter.Heading(m_list->GetColumn(0)->GetTitle()),
                    fitter.Cell(wxString()) + LongestText(fitter, names));
}
