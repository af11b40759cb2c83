// The main window's file list: rows, columns, filter and selection.

#include "FileListView.h"

#include "NativeList.h"
#include "ScreenReaderNames.h"
#include "TextBytes.h"

#include <wx/event.h>
#include <wx/intl.h>

#include <algorithm>

namespace {

// The choices in the order shown; the stored setting is the filter's own
// number, so that the choices added later leave the stored ones meaning
// what they did.
const FileFilter ShownFilters[FileFilterCount] = {
    FileFilter::All,        FileFilter::Versioned,      FileFilter::Changed,     FileFilter::Locked,
    FileFilter::LockedByMe, FileFilter::LockedByOthers, FileFilter::NotVersioned};

const char* FilterName(FileFilter filter)
{
    switch (filter) {
    case FileFilter::All:
        return wxTRANSLATE("All files");
    case FileFilter::Versioned:
        return wxTRANSLATE("Versioned");
    case FileFilter::Changed:
        return wxTRANSLATE("Changed");
    case FileFilter::Locked:
        return wxTRANSLATE("Locked");
    case FileFilter::LockedByMe:
        return wxTRANSLATE("Locked by me");
    case FileFilter::LockedByOthers:
        return wxTRANSLATE("Locked by others");
    default:
        return wxTRANSLATE("Not versioned");
    }
}

int ChoiceOf(FileFilter filter)
{
    return static_cast<int>(std::find(ShownFilters, ShownFilters + FileFilterCount, filter) -
                            ShownFilters);
}

} // namespace

FileListView::FileListView(wxDataViewCtrl* list, wxChoice* filter, const WorkingDirectory& files,
                           FileFilter shown, const SortOrder& order)
    : m_list(list), m_filter(filter), m_files(files), m_model(new FileListModel(files)),
      m_columns(list)
{
    m_list->AssociateModel(m_model.get());
    m_model->SetSort(order);
    m_model->SetFilter(shown);
    for (FileFilter filter : ShownFilters)
        m_filter->Append(wxGetTranslation(FilterName(filter)));
    m_filter->SetSelection(ChoiceOf(shown));
    WhenColumnSizedByUser(m_list, [this] { m_columns.UserSized(); });
    RouteCellTooltips(m_list, [this](unsigned row, unsigned column) {
        if (row >= m_model->ShownCount())
            return wxString();
        const FileRow& file = m_files.Row(m_model->FileOf(row));
        if (column == FileListModel::ColumnLock)
            return LockTip(file);
        return column == FileListModel::ColumnStatus ? VisibleText(StatusReason(file)) : wxString();
    });
}

// The list goes before the rows it reads.
FileListView::~FileListView()
{
    m_list->AssociateModel(nullptr);
}

void FileListView::RowsListed()
{
    m_model->SetFilter(m_model->Filter());
    m_columns.Fit(m_files);
    ShowSortArrow();
}

// The list hears of each row as it goes, comes or changes, and so keeps its
// selection and scroll position.
RowChanges FileListView::Changes()
{
    return {[this](size_t row) {
                m_model->FileRemoved(row);
                HoldScrollAfterRowsWentOut();
                PutSelectionBack();
            },
            [this](size_t row) { m_model->FileAdded(row); },
            [this](size_t row) { TellChanged(row); },
            [this](const FileRow& row) { NoteSelectionAround(row.id); }};
}

// The native list moves the focus off a row that goes, or leaves the
// shown ones, and selects the row it moves to: the user's selection is
// noted before, when the row had the focus or was selected, to be made
// again after, without that row.
void FileListView::NoteSelectionAround(FileId id)
{
    const FileId current = Current();
    m_noted.clear();
    m_notedCurrent = current == id ? id : 0;
    if (current == id || IsSelected(id))
        m_noted = Selection();
    m_selectionNoted = !m_noted.empty() || m_notedCurrent;
}

void FileListView::HoldScrollAfterRowsWentOut()
{
    if (m_model->TakeRowsTakenOut())
        HoldScrollOffset(m_list);
}

void FileListView::PutSelectionBack()
{
    if (!m_selectionNoted)
        return;
    m_selectionNoted = false;
    Reselect(m_noted);
    if (m_notedCurrent && ItemOf(m_notedCurrent).IsOk())
        MakeCurrent(m_notedCurrent);
}

// A row read again that moves to its new place in the order, or leaves
// the shown ones, leaves the selection as the user made it: the same
// files, where they are still shown.
void FileListView::TellChanged(size_t row)
{
    const FileId id = m_files.Row(row).id;
    NoteSelectionAround(id);
    const bool moved = m_model->FileChanged(row);
    HoldScrollAfterRowsWentOut();
    if (moved || (m_selectionNoted && !ItemOf(id).IsOk()))
        PutSelectionBack();
    m_selectionNoted = false;
}

void FileListView::Reselect(const std::vector<FileId>& selection)
{
    wxDataViewItemArray items;
    for (FileId id : selection) {
        const wxDataViewItem item = ItemOf(id);
        if (item.IsOk())
            items.push_back(item);
    }
    m_list->SetSelections(items);
}

void FileListView::ShowCurrent(bool current)
{
    if (m_model->Current() == current)
        return;
    m_model->SetCurrent(current);
    ForEachRowInSight(m_list, [this](unsigned row) { m_model->RowChanged(row); });
    m_list->Refresh();
    NameForScreenReaders(m_list, current ? _("Files") : _("Files, not current"));
}

