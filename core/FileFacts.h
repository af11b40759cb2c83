// What the file system says of a file.

#ifndef KESTROW_CORE_FILEFACTS_H
#define KESTROW_CORE_FILEFACTS_H

#include <cstdint>
#include <sys/stat.h>

// What the file system says of one file, links followed. Two readings that
// differ mean the file was written, replaced, removed or made again since:
// the times count to the nanosecond, and a file replaced by a rename shows
// a new inode even when its times and size are the same.
struct FileFacts
{
    bool exists = false;
    int64_t modifiedSeconds = 0;
    int64_t modifiedNanoseconds = 0;
    int64_t changedSeconds = 0;
    int64_t changedNanoseconds = 0;
    int64_t size = 0;
    uint64_t device = 0;
    uint64_t inode = 0;
    uint32_t mode = 0;

    bool operator==(const FileFacts& other) const;
    bool operator!=(const FileFacts& other) const { return !(*this == other); }
};

// Reads the facts of the file at path (bytes in the file-name encoding);
// a file that is not there, or cannot be looked at, gives exists false.
FileFacts ReadFileFacts(const char* path);

// The facts in what stat or fstat said of an existing file.
FileFacts FactsOf(const struct stat& st);

// Whether path (bytes in the file-name encoding) names a regular file,
// links followed.
bool IsRegularFile(const char* path);

#endif
