#ifndef KESTROW_RCS_RCSFUNCS_H
#define KESTROW_RCS_RCSFUNCS_H

#include "archive_header.h"

#include <wx/string.h>

// Full path of the archive of a working file, found as the RCS tools find
// it (find_archive), or an empty string when there is none or when what
// stands there is no regular file. filename may be bare, relative to path
// (which may be empty) or absolute (path is then ignored).
wxString ArchivePath(const wxString& filename, const wxString& path);

// The file name with "-" and the revision before its extension:
// main.c and 1.4 give main-1.4.c; a leading dot starts no extension.
wxString CreateVersionedName(const wxString& filename, const wxString& version);

// Whether the RCS tools accept name as a symbolic name: not empty, and in
// its UTF-8 bytes none of $ , . : ; @, no byte up to the space character
// and none from 0x7F to 0x9F.
bool IsAcceptedTagName(const wxString& name);

// Whether path names a regular file (links followed).
bool IsRegularFile(const wxString& path);

// Makes a file that a tool wrote read-only writable for whom the umask
// allows, as a file the user makes would be.
void AddWritePermission(const wxString& path);

// Paths and archive texts cross into the archive reader and the system as
// bytes in the file-name encoding, and come back the same way. A text that
// the encoding cannot express gives an empty byte string.
wxCharBuffer ToBytes(const wxString& text);
wxString FromBytes(const char* bytes);

#endif
