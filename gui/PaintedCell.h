// A list cell that its owner draws.

#ifndef KESTROW_GUI_PAINTEDCELL_H
#define KESTROW_GUI_PAINTEDCELL_H

#include <wx/dataview.h>

#include <functional>

// The cell's value is a number (a row of whatever the owner draws from);
// the owner's painter draws the cell from it. The layout puts the cell in
// its list; the behaviour hands in the painter, and the cell's size once
// it knows what it draws.
class PaintedCell : public wxDataViewCustomRenderer
{
public:
    // Draws the row's cell within rect; the toolkit has drawn its
    // background already (the selection's colour when selected).
    using Painter = std::function<void(wxDC& dc, const wxRect& rect, long row, bool selected)>;

    PaintedCell();

    void SetPainter(Painter painter) { m_painter = std::move(painter); }
    // The size the cell asks for.
    void SetCellSize(const wxSize& size) { m_size = size; }

    bool SetValue(const wxVariant& value) override;
    bool GetValue(wxVariant& value) const override;
    wxSize GetSize() const override { return m_size; }
    bool Render(wxRect rect, wxDC* dc, int state) override;

private:
    Painter m_painter;
    wxSize m_size;
    long m_row = -1;
};

#endif
