#include "archive_found.h"

#include <bsd/string.h>
#include <errno.h>
#include <sys/stat.h>

/* Builds dir + middle + name + suffix; 0 when it does not fit. */
static int join_candidate(char* out, size_t size, const char* dir, const char* middle,
                          const char* name, const char* suffix)
{
    return strlcpy(out, dir, size) < size && strlcat(out, middle, size) < size &&
           strlcat(out, name, size) < size && strlcat(out, suffix, size) < size;
}

ArchiveFound find_archive(const char* dir, const char* name, char* path, size_t path_size)
{
    /* The tools try the ",v" names in both places before the bare name in
       RCS/, so an archive beside the file wins over RCS/name. */
    static const char* const places[][2] = {{"RCS/", ",v"}, {"", ",v"}, {"RCS/", ""}};
    if (path_size == 0)
        return ARCHIVE_FOUND_NONE;
    for (size_t i = 0; i < sizeof places / sizeof places[0]; ++i) {
        struct stat st;
        if (!join_candidate(path, path_size, dir, places[i][0], name, places[i][1]))
            break;
        if (stat(path, &st) == 0)
            return S_ISREG(st.st_mode) ? ARCHIVE_FOUND_FILE : ARCHIVE_FOUND_UNUSABLE;
        /* Like the tools, only a name that is not there is passed over: a
           file named RCS (ENOTDIR) or a search permission refused stops
           the search. */
        if (errno != ENOENT)
            return ARCHIVE_FOUND_UNUSABLE;
    }
    path[0] = '\0';
    return ARCHIVE_FOUND_NONE;
}
