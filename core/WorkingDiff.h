// The unified diff of one file's working text against the revision co
// checks out, computed where the file is: kestrow-cli diff here, and the
// agent on the far side of a connection, which sends the diff alone.

#ifndef KESTROW_CORE_WORKINGDIFF_H
#define KESTROW_CORE_WORKINGDIFF_H

#include "FolderReading.h"

#include <cstddef>
#include <string>

// Whether a row's working file differs from the revision co checks out:
// the rows the status calls "Locally changed" or "Updated on server",
// which are the ones a diff shows.
bool WorkingFileDiffers(const FileRow& row);

// What comparing a working file with its revision gave.
struct WorkingDiff
{
    enum class Kind
    {
        Same,   // the texts are equal (the file changed back since it was read)
        Text,   // hunks tell the differences
        Binary, // the archive is binary (-kb), or either text holds a NUL byte
        Failed  // the archive or the working file could not be read
    };
    Kind kind = Kind::Failed;
    std::string revision;    // the revision compared with
    std::string workingTime; // the working file's modification time, as rcsdiff writes it
    std::string hunks;       // as diff -u writes them below its headers
    size_t added = 0;
    size_t removed = 0;
    // Of Failed: an ARCHIVE_PROBLEM_* code (ARCHIVE_PROBLEM_WORKING_FILE
    // for the working file) and the system's reason where there is one.
    int problem = 0;
    int problemErrno = 0;
};

// Compares the working file of row (a row of the folder dir, bytes with
// its trailing slash, as the folder reader read it) with the text co
// checks out of its archive: keywords expanded as co expands them for the
// lock the revision has, so that only what was edited shows. context is
// the number of common lines either side of a change, as diff -U takes it.
// The hunks are diff's own wherever diff's choice among edits of equal
// cost is found by sliding the changes as diff does (a text made mostly of
// the same few lines may show the same edits in another place).
WorkingDiff DiffWorkingFile(const std::string& dir, const FileRow& row, size_t context);

#endif
