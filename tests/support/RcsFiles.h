// Making files in given states with the real RCS tools.

#ifndef KESTROW_TESTS_RCSFILES_H
#define KESTROW_TESTS_RCSFILES_H

#include <string>
#include <vector>

// The states a working file can be put in by MakeRcsFiles, each made with the
// real RCS tools.
enum class FileState
{
    Unmodified,      // checked in, read-only copy, nobody holds the lock
    LockedChanged,   // locked by the test user and edited since
    LockedByOther,   // unchanged, locked by OtherUser
    ChangedUnlocked, // made writable and edited without a lock
    Missing,         // archive only, the working file deleted
    NotVersioned,    // a plain file without an archive
    Binary,          // archive in binary mode, unchanged, unlocked
    LockedUnchanged, // locked by the test user, not edited
};

struct RcsFile
{
    std::string name;
    FileState state;
    std::string content = "first line\nsecond line\n";
};

enum class ArchivePlace
{
    RcsSubdirectory,
    BesideFile,
};

// Creates each file in dir and brings it into its state; archives go into
// dir/RCS or beside the files. Fails the current test when a tool fails.
void MakeRcsFiles(const std::string& dir, const std::vector<RcsFile>& files,
                  ArchivePlace place = ArchivePlace::RcsSubdirectory);

// Runs one RCS tool from /usr/bin as the given user; fails the test when it
// does not exit with status 0.
void RunRcs(const std::vector<std::string>& argv, const std::string& user);

#endif
