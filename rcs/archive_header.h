/* The archive header reader: a working file's state from its archive. */

#ifndef KESTROW_RCS_ARCHIVE_HEADER_H
#define KESTROW_RCS_ARCHIVE_HEADER_H

#include "archive_found.h"

#include <stddef.h>
#include <stdint.h>
#include <sys/stat.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Status flags: one word describing a working file's revision-control state. */
enum
{
    STATUS_NOT_VERSIONED = 0x01,          /* no archive, or one without any revision */
    STATUS_MISSING = 0x02,                /* the archive exists, the working file not */
    STATUS_UNMODIFIED = 0x04,             /* the working file equals the head revision */
    STATUS_LOCALLY_CHANGED = 0x08,        /* differs, and the current user holds a lock */
    STATUS_UPDATED_ON_SERVER = 0x10,      /* differs, and the current user holds no lock */
    STATUS_BINARY = 0x20,                 /* keyword-expansion mode is exactly "b" */
    STATUS_LOCKED_BY_CURRENT_USER = 0x40, /* the user holds the head revision's lock */
    STATUS_LOCKED_BY_SOMEONE_ELSE = 0x80, /* another user holds the head revision's lock */
    /* With one of the two above: the lock is not on the head but on
       another revision (otherLockRevision), nobody holding the head's. */
    STATUS_LOCK_ON_OTHER_REVISION = 0x100
};

/* Result codes of ReadArchiveHeader. */
enum
{
    ARCHIVE_OK = 0, /* also when there is no archive (not versioned) */
    ARCHIVE_OUT_OF_MEMORY = 1,
    ARCHIVE_CANNOT_OPEN = 2, /* the archive exists but cannot be opened or read */
    ARCHIVE_NOT_RCS = 3,     /* the archive does not begin with the keyword head */
    ARCHIVE_INCOMPLETE = 4,  /* no symbols (when wanted), no locks, or no head text */
    ARCHIVE_WORKING_FILE_UNREADABLE = 5
};

/* What was wrong when ReadArchiveHeader gave anything but ARCHIVE_OK: the
   reason a user is told. */
enum
{
    ARCHIVE_PROBLEM_NONE = 0,
    ARCHIVE_PROBLEM_CANNOT_OPEN = 1,      /* header->problemErrno says why */
    ARCHIVE_PROBLEM_NOT_A_FILE = 2,       /* the archive is a folder, a device, ... */
    ARCHIVE_PROBLEM_CANNOT_READ = 3,      /* reading failed; header->problemErrno says why */
    ARCHIVE_PROBLEM_NOT_RCS = 4,          /* it does not begin with the keyword head */
    ARCHIVE_PROBLEM_NO_SYMBOLS = 5,       /* no symbols line */
    ARCHIVE_PROBLEM_NO_LOCKS = 6,         /* no locks line */
    ARCHIVE_PROBLEM_ENDS_EARLY = 7,       /* it ends before the head revision's text */
    ARCHIVE_PROBLEM_REVISION_MISSING = 8, /* the revision co checks out cannot be built */
    ARCHIVE_PROBLEM_OUT_OF_MEMORY = 9,
    ARCHIVE_PROBLEM_WORKING_FILE = 10, /* the working file cannot be read; problemErrno */
    ARCHIVE_PROBLEM_DAMAGED = 11       /* its revisions or edits do not fit together */
};

#define ARCHIVE_HEAD_SIZE 30
#define ARCHIVE_LOCK_HOLDER_SIZE 50
#define SYMBOL_NAME_SIZE 50
#define SYMBOL_REVISION_SIZE 20

/* One symbolic name of an archive; both texts are NUL-terminated and cut to
   fit their arrays. */
typedef struct SymbolEntry
{
    char name[SYMBOL_NAME_SIZE];
    char revision[SYMBOL_REVISION_SIZE];
} SymbolEntry;

/*
 * What ReadArchiveHeader found. Every field is an output: the reader sets
 * them all before it reads anything, so the caller need not initialise the
 * structure.
 */
typedef struct ArchiveHeader
{
    char head[ARCHIVE_HEAD_SIZE];              /* head revision, "" when unknown */
    char lockHolder[ARCHIVE_LOCK_HOLDER_SIZE]; /* holder of the head's lock, "" when none */
    /* When nobody holds the head's lock: a lock on another revision, the
       current user's if there is one, else the first listed; "" for none. */
    char otherLockHolder[ARCHIVE_LOCK_HOLDER_SIZE];
    char otherLockRevision[ARCHIVE_HEAD_SIZE];
    size_t symbolCount; /* entries filled in the caller's symbols, in file order */
    uint32_t status;    /* STATUS_* flags */
    /* What fstat said of the archive and of the working file when the
       reader opened them, before it read them; each flag says whether that
       file was opened (the working file is opened once the head text was
       read, and not when it is absent). */
    struct stat archiveStat;
    struct stat workingStat;
    int archiveStatKnown;
    int workingStatKnown;
    /* With any result but ARCHIVE_OK: an ARCHIVE_PROBLEM_* code, and the
       errno of a failed open or read where the code says so (else 0). */
    int problem;
    int problemErrno;
} ArchiveHeader;

