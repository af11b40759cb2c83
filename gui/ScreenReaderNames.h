// The names a screen reader says for controls whose own text says nothing.

#ifndef KESTROW_GUI_SCREENREADERNAMES_H
#define KESTROW_GUI_SCREENREADERNAMES_H

#include <wx/string.h>

class wxStaticText;
class wxWindow;

// Gives the control, and each part of it that takes the focus (a combo
// box's entry and button, the text inside a scrolled text field), the name
// a screen reader says for it.
void NameForScreenReaders(wxWindow* control, const wxString& name);

// Ties the label to its field: the field is named by the label's text
// (without its mnemonic), and the two are related as label and labelled,
// so that a screen reader reads the label with the field.
void TieLabel(wxStaticText* label, wxWindow* field);

#endif
