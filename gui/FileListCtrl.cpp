// The history's list of revisions, drawn row by row from texts kept here.

#include "FileListCtrl.h"

#include "ColumnFitter.h"

#include <algorithm>

// The virtual style is added whatever the caller passes, because the rows live in m_rows and the
// control asks for them through OnGetItemText and OnGetItemAttr.
FileListCtrl::FileListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                           long style)
    : wxListCtrl(parent, id, pos, size, style | wxLC_VIRTUAL)
{}

bool FileListCtrl::IsRow(long index) const
{
    return index >= 0 && static_cast<size_t>(index) < m_rows.size();
}

long FileListCtrl::InsertRow(long index, const wxString& label)
{
    // An index outside the list means the end: with three rows, -1 and 7 both become 3. The index
    // actually used is returned, and callers need that one for SetCellText and the other row
    // functions.
    if (index < 0 || static_cast<size_t>(index) > m_rows.size())
        index = static_cast<long>(m_rows.size());
    Row row;
    // At least one text is made even when the list has no columns yet, so that texts[0] exists for
    // the label.
    row.texts.assign(static_cast<size_t>(std::max(GetColumnCount(), 1)), wxString());
    row.texts[0] = label;
    m_rows.insert(m_rows.begin() + index, row);
    // The control learns the number of rows from this call alone, so it has to follow each change
    // to the size of m_rows.
    SetItemCount(static_cast<long>(m_rows.size()));
    return index;
}

bool FileListCtrl::SetCellText(long index, int column, const wxString& label)
{
    if (!IsRow(index) || column < 0 || column >= GetColumnCount())
        return false;
    std::vector<wxString>& texts = m_rows[static_cast<size_t>(index)].texts;
    // The row may have been inserted before this column was added, so its texts grow on demand;
    // the cells skipped over become empty.
    if (texts.size() <= static_cast<size_t>(column))
        texts.resize(static_cast<size_t>(column) + 1);
    texts[static_cast<size_t>(column)] = label;
    RefreshItem(index);
    return true;
}

wxString FileListCtrl::CellText(long index, int column) const
{
    return OnGetItemText(index, column);
}

bool FileListCtrl::SetRowFlags(long index, uint32_t flags)
{
    if (!IsRow(index))
        return false;
    // No refresh here, unlike for texts and colours: the flags take no part in what OnGetItemText
    // and OnGetItemAttr give the control to draw.
    m_rows[static_cast<size_t>(index)].flags = flags;
    return true;
}

uint32_t FileListCtrl::RowFlags(long index) const
{
    return IsRow(index) ? m_rows[static_cast<size_t>(index)].flags : 0;
}

bool FileListCtrl::SetRowColour(long index, const wxColour& colour)
{
    if (!IsRow(index))
        return false;
    m_rows[static_cast<size_t>(index)].colour = colour;
    RefreshItem(index);
    return true;
}

wxColour FileListCtrl::RowColour(long index) const
{
    return IsRow(index) ? m_rows[static_cast<size_t>(index)].colour : wxColour();
}

bool FileListCtrl::DeleteAllRows()
{
    // The rows go first; if the control asks for a row before its own count is reset,
    // OnGetItemText and OnGetItemAttr find no such row and answer with nothing.
    m_rows.clear();
    return wxListCtrl::DeleteAllItems();
}

wxString FileListCtrl::OnGetItemText(long item, long column) const
{
    if (!IsRow(item) || column < 0)
        return wxString();
    const std::vector<wxString>& texts = m_rows[static_cast<size_t>(item)].texts;
    // A row can hold fewer texts than the list has columns; the missing ones read as empty.
    return static_cast<size_t>(column) < texts.size() ? texts[static_cast<size_t>(column)]
                                                      : wxString();
}

wxItemAttr* FileListCtrl::OnGetItemAttr(long item) const
{
    // A null pointer lets the control draw the row in its default colours, which is also the case
    // for a row whose colour was never set.
    if (!IsRow(item) || !m_rows[static_cast<size_t>(item)].colour.IsOk())
        return nullptr;
    // One attribute object serves all rows and is overwritten on each call, so the returned
    // pointer describes this row just until the next coloured row is asked for. It is mutable
    // because this function is const.
    m_attr.SetTextColour(m_rows[static_cast<size_t>(item)].colour);
    return &m_attr;
}

int FileListCtrl::HeadingWidth(int column) const
{
    wxListItem heading;
    // The mask has to be set before GetColumn, which fills in just the fields asked for.
    heading.SetMask(wxLIST_MASK_TEXT);
    GetColumn(column, heading);
    return ColumnFitter(const_cast<FileListCtrl*>(this)).Heading(heading.GetText());
}

bool FileListCtrl::SizeColumn(int column, int width)
{
    if (width == wxLIST_AUTOSIZE || width == wxLIST_AUTOSIZE_USEHEADER) {
        ColumnFitter fitter(this);
        // The texts are read straight from m_rows through the callback, so rows out of view count
        // as well. With a widest cell of 80 pixels and a heading of 95, wxLIST_AUTOSIZE gives 80
        // and wxLIST_AUTOSIZE_USEHEADER gives 95.
        int fitted = fitter.WidestCell(m_rows.size(), [this, column](size_t row) {
            return OnGetItemText(static_cast<long>(row), column);
        });
        if (width == wxLIST_AUTOSIZE_USEHEADER)
            fitted = std::max(fitted, HeadingWidth(column));
        width = fitted;
    }
    return wxListCtrl::SetColumnWidth(column, width);
}
