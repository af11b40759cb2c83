/* Replacing a file's content in one step. */

#ifndef KESTROW_INI_REPLACE_FILE_H
#define KESTROW_INI_REPLACE_FILE_H

#include <limits.h>
#include <stddef.h>
#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

/*
 * Replacing a file's whole content in one step, for every file Kestrow
 * writes of its own (the settings, the check-in messages). The new content
 * goes into a temporary file in the same folder, named as the file with its
 * last character replaced by '~'; that file is flushed to the disk, given
 * the old file's permission bits (a new file keeps the bits the umask
 * allows), and renamed over the file. Whenever a write is cut short, the
 * file holds either its old or its new content, whole.
 */

typedef struct FileReplacement
{
    FILE* out; /* the temporary file; write the new content here */
    int ok;    /* nothing went wrong so far */
    char target[PATH_MAX];
    char temporary[PATH_MAX];
} FileReplacement;

/*
 * Starts replacing the file at path (which need not exist yet) by opening
 * the temporary file. Returns 1; or 0 when the temporary file cannot be
 * made or the path is empty or too long, and then nothing is to be
 * released.
 */
int file_replacement_begin(FileReplacement* replacement, const char* path);

/* Writes length bytes at data to the new content; a failure is kept in
   replacement->ok and makes the commit fail. */
void file_replacement_write(FileReplacement* replacement, const void* data, size_t length);

/*
 * Finishes the replacement as described above. Returns 1 when the file
 * holds the new content; otherwise 0, and the temporary file is removed
 * and the file is left as it was. Either way nothing is left to release.
 */
int file_replacement_commit(FileReplacement* replacement);

/* Gives the replacement up: the temporary file is removed, the file is
   left as it was. */
void file_replacement_abandon(FileReplacement* replacement);

/* Replaces the file at path with the length bytes at data in one call;
   the result is file_replacement_commit's. */
int replace_file(const char* path, const void* data, size_t length);

#ifdef __cplusplus
}
#endif

#endif
