// What a row's status is called and which rows each Show choice keeps: the
// window's list and the command line say the same.

#ifndef KESTROW_CORE_ROWSTATUS_H
#define KESTROW_CORE_ROWSTATUS_H

#include "FolderReading.h"

#include <wx/string.h>

// The status of a row as a word, in English and marked for translation
// ("Unmodified", "Locally changed", ..., "failure" for an archive that
// cannot be read).
const char* StatusWord(const FileRow& row);

// What a row's status word alone does not tell, translated or in English:
// why its archive could not be read ("not an RCS archive", "permission
// denied", ...), or, for "Updated on server", whether a newer revision
// was checked in over the one the file holds ("newer revision 1.5 checked
// in; your file is 1.4") or the file was changed without a lock; empty
// for any other row.
wxString StatusReason(const FileRow& row, bool translated = true);

// Who holds the row's lock, as the Lock column names it: the holder, and
// when the lock is not on the revision shown, that revision ("alice
// (1.2)"); empty without a lock. Bytes, as the archive holds them.
std::string LockText(const FileRow& row);

// The same for a reading's status flags alone.
const char* StatusWordOf(uint32_t flags);

// Every word StatusWord can give.
extern const char* const StatusWords[];
extern const size_t StatusWordCount;

// Which files a list shows. The numbers are stored: a choice added later
// takes the next number, so that stored numbers keep their meaning.
enum class FileFilter
{
    All,
    Changed,        // locally changed, updated on server, or missing
    Locked,         // by anyone
    NotVersioned,   // no archive
    LockedByMe,     // by the user
    LockedByOthers, // by someone else
    Versioned       // with an archive that holds a revision
};
const int FileFilterCount = 7;

// Whether the filter shows the file; a file whose archive cannot be read
// shows under All and Versioned only.
bool Shows(FileFilter filter, const FileRow& file);

#endif
