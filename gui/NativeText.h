// What the native text view can do beyond the toolkit's wrapper.

#ifndef KESTROW_GUI_NATIVETEXT_H
#define KESTROW_GUI_NATIVETEXT_H

#include <functional>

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
// What a screen reader says of the view after its name.
void SetAccessibleDescription(wxTextCtrl* view, const wxString& description);

// What the user does to an editable view's text, told instead of being
// done: the characters [from, to) are to be replaced with inserted (one of
// the two may be empty). The handler changes the text itself (ReplaceLines,
// ChangeValue), puts the caret where the edit leaves it, and returns; the
// toolkit goes on from the caret. Only the user's edits are told: typing,
// deleting, pasting, cutting, dragging; what the program changes is not.
using EditHandler = std::function<void(long from, long to, const wxString& inserted)>;
void TakeEdits(wxTextCtrl* view, EditHandler handler);

// Replaces the lines [first, end) of the view (from 0; end may be the line
// after the last) with text, which ends with a line feed unless empty, and
// tints nothing: the lines' tints go with them.
void ReplaceLines(wxTextCtrl* view, long first, long end, const wxString& text);

// The character at which line (from 0) starts; the view's length past its
// last line.
long LineStart(wxTextCtrl* view, long line);

// A modal dialog takes the pointer and keys from every window of its group;
// a window of a group of its own stays usable beside it.
void KeepUsableBesideModalDialogs(wxTopLevelWindow* window);

#endif
