// Reading a working file together with what it was when read, and writing
// its new bytes in its place without losing what it was not shown.

#ifndef KESTROW_CORE_WORKINGFILESAVE_H
#define KESTROW_CORE_WORKINGFILESAVE_H

#include "FileFacts.h"
#include "RcsTools.h"
#include "WorkingDirectory.h"
#include "WritingFolder.h"

#include <wx/string.h>

#include <cstdint>
#include <string>

// What was seen of a working file when its bytes were read: the facts of
// the descriptor they were read through, and a digest of the bytes. A
// file that was written, replaced, touched or changed in its mode since
// shows other facts; one whose times the file system could not tell apart
// shows another digest. facts.exists is false for a text that is not a
// working file (a revision's), which nothing writes.
struct SeenWorkingFile
{
    FileFacts facts;
    uint64_t digest = 0;

    bool operator==(const SeenWorkingFile& other) const
    {
        return facts == other.facts && digest == other.digest;
    }
    bool operator!=(const SeenWorkingFile& other) const { return !(*this == other); }
};

// A digest of bytes that is the same on every machine and in every build,
// so that the agent's and the window's agree.
uint64_t DigestOf(const std::string& bytes);

// Reads the whole file at path (bytes in the file-name encoding) into
// bytes without following a link at its end; false, with errno set, when
// it cannot be read.
bool ReadFileBytes(const std::string& path, std::string& bytes);

// Reads the whole file at path (bytes in the file-name encoding, links
// followed as the tools follow them) into bytes, and what was seen of it.
// False when it cannot be read.
bool ReadWorkingFile(const std::string& path, std::string& bytes, SeenWorkingFile& seen);

// What writing a working file did: written, or refused because the file is
// no longer what was shown, or failed (why, in a sentence). What could not
// be kept of its owner, group and mode is in problems.
struct WorkingFileWritten
{
    bool written = false;
    bool changedOnDisk = false;
    // Written: the file as it is now written; changed on disk: as it is now.
    SeenWorkingFile seen;
    wxString failure;
    ToolProblems problems;
};

// Writes bytes as the new content of the working file, only when it still
// is what shown says was read of it. The bytes go into a new file beside
// it (made with O_EXCL, never through a link), which gets the old file's
// owner and group as far as the user may give them (root both, others a
// group of their own) and its mode, the owner's write bit as the lock
// decides (set while the user holds a lock of its archive, cleared while
// the archive has none of theirs; a file without an archive keeps its
// own), is flushed to the disk and renamed over the file, so that the file
// holds its old bytes or its new ones, whole, whenever the writing stops.
// A working file that is a link, or no regular file, is not written.
WorkingFileWritten WriteWorkingFile(const FileTarget& file, const std::string& bytes,
                                    const SeenWorkingFile& shown);

// As WriteWorkingFile, the working file file at relative (plain names
// joined by '/') below folder: each folder on the way opened from the one
// before it and the file itself taken without following a link, so that
// nothing is written outside folder, whatever links stand or are put in
// the way.
WorkingFileWritten WriteWorkingFileBelow(const WritingFolder& folder, const std::string& relative,
                                         const FileTarget& file, const std::string& bytes,
                                         const SeenWorkingFile& shown);

#endif
