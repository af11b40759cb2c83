#ifndef KESTROW_GUI_DIALOGPARTS_H
#define KESTROW_GUI_DIALOGPARTS_H

#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

// Pieces that the per-file dialogs share.

// The two-column grid of a per-file dialog; the right column takes the
// dialog's extra width.
wxFlexGridSizer* CreateDialogGrid();

// A plain label in the left column.
wxStaticText* AddGridLabel(wxDialog* dialog, wxFlexGridSizer* grid, const wxString& text);

// The "File" row: the file's name in bold, at least 300 pixels wide, "-"
// until the dialog is shown.
wxStaticText* AddFileRow(wxDialog* dialog, wxFlexGridSizer* grid);

// Puts the grid above the standard OK/Cancel row, fits the dialog to its
// content and centres it on the screen.
void FinishDialogLayout(wxDialog* dialog, wxFlexGridSizer* grid);

#endif
