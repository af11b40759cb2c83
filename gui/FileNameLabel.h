#ifndef KESTROW_GUI_FILENAMELABEL_H
#define KESTROW_GUI_FILENAMELABEL_H

#include <wx/stattext.h>

// The label that names the file a dialog works on: "-" until the dialog
// sets the name, bold in the size of the normal GUI font, at least 300
// pixels wide.
wxStaticText* NewFileNameLabel(wxWindow* parent);

#endif
