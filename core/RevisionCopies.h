// Revisions taken out of their archives into files of their own.

#ifndef KESTROW_CORE_REVISIONCOPIES_H
#define KESTROW_CORE_REVISIONCOPIES_H

#include "RcsTools.h"
#include "WorkingDirectory.h"

#include <wx/string.h>

// Taking revisions out of an archive into files of their own: copies to
// compare, and revisions the user saves. Nothing here shows a window.

// Writes revision (the head when empty) of the file's archive into
// outputPath with co, forced over an earlier copy; with keepDate the copy
// carries the revision's date. True when co wrote it without a refusal.
bool CheckOutRevisionTo(const ToolSettings& settings, const FileTarget& file,
                        const wxString& revision, const wxString& outputPath, bool keepDate,
                        ToolProblems& problems);

// A read-only copy of the revision in folder, under its versioned name
// (CreateVersionedName), dated like the revision. It is taken out through
// a scratch file of the file's own name, so that a refused check-out
// leaves no copy: the returned path then names nothing.
wxString TakeOutRevision(const ToolSettings& settings, const FileTarget& file,
                         const wxString& revision, const wxString& folder, ToolProblems& problems);

// What saving a revision under a name of the user's did.
struct SavedRevision
{
    ToolProblems problems; // what co refused
    // Why the copy could not be put where the user asked, in the system's
    // words; empty when it was put there.
    wxString failure;
};

// Saves the revision as destination, writable as the umask allows and
// dated as the moment of saving, replacing a file of that name (a link of
// that name is replaced, not followed: see WritingFolder).
SavedRevision SaveRevisionAs(const ToolSettings& settings, const FileTarget& file,
                             const wxString& revision, const wxString& destination);

// Saves bytes (a revision's text read elsewhere, a patch) as destination,
// as SaveRevisionAs saves a revision: writable as the umask allows, dated
// as the moment of saving, replacing a file of that name.
SavedRevision SaveTextAs(const std::string& bytes, const wxString& destination);

// Makes a file that a tool wrote read-only writable for whom the umask
// allows, as a file the user makes would be. False when it cannot.
bool AddWritePermission(const wxString& path);

#endif
