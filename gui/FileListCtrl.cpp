#include "FileListCtrl.h"

#include <wx/dcclient.h>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace {

// Room the list leaves around a text in its cells.
const int TextMargin = 12;

} // namespace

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
    if (index < 0 || static_cast<size_t>(index) > m_rows.size())
        index = static_cast<long>(m_rows.size());
    Row row;
    row.texts.assign(static_cast<size_t>(std::max(GetColumnCount(), 1)), wxString());
    row.texts[0] = label;
    m_rows.insert(m_rows.begin() + index, row);
    SetItemCount(static_cast<long>(m_rows.size()));
    return index;
}

bool FileListCtrl::SetCellText(long index, int column, const wxString& label)
{
    if (!IsRow(index) || column < 0 || column >= GetColumnCount())
        return false;
    std::vector<wxString>& texts = m_rows[static_cast<size_t>(index)].texts;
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
    m_rows.clear();
    return wxListCtrl::DeleteAllItems();
}

wxString FileListCtrl::OnGetItemText(long item, long column) const
{
    if (!IsRow(item) || column < 0)
        return wxString();
    const std::vector<wxString>& texts = m_rows[static_cast<size_t>(item)].texts;
    return static_cast<size_t>(column) < texts.size() ? texts[static_cast<size_t>(column)]
                                                      : wxString();
}

wxItemAttr* FileListCtrl::OnGetItemAttr(long item) const
{
    if (!IsRow(item) || !m_rows[static_cast<size_t>(item)].colour.IsOk())
        return nullptr;
    m_attr.SetTextColour(m_rows[static_cast<size_t>(item)].colour);
    return &m_attr;
}

// Texts whose characters advance by the same widths, one by one, are as wide
// as each other but for kerning, which the margin around a text absorbs.
// The dates, sizes and revision numbers of a long list come in a handful of
// such shapes, so one text of each shape is measured.
class TextShapes
{
public:
    explicit TextShapes(wxDC& dc) : m_dc(dc) {}

    // The text with each character replaced by the first one seen that
    // advances as far.
    wxString ShapeOf(const wxString& text)
    {
        wxString shape;
        shape.reserve(text.length());
        for (wxUniChar c : text)
            shape += Representative(c);
        return shape;
    }

private:
    wxUniChar Representative(wxUniChar c)
    {
        const auto known = m_representatives.find(c.GetValue());
        if (known != m_representatives.end())
            return known->second;
        // A run of the character shows its advance to a fraction of a pixel.
        const int advance = m_dc.GetTextExtent(wxString(c, AdvanceRun)).GetWidth();
        const wxUniChar representative = m_byAdvance.emplace(advance, c).first->second;
        m_representatives.emplace(c.GetValue(), representative);
        return representative;
    }

    static const size_t AdvanceRun = 8;
    wxDC& m_dc;
    std::unordered_map<wxUniChar::value_type, wxUniChar> m_representatives;
    std::unordered_map<int, wxUniChar> m_byAdvance;
};

int FileListCtrl::WidestText(int column) const
{
    wxClientDC dc(const_cast<FileListCtrl*>(this));
    dc.SetFont(GetFont());
    TextShapes shapes(dc);
    std::unordered_set<wxString> measured;
    int widest = 0;
    for (long row = 0; row < static_cast<long>(m_rows.size()); ++row) {
        const wxString text = OnGetItemText(row, column);
        if (!text.empty() && measured.insert(shapes.ShapeOf(text)).second)
            widest = std::max(widest, dc.GetTextExtent(text).GetWidth());
    }
    return widest;
}

int FileListCtrl::HeadingWidth(int column) const
{
    wxListItem heading;
    heading.SetMask(wxLIST_MASK_TEXT);
    GetColumn(column, heading);
    return GetTextExtent(heading.GetText()).GetWidth() + 2 * TextMargin;
}

bool FileListCtrl::SizeColumn(int column, int width)
{
    if (width == wxLIST_AUTOSIZE || width == wxLIST_AUTOSIZE_USEHEADER) {
        int fitted = WidestText(column) + TextMargin;
        if (width == wxLIST_AUTOSIZE_USEHEADER)
            fitted = std::max(fitted, HeadingWidth(column));
        width = fitted;
    }
    return wxListCtrl::SetColumnWidth(column, width);
}
