// What the main window's list shows of the rows.

#ifndef KESTROW_FRAME_FILELISTMODEL_H
#define KESTROW_FRAME_FILELISTMODEL_H

#include "RowOrder.h"
#include "RowStatus.h"
#include "WorkingDirectory.h"

#include <wx/colour.h>
#include <wx/dataview.h>

#include <utility>
#include <vector>

// What the main window's list shows of the listed directory: it answers
// "the text of column c of row r" and "the colour of row r" from the rows
// of the WorkingDirectory, so the list holds no state of its own. Only the
// rows the list shows are ever asked for. Under a filter, the list's rows
// are the files that pass it, in their order.
class FileListModel : public wxDataViewVirtualListModel
{
public:
    enum Column
    {
        ColumnName,
        ColumnDate,
        ColumnSize,
        ColumnVersion,
        ColumnStatus,
        ColumnLock,
        ColumnFolder, // shown right after the name while a tree is listed
        ColumnCount
    };

    explicit FileListModel(const WorkingDirectory& files);

    // Shows the files that pass the filter, all of them read afresh.
    void SetFilter(FileFilter filter);
    FileFilter Filter() const { return m_filter; }
    // Puts the same files in this order. The list is not told: its rows
    // are as many as before, and it is to show them again (the view does).
    void SetSort(const SortOrder& order);
    const SortOrder& Sort() const { return m_order; }

    // The file (the WorkingDirectory's row) of a row of the list, and the
    // row of a file (-1 when the filter hides it).
    size_t FileOf(unsigned row) const;
    long RowOf(size_t file) const;
    size_t ShownCount() const;

    // What the WorkingDirectory tells of its rows, told on to the list in
    // its own rows: a file removed, added or read again, which may come
    // into or go out of the filter, and which takes its place in the order
    // by itself (a row read again moves when its place changed: then true).
    void FileRemoved(size_t file);
    void FileAdded(size_t file);
    bool FileChanged(size_t file);
    // While sorted, rows added between these two are held back, then take
    // their places all at once: a batch of thousands of rows costs one
    // merge rather than thousands of insertions.
    void HoldNewRows();
    void PlaceNewRows();

    // The text of a cell and the colour of a row's text (invalid: the
    // list's own).
    wxString CellText(unsigned row, unsigned column) const;
    wxColour RowColour(unsigned row) const;

    // Whether the rows are known to be as the files are: not while their
    // place is out of reach, when every row is drawn dimmed and in italics
    // (the caller refreshes the rows in sight).
    void SetCurrent(bool current) { m_current = current; }
    bool Current() const { return m_current; }

    // Whether a shown row was taken out since the last call.
    bool TakeRowsTakenOut() { return std::exchange(m_rowsTakenOut, false); }

    unsigned GetColumnCount() const override { return ColumnCount; }
    wxString GetColumnType(unsigned) const override { return "string"; }
    void GetValueByRow(wxVariant& value, unsigned row, unsigned column) const override;
    bool GetAttrByRow(unsigned row, unsigned column, wxDataViewItemAttr& attr) const override;
    bool SetValueByRow(const wxVariant&, unsigned, unsigned) override { return false; }

private:
    // The list shows every row in the listing's own order: its rows are
    // the positions themselves.
    bool Identity() const { return m_filter == FileFilter::All && !Sorted(); }
    bool Sorted() const { return m_order.column >= 0; }
    void Rebuild();
    std::vector<size_t> ShownPositions() const;
    size_t IndexOf(size_t file) const;
    size_t PlaceOf(size_t file) const;
    bool InPlace(size_t at) const;
    void ShiftPositions(size_t from, long by);
    void PlacePending();

    const WorkingDirectory& m_files;
    FileFilter m_filter = FileFilter::All;
    SortOrder m_order;
    std::vector<size_t> m_shown; // the positions shown, in order, unless Identity()
    // Sorted: the index in m_shown of each position (m_shown.size() for
    // those not shown), built again when stale.
    mutable std::vector<size_t> m_indexOf;
    mutable bool m_indexStale = true;
    bool m_holding = false;
    std::vector<size_t> m_pending; // rows added while held, not yet shown
    bool m_current = true;
    bool m_rowsTakenOut = false;
};

// The Date column: the modification time, local, to the minute; empty for
// a file that exists only in its archive.
wxString DateText(const FileFacts& facts);

// The Size column: human-readable, "Not available" for an empty file;
// empty for a file that exists only in its archive.
wxString SizeText(const FileFacts& facts);

// The Status column's text and the row's colour for a state, as it reads
// on a light list (ReadableOn makes it read on the list's own background).
struct StatusLook
{
    const char* text;
    wxColour colour; // invalid: the list's own
};
StatusLook LookOf(const FileRow& row);

// The Lock cell's tooltip: who holds the lock, since the archive's last
// change; empty without a lock.
wxString LockTip(const FileRow& row);

#endif
