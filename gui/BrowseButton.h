#ifndef KESTROW_GUI_BROWSEBUTTON_H
#define KESTROW_GUI_BROWSEBUTTON_H

#include <wx/button.h>

// The "..." button beside a path: as narrow as its label allows, and never
// narrower, whatever the theme's padding.
wxButton* NewBrowseButton(wxWindow* parent);

#endif
