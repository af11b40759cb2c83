// The main window's file list: rows, columns, filter and selection.

#ifndef KESTROW_FRAME_FILELISTVIEW_H
#define KESTROW_FRAME_FILELISTVIEW_H

#include "FileListColumns.h"
#include "FileListModel.h"
#include "RowOrder.h"
#include "WorkingDirectory.h"

#include <wx/choice.h>
#include <wx/dataview.h>

#include <cstdint>
#include <vector>

class wxKeyEvent;

// The listed files as the main window shows them: the native list over
// the rows, its columns' widths, the Show filter with the count of each of
// its choices, and the selection, held as file ids so that it survives
// rows coming and going. It reads the rows; it never changes them.
class FileListView
{
public:
    FileListView(wxDataViewCtrl* list, wxChoice* filter, const WorkingDirectory& files,
                 FileFilter shown, const SortOrder& order);
    ~FileListView();

    // The rows were listed from scratch: every row is read afresh.
    void RowsListed();
    // What the list is told as rows go, come or are read again.
    RowChanges Changes();
    // The file's row was read again.
    void FileChanged(FileId id);
    // Rows added between these two take their places in the order at once.
    void HoldNewRows();
    void PlaceNewRows();
    // The columns fit what the rows hold now.
    void FitColumns();
    // Fits them to the rows that came at the end since the last fit.
    void FitColumnsToNewRows();
    // The name column takes the room the others leave.
    void FitNameColumn();
    // The list changed size: the columns fit its room again, until the
    // user sizes one.
    void FitColumnsToRoom();
    // The least width of the list that shows every heading whole.
    int LeastWidth() const;
    // The list's size that shows every column whole and rows rows.
    wxSize SizeShowing(int rows) const;

    // Whether the rows are known to be as their files are: while their
    // place is out of reach they are drawn dimmed, and the list is named
    // for screen readers as not current.
    void ShowCurrent(bool current);

    // The filter the user chose in the Show box; the counts follow the rows.
    FileFilter ChooseFilter();

    // Sorts the list, its heading showing the order; the selected files and
    // the one with the focus stay so.
    void SetSort(const SortOrder& order);
    const SortOrder& Sort() const { return m_model->Sort(); }
    void ShowFilterCounts();

    // The selected files, in the order of the rows.
    std::vector<FileId> Selection() const;
    std::vector<uint32_t> SelectedStatuses() const;
    // Selects the file's row when the filter shows it; with only, the
    // others are unselected.
    void Select(FileId id, bool only);
    void ClearSelection();
    // Before a file's menu: a file among the selected keeps the selection,
    // any other is selected alone.
    void SelectForMenu(FileId id);

    // The file of a row of the list.
    FileId FileAt(const wxDataViewItem& item) const;
    // What the list shows, row by row.
    FileListModel* Model() const { return m_model.get(); }
    // Whether the key asks for the selection's menu (the menu key or
    // Shift+F10) while the list has the focus.
    bool AsksForMenu(const wxKeyEvent& event, const wxWindow* focus) const;

private:
    void TellChanged(size_t row);
    void NoteSelectionAround(FileId id);
    void PutSelectionBack();
    void HoldScrollAfterRowsWentOut();
    void Reselect(const std::vector<FileId>& selection);
    void ShowSortArrow();
    bool IsSelected(FileId id) const;
    FileId Current() const;
    void MakeCurrent(FileId id);
    wxDataViewItem ItemOf(FileId id) const;

    wxDataViewCtrl* m_list;
    wxChoice* m_filter;
    const WorkingDirectory& m_files;
    wxObjectDataPtr<FileListModel> m_model;
    FileListColumns m_columns;
    // The selection and focus noted before a change that may move them.
    std::vector<FileId> m_noted;
    FileId m_notedCurrent = 0;
    unsigned m_notedPlace = 0;
    bool m_selectionNoted = false;
};

#endif
