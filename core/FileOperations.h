// Checking files in and out with the RCS tools, and which commands fit them.

#ifndef KESTROW_CORE_FILEOPERATIONS_H
#define KESTROW_CORE_FILEOPERATIONS_H

#include "BrokenLocks.h"
#include "RcsTools.h"
#include "RevisionWork.h"
#include "WorkingDirectory.h"

#include <wx/string.h>

#include <cstdint>
#include <functional>
#include <vector>

// The commands on one file, as the RCS tools carry them out. They show no
// window: the dialogs collect the user's choices (and ask the questions)
// first, and tell the user what the returned ToolProblems hold afterwards.
// Every path handed to a tool is absolute, so that no file name can be
// taken for an option.

// Which commands fit a file in this state, or a set of files.
// None fits a busy archive (its lock file stale) but removing the lock file:
// the tools would refuse it.
struct AllowedCommands
{
    bool checkIn = false;        // new, locked by the user, or edited without the lock
    bool checkOut = false;       // versioned and not locked by the user
    bool compare = false;        // differs from the revision co checks out
    bool history = false;        // versioned
    bool lock = false; // edited without a check-out (writable, or differs), nobody's lock
    bool revert = false;         // locked by the user, writable, changed or missing
    bool breakLock = false;      // locked by someone else only
    bool removeLockFile = false; // the archive busy
    bool rename = false;         // any file the archive of which no tool holds
    bool keywordMode = false;    // versioned
    bool insertIdLine = false;   // there, and locked by the user or not versioned
};
AllowedCommands CommandsFor(uint32_t status);

// A command fits a set of files when it fits every one; the history (and
// annotating) shows one file, so it fits a set of exactly one. An empty
// set allows nothing.
AllowedCommands CommandsForAll(const std::vector<uint32_t>& statuses);

// What the check-in dialog collected.
struct CheckInChoices
{
    wxString text;           // the log message
    wxString description;    // the new files' description
    bool keepLocked = false; // keep the lock (lock a new file) rather than leave a read-only copy
    bool binary = false;     // store a new file as binary
    wxString revision;       // the number ci gives the new revisions (ci -rN); "" for the next
};

// Whether the name's extension (the text after its last dot; none for a
// name without a dot or whose only dot comes first) is one of the
// blank-separated extensions, in any letter case.
bool HasBinaryExtension(const wxString& fileName, const wxString& extensions);

// Makes the RCS subdirectory of the directory (absolute, without a
// trailing slash) for a new archive when the settings ask for one and it
// is not there; one that cannot be made leaves the archive beside the
// file.
void MakeRcsSubdirectory(const ToolSettings& settings, const wxString& directory);

// Checks the file in: a file the user holds no lock on is locked first (a
// lock someone else holds is broken: the caller asked), a new file gets its archive first (in the
// RCS subdirectory when the settings ask for it), then ci deposits it, and unless it stays locked
// co leaves a read-only copy. A file whose archive place holds something that is no regular file is
// not touched: the tools would refuse it, or wait forever on a FIFO.
ToolProblems CheckInFile(const ToolSettings& settings, const FileTarget& file,
                         const CheckInChoices& choices);

// Checks several files in with one message (one description for the new
// ones), as CheckInFile does each; a file whose head the user holds no
// lock on but another revision (checked out for work) goes onto that
// revision's line, or a new branch from it, and keeps the new revision's
// copy, with the tools run over many files at
// once: rcs -i for the new files (one run for those stored as binary, as
// storeAsBinary says, one for the rest), ci for the changed files with the
// message and for the others without, and co for read-only copies. A tool
// that refuses some files goes on with the others; what it said is in the
// returned problems. The holders of the locks broken are told as notice
// says.
ToolProblems CheckInFiles(const ToolSettings& settings, const std::vector<FileTarget>& files,
                          const CheckInChoices& choices,
                          const std::function<bool(const FileTarget&)>& storeAsBinary,
                          const HolderNotice& notice = {});

// Whether the head's lock is someone else's and not the user's: taking the
// lock then breaks theirs.
bool LockedBySomeoneElseOnly(uint32_t status);

// Whether another user holds the head's own lock (and the user none): the
// lock to break before the head can be locked. A lock on another revision
// leaves the head free.
bool HeadLockedBySomeoneElse(uint32_t status);

// Whether ci deposits a new text of a versioned file: it differs from the
// head (with the user's lock, or without one when the lock is taken first).
bool DiffersFromHead(uint32_t status);

// Whether a check-in of the file takes its lock first: versioned, and the
// user holds no lock (the file was edited without a check-out).
bool TakesLockFirst(uint32_t status);

// Whether the user's lock is on another revision than the head, nobody
// holding the head's: the file was checked out for work on that revision.
bool OwnLockOffHead(uint32_t status);

// For each file whose head the user holds no lock on (TakesLockFirst or
// OwnLockOffHead), the revision the user holds a lock on (empty for none):
// one checked out for work, which ci builds on without a lock taken first.
// One rlog run over many files.
std::vector<wxString> OwnLocksOfUnlockedHeads(const ToolSettings& settings,
                                              const std::vector<FileTarget>& files,
                                              ToolProblems& problems);

// For each file, the revision a check-in creates when the file was checked
// out for work on a revision other than the head; an empty revision for
// the others.
std::vector<NewRevision> RevisionsCheckInCreates(const ToolSettings& settings,
                                                 const std::vector<FileTarget>& files,
                                                 ToolProblems& problems);

// Whether the working file is writable and differs from its head revision:
// changes that a forced check-out would destroy.
bool HasUncheckedChanges(const wxString& path);

// Replaces the working files with their head revisions, locked or
// read-only, with rcs and co run over many files at once; taking a lock
// breaks someone else's (the caller asked the user first), and its holder
// is told as notice says.
ToolProblems CheckOutFiles(const ToolSettings& settings, const std::vector<FileTarget>& files,
                           bool lock, const HolderNotice& notice = {});

// Locks the head revision of each file (rcs -l) and leaves the working
// files as they are: for files edited without a check-out.
ToolProblems LockFiles(const ToolSettings& settings, const std::vector<FileTarget>& files);

// Puts each working file back to its head revision, read-only, and gives
// the user's lock back (co -f -u), and a lock of the user's on another
// revision of a file whose head they do not hold (rcs -u); what was not
// checked in is lost (the caller asked).
ToolProblems RevertFiles(const ToolSettings& settings, const std::vector<FileTarget>& files);

// Breaks the locks someone else holds on the files (rcs -M -u), and tells
// their holders as notice says; nothing is checked out.
ToolProblems BreakLocks(const ToolSettings& settings, const std::vector<FileTarget>& files,
                        const HolderNotice& notice = {});

// The lock file of the file's archive and when it was last changed in
// seconds (0 when there is none).
struct ArchiveLockFile
{
    wxString path;
    int64_t since = 0;
};
ArchiveLockFile LockFileOfFile(const FileTarget& file);

// Removes the archives' lock files that have stood for over
// StaleLockSeconds at the time now; one that is younger (a tool took the
// archive again) or gone is left, and said so.
ToolProblems RemoveStaleLockFiles(const std::vector<FileTarget>& files, int64_t now);

#endif
