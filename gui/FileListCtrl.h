#ifndef KESTROW_GUI_FILELISTCTRL_H
#define KESTROW_GUI_FILELISTCTRL_H

#include <wx/listctrl.h>

#include <vector>

// The main window's file list: a report list that keeps its rows itself and
// only draws the visible ones (a virtual list), so that filling thousands of
// rows costs no text measuring per cell. Its row functions hide the list
// control's own and behave like them: texts per column, a text colour and
// an item data word per row.
class FileListCtrl : public wxListCtrl
{
public:
    FileListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                 long style);

    // Rows are added at the end while the list is filled; a row inserted
    // before others does not move the selection with it.
    long InsertItem(long index, const wxString& label);
    bool SetItem(long index, int column, const wxString& label);
    wxString GetItemText(long index, int column = 0) const;
    bool SetItemData(long index, wxUIntPtr data);
    wxUIntPtr GetItemData(long index) const;
    bool SetItemTextColour(long index, const wxColour& colour);
    wxColour GetItemTextColour(long index) const;
    bool DeleteAllItems();

    // wxLIST_AUTOSIZE fits the column to its widest text, and
    // wxLIST_AUTOSIZE_USEHEADER to its heading as well; other widths are
    // set as they are.
    bool SetColumnWidth(int column, int width);

protected:
    wxString OnGetItemText(long item, long column) const override;
    wxItemAttr* OnGetItemAttr(long item) const override;

private:
    struct Row
    {
        std::vector<wxString> texts;
        wxColour colour;
        wxUIntPtr data = 0;
    };

    bool IsRow(long index) const;
    int WidestText(int column) const;

    std::vector<Row> m_rows;
    mutable wxItemAttr m_attr;
};

#endif
