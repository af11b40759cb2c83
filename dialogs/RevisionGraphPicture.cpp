// Drawing the history's revision graph, a row at a time.

#include "RevisionGraphPicture.h"

#include "DialogParts.h"

#include <wx/dc.h>
#include <wx/dcscreen.h>
#include <wx/intl.h>
#include <wx/settings.h>
#include <wx/window.h>

#include <algorithm>

namespace {

// Hues for the lines of development, told apart by lane; each is made
// readable on the background it is drawn on.
const wxColour LineHues[] = {
    wxColour(0, 90, 180),   wxColour(0, 130, 60),  wxColour(190, 80, 0),
    wxColour(150, 40, 160), wxColour(0, 130, 140), wxColour(170, 30, 50),
};

// The longest marks the column is made wide enough for at first, in
// characters (a lock and a checked-out copy of a long user name fit);
// longer ones are cut to the column's width, which the user may widen.
const size_t LongestMarks = 48;
const wxString Ellipsis = wxString::FromUTF8("\xE2\x80\xA6");

// The text cut from its end, with an ellipsis, to fit within room.
wxString Fitted(wxDC& dc, wxString text, int room)
{
    if (dc.GetTextExtent(text).GetWidth() <= room)
        return text;
    while (!text.empty() && dc.GetTextExtent(text + Ellipsis).GetWidth() > room)
        text.RemoveLast();
    return text.empty() ? text : text + Ellipsis;
}

} // namespace

RevisionGraphPicture::RevisionGraphPicture(const RevisionGraph& graph, const wxWindow* window)
    : m_graph(graph), m_font(window->GetFont()),
      m_background(wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOX)),
      m_text(wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOXTEXT)),
      m_selection(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT)),
      m_selectedText(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT))
{
    const int charHeight = window->GetCharHeight();
    m_laneWidth = charHeight;
    m_radius = std::max(3, charHeight / 3);
    m_marksWidth = 0;
    // Measured in the list's font, as they are drawn: few nodes have marks.
    wxScreenDC dc;
    dc.SetFont(m_font);
    for (size_t row = 0; row < graph.nodes.size(); ++row) {
        const wxString marks = Marks(static_cast<int>(row)).Left(LongestMarks);
        if (!marks.empty())
            m_marksWidth =
                std::max(m_marksWidth, dc.GetTextExtent(marks).GetWidth() + window->GetCharWidth());
    }
}

int RevisionGraphPicture::LanesWidth() const
{
    return std::max(1, m_graph.columns) * m_laneWidth + m_laneWidth / 2;
}

int RevisionGraphPicture::Width() const
{
    return LanesWidth() + m_marksWidth;
}

int RevisionGraphPicture::LaneCentre(const wxRect& cell, int column) const
{
    return cell.x + column * m_laneWidth + m_laneWidth / 2;
}

wxPoint RevisionGraphPicture::NodeCentre(const wxRect& cell, int row) const
{
    return wxPoint(LaneCentre(cell, m_graph.nodes[row].column), cell.y + cell.height / 2);
}

wxString RevisionGraphPicture::Marks(int row) const
{
    const GraphNode& node = m_graph.nodes[row];
    wxString marks;
    if (!node.lockHolder.empty())
        marks = wxString::Format(_("locked by %s"), node.lockHolder);
    if (node.checkedOut)
        marks += (marks.empty() ? "" : "  ") + wxString(_("(checked out)"));
    return marks;
}

wxColour RevisionGraphPicture::LineColour(int column, bool selected) const
{
    const size_t hues = sizeof LineHues / sizeof LineHues[0];
    return ReadableOn(LineHues[static_cast<size_t>(column) % hues],
                      selected ? m_selection : m_background);
}

void RevisionGraphPicture::DrawRow(wxDC& dc, const wxRect& cell, int row, bool selected) const
{
    if (row < 0 || row >= static_cast<int>(m_graph.nodes.size()))
        return;
    dc.SetFont(m_font);
    DrawLines(dc, cell, row, selected);
    DrawNode(dc, cell, row, selected);
}

// A line runs from each node down its lane to its parent's row, then
// across to the parent. A row draws its part of every line that reaches
// it: through it, from its node down, or into it from above. The lines
// through reach past the cell's edges, into the spacing between the rows,
// where the toolkit clips them to the row.
void RevisionGraphPicture::DrawLines(wxDC& dc, const wxRect& cell, int row, bool selected) const
{
    const int middle = cell.y + cell.height / 2;
    const int above = cell.y - cell.height;
    const int below = cell.GetBottom() + cell.height;
    const int width = std::max(1, m_radius / 2);
    for (int child = m_graph.FirstRowReaching(row); child <= row; ++child) {
        const GraphNode& node = m_graph.nodes[child];
        if (node.parent < row)
            continue;
        const int lane = LaneCentre(cell, node.column);
        dc.SetPen(wxPen(LineColour(node.column, selected), width));
        if (child == row) {
            dc.DrawLine(lane, middle, lane, below);
        } else if (node.parent > row) {
            dc.DrawLine(lane, above, lane, below);
        } else {
            dc.DrawLine(lane, above, lane, middle);
            dc.DrawLine(lane, middle, LaneCentre(cell, m_graph.nodes[row].column), middle);
        }
    }
}

// The revision co checks out has a ring round it; a locked one is drawn
// hollow, as a file that someone holds open.
void RevisionGraphPicture::DrawNode(wxDC& dc, const wxRect& cell, int row, bool selected) const
{
    const GraphNode& node = m_graph.nodes[row];
    const wxPoint centre = NodeCentre(cell, row);
    const wxColour text = selected ? m_selectedText : m_text;
    const wxColour line = LineColour(node.column, selected);
    if (node.checkedOut) {
        dc.SetPen(wxPen(text, std::max(1, m_radius / 3)));
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawCircle(centre, m_radius + m_radius / 2 + 1);
    }
    dc.SetPen(wxPen(line, std::max(1, m_radius / 2)));
    dc.SetBrush(node.lockHolder.empty() ? wxBrush(line)
                                        : wxBrush(selected ? m_selection : m_background));
    dc.DrawCircle(centre, m_radius);

    const wxString marks = Fitted(dc, Marks(row), cell.GetRight() - cell.x - LanesWidth());
    if (marks.empty())
        return;
    dc.SetTextForeground(text);
    const wxSize extent = dc.GetTextExtent(marks);
    dc.DrawText(marks, cell.x + LanesWidth(), cell.y + (cell.height - extent.GetHeight()) / 2);
}
