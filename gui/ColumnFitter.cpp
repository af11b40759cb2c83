// Column widths of the lists, measured in their own fonts.

#include "ColumnFitter.h"

#include <wx/window.h>

#include <algorithm>
#include <unordered_set>

namespace {

// Room a list leaves around a cell's text, and around a heading.
const int TextMargin = 12;
const int HeadingMargin = 24;

// A run of one character shows its advance to a fraction of a pixel.
const size_t AdvanceRun = 8;

} // namespace

ColumnFitter::ColumnFitter(wxWindow* list) : m_dc(list)
{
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

wxUniChar ColumnFitter::RepresentativeOf(wxUniChar c)
{
    auto known = m_representatives.find(c.GetValue());
    if (known == m_representatives.end()) {
        Use(Face::Cell);
        const int advance = m_dc.GetTextExtent(wxString(c, AdvanceRun)).GetWidth();
        const wxUniChar representative = m_byAdvance.emplace(advance, c).first->second;
        known = m_representatives.emplace(c.GetValue(), representative).first;
    }
    return known->second;
}

std::wstring ColumnFitter::ShapeOf(const wxString& text)
{
    const std::wstring& wide = text.ToStdWstring();
    std::wstring shape(wide.size(), L'\0');
    for (size_t i = 0; i < wide.size(); ++i) {
        const wchar_t c = wide[i];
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

int ColumnFitter::WidestCell(size_t count, const std::function<wxString(size_t)>& text)
{
    std::unordered_set<std::wstring> measured;
    int widest = 0;
    for (size_t i = 0; i < count; ++i) {
        const wxString cell = text(i);
        if (!cell.empty() && measured.insert(ShapeOf(cell)).second)
            widest = std::max(widest, Text(cell));
    }
    return widest + TextMargin;
}

int ColumnFitter::Stretching(int clientWidth, int others, int needed)
{
    return std::max(clientWidth - others, needed);
}
