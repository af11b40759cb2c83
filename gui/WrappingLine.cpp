// A line of text that wraps at the width its sizer gives it.

#include "WrappingLine.h"

// The line keeps the size its sizer gives it: one it gave itself from its
// own text would wrap it at that width.
WrappingLine::WrappingLine(wxWindow* parent)
    : wxStaticText(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                   wxST_NO_AUTORESIZE)
{
    SetMinSize(wxSize(MinimumWidth, -1));
    Bind(wxEVT_SIZE, &WrappingLine::OnSize, this);
}

void WrappingLine::SetLabel(const wxString& text)
{
    if (m_wrapping) {
        wxStaticText::SetLabel(text);
        return;
    }
    if (text == m_text)
        return;
    const wxSize before = GetBestSize();
    m_text = text;
    m_wrapping = true;
    wxStaticText::SetLabel(text);
    m_wrapping = false;
    WrapTo(GetSize().x);
    if (GetBestSize() != before)
        LayOutAgain();
}

// The breaks change the line's height only, so that the new layout gives
// it the width it had.
void WrappingLine::OnSize(wxSizeEvent& event)
{
    event.Skip();
    if (event.GetSize().x == m_wrappedAt)
        return;
    const int before = GetBestSize().y;
    WrapTo(event.GetSize().x);
    if (GetBestSize().y != before)
        LayOutAgain();
}

void WrappingLine::WrapTo(int width)
{
    if (width < MinimumWidth)
        return;
    m_wrappedAt = width;
    m_wrapping = true;
    wxStaticText::SetLabel(m_text);
    Wrap(width);
    m_wrapping = false;
    InvalidateBestSize();
}

// Once for any number of changes in a row, as a scan's progress makes.
void WrappingLine::LayOutAgain()
{
    if (m_layoutAsked || !GetParent())
        return;
    m_layoutAsked = true;
    CallAfter([this] {
        m_layoutAsked = false;
        GetParent()->Layout();
    });
}
