// Every message box of the program.

#ifndef KESTROW_DIALOGS_MESSAGES_H
#define KESTROW_DIALOGS_MESSAGES_H

#include "BrokenLocks.h"

#include <wx/string.h>

#include <vector>

class ToolProblems;
class wxWindow;

// Every message box of the program: the program's name as caption, centred
// on the window the user is working in (parent), which stays blocked until
// the message is answered.

// Tells the user something; they answer OK.
void ShowMessage(wxWindow* parent, const wxString& text);

// Asks a question; true when the user answers Yes.
bool AskYesNo(wxWindow* parent, const wxString& question);

// Asks a question whose Yes loses something (someone's lock, changes not
// checked in, a file's links or contents): No is the default button, so
// that Return or a double press leaves everything as it was.
bool AskBeforeLosing(wxWindow* parent, const wxString& question);

// Tells the user what the RCS tools of one operation said: that a tool
// could not be started at all, and then what the tools refused, at most
// MaxProblemLines lines of it, and which working files' owner, group or
// mode could not be kept. Says nothing when all went well.
void ReportProblems(wxWindow* parent, const ToolProblems& problems);
const size_t MaxProblemLines = 20;

// The names, a line each; past MaxNamesListed, how many more there are.
wxString NameList(const std::vector<wxString>& names);
const size_t MaxNamesListed = 20;

// A lock that someone else holds, as the questions name it.
struct OthersLock
{
    wxString name;
    wxString holder;
    wxString revision;
};

// The questions asked before a command that would lose something; true
// when the user goes on. Each names the files (one file is not named: the
// dialog already says which it is when one is true), and the lock question
// each lock's holder and revision.
// One line naming a lock: "name: bob holds the lock on 1.3".
wxString LockLine(const OthersLock& lock);

// The answer to a question before locks are broken: whether the user goes
// on, and what the holders are told.
struct LockBreak
{
    bool go = false;
    HolderNotice notice;
};

// Says what the holders of the locks are told: by mail, with the reason
// the user gives, where byMail (a mail transport is there), else that
// they are not told.
wxString HoldersTold(size_t locks, bool byMail);

// Asks before the locks are broken, saying what their holders are told
// (see HoldersTold); where they are told by mail, with a field for the
// reason. No locks ask nothing and go on.
LockBreak AskToBreakLocks(wxWindow* parent, const std::vector<OthersLock>& locks, bool one,
                          bool byMail);

// Asks the question whose Yes breaks locks (AskBeforeLosing), with the
// reason's field where byMail: the holders are told by mail.
LockBreak AskToBreakLocksAs(wxWindow* parent, const wxString& question, bool byMail);
bool AskToOverwriteChanges(wxWindow* parent, const std::vector<wxString>& names, bool one);
// The RCS tools write a new working file, which breaks its hard links.
bool AskToBreakHardLinks(wxWindow* parent, const std::vector<wxString>& names);

// Tells the user that the comparison program could not be started.
void ReportComparisonFailure(wxWindow* parent);

#endif
