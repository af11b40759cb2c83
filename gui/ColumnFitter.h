// How wide a list's columns must be.

#ifndef KESTROW_GUI_COLUMNFITTER_H
#define KESTROW_GUI_COLUMNFITTER_H

#include <wx/dcclient.h>
#include <wx/font.h>
#include <wx/string.h>

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>

// How wide a list's columns must be. A column fits the widest text it
// holds and its heading; the stretching column takes the room the others
// leave, and never less than it needs. Cells are measured in the list's
// font (bold where the list shows them bold) and headings in the font of
// the list's window, each with the room the list leaves around it.
class ColumnFitter
{
public:
    explicit ColumnFitter(wxWindow* list);

    // The width of the text alone.
    int Text(const wxString& text, bool bold = false);
    // The width of a cell that holds the text, and of a heading.
    int Cell(const wxString& text, bool bold = false);
    int Heading(const wxString& title);

    // The widest cell that holds one of count texts (text(i) for each,
    // a wxString or a reference to one). Texts whose characters advance
    // alike are as wide as each other, so a long list's dates and numbers
    // cost a handful of measurements.
    template <class Texts> int WidestCell(size_t count, const Texts& text)
    {
        std::unordered_set<std::wstring> measured;
        int widest = 0;
        for (size_t i = 0; i < count; ++i)
            widest = std::max(widest, WidthIfNew(text(i), measured));
        return widest + TextMargin;
    }

    // The stretching column's width in a list whose client area is
    // clientWidth wide, beside others wide columns.
    static int Stretching(int clientWidth, int others, int needed);

private:
    // Room a list leaves around a cell's text.
    static constexpr int TextMargin = 12;

    enum class Face
    {
        None,
        Cell,
        Bold,
        Heading
    };
    // Sets the font only when it changes: setting one costs more than
    // measuring a short text.
    void Use(Face face);
    // The text's width when no text of its shape is measured yet, else 0.
    int WidthIfNew(const wxString& text, std::unordered_set<std::wstring>& measured);
    // Made in m_shape, which keeps its room from text to text.
    const std::wstring& ShapeOf(const wxString& text);
    wxUniChar RepresentativeOf(wxUniChar c);

    wxClientDC m_dc;
    wxFont m_font;
    wxFont m_headingFont;
    Face m_face = Face::None;
    // Each character, by the first one seen that advances as far; ASCII
    // ones, as most are, also in a table (0 where not yet seen).
    std::unordered_map<wxUniChar::value_type, wxUniChar> m_representatives;
    wchar_t m_asciiRepresentatives[128] = {};
    std::unordered_map<int, wxUniChar> m_byAdvance;
    std::wstring m_shape;
};

#endif
