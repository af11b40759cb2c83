// Every message box of the program.

#include "Messages.h"

#include "KestrowLockQuestion.h"
#include "RcsTools.h"
#include "TextBytes.h"

#include <wx/intl.h>
#include <wx/msgdlg.h>

// A message names files and says what tools and other machines said: its
// control characters show as what they are.
void ShowMessage(wxWindow* parent, const wxString& text)
{
    wxMessageBox(VisibleText(text), "Kestrow", wxOK | wxCENTRE, parent);
}

bool AskYesNo(wxWindow* parent, const wxString& question)
{
    // Anything but wxYES counts as No.
    return wxMessageBox(VisibleText(question), "Kestrow", wxYES_NO | wxCENTRE, parent) == wxYES;
}

bool AskBeforeLosing(wxWindow* parent, const wxString& question)
{
    return wxMessageBox(VisibleText(question), "Kestrow", wxYES_NO | wxNO_DEFAULT | wxCENTRE,
                        parent) == wxYES;
}

namespace {

// Joins at most MaxProblemLines lines, with line breaks between them: 25 lines give the first 20
// and a closing "...", while exactly 20 give no dots.
wxString FirstLines(const wxArrayString& lines)
{
    wxString text;
    for (size_t i = 0; i < lines.size() && i < MaxProblemLines; ++i)
        text += (i > 0 ? "\n" : "") + lines[i];
    if (lines.size() > MaxProblemLines)
        text += "\n...";
    return text;
}

// Shared by LockLine and the one-file question, so that both word a lock alike.
wxString HolderOf(const OthersLock& lock)
{
    return wxString::Format(_("%s holds the lock on %s"), lock.holder, lock.revision);
}

} // namespace

// The three checks are independent of each other, so one operation can bring up several boxes, one
// after the other, each waiting for its answer.
void ReportProblems(wxWindow* parent, const ToolProblems& problems)
{
    if (problems.ToolMissing())
        ShowMessage(parent, _("Failure running the RCS tool.\nVerify the path in the settings."));
    if (problems.Any())
        ShowMessage(parent,
                    _("The RCS tools reported a problem:\n\n") + FirstLines(problems.Lines()));
    if (!problems.NotKeptLines().empty())
        ShowMessage(parent, _("The RCS tools wrote these working files anew, and not everything "
                              "could be put back as it was:\n\n") +
                                FirstLines(problems.NotKeptLines()));
}

// Each line, the last included, ends in a line break, so text that a caller appends with a leading
// break stands after a blank line. With 23 names, 20 are listed, followed by "and 3 more".
wxString NameList(const std::vector<wxString>& names)
{
    wxString list;
    for (size_t i = 0; i < names.size() && i < MaxNamesListed; ++i)
        list += names[i] + "\n";
    // size_t is unsigned: without the comparison, fewer names than the limit would wrap round to a
    // huge count.
    const size_t more = names.size() > MaxNamesListed ? names.size() - MaxNamesListed : 0;
    if (more > 0)
        list += wxString::Format(wxPLURAL("and %zu more\n", "and %zu more\n", more), more);
    return list;
}

wxString LockLine(const OthersLock& lock)
{
    return wxString::Format(_("%s: %s"), lock.name, HolderOf(lock));
}

// The number of locks only chooses between singular and plural wording; it is not shown itself.
wxString HoldersTold(size_t locks, bool byMail)
{
    return byMail ? wxPLURAL("Its holder is told by mail, with the reason you give.",
                             "Their holders are told by mail, with the reason you give.", locks)
                  : wxPLURAL("Its holder is not told: no mail transport is installed where the "
                             "file is.",
                             "Their holders are not told: no mail transport is installed where "
                             "the files are.",
                             locks);
}

LockBreak AskToBreakLocksAs(wxWindow* parent, const wxString& question, bool byMail)
{
    // Without mail there is no reason to ask for, so a plain question is enough and the notice
    // keeps its default state.
    if (!byMail)
        return {AskBeforeLosing(parent, question), {}};
    KestrowLockQuestion asked(parent, question);
    const bool go = asked.ShowModal() == wxID_YES;
    // The notice is filled in whatever the answer was, so go has to be looked at before it.
    return {go, {true, asked.Reason()}};
}

LockBreak AskToBreakLocks(wxWindow* parent, const std::vector<OthersLock>& locks, bool one,
                          bool byMail)
{
    // Goes on without showing a window, and also guards locks[0] below, which needs at least one
    // entry.
    if (locks.empty())
        return {true, {}};
    const wxString told = HoldersTold(locks.size(), byMail);
    // The one-file wording names the first lock only, by holder and revision; further entries
    // would affect just the plural in told.
    if (one)
        return AskToBreakLocksAs(
            parent,
            wxString::Format(_("This file is locked by someone else!\n%s.\nLocking it will break "
                               "the other lock, possibly losing the other person's changes.\n\n"
                               "%s\n\nAre you sure?"),
                             HolderOf(locks[0]), told),
            byMail);
    std::vector<wxString> names;
    for (const OthersLock& lock : locks)
        names.push_back(LockLine(lock));
    // The names are joined on outside the Format call, so a percent sign in a file name is not
    // read as a format specifier.
    return AskToBreakLocksAs(
        parent,
        _("These files are locked by someone else:\n\n") + NameList(names) +
            wxString::Format(_("\nLocking them will break the other locks, possibly losing the "
                               "other persons' changes.\n\n%s\n\nAre you sure?"),
                             told),
        byMail);
}

bool AskToOverwriteChanges(wxWindow* parent, const std::vector<wxString>& names, bool one)
{
    // An empty list gives true at once and shows nothing. The wording follows one, not the number
    // of names, so a single name with one false still gets the list.
    return names.empty() ||
           AskBeforeLosing(parent,
                           one ? _("The working file has changes that are not checked in.\n"
                                   "Checking it out will overwrite these changes.\n\nContinue?")
                               : _("These working files have changes that are not checked "
                                   "in:\n\n") +
                                     NameList(names) +
                                     _("\nChecking them out will overwrite these changes.\n\n"
                                       "Continue?"));
}

bool AskToBreakHardLinks(wxWindow* parent, const std::vector<wxString>& names)
{
    // Here the number of names picks singular or plural, and the names are listed even when there
    // is just one.
    return names.empty() ||
           AskBeforeLosing(parent,
                           wxPLURAL("This file has other hard links:\n\n",
                                    "These files have other hard links:\n\n", names.size()) +
                               NameList(names) +
                               wxPLURAL("\nThe RCS tools write a new file in its place, which "
                                        "breaks its links: the other names keep the old "
                                        "text.\n\nContinue?",
                                        "\nThe RCS tools write new files in their place, which "
                                        "breaks their links: the other names keep the old "
                                        "text.\n\nContinue?",
                                        names.size()));
}

void ReportComparisonFailure(wxWindow* parent)
{
    ShowMessage(parent,
                _("Failure running the File Comparison tool.\nVerify the path in the settings."));
}
