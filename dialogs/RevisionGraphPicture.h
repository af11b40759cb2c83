// How the history's revision graph is drawn: its measures and colours, and
// the drawing of one row's part of it.

#ifndef KESTROW_DIALOGS_REVISIONGRAPHPICTURE_H
#define KESTROW_DIALOGS_REVISIONGRAPHPICTURE_H

#include "RevisionGraph.h"

#include <wx/colour.h>
#include <wx/font.h>
#include <wx/gdicmn.h>

class wxDC;
class wxWindow;

// The graph drawn a row at a time, in the list's cells: a lane per line of
// development, the row's node in its lane, and right of the lanes the
// node's marks (a lock, whether co checks it out). Each row draws the
// lines that pass through it, so the rows meet whatever their height.
// Measures come from the window's font, so the picture grows with it;
// colours come from the theme, so that it reads on a light and on a dark
// one, and on the selection's colour.
class RevisionGraphPicture
{
public:
    RevisionGraphPicture(const RevisionGraph& graph, const wxWindow* window);

    // The width the lanes and the marks take, up to a width that leaves the
    // other columns room.
    int Width() const;
    // The width of the lanes alone.
    int LanesWidth() const;
    // The node's centre in a row's cell.
    wxPoint NodeCentre(const wxRect& cell, int row) const;

    // Draws the graph's row within cell, on the list's background or, when
    // selected, on the selection's colour.
    void DrawRow(wxDC& dc, const wxRect& cell, int row, bool selected) const;

    // The marks beside a node.
    wxString Marks(int row) const;
    // The colour of a lane's lines, readable on the background or on the
    // selection's colour.
    wxColour LineColour(int column, bool selected = false) const;
    const wxColour& Background() const { return m_background; }

private:
    void DrawLines(wxDC& dc, const wxRect& cell, int row, bool selected) const;
    void DrawNode(wxDC& dc, const wxRect& cell, int row, bool selected) const;
    int LaneCentre(const wxRect& cell, int column) const;

    const RevisionGraph& m_graph;
    int m_laneWidth;
    int m_radius;
    int m_marksWidth;
    wxFont m_font;
    wxColour m_background;
    wxColour m_text;
    wxColour m_selection;
    wxColour m_selectedText;
};

#endif
