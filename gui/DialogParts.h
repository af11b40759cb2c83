// Layout pieces and texts that several windows share.

#ifndef KESTROW_GUI_DIALOGPARTS_H
#define KESTROW_GUI_DIALOGPARTS_H

#include <wx/button.h>
#include <wx/colour.h>
#include <wx/dialog.h>
#include <wx/font.h>
#include <wx/sizer.h>
#include <wx/srchctrl.h>
#include <wx/stattext.h>

// Controls and texts that several windows lay out alike.

// The label that names the file a dialog works on: "-" until the dialog
// sets the name, bold in the size of the normal GUI font, at least 300
// pixels wide.
wxStaticText* NewFileNameLabel(wxWindow* parent);

// The row "File" and the file's name label (see NewFileNameLabel), which is
// handed back.
wxBoxSizer* NewFileRow(wxWindow* parent, wxStaticText*& name);

// The "Close" button of a dialog that only shows: Escape and the window's
// close box do what it does.
wxButton* NewCloseButton(wxDialog* dialog);

// Ends a button row with the dialog's Close button (handed back), puts the
// row at the bottom of outer, the dialog's sizer, and fits the dialog to
// its content. The Close button is the default (see ConfirmWith), which
// Return in a field does not press: it would close a search as it is
// typed.
wxButton* EndWithCloseButton(wxDialog* dialog, wxBoxSizer* outer, wxBoxSizer* buttonRow);

// The font for lines of program text and configuration, which keep their
// columns: monospaced, in the size of the normal GUI font.
wxFont TextLinesFont();

// The "..." button beside a path: as narrow as its label allows, and never
// narrower, whatever the theme's padding; a screen reader says name for it.
wxButton* NewBrowseButton(wxWindow* parent, const wxString& name);

// A plain label in a grid's left column, with a 5-pixel border; handed
// back.
wxStaticText* AddGridLabel(wxWindow* parent, wxSizer* grid, const wxString& text);

// A count in words: none for nothing, else the form of forms (wxPLURAL's
// choice, holding %zu) that fits.
wxString CountText(size_t count, const wxString& none, const wxString& forms);

// A window's title with the place of its files, where they are not this
// machine's ("History - web1"); the title alone for place "".
wxString TitleAt(const wxString& title, const wxString& place);

// The files a dialog works on: the one file's name, or their count.
wxString FilesNamed(const wxString& onlyName, size_t count);

// A colour share (0 to 1) of the way from one colour to another: tints
// drawn from the theme's own colours keep a dark theme dark.
wxColour Blend(const wxColour& from, const wxColour& to, double share);

// How far apart two colours are for the eye, from 1 (the same) to 21
// (black on white), as the contrast of text on a background is counted.
double ContrastRatio(const wxColour& a, const wxColour& b);

// The least contrast of a text on its background that reads.
const double ReadableContrast = 4.5;

// The colour as it is where it reads on the background; otherwise moved
// towards black on a light background or white on a dark one, just as far
// as it takes to read.
wxColour ReadableOn(const wxColour& colour, const wxColour& background);

// Adds a "Search" caption and a search field, tied for screen readers and
// with the tooltip, to row; the field stretches. The field is handed back.
wxSearchCtrl* AddSearchField(wxWindow* parent, wxBoxSizer* row, const wxString& tooltip);

// How a dialog's default button is pressed from the keyboard.
enum class ConfirmKeys
{
    // Ctrl+Return anywhere, a multi-line field included (where Return
    // makes a new line); Return in a one-line field, on a check box, a
    // radio button or a choice (where GTK would toggle or open it).
    FromFields,
    // Ctrl+Return anywhere; Return in a one-line field does nothing.
    OnlyWithCtrl,
};

// Makes button the dialog's default and presses it, as a click does, on
// the keys that keys names, while it is enabled. Return on another button
// presses that one, and Return in a list does what the list does.
void ConfirmWith(wxDialog* dialog, wxButton* button, ConfirmKeys keys = ConfirmKeys::FromFields);

// Adds to sizer a caption and below it a read-only text lines high, which
// a screen reader names by the caption, and hands the text back: it shows
// a whole message where a list's cell shows its first line.
wxTextCtrl* AddMessageView(wxWindow* parent, wxSizer* sizer, const wxString& caption, int lines);

// The standard OK and Cancel row; the two buttons are handed back. OK is
// the default of the dialog that parent is (see ConfirmWith).
wxStdDialogButtonSizer* NewOkCancelRow(wxWindow* parent, wxButton*& ok, wxButton*& cancel);

// Lays the dialog out as the grid (with a 5-pixel border on the sides in
// gridBorder) above the button row, fits it to them and centres it.
void StackGridAndButtons(wxDialog* dialog, wxSizer* grid, int gridBorder, wxSizer* buttons);

#endif
