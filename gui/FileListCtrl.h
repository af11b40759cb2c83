// The history's list of revisions.

#ifndef KESTROW_GUI_FILELISTCTRL_H
#define KESTROW_GUI_FILELISTCTRL_H

#include <wx/listctrl.h>

#include <cstdint>
#include <vector>

// The list of the main window's files and of the history's revisions: a
// report list that keeps its rows itself and only draws the visible ones (a
// virtual list), so that filling thousands of rows costs no text measuring
// per cell. Rows are reached through the functions below, named apart from
// the list control's own, which would do nothing on a virtual list: texts
// per column, a text colour and a word of status flags per row.
class FileListCtrl : public wxListCtrl
{
public:
    FileListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                 long style);

    // Rows are added at the end while the list is filled; a row inserted
    // before others does not move the selection with it.
    long InsertRow(long index, const wxString& label);
    bool SetCellText(long index, int column, const wxString& label);
    wxString CellText(long index, int column = 0) const;
    bool SetRowFlags(long index, uint32_t flags);
    uint32_t RowFlags(long index) const;
    bool SetRowColour(long index, const wxColour& colour);
    wxColour RowColour(long index) const;
    bool DeleteAllRows();

    // wxLIST_AUTOSIZE fits the column to its widest text, and
    // wxLIST_AUTOSIZE_USEHEADER to its heading as well; other widths are
    // set as they are.
    bool SizeColumn(int column, int width);
    // The width that shows the column's heading whole.
    int HeadingWidth(int column) const;

protected:
    wxString OnGetItemText(long item, long column) const override;
    wxItemAttr* OnGetItemAttr(long item) const override;

private:
    struct Row
    {
        std::vector<wxString> texts;
        wxColour colour;
        uint32_t flags = 0;
    };

    bool IsRow(long index) const;

    std::vector<Row> m_rows;
    mutable wxItemAttr m_attr;
};

#endif
