// A symbolic tag over every versioned file of the listed directory.

#ifndef KESTROW_CORE_TAGOPERATIONS_H
#define KESTROW_CORE_TAGOPERATIONS_H

#include "RcsTools.h"
#include "WorkingDirectory.h"

// A symbolic tag over every versioned file listed (a folder's own, or a
// whole tree): adding one to the head revisions, and writing the tagged
// state into a directory.
// The tools get many files per run (ToolBatches). Nothing here asks or tells
// the user anything.

// Whether a listed file has changes that are not checked in: a tag would
// then mark a state that was never stored.
bool AnyLocallyChanged(const WorkingDirectory& files);

// Binds tag to the head revision of every versioned row. True when at least
// one archive took the name; it is then known to files.
bool AddTag(const ToolSettings& settings, WorkingDirectory& files, const wxString& tag,
            ToolProblems& problems);

// Whether an export into dir would overwrite a regular file there.
bool ExportWouldOverwrite(const WorkingDirectory& files, const wxString& dir);

// Writes every versioned file whose archive binds tag (letter case ignored)
// as the tag left it into dir, in its folder below dir as below the listed
// directory (made as needed), writable as the umask allows, dated like the
// revision.
void ExportTag(const ToolSettings& settings, const WorkingDirectory& files, const wxString& tag,
               const wxString& dir, ToolProblems& problems);

// The revision that the archive of the working file binds tag to (letter
// case ignored); empty when there is none.
wxString TaggedRevision(const wxString& workingPath, const wxString& tag);

#endif
