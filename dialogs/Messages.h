#ifndef KESTROW_DIALOGS_MESSAGES_H
#define KESTROW_DIALOGS_MESSAGES_H

#include <wx/string.h>

// Every message box of the program: the program's name as caption, centred,
// no parent window.

// Tells the user something; they answer OK.
void ShowMessage(const wxString& text);

// Asks a question; true when the user answers Yes.
bool AskYesNo(const wxString& question);

#endif
