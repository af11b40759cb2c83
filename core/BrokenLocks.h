// Telling the holders of locks that a command broke, as rcs -u tells them.

#ifndef KESTROW_CORE_BROKENLOCKS_H
#define KESTROW_CORE_BROKENLOCKS_H

#include "RcsTools.h"
#include "WorkingDirectory.h"

#include <wx/string.h>

#include <string>
#include <vector>

// The RCS tools break a lock non-interactively only with -M, which sends
// no mail (without it rcs asks on a terminal, and a build without a mail
// transport compiled in never mails at all): the program breaks locks with
// -M and tells the holders itself, in the mail rcs -u sends, as the RCS
// manual has programs that warn users by other means do.

// What the holders of the locks a command breaks are told.
struct HolderNotice
{
    bool byMail = false; // by mail, through the mail transport where the files are
    wxString reason;     // why, in the user's words; may be empty
};

// A lock that a command broke, for its holder to be told.
struct BrokenLock
{
    wxString archive; // absolute
    wxString holder;
    wxString revision;
};

// The mail transport here: sendmail, first along PATH, else where mail
// transports install it (/usr/sbin/sendmail, /usr/lib/sendmail); "" when
// none is installed.
wxString MailTransport();

// The mail rcs -u sends to the holder of a lock it breaks: its subject,
// the revision, the archive, who broke it (the caller, as the RCS tools
// find it) and the reason; addressed to the holder in a To: header. A
// control character in a header's value (a line break in a file's name)
// is a blank there.
std::string BrokenLockMail(const BrokenLock& lock, const wxString& reason);

// The locks among those the files' rows showed (each file's lockHolder on
// its lockRevision) that the holder no longer holds, as the archives say
// now.
std::vector<BrokenLock> LocksBroken(const std::vector<FileTarget>& files);

// Tells each holder of the broken locks as notice says: by mail through
// MailTransport (sendmail -oi -t, the message on its standard input), or
// not at all. A holder who could not be told is said in problems, in the
// transport's words where it has some.
void TellHolders(const std::vector<BrokenLock>& locks, const HolderNotice& notice,
                 ToolProblems& problems);

#endif