/*
 * Finds the RCS archive of a working file, reads its head revision, symbolic
 * names, head lock and keyword-expansion mode, and compares the head
 * revision's text with the working file.
 *
 * path names the working file or its archive ("dir/RCS/name,v",
 * "dir/name,v"); any length up to PATH_MAX. The archive is looked for as the
 * RCS tools look for it (find_archive); a candidate that is no regular file
 * gives ARCHIVE_CANNOT_OPEN, as the tools refuse it. The current user
 * is found as the RCS tools find the caller: LOGNAME or USER from the
 * environment (the first that is set and non-empty), else the login name of
 * the process's user.
 *
 * symbols is the caller's array of symbolCapacity entries, which receives
 * the archive's first symbolic names in file order (header->symbolCount
 * says how many); NULL and 0 when none are wanted, and the symbols line may
 * then be absent. The reader writes no entry beyond symbolCapacity.
 *
 * header receives what was found. The reader sets every one of its fields
 * first, so it may be declared without an initialiser.
 *
 * Returns an ARCHIVE_* code. With ARCHIVE_OK, header->status holds exactly one
 * of NOT_VERSIONED (then alone), MISSING, UNMODIFIED, LOCALLY_CHANGED or
 * UPDATED_ON_SERVER, plus BINARY and one lock bit where they apply. On any
 * other result the fields hold what was read before the failure. The archive
 * is read from its start in growing pieces only as far as the head
 * revision's text, so a long history behind it is not read. Nothing stays
 * allocated after the call.
 */
int ReadArchiveHeader(const char* path, SymbolEntry* symbols, size_t symbolCapacity,
                      ArchiveHeader* header);

/*
 * ReadArchiveHeader for a caller that found the archive itself: workingPath
 * names the working file, archivePath the archive that find_archive found for
 * it as ARCHIVE_FOUND_FILE. Anything but a regular file there (it may have
 * changed since) gives ARCHIVE_CANNOT_OPEN; a missing one, NOT_VERSIONED.
 * symbols, symbolCapacity and header are as for ReadArchiveHeader.
 */
int ReadArchiveAt(const char* workingPath, const char* archivePath, SymbolEntry* symbols,
                  size_t symbolCapacity, ArchiveHeader* header);

/*
 * For a working file that differs from the revision co checks out (as
 * ReadArchiveHeader finds it, UPDATED_ON_SERVER): the newest revision, by
 * date, whose text the working file holds as co writes it (keywords
 * expanded without a lock, or with the current user's), so that a file
 * left at an older revision is told apart from one edited without a lock.
 * workingPath names the working file, archivePath its archive as
 * find_archive found it. The whole archive is read; at most the newest 500
 * revisions are built. revision (size bytes) gets the number, "" when the
 * working file holds none of them. Returns ARCHIVE_OK, or ARCHIVE_CANNOT_OPEN,
 * ARCHIVE_OUT_OF_MEMORY or ARCHIVE_INCOMPLETE (the archive is damaged) with
 * revision "". Nothing stays allocated after the call.
 */
int ReadHeldRevision(const char* workingPath, const char* archivePath, char* revision,
                     size_t size);

/* The text co checks out of an archive, as ReadCheckedOutText gives it. */
typedef struct CheckedOutText
{
    char revision[ARCHIVE_HEAD_SIZE]; /* the revision co checks out, "" when unknown */
    char* data; /* its bytes as co writes them (allocated; checked_out_text_free) */
    size_t size;
    int binary; /* the archive's keyword mode is exactly "b" */
    /* With any result but ARCHIVE_OK: an ARCHIVE_PROBLEM_* code and the
       errno of a failed open or read where the code says so (else 0). */
    int problem;
    int problemErrno;
} CheckedOutText;

/*
 * The bytes co writes to a working file from the archive at archivePath (as
 * find_archive found it) when asked for no revision: the revision the status
 * compares its working file with (the head, or the latest on the default
 * branch), its keywords expanded as co expands them for the lock that
 * revision has ("$Locker: alice $" while alice holds it, nothing without a
 * lock; $Name$ without a value), and a "$Log$" entry below each "$Log$".
 * The archive's own mode decides the form; mode o and b keep the text as it
 * is. The whole archive is read into memory. Returns ARCHIVE_OK with
 * text->data holding text->size bytes, to be released with
 * checked_out_text_free; else ARCHIVE_CANNOT_OPEN, ARCHIVE_NOT_RCS,
 * ARCHIVE_INCOMPLETE (the archive is damaged, its revision cannot be built, or
 * a "$Log$" line is too long to write its entry) or ARCHIVE_OUT_OF_MEMORY,
 * with the reason in text->problem and nothing to release.
 */
int ReadCheckedOutText(const char* archivePath, CheckedOutText* text);

/* Releases a text's bytes; the text is then empty. */
void checked_out_text_free(CheckedOutText* text);

/* Whether a lock's holder is the current user, found as the RCS tools find
   the caller (LOGNAME, then USER, then the user database), in any letter
   case. */
int archive_is_current_user(const char* holder);

/* The current user, found as the RCS tools find the caller, into out of
   size bytes (NUL-terminated, cut to fit); "" when none is found. */
void archive_current_user(char* out, size_t size);

#ifdef __cplusplus
}
#endif

#endif
