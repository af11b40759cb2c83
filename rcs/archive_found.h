#ifndef KESTROW_RCS_ARCHIVE_FOUND_H
#define KESTROW_RCS_ARCHIVE_FOUND_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* What stands where the RCS tools look for a working file's archive. */
typedef enum ArchiveFound
{
    ARCHIVE_FOUND_NONE = 0,    /* no candidate exists: the file is not versioned */
    ARCHIVE_FOUND_FILE = 1,    /* the archive, a regular file (links followed) */
    ARCHIVE_FOUND_UNUSABLE = 2 /* the first candidate that exists is no regular file
                                  (a directory, a FIFO, ...) or cannot be looked at:
                                  the tools stop there with an error, or hang on a FIFO */
} ArchiveFound;

/*
 * Finds the archive of the working file name in dir, as co, ci and rlog do:
 * the candidates dir/RCS/name,v, dir/name,v and dir/RCS/name, in that order.
 * A candidate that does not exist (a dangling link included) is passed over;
 * the first that exists is the archive, whatever it is.
 *
 * dir is the directory with its trailing '/', or "" for the current one;
 * name is a bare file name. path receives the candidate found (for FILE and
 * UNUSABLE), NUL-terminated, or "" for NONE; path_size is its size in bytes.
 * A path that does not fit counts as NONE.
 */
ArchiveFound find_archive(const char* dir, const char* name, char* path, size_t path_size);

#ifdef __cplusplus
}
#endif

#endif
