// How the history's revision graph is drawn: its measures and colours, and
// the drawing of the rows in sight.

#ifndef KESTROW_DIALOGS_REVISIONGRAPHPICTURE_H
#define KESTROW_DIALOGS_REVISIONGRAPHPICTURE_H

#include "RevisionGraph.h"

#include <wx/colour.h>
#include <wx/font.h>
#include <wx/gdicmn.h>

#include <vector>

class wxDC;
class wxWindow;

// The graph as a picture: a row per revision, a column per line of
// development, each node's label (number, tags, lock, whether co checks
// it out) right of the columns. Measures come from the window's font, so
// the picture grows with it; colours come from the theme, so that it
// reads on a light and on a dark one. Only the rows asked for are drawn.
class RevisionGraphPicture
{
public:
    RevisionGraphPicture(const RevisionGraph& graph, const wxWindow* window);

    // The whole picture's size.
    wxSize Size() const;
    int RowHeight() const { return m_rowHeight; }
    // The row at a point of the picture, or -1.
    int RowAt(const wxPoint& point) const;
    // The node's place in the picture.
    wxPoint NodeCentre(int row) const;

    // Draws rows first to last (and the lines that cross them) on dc, whose
    // origin is the picture's; selected says which rows are selected.
    void Draw(wxDC& dc, int first, int last, const std::vector<bool>& selected) const;

    // The label beside a node.
    wxString Label(int row) const;
    // The colour of a column's lines, readable on the background.
    wxColour LineColour(int column) const;
    const wxColour& Background() const { return m_background; }

private:
    void DrawLines(wxDC& dc, int first, int last) const;
    void DrawNode(wxDC& dc, int row, bool selected) const;
    int LabelsLeft() const;

    const RevisionGraph& m_graph;
    int m_rowHeight;
    int m_columnWidth;
    int m_radius;
    int m_labelsWidth;
    wxFont m_font;
    wxColour m_background;
    wxColour m_text;
    wxColour m_selection;
    wxColour m_selectedText;
};

#endif
