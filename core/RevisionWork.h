// Work on any revision of a file: editing its message, checking it out to
// work on, what a check-in then creates, and merging revisions into the
// working file.

#ifndef KESTROW_CORE_REVISIONWORK_H
#define KESTROW_CORE_REVISIONWORK_H

#include "BrokenLocks.h"
#include "RcsTools.h"
#include "RevisionLog.h"
#include "WorkingDirectory.h"

#include <wx/string.h>

#include <vector>

// The log rows whose message, author, revision or tags hold text, in any
// letter case, in log order; every row for an empty text.
std::vector<size_t> RevisionsMatching(const RevisionLog& log, const wxString& text);

// Whether the lock's holder is the current user, as the RCS tools find it.
bool IsCurrentUser(const wxString& holder);

// The revision of the file that the current user holds a lock on, from its
// log; empty for none.
wxString OwnLockedRevision(const RevisionLog& log);

// For each file, its log's header (head, default branch, locks, symbolic
// names, keyword mode; no rows), read with rlog -h over many files at
// once; an empty log for a file rlog could not read.
std::vector<RevisionLog> ReadLogHeaders(const ToolSettings& settings,
                                        const std::vector<FileTarget>& files,
                                        ToolProblems& problems);

// For each file, the revision the current user holds a lock on (empty for
// none, or when rlog could not read the file), as ReadLogHeaders reads it.
std::vector<wxString> OwnLockedRevisions(const ToolSettings& settings,
                                         const std::vector<FileTarget>& files,
                                         ToolProblems& problems);

// Replaces the revision's log message (rcs -mREV:message).
ToolProblems EditRevisionMessage(const ToolSettings& settings, const FileTarget& file,
                                 const wxString& revision, const wxString& message);

// Checks out the revision locked, to work on it (co -f -l): ci takes one
// lock of the user's, so the user's locks on other revisions of the file
// are given back first, and someone else's lock on this revision is broken
// (the caller asked), its holder told as notice says. The working file
// keeps its owner, group and mode.
ToolProblems CheckOutForWork(const ToolSettings& settings, const FileTarget& file,
                             const wxString& revision, const RevisionLog& log,
                             const HolderNotice& notice = {});

// The revision that ci creates from the locked revision: the next one on
// its line when it is the latest there, else the first of a new branch
// from it. Empty for a number that is no revision.
struct NewRevision
{
    wxString revision;
    bool newBranch = false;
};
NewRevision RevisionCheckInCreates(const RevisionLog& log, const wxString& locked);

// The revision that ci -rASKED creates, asked being a revision number, a
// branch number or a symbolic name of the log: a revision number is made
// as it stands; a branch (a release, "2", on the trunk) gets the number
// after its latest revision, or its first, ASKED.1. Empty for a text that
// names no number. Whether ci takes it (a number not higher than the
// latest on its line is refused) is ci's to say.
NewRevision RevisionCheckInCreatesAs(const RevisionLog& log, const wxString& asked);

// What merging two revisions into the working file did.
struct MergeResult
{
    ToolProblems problems;
    bool merged = false; // rcsmerge wrote the working file
    int conflicts = 0;   // changes that overlap, marked in the file
};

// Applies the changes from older to newer to the working file (rcsmerge
// -kk -rOLDER -rNEWER: keywords that differ only in their values are no
// change); overlapping changes are left in the file between conflict
// markers. Nothing is checked in. The working file keeps its
// owner, group and mode.
MergeResult MergeIntoWorkingFile(const ToolSettings& settings, const FileTarget& file,
                                 const wxString& older, const wxString& newer);

// The conflict markers' count in a merged text: the lines that open one.
int CountConflicts(const wxString& path);

#endif
