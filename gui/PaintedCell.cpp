// A list cell that its owner draws.

#include "PaintedCell.h"

// Keeps a row number as the cell's value and passes it to the owner's painter when the cell is
// drawn.
PaintedCell::PaintedCell() : wxDataViewCustomRenderer("long", wxDATAVIEW_CELL_INERT)
{}

bool PaintedCell::SetValue(const wxVariant& value)
{
    m_row = value.IsNull() ? -1 : value.GetLong();
    return true;
}

bool PaintedCell::GetValue(wxVariant& value) const
{
    value = m_row;
    return true;
}

bool PaintedCell::Render(wxRect rect, wxDC* dc, int state)
{
    // Row -1 stands for a null value and stays blank.
    if (m_painter && m_row >= 0)
        m_painter(*dc, rect, m_row, (state & wxDATAVIEW_CELL_SELECTED) != 0);
    return true;
}
