/* Where the RCS tools find a working file's archive, and which working
   file an archive's name stands for: the one rule every part of Kestrow
   follows. */

#define _POSIX_C_SOURCE 200809L
#include "archive_found.h"

#include <bsd/string.h>
#include <errno.h>
#include <limits.h>
#include <string.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

/* Builds dir + middle + name + suffix; 0 when it does not fit. */
static int join_candidate(char* out, size_t size, const char* dir, const char* middle,
                          const char* name, const char* suffix)
{
    return strlcpy(out, dir, size) < size && strlcat(out, middle, size) < size &&
           strlcat(out, name, size) < size && strlcat(out, suffix, size) < size;
}

/* What is at a candidate's path (relative to the directory dirfd, or to
   the current one for AT_FDCWD): an ArchiveFound verdict, or -1 when
   nothing is there and the search goes on. */
typedef int (*LookAt)(int dirfd, const char* path, int* fd);

/* Like the tools, only a name that is not there is passed over: a file
   named RCS (ENOTDIR) or a search permission refused stops the search. */
static int look_with_stat(int dirfd, const char* path, int* fd)
{
    struct stat st;
    (void)fd;
    if (fstatat(dirfd, path, &st, 0) == 0)
        return S_ISREG(st.st_mode) ? ARCHIVE_FOUND_FILE : ARCHIVE_FOUND_UNUSABLE;
    return errno == ENOENT ? -1 : ARCHIVE_FOUND_UNUSABLE;
}

/* The candidate opened for reading (a FIFO without waiting for a writer);
   one that is there but cannot be opened is judged as look_with_stat
   judges it (an archive that may not be read is still the archive). */
static int look_with_open(int dirfd, const char* path, int* fd)
{
    struct stat st;
    const int opened = openat(dirfd, path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (opened < 0)
        return errno == ENOENT ? -1 : look_with_stat(dirfd, path, fd);
    if (fstat(opened, &st) == 0 && S_ISREG(st.st_mode)) {
        *fd = opened;
        return ARCHIVE_FOUND_FILE;
    }
    close(opened);
    return ARCHIVE_FOUND_UNUSABLE;
}

static ArchiveFound search_archive(int dirfd, const char* dir, const char* name, char* path,
                                   size_t path_size, LookAt look, int* fd)
{
    /* The tools try the ",v" names in both places before the bare name in
       RCS/, so an archive beside the file wins over RCS/name. */
    static const char* const places[][2] = {
        {ARCHIVE_FOLDER "/", ARCHIVE_SUFFIX}, {"", ARCHIVE_SUFFIX}, {ARCHIVE_FOLDER "/", ""}};
    if (path_size == 0)
        return ARCHIVE_FOUND_NONE;
    for (size_t i = 0; i < sizeof places / sizeof places[0]; ++i) {
        if (!join_candidate(path, path_size, dir, places[i][0], name, places[i][1]))
            break;
        const int verdict = look(dirfd, path, fd);
        if (verdict >= 0)
            return (ArchiveFound)verdict;
    }
    path[0] = '\0';
    return ARCHIVE_FOUND_NONE;
}

ArchiveFound find_archive(const char* dir, const char* name, char* path, size_t path_size)
{
    return search_archive(AT_FDCWD, dir, name, path, path_size, look_with_stat, NULL);
}

ArchiveFound open_archive(const char* dir, const char* name, char* path, size_t path_size, int* fd)
{
    *fd = -1;
    return search_archive(AT_FDCWD, dir, name, path, path_size, look_with_open, fd);
}

ArchiveFound open_archive_at(int dirfd, const char* name, char* path, size_t path_size, int* fd)
{
    *fd = -1;
    return search_archive(dirfd, "", name, path, path_size, look_with_open, fd);
}

int archive_has_suffix(const char* name, size_t length)
{
    const size_t suffix = sizeof ARCHIVE_SUFFIX - 1;
    return length > suffix && memcmp(name + length - suffix, ARCHIVE_SUFFIX, suffix) == 0;
}

size_t archive_working_name_length(const char* name, size_t length)
{
    return archive_has_suffix(name, length) ? length - (sizeof ARCHIVE_SUFFIX - 1) : length;
}

/* Whether the folder name that ends just before slash is ARCHIVE_FOLDER. */
static int ends_in_archive_folder(const char* start, const char* slash)
{
    const size_t length = sizeof ARCHIVE_FOLDER - 1;
    const char* folder = slash;
    while (folder > start && folder[-1] != '/')
        --folder;
    return (size_t)(slash - folder) == length && memcmp(folder, ARCHIVE_FOLDER, length) == 0;
}

int archive_working_file(const char* path, char* dir, size_t dir_size, char* name, size_t name_size)
{
    char work[PATH_MAX];
    if (dir_size == 0 || name_size == 0 || strlcpy(work, path, sizeof work) >= sizeof work)
        return 0;
    char* slash = strrchr(work, '/');
    char* base = slash ? slash + 1 : work;
    const int isArchive = archive_has_suffix(base, strlen(base));
    base[archive_working_name_length(base, strlen(base))] = '\0';
    if (strlcpy(name, base, name_size) >= name_size)
        return 0;
    if (!slash) {
        dir[0] = '\0';
        return 1;
    }
    slash[1] = '\0';
    if (isArchive && ends_in_archive_folder(work, slash))
        slash[-(int)(sizeof ARCHIVE_FOLDER - 1)] = '\0';
    return strlcpy(dir, work, dir_size) < dir_size;
}
