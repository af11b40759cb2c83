// Column widths of the lists, measured in their own fonts.

#include "ColumnFitter.h"

#include <wx/window.h>

#include <algorithm>

namespace {

// Room a list leaves around a heading.
const int HeadingMargin = 24;

// A run of one character shows its advance to a fraction of a pixel.
const size_t AdvanceRun = 8;

} // namespace

ColumnFitter::ColumnFitter(wxWindow* list) : m_dc(list)
{
    // Both fonts are read once, so a font changed later on the list goes unnoticed.
    m_font = list->GetFont();
    m_headingFont = list->GetParent() ? list->GetParent()->GetFont() : m_font;
}

void ColumnFitter::Use(Face face)
{
    if (face == m_face)
        return;
    m_face = face;
    m_dc.SetFont(face == Face::Heading ? m_headingFont
                 : face == Face::Bold  ? m_font.Bold()
                                       : m_font);
}

int ColumnFitter::Text(const wxString& text, bool bold)
{
    Use(bold ? Face::Bold : Face::Cell);
    return m_dc.GetTextExtent(text).GetWidth();
}

int ColumnFitter::Cell(const wxString& text, bool bold)
{
    return Text(text, bold) + TextMargin;
}

int ColumnFitter::Heading(const wxString& title)
{
    Use(Face::Heading);
    return m_dc.GetTextExtent(title).GetWidth() + HeadingMargin;
}

// Measures a character once, then answers from the map. If eight of 7 are as wide as eight of 0
// and 0 came first, 7 is represented by 0.
wxUniChar ColumnFitter::RepresentativeOf(wxUniChar c)
{
    auto known = m_representatives.find(c.GetValue());
    if (known == m_representatives.end()) {
        Use(Face::Cell);
        const int advance = m_dc.GetTextExtent(wxString(c, AdvanceRun)).GetWidth();
        // emplace keeps an entry that is already there, so the first character with this advance
        // stays the representative.
        const wxUniChar representative = m_byAdvance.emplace(advance, c).first->second;
        known = m_representatives.emplace(c.GetValue(), representative).first;
    }
    return known->second;
}

const std::wstring& ColumnFitter::ShapeOf(const wxString& text)
{
    const wchar_t* wide = text.wc_str();
    std::wstring& shape = m_shape;
    shape.resize(text.length());
    for (size_t i = 0; i < shape.size(); ++i) {
        const wchar_t c = wide[i];
        // Zero marks an empty slot in the table, so a null character goes through the map instead.
        if (c > 0 && c < 128) {
            wchar_t& ascii = m_asciiRepresentatives[c];
            if (ascii == 0)
                ascii = static_cast<wchar_t>(RepresentativeOf(c).GetValue());
            shape[i] = ascii;
        } else {
            shape[i] = static_cast<wchar_t>(RepresentativeOf(c).GetValue());
        }
    }
    return shape;
}

int ColumnFitter::WidthIfNew(const wxString& text, std::unordered_set<std::wstring>& measured)
{
    if (text.empty())
        return 0;
    const std::wstring& shape = ShapeOf(text);
    if (measured.count(shape))
        return 0;
    // The set takes a copy, because the next ShapeOf call overwrites the string behind this
    // reference.
    measured.insert(shape);
    return Text(text);
}

int ColumnFitter::Stretching(int clientWidth, int others, int needed)
{
    // With 500 pixels of client width, 300 for the others and 250 needed, the result is 250 and
    // not 200, so the columns together exceed the client area.
    return std::max(clientWidth - others, needed);
}
