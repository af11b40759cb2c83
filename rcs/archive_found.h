/* Where the RCS tools find an archive, and which working file it stands for. */

#ifndef KESTROW_RCS_ARCHIVE_FOUND_H
#define KESTROW_RCS_ARCHIVE_FOUND_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The folder beside the working files where the RCS tools keep archives,
   and the suffix of an archive's name. */
#define ARCHIVE_FOLDER "RCS"
#define ARCHIVE_SUFFIX ",v"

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

/*
 * Finds the archive as find_archive does and opens it for reading, looking
 * at each candidate once (an open rather than a look and then an open), for
 * a reader of many archives. *fd receives the open descriptor, the
 * caller's to close, for FILE, and -1 otherwise (also for an archive that
 * exists but may not be read).
 */
ArchiveFound open_archive(const char* dir, const char* name, char* path, size_t path_size, int* fd);

/*
 * As open_archive, in the directory open as dirfd (the working file's):
 * the candidates are looked up from there, not walked to from the root
 * each time, for a reader of many archives of one folder. path receives
 * the candidate relative to that directory.
 */
ArchiveFound open_archive_at(int dirfd, const char* name, char* path, size_t path_size, int* fd);

/*
 * Whether name, a bare file name of length bytes, ends in ARCHIVE_SUFFIX
 * after at least one byte: the name of an archive, whose working file's
 * name is the rest. A name that is the suffix alone names no working file.
 */
int archive_has_suffix(const char* name, size_t length);

/*
 * The length of the working file's name within an entry of a folder or of
 * its ARCHIVE_FOLDER: without the suffix where archive_has_suffix says so,
 * else the whole name (an archive in ARCHIVE_FOLDER may lack the suffix).
 */
size_t archive_working_name_length(const char* name, size_t length);

/*
 * Splits the path of a working file or of its archive ("dir/RCS/name,v",
 * "dir/name,v", "dir/name") into the working file's folder and name: an
 * archive's suffix goes, and an archive in a folder named exactly
 * ARCHIVE_FOLDER belongs to the folder above. dir receives the folder with
 * its trailing '/', or "" for none; name the bare name; each NUL-terminated
 * in its buffer of the given size. Returns 0 when a part does not fit.
 */
int archive_working_file(const char* path, char* dir, size_t dir_size, char* name,
                         size_t name_size);

#ifdef __cplusplus
}
#endif

#endif