void FileListView::HoldNewRows()
{
    m_model->HoldNewRows();
}

void FileListView::PlaceNewRows()
{
    m_model->PlaceNewRows();
}

bool FileListView::IsSelected(FileId id) const
{
    const wxDataViewItem item = ItemOf(id);
    return item.IsOk() && m_list->IsSelected(item);
}

FileId FileListView::Current() const
{
    const wxDataViewItem item = m_list->GetCurrentItem();
    return item.IsOk() ? FileAt(item) : 0;
}

void FileListView::MakeCurrent(FileId id)
{
    const wxDataViewItem item = ItemOf(id);
    if (item.IsOk())
        m_list->SetCurrentItem(item);
}

// The file's item in the list; not ok when the list does not show it.
wxDataViewItem FileListView::ItemOf(FileId id) const
{
    const size_t file = m_files.PositionOf(id);
    const long row = file == WorkingDirectory::npos ? -1 : m_model->RowOf(file);
    return row < 0 ? wxDataViewItem() : m_model->GetItem(static_cast<unsigned>(row));
}

// The list shows its rows again (telling each of the rows in sight, so
// that a screen reader reads them anew), without taking every row afresh,
// which costs the toolkit longer than the sort itself; the selection and
// the focus are put back on their files.
void FileListView::SetSort(const SortOrder& order)
{
    const std::vector<FileId> selected = Selection();
    const FileId current = Current();
    m_model->SetSort(order);
    ForEachRowInSight(m_list, [this](unsigned row) { m_model->RowChanged(row); });
    m_list->Refresh();
    Reselect(selected);
    if (current)
        MakeCurrent(current);
    ShowSortArrow();
}

void FileListView::ShowSortArrow()
{
    ::ShowSortArrow(m_list, Sort().column, Sort().ascending);
}

void FileListView::FileChanged(FileId id)
{
    const size_t row = m_files.PositionOf(id);
    if (row != WorkingDirectory::npos)
        TellChanged(row);
}

void FileListView::FitColumns()
{
    m_columns.Fit(m_files);
}

void FileListView::FitColumnsToNewRows()
{
    m_columns.FitGrown(m_files);
}

void FileListView::FitNameColumn()
{
    m_columns.FitName();
}

void FileListView::FitColumnsToRoom()
{
    m_columns.FitToRoom();
}

int FileListView::LeastWidth() const
{
    return m_columns.LeastListWidth();
}

wxSize FileListView::SizeShowing(int rows) const
{
    return m_columns.SizeShowing(m_files, rows);
}

FileFilter FileListView::ChooseFilter()
{
    const int choice = m_filter->GetSelection();
    if (choice >= 0 && choice < FileFilterCount)
        m_model->SetFilter(ShownFilters[choice]);
    return m_model->Filter();
}

// Each choice of the filter with the number of files it would show.
void FileListView::ShowFilterCounts()
{
    const std::array<size_t, FileFilterCount>& counts = m_files.ShowCounts();
    for (unsigned choice = 0; choice < FileFilterCount; ++choice) {
        const FileFilter filter = ShownFilters[choice];
        const wxString label = wxString::Format(_("%s (%zu)"), wxGetTranslation(FilterName(filter)),
                                                counts[static_cast<size_t>(filter)]);
        if (m_filter->GetString(choice) != label)
            m_filter->SetString(choice, label);
    }
}

FileId FileListView::FileAt(const wxDataViewItem& item) const
{
    return m_files.Row(m_model->FileOf(m_model->GetRow(item))).id;
}

std::vector<FileId> FileListView::Selection() const
{
    wxDataViewItemArray items;
    m_list->GetSelections(items);
    std::vector<size_t> rows;
    for (const wxDataViewItem& item : items)
        rows.push_back(m_model->FileOf(m_model->GetRow(item)));
    std::sort(rows.begin(), rows.end());
    std::vector<FileId> ids;
    for (size_t row : rows)
        ids.push_back(m_files.Row(row).id);
    return ids;
}

std::vector<uint32_t> FileListView::SelectedStatuses() const
{
    std::vector<uint32_t> statuses;
    for (FileId id : Selection())
        statuses.push_back(m_files.Row(m_files.PositionOf(id)).status);
    return statuses;
}

void FileListView::Select(FileId id, bool only)
{
    const wxDataViewItem item = ItemOf(id);
    if (!item.IsOk())
        return;
    if (only)
        m_list->UnselectAll();
    m_list->Select(item);
}

void FileListView::ClearSelection()
{
    m_list->UnselectAll();
}

void FileListView::SelectForMenu(FileId id)
{
    const std::vector<FileId> selected = Selection();
    if (std::find(selected.begin(), selected.end(), id) == selected.end())
        Select(id, true);
}

// The native list leaves the menu key and Shift+F10 to the window.
bool FileListView::AsksForMenu(const wxKeyEvent& event, const wxWindow* focus) const
{
    const bool menuKey = event.GetKeyCode() == WXK_MENU || event.GetKeyCode() == WXK_WINDOWS_MENU ||
                         (event.GetKeyCode() == WXK_F10 && event.GetModifiers() == wxMOD_SHIFT);
    const bool inList = focus && (focus == m_list || focus->GetParent() == m_list);
    return menuKey && inList;
}
