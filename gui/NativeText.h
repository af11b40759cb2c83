// What the native text view can do beyond the toolkit's wrapper.

#ifndef KESTROW_GUI_NATIVETEXT_H
#define KESTROW_GUI_NATIVETEXT_H

class wxColour;
class wxString;
class wxTextCtrl;
class wxTopLevelWindow;

// What the toolkit's multi-line text view (a GtkTextView) can do that the
// wx control does not offer.

// The two views scroll up and down as one; their texts must have the same
// number of lines.
void ShareVerticalScrolling(wxTextCtrl* first, wxTextCtrl* second);

// Scrolls the view so that line (from 0) stands a third down from its top,
// or as near as the text allows.
void ScrollLineIntoView(wxTextCtrl* view, long line);

// Tints the whole width of lines [first, end) (from 0), and the background
// of the characters [begin, end) over it.
void TintLines(wxTextCtrl* view, long first, long end, const wxColour& colour);
void TintCharacters(wxTextCtrl* view, long begin, long end, const wxColour& colour);

// The name a screen reader says for the view.
void SetAccessibleName(wxTextCtrl* view, const wxString& name);

// A modal dialog takes the pointer and keys from every window of its group;
// a window of a group of its own stays usable beside it.
void KeepUsableBesideModalDialogs(wxTopLevelWindow* window);

#endif
