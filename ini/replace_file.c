/* Replacing a file's content through a temporary file renamed over it. */

#define _POSIX_C_SOURCE 200809L
#include "replace_file.h"

#include <bsd/string.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

/* A successful begin leaves the temporary file open for the write calls and must be followed by
   one commit or abandon, which closes it. */
int file_replacement_begin(FileReplacement* replacement, const char* path)
{
    replacement->out = NULL;
    replacement->ok = 0;
    /* strlcpy returns the full length of path, so a result of the buffer size or more means the
       copy was cut. */
    const size_t length = strlcpy(replacement->target, path, sizeof replacement->target);
    if (length == 0 || length >= sizeof replacement->target)
        return 0;
    strlcpy(replacement->temporary, path, sizeof replacement->temporary);
    /* For "app.ini" the length is 7 and index 6 changes, giving "app.in~". */
    replacement->temporary[length - 1] = '~';
    replacement->out = fopen(replacement->temporary, "wb");
    replacement->ok = replacement->out != NULL;
    return replacement->ok;
}

void file_replacement_write(FileReplacement* replacement, const void* data, size_t length)
{
    /* After one failure ok stays 0 and later writes are skipped, so checking it at the commit is
       enough. */
    if (length > 0)
        replacement->ok = replacement->ok && fwrite(data, 1, length, replacement->out) == length;
}

/* The old file's permission bits go to the new one, so that a file the
   user made private stays private. */
static int keep_mode(const FileReplacement* replacement)
{
    struct stat st;
    /* With no old file there are no bits to carry over, which counts as success. */
    if (stat(replacement->target, &st) != 0)
        return 1;
    return fchmod(fileno(replacement->out), st.st_mode & 07777) == 0;
}

int file_replacement_commit(FileReplacement* replacement)
{
    /* fflush must come before fsync, which cannot reach bytes still in the stdio buffer. */
    int ok = replacement->ok && fflush(replacement->out) == 0 && keep_mode(replacement) &&
             fsync(fileno(replacement->out)) == 0;
    /* fclose stands first so that the stream is closed even when ok is already 0. */
    ok = fclose(replacement->out) == 0 && ok;
    replacement->out = NULL;
    ok = ok && rename(replacement->temporary, replacement->target) == 0;
    if (!ok)
        unlink(replacement->temporary);
    return ok;
}

void file_replacement_abandon(FileReplacement* replacement)
{
    if (replacement->out)
        fclose(replacement->out);
    replacement->out = NULL;
    unlink(replacement->temporary);
}

int replace_file(const char* path, const void* data, size_t length)
{
    FileReplacement replacement;
    if (!file_replacement_begin(&replacement, path))
        return 0;
    /* The result needs no check here: the commit sees a failed write and removes the temporary
       file. */
    file_replacement_write(&replacement, data, length);
    return file_replacement_commit(&replacement);
}
