// Drawing the history's revision graph.

#include "RevisionGraphPicture.h"

#include "DialogParts.h"

#include <wx/dc.h>
#include <wx/intl.h>
#include <wx/settings.h>
#include <wx/window.h>

#include <algorithm>

namespace {

// Hues for the lines of development, told apart by column; each is made
// readable on the theme's background before it is used.
const wxColour LineHues[] = {
    wxColour(0, 90, 180),   wxColour(0, 130, 60),  wxColour(190, 80, 0),
    wxColour(150, 40, 160), wxColour(0, 130, 140), wxColour(170, 30, 50),
};

// The longest label text measured: longer ones are cut when drawn.
const size_t LongestLabel = 80;

} // namespace

RevisionGraphPicture::RevisionGraphPicture(const RevisionGraph& graph, const wxWindow* window)
    : m_graph(graph), m_font(window->GetFont()),
      m_background(wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOX)),
      m_text(wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOXTEXT)),
      m_selection(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT)),
      m_selectedText(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT))
{
    const int charHeight = window->GetCharHeight();
    m_rowHeight = charHeight * 3 / 2;
    m_columnWidth = charHeight * 3 / 2;
    m_radius = std::max(3, charHeight / 3);
    size_t longest = 0;
    for (size_t row = 0; row < graph.nodes.size(); ++row)
        longest = std::max(longest, std::min(Label(static_cast<int>(row)).length(), LongestLabel));
    m_labelsWidth = static_cast<int>(longest + 2) * window->GetCharWidth();
}

int RevisionGraphPicture::LabelsLeft() const
{
    return m_graph.columns * m_columnWidth + m_columnWidth / 2;
}

wxSize RevisionGraphPicture::Size() const
{
    return wxSize(LabelsLeft() + m_labelsWidth,
                  static_cast<int>(m_graph.nodes.size()) * m_rowHeight);
}

int RevisionGraphPicture::RowAt(const wxPoint& point) const
{
    if (point.y < 0 || m_rowHeight <= 0)
        return -1;
    const int row = point.y / m_rowHeight;
    return row < static_cast<int>(m_graph.nodes.size()) ? row : -1;
}

wxPoint RevisionGraphPicture::NodeCentre(int row) const
{
    const GraphNode& node = m_graph.nodes[row];
    return wxPoint(node.column * m_columnWidth + m_columnWidth / 2,
                   row * m_rowHeight + m_rowHeight / 2);
}

wxString RevisionGraphPicture::Label(int row) const
{
    const GraphNode& node = m_graph.nodes[row];
    wxString label = node.revision;
    if (!node.tags.empty())
        label += "  " + node.tags;
    if (!node.lockHolder.empty())
        label += "  " + wxString::Format(_("locked by %s"), node.lockHolder);
    if (node.checkedOut)
        label += "  " + wxString(_("(checked out)"));
    return label;
}

wxColour RevisionGraphPicture::LineColour(int column) const
{
    const size_t hues = sizeof LineHues / sizeof LineHues[0];
    return ReadableOn(LineHues[static_cast<size_t>(column) % hues], m_background);
}

void RevisionGraphPicture::Draw(wxDC& dc, int first, int last,
                                const std::vector<bool>& selected) const
{
    const int count = static_cast<int>(m_graph.nodes.size());
    last = std::min(last, count - 1);
    first = std::max(first, 0);
    if (first > last)
        return;
    dc.SetFont(m_font);
    DrawLines(dc, first, last);
    for (int row = first; row <= last; ++row)
        DrawNode(dc, row, row < static_cast<int>(selected.size()) && selected[row]);
}

// A line runs from each node down its column to the row above its parent,
// then across to the parent; lines of nodes above the rows in sight that
// reach into them are drawn too.
void RevisionGraphPicture::DrawLines(wxDC& dc, int first, int last) const
{
    const int width = std::max(1, m_radius / 2);
    for (int row = m_graph.FirstRowReaching(first); row <= last; ++row) {
        const GraphNode& node = m_graph.nodes[row];
        if (node.parent < first)
            continue;
        dc.SetPen(wxPen(LineColour(node.column), width));
        const wxPoint from = NodeCentre(row);
        const wxPoint to = NodeCentre(node.parent);
        const wxPoint bend(from.x, to.y - m_rowHeight);
        if (from.x == to.x || bend.y <= from.y) {
            dc.DrawLine(from, to);
        } else {
            dc.DrawLine(from, bend);
            dc.DrawLine(bend, to);
        }
    }
}

void RevisionGraphPicture::DrawNode(wxDC& dc, int row, bool selected) const
{
    const GraphNode& node = m_graph.nodes[row];
    const wxPoint centre = NodeCentre(row);
    const wxColour line = LineColour(node.column);
    const int labelsLeft = LabelsLeft();
    wxColour text = m_text;
    if (selected) {
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(m_selection));
        dc.DrawRectangle(labelsLeft - m_columnWidth / 4, row * m_rowHeight,
                         m_labelsWidth + m_columnWidth / 4, m_rowHeight);
        text = m_selectedText;
    }
    // The revision co checks out has a ring round it; a locked one is
    // drawn hollow, as a file that someone holds open.
    if (node.checkedOut) {
        dc.SetPen(wxPen(m_text, std::max(1, m_radius / 3)));
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawCircle(centre, m_radius + m_radius / 2 + 1);
    }
    dc.SetPen(wxPen(line, std::max(1, m_radius / 2)));
    dc.SetBrush(node.lockHolder.empty() ? wxBrush(line) : wxBrush(m_background));
    dc.DrawCircle(centre, m_radius);

    wxString label = Label(row);
    if (label.length() > LongestLabel)
        label = label.Left(LongestLabel - 1) + wxString::FromUTF8("\xE2\x80\xA6");
    dc.SetTextForeground(text);
    const wxSize extent = dc.GetTextExtent(label);
    dc.DrawText(label, labelsLeft, row * m_rowHeight + (m_rowHeight - extent.GetHeight()) / 2);
}
