// Every message box of the program.

#ifndef KESTROW_DIALOGS_MESSAGES_H
#define KESTROW_DIALOGS_MESSAGES_H

#include <wx/string.h>

class ToolProblems;
class wxWindow;

// Every message box of the program: the program's name as caption, centred
// on the window the user is working in (parent), which stays blocked until
// the message is answered.

// Tells the user something; they answer OK.
void ShowMessage(wxWindow* parent, const wxString& text);

// Asks a question; true when the user answers Yes.
bool AskYesNo(wxWindow* parent, const wxString& question);

// Tells the user what the RCS tools of one operation said: that a tool
// could not be started at all, and then what the tools refused, at most
// MaxProblemLines lines of it. Says nothing when all went well.
void ReportProblems(wxWindow* parent, const ToolProblems& problems);
const size_t MaxProblemLines = 20;

// Tells the user that the comparison program could not be started.
void ReportComparisonFailure(wxWindow* parent);

#endif
