#ifndef KESTROW_CORE_TEMPORARYFILES_H
#define KESTROW_CORE_TEMPORARYFILES_H

#include <wx/string.h>

// The run's temporary copies of revisions, for the comparison program and
// as the scratch files of check-outs. All of them live in one directory
// private to the run (mode 0700, under TEMP, or the system's temporary
// directory when TEMP is unset or empty), never in the listed directory:
// that directory is the one registry of them.

// Absolute path for a temporary copy of a file (version empty) or of one of
// its revisions (CreateVersionedName). The directory is made on first use,
// and again when TEMP names another base or someone removed it.
wxString TemporaryPath(const wxString& filename, const wxString& version);

// Removes every copy, read-only ones included; the directory stays.
void RemoveTemporaryFiles();

// Removes the private directory with everything in it, when the program
// ends; the next TemporaryPath would make a new one.
void RemoveTemporaryDirectory();

#endif
