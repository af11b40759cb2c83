/* RCS keywords in a text, hashed or written out as co writes them. */

#ifndef KESTROW_RCS_KEYWORD_TEXT_H
#define KESTROW_RCS_KEYWORD_TEXT_H

#include "murmur3.h"

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/*
 * A text hashed with its RCS keywords as co writes them, or with their
 * values left out, so that a working file can be compared with the
 * revision co would write from the archive; or a revision's text written
 * out as co writes it, for a diff against its working file. The text is
 * fed in pieces of any size; nothing is allocated but the bytes written
 * out.
 *
 * Four ways to begin a text:
 * - keyword_text_begin: every keyword's value is left out ("$Id$"), in the
 *   working file and the revision alike;
 * - keyword_text_begin_expanding: a revision's text, every keyword expanded
 *   as co expands it (KeywordValues), but for $Name$, which is always
 *   written without its value (co writes a tag's name only for co -r TAG);
 * - keyword_text_begin_writing: the same, and the bytes written out too;
 * - keyword_text_begin_exact: a working file as it is, but for $Name$'s
 *   value, left out to match.
 *
 * "$Name$" and "$Name: value $" both count as "$Name$" for the names Author,
 * Date, Header, Id, Locker, Log, Name, RCSfile, Revision, Source and State,
 * when the closing '$' is on the same line. Any other '$' is plain text.
 *
 * Fed with a revision's text from the archive (with a log entry), the hash
 * follows what co writes from it: the entry that co inserts below each
 * "$Log$" line (the "Revision R  date  author" line, the log message's lines
 * and a closing line, each behind the text that stands before "$Log" on its
 * line), and a "$Name:" without its closing '$' on the line left out.
 */

#define KEYWORD_NAME_SIZE 10
#define KEYWORD_VALUE_SIZE 4608
#define KEYWORD_LEADER_SIZE 512
#define KEYWORD_DATE_SIZE 20
#define KEYWORD_AUTHOR_SIZE 128

/* The head revision's entry for "$Log$". The caller owns every field; log
   points into the archive's log string (with '@' written as "@@"). */
typedef struct LogEntry
{
    const char* revision;             /* NUL-terminated */
    char date[KEYWORD_DATE_SIZE];     /* "YYYY/MM/DD HH:MM:SS" */
    char author[KEYWORD_AUTHOR_SIZE]; /* NUL-terminated */
    const char* log;                  /* the message, or NULL for none */
    const char* logEnd;
} LogEntry;

/* How co writes the keywords of a revision: the form of each keyword
   string and the values that go into it. The caller owns every string. */
enum
{
    KEYWORD_FORM_KV, /* "$Id: f,v 1.2 ... $" (modes kv and kvl) */
    KEYWORD_FORM_K,  /* "$Id$" (mode k) */
    KEYWORD_FORM_V   /* "f,v 1.2 ..." (mode v) */
};

typedef struct KeywordValues
{
    int form;
    const char* revision;
    const char* date; /* "YYYY/MM/DD HH:MM:SS" */
    const char* author;
    const char* state;
    const char* locker;  /* "" when the checkout writes no lock */
    const char* rcsFile; /* the archive's file name */
    const char* source;  /* the archive's absolute path */
} KeywordValues;

/* The bytes of a text written out, grown as it is fed. The caller sets
   every field to zero before the text begins and releases data with
   free() once done, also when failed is set: room could not be had, and
   length then means nothing. */
typedef struct KeywordBytes
{
    char* data;
    size_t length;
    size_t capacity;
    int failed;
} KeywordBytes;

typedef struct KeywordText
{
    Murmur3 hash;         /* the text as normalised so far */
    Murmur3 atDollar;     /* the hash before the '$' that may open a keyword */
    KeywordBytes* bytes;  /* where the text is written out, or NULL */
    size_t bytesAtDollar; /* their length before that '$' */
    int state;            /* plain text, a keyword's name or its value */
    char name[KEYWORD_NAME_SIZE];
    size_t nameLength;
    char leader[KEYWORD_LEADER_SIZE]; /* the current line up to the '$' */
    size_t leaderLength;
    size_t leaderAtDollar;
    int leaderOverflow;          /* the current line outgrew the leader buffer */
    const LogEntry* log;         /* the entry to insert below "$Log$", or NULL */
    const KeywordValues* values; /* how keywords are expanded, or NULL */
    int exact;                   /* values kept, but $Name$'s */
    int lockerWritten;           /* an expanded keyword holds the locker */
    int failed;                  /* a "$Log$" whose entry could not be written */
} KeywordText;

/* Whether the length bytes at name are one of the keyword names above,
   exactly (letter case counts). */
int keyword_is_name(const char* name, size_t length);

/* Starts a text; log is the entry to insert below each "$Log$" (NULL for a
   working file, whose entries are part of its text). log must outlive the
   text's use. */
void keyword_text_begin(KeywordText* text, const LogEntry* log);

/* Starts a revision's text, expanded with values (which must outlive the
   text's use) and log as in keyword_text_begin. */
void keyword_text_begin_expanding(KeywordText* text, const LogEntry* log,
                                  const KeywordValues* values);

/* Starts a revision's text as keyword_text_begin_expanding does, writing
   it out to bytes as it is fed (bytes must outlive the text's use). */
void keyword_text_begin_writing(KeywordText* text, const LogEntry* log, const KeywordValues* values,
                                KeywordBytes* bytes);

/* Starts a working file's text compared with an expanded one. */
void keyword_text_begin_exact(KeywordText* text);

/* Feeds length bytes at data (data may be null when length is 0). */
void keyword_text_update(KeywordText* text, const char* data, size_t length);

/* Whether the text could be normalised: 0 when a "$Log$" line was too long
   to reproduce its entry; its hash then means nothing. */
int keyword_text_usable(const KeywordText* text);

/* Converts an archive date ("2023.05.17.14.03.22", or "99.12.31.23.59.59"
   for a year of the 1900s) to "2023/05/17 14:03:22" in out, of out_size
   bytes (at least KEYWORD_DATE_SIZE). Returns 0, with out empty, for any
   other form. */
int keyword_log_date(const char* date, size_t length, char* out, size_t out_size);

/* The six numbers of an archive date, as keyword_log_date reads it: year
   (a two-digit one as 19YY), month, day, hour, minute, second. Returns 0
   for any other form. */
int keyword_date_fields(const char* date, size_t length, int field[6]);

#ifdef __cplusplus
}
#endif

#endif
