// A line of text that wraps at the width its sizer gives it.

#ifndef KESTROW_GUI_WRAPPINGLINE_H
#define KESTROW_GUI_WRAPPINGLINE_H

#include <wx/stattext.h>

// A line of text that breaks into as many lines as the width its sizer
// gives it needs, instead of asking for the width of its whole text: a
// long message below a list then never widens its window. It asks for no
// more than MinimumWidth; GetLabel gives the text as it was set, without
// the breaks.
class WrappingLine : public wxStaticText
{
public:
    explicit WrappingLine(wxWindow* parent);

    void SetLabel(const wxString& text) override;
    wxString GetLabel() const override { return m_text; }

    static const int MinimumWidth = 80;

private:
    void OnSize(wxSizeEvent& event);
    void WrapTo(int width);
    void LayOutAgain();

    wxString m_text;
    int m_wrappedAt = -1;
    bool m_wrapping = false;
    bool m_layoutAsked = false;
};

#endif
