// Where the run's temporary copies of revisions live, and for how long.

#ifndef KESTROW_CORE_TEMPORARYFILES_H
#define KESTROW_CORE_TEMPORARYFILES_H

#include <wx/string.h>

// The run's temporary copies of revisions, for comparisons and as the
// scratch files of check-outs. They live in one directory private to the
// run (mode 0700, under TEMP, or the system's temporary directory when TEMP
// is unset or empty), never in the listed directory; each comparison's
// copies go into a folder of their own in it, which lives as long as what
// shows them.

// Makes a new folder for one set of copies in the private directory (made
// on first use, and again when TEMP names another base or someone removed
// it) and returns its absolute path, without a trailing slash. When no
// folder can be made, the path names one that does not exist, so that
// writing a copy fails instead of landing in a shared directory.
wxString NewCopyFolder();

// Removes a folder of copies with everything in it, read-only copies too.
void RemoveCopyFolder(const wxString& folder);

// Removes the private directory with everything in it, when the program
// ends; the next NewCopyFolder makes a new one.
void RemoveTemporaryDirectory();

#endif
