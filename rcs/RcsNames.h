// What the RCS tools call things.

#ifndef KESTROW_RCS_RCSNAMES_H
#define KESTROW_RCS_RCSNAMES_H

#include "archive_found.h"

#include <wx/string.h>

#include <string>

// What the RCS tools call things, for the program's own text: where a
// working file's archive is and which working file an archive stands for
// (the rule of archive_found.h), names of revision copies, and the tag
// names the tools accept.

// Full path of the archive of a working file (bytes), found as the RCS
// tools find it (find_archive), or an empty string when there is none or
// when what stands there is no regular file. filename may be bare,
// relative to path (which may be empty) or absolute (path is then
// ignored).
std::string ArchivePath(const std::string& filename, const std::string& path);

// The folder that holds a folder's archives: dir (without a trailing
// slash) and ARCHIVE_FOLDER.
wxString ArchiveFolderOf(const wxString& dir);
std::string ArchiveFolderOf(const std::string& dir);

// The working file's name for an entry of a folder or of its archive
// folder (archive_working_name_length): without its ",v". A tool's lock
// file ",name," stands for name.
std::string WorkingName(const std::string& entry);

// Whether an entry is named as the lock file an RCS tool holds while it
// changes an archive: ",name,".
bool IsLockFileName(const std::string& entry);

// The lock file of the archive at archivePath: ",name," in the archive's
// folder, name being the archive's name without its ",v". A tool that is
// killed leaves it behind, and every tool then refuses the archive as "in
// use".
std::string LockFileOf(const std::string& archivePath);

// The file name (bytes) with "-" and the revision before its extension:
// main.c and 1.4 give main-1.4.c; a leading dot starts no extension.
std::string CreateVersionedName(const std::string& filename, const wxString& version);

// Whether the RCS tools accept name as a symbolic name: not empty, and in
// its UTF-8 bytes none of $ , . : ; @, no byte up to the space character
// and none from 0x7F to 0x9F.
bool IsAcceptedTagName(const wxString& name);

#endif
