// What the file system says of a file, read with one stat.

#include "FileFacts.h"

#include <sys/stat.h>

// Keeps what stat says of a file as a value that can be stored and compared later; equality covers
// every field, so a change in any one of them counts as a change of the file.
bool FileFacts::operator==(const FileFacts& o) const
{
    return exists == o.exists && modifiedSeconds == o.modifiedSeconds &&
           modifiedNanoseconds == o.modifiedNanoseconds && changedSeconds == o.changedSeconds &&
           changedNanoseconds == o.changedNanoseconds && size == o.size && device == o.device &&
           inode == o.inode && mode == o.mode;
}

FileFacts ReadFileFacts(const char* path)
{
    struct stat st;
    // Failure for any reason gives the default facts, exists false and the rest zero, so two
    // failed readings compare equal.
    return stat(path, &st) == 0 ? FactsOf(st) : FileFacts();
}

FileFacts FactsOf(const struct stat& st)
{
    FileFacts facts;
    facts.exists = true;
    facts.modifiedSeconds = st.st_mtim.tv_sec;
    facts.modifiedNanoseconds = st.st_mtim.tv_nsec;
    facts.changedSeconds = st.st_ctim.tv_sec;
    facts.changedNanoseconds = st.st_ctim.tv_nsec;
    facts.size = st.st_size;
    facts.device = st.st_dev;
    facts.inode = st.st_ino;
    facts.mode = st.st_mode;
    return facts;
}

bool IsRegularFile(const char* path)
{
    struct stat st;
    return stat(path, &st) == 0 && S_ISREG(st.st_mode);
}
