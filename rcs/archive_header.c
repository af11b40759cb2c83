/* The archive header reader: a working file's state from its archive. */

#define _GNU_SOURCE
#include "archive_header.h"

#include "archive_found.h"
#include "archive_tree.h"
#include "keyword_text.h"
#include "murmur3.h"

#include <bsd/string.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <pwd.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

/* The archive is read from its start in growing pieces until the head
   revision's text is complete, so that the history behind it is never read. */
#define FIRST_READ_SIZE (16 * 1024)
#define READ_GROWTH 2
#define FILE_CHUNK_SIZE (32 * 1024)
#define EXPAND_MODE_SIZE 100
#define USER_NAME_BUFFER_SIZE 1024
/* The lockers co may have written into a working file: none, the lock's
   holder, and the user (co -u writes the name of the lock it gives up). */
#define MAX_EXPANSIONS 3
/* The most revisions whose texts are built to find the one a working file
   holds: the newest, where an old copy of the file would be found. */
#define HELD_REVISIONS_LOOKED_AT 500

/* The part of the archive read so far. */
typedef struct Archive
{
    int fd;
    char* data;
    size_t loaded;
    size_t size; /* the file's size when it was opened */
    /* Where the search for the description resumes after a piece that ended
       inside the list of revisions: the bytes before it were searched. */
    size_t descSearchFrom;
    /* The revision's text with its keywords as co writes them for each
       locker it may have written (or with their values left out), and the
       working file's; kept here rather than on the stack for their line
       buffers. */
    KeywordText keywords[MAX_EXPANSIONS];
    KeywordText workingKeywords;
    LogEntry log; /* the entry that keywords inserts below "$Log$" */
    KeywordValues values[MAX_EXPANSIONS];
    char user[ARCHIVE_LOCK_HOLDER_SIZE];
    char state[KEYWORD_AUTHOR_SIZE];
    char rcsFile[NAME_MAX + 1];
    char source[PATH_MAX];
    /* The text of the revision co checks out from a default branch. */
    BuiltText built;
    /* The caller's array for the symbolic names, of symbolCapacity entries. */
    SymbolEntry* symbols;
    size_t symbolCapacity;
} Archive;

/* ---- Scanning a byte span ------------------------------------------------ */

static int is_blank(char c)
{
    return (unsigned char)c >= 0x01 && (unsigned char)c <= 0x20;
}

static const char* skip_blanks(const char* p, const char* end)
{
    while (p < end && is_blank(*p))
        ++p;
    return p;
}

static const char* line_end(const char* p, const char* end)
{
    const char* lf = memchr(p, '\n', (size_t)(end - p));
    return lf ? lf : end;
}

static const char* next_line(const char* p, const char* end)
{
    const char* lf = line_end(p, end);
    return lf < end ? lf + 1 : end;
}

/* The first position at or after p holding one of the two bytes, or end. */
static const char* find_either(const char* p, const char* end, char a, char b)
{
    while (p < end && *p != a && *p != b)
        ++p;
    return p;
}

static int begins_with(const char* p, const char* end, const char* word)
{
    const size_t length = strlen(word);
    return (size_t)(end - p) >= length && memcmp(p, word, length) == 0;
}

static int span_equals(const char* p, const char* end, const char* text, size_t length)
{
    return (size_t)(end - p) == length && memcmp(p, text, length) == 0;
}

/* The first line at or after p that begins with word, or end. */
static const char* find_line_beginning_with(const char* p, const char* end, const char* word)
{
    for (; p < end; p = next_line(p, end))
        if (begins_with(p, end, word))
            return p;
    return end;
}

/* Whether the line at p is exactly word. */
static int line_is(const char* p, const char* end, const char* word)
{
    return span_equals(p, line_end(p, end), word, strlen(word));
}

/* The start of the first line at or after p that is exactly word, or NULL.
   p must follow a line feed. Looks for the word's first byte with memchr, far
   faster than a general substring search on the list of revisions. */
static const char* find_line(const char* p, const char* end, const char* word)
{
    const size_t length = strlen(word);
    for (const char* q = p; q < end; ++q) {
        q = memchr(q, word[0], (size_t)(end - q));
        if (!q)
            return NULL;
        if (q[-1] == '\n' && (size_t)(end - q) > length && memcmp(q, word, length) == 0 &&
            q[length] == '\n')
            return q;
    }
    return NULL;
}

/*
 * The "desc" line after the list of revisions, or NULL. The list holds no
 * @-strings, so the description's string is normally the first @ after p;
 * when it is not, the lines are searched.
 */
static const char* find_description(const char* p, const char* end)
{
    const char* at = memchr(p, '@', (size_t)(end - p));
    if (!at)
        return NULL;
    if (at - p >= 6 && at[-1] == '\n' && memcmp(at - 6, "\ndesc", 5) == 0)
        return at - 5;
    return find_line(p, end, "desc");
}

/* Copies the span into a buffer of size bytes, cut to fit, NUL-terminated. */
static void copy_span(char* buffer, size_t size, const char* p, const char* end)
{
    size_t length = (size_t)(end - p);
    if (length >= size)
        length = size - 1;
    if (length > 0)
        memcpy(buffer, p, length);
    buffer[length] = '\0';
}

static const char* trim_trailing_blanks(const char* begin, const char* end)
{
    while (end > begin && is_blank(end[-1]))
        --end;
    return end;
}

/* ---- @-delimited strings -------------------------------------------------- */

/*
 * Walks the @-string that starts at the first non-blank byte at or after p,
 * handing each piece of its unescaped text to sink (when given). Returns the
 * position after the closing @, or NULL when there is no complete string.
 *
 * finished says whether the bytes really end at end. When they do not, an @
 * in the last byte may be the first half of an escaped "@@" whose second half
 * is still unread: the string then counts as incomplete, so that the next,
 * larger piece of the archive is read rather than a text cut short.
 */
typedef void (*TextSink)(void* context, const char* piece, size_t length);

static const char* walk_at_string(const char* p, const char* end, int finished, TextSink sink,
                                  void* context)
{
    p = skip_blanks(p, end);
    if (p >= end || *p != '@')
        return NULL;
    ++p;
    for (;;) {
        const char* at = memchr(p, '@', (size_t)(end - p));
        if (!at || (at + 1 == end && !finished))
            return NULL;
        const int doubled = at + 1 < end && at[1] == '@';
        if (sink)
            sink(context, p, (size_t)(at - p) + (doubled ? 1 : 0));
        if (!doubled)
            return at + 1;
        p = at + 2;
    }
}

typedef struct BoundedText
{
    char* buffer;
    size_t size;
    size_t length;
} BoundedText;

static void append_bounded(void* context, const char* piece, size_t length)
{
    BoundedText* text = context;
    const size_t room = text->size - 1 - text->length;
    if (length > room)
        length = room;
    if (length > 0)
        memcpy(text->buffer + text->length, piece, length);
    text->length += length;
    text->buffer[text->length] = '\0';
}

/* ---- The header's parts --------------------------------------------------- */

/* Reads "head <rev>;" and returns the line after it, or NULL when the text
   does not begin with the keyword. */
static const char* read_head(const char* p, const char* end, ArchiveHeader* header)
{
    p = skip_blanks(p, end);
    if (!begins_with(p, end, "head"))
        return NULL;
    const char* lineEnd = line_end(p, end);
    const char* value = skip_blanks(p + 4, lineEnd);
    const char* semicolon = value < lineEnd ? memchr(value, ';', (size_t)(lineEnd - value)) : NULL;
    copy_span(header->head, sizeof header->head, value,
              trim_trailing_blanks(value, semicolon ? semicolon : lineEnd));
    return next_line(p, end);
}

/* One "name:revision" entry of a symbols or locks list. */
typedef struct ListEntry
{
    const char* name;
    const char* nameEnd;
    const char* revision;
    const char* revisionEnd;
} ListEntry;

/*
 * Parses the entry at p and returns the position of the next entry, or of
 * the list's closing ';'. Entries are separated by line breaks (and blanks),
 * as the RCS tools write them. Returns NULL when the text ends first.
 */
static const char* read_list_entry(const char* p, const char* end, ListEntry* entry)
{
    entry->name = p;
    entry->nameEnd = find_either(p, line_end(p, end), ':', ';');
    const char* q = entry->nameEnd;
    if (q < end && *q == ':')
        q = skip_blanks(q + 1, end);
    entry->revision = q;
    entry->revisionEnd = find_either(q, end, ';', '\n');
    p = entry->revisionEnd;
    if (p >= end)
        return NULL;
    if (*p == '\n')
        p = skip_blanks(p, end);
    return p < end ? p : NULL;
}

/* Reads the symbols list into the archive's array for them, as far as it
   holds; returns the line after the list's closing ';', or NULL. */
static const char* read_symbols(const char* p, const char* end, const Archive* archive,
                                ArchiveHeader* header)
{
    p = find_line_beginning_with(p, end, "symbols");
    if (p >= end)
        return NULL;
    p = skip_blanks(p + 7, end);
    while (p && p < end && *p != ';') {
        ListEntry entry;
        p = read_list_entry(p, end, &entry);
        if (header->symbolCount < archive->symbolCapacity) {
            SymbolEntry* symbol = &archive->symbols[header->symbolCount++];
            copy_span(symbol->name, sizeof symbol->name, entry.name, entry.nameEnd);
            copy_span(symbol->revision, sizeof symbol->revision, entry.revision, entry.revisionEnd);
        }
    }
    return p && p < end ? next_line(p, end) : NULL;
}

/* Notes a lock on a revision other than the head, unless one that matters
   more is noted: the current user's own comes before anyone else's, and
   else the first listed. */
static void note_other_lock(ArchiveHeader* header, const ListEntry* entry)
{
    char holder[ARCHIVE_LOCK_HOLDER_SIZE];
    copy_span(holder, sizeof holder, entry->name, entry->nameEnd);
    if (header->otherLockHolder[0] &&
        (archive_is_current_user(header->otherLockHolder) || !archive_is_current_user(holder)))
        return;
    strlcpy(header->otherLockHolder, holder, sizeof header->otherLockHolder);
    copy_span(header->otherLockRevision, sizeof header->otherLockRevision, entry->revision,
              entry->revisionEnd);
}

/* Reads the locks list: the head revision's lock, and a lock on another
   revision (note_other_lock); returns the line after the list's closing
   ';', or NULL when the text ends first. */
static const char* read_locks(const char* p, const char* end, ArchiveHeader* header)
{
    p = find_line_beginning_with(p, end, "locks");
    if (p >= end)
        return NULL;
    p = skip_blanks(p + 5, end);
    const size_t headLength = strlen(header->head);
    while (p && p < end && *p != ';') {
        ListEntry entry;
        p = read_list_entry(p, end, &entry);
        const size_t userLength = (size_t)(entry.nameEnd - entry.name);
        if (userLength == 0 || userLength >= sizeof header->lockHolder)
            continue;
        if ((size_t)(entry.revisionEnd - entry.revision) == headLength &&
            strncasecmp(entry.revision, header->head, headLength) == 0)
            copy_span(header->lockHolder, sizeof header->lockHolder, entry.name, entry.nameEnd);
        else
            note_other_lock(header, &entry);
    }
    return p && p < end ? next_line(p, end) : NULL;
}

/* Where the head revision's text goes first: its plain hash, noting
   whether it holds a '$' and where it starts in the archive. */
typedef struct HeadTextSinks
{
    Murmur3* plain;
    int sawDollar;
    const char* text; /* the line that opens the head's @-string */
} HeadTextSinks;

static void append_to_head_sinks(void* context, const char* piece, size_t length)
{
    HeadTextSinks* sinks = context;
    murmur3_update(sinks->plain, piece, length);
    if (!sinks->sawDollar && length > 0 && memchr(piece, '$', length))
        sinks->sawDollar = 1;
}

/* The value of "field value;" on the line from p, or an empty span. */
static void delta_field(const char* p, const char* lineEnd, const char* field, const char** value,
                        const char** valueEnd)
{
    const size_t length = strlen(field);
    *value = *valueEnd = p;
    for (const char* q = p; q + length < lineEnd; ++q) {
        if (memcmp(q, field, length) == 0 && (q == p || is_blank(q[-1])) && is_blank(q[length])) {
            const char* v = skip_blanks(q + length, lineEnd);
            const char* semicolon = v < lineEnd ? memchr(v, ';', (size_t)(lineEnd - v)) : NULL;
            *value = v;
            *valueEnd = trim_trailing_blanks(v, semicolon ? semicolon : lineEnd);
            return;
        }
    }
}

/* The head revision's date, author and state, from its entry's first
   line. */
static void read_delta_fields(const char* p, const char* end, LogEntry* log, char* state,
                              size_t stateSize)
{
    const char* lineEnd = line_end(p, end);
    const char* value;
    const char* valueEnd;
    delta_field(p, lineEnd, "date", &value, &valueEnd);
    keyword_log_date(value, (size_t)(valueEnd - value), log->date, sizeof log->date);
    delta_field(p, lineEnd, "author", &value, &valueEnd);
    copy_span(log->author, sizeof log->author, value, valueEnd);
    delta_field(p, lineEnd, "state", &value, &valueEnd);
    copy_span(state, stateSize, value, valueEnd);
}

/*
 * Walks the lines after the locks up to the head revision's text: notes the
 * expansion mode, where the head's entry in the list of revisions starts
 * (headDelta) and where its log lies (log), and feeds the head's text with
 * @@ read as @ to sinks. Returns 0 when no head text was found.
 */
static int read_head_text(const char* p, Archive* archive, const char* head, char* expandMode,
                          const char** headDelta, LogEntry* log, HeadTextSinks* sinks)
{
    const char* end = archive->data + archive->loaded;
    const int finished = archive->loaded == archive->size;
    const size_t headLength = strlen(head);
    int previousWasHead = 0;
    int headLogPassed = 0;
    while (p < end) {
        const char* lineEnd = line_end(p, end);
        const char* after = next_line(p, end);
        if (begins_with(p, lineEnd, "expand")) {
            BoundedText mode = {expandMode, EXPAND_MODE_SIZE, 0};
            expandMode[0] = '\0';
            walk_at_string(p + 6, lineEnd, finished || lineEnd < end, append_bounded, &mode);
        } else if (line_is(p, end, "desc") || (previousWasHead && line_is(p, end, "log"))) {
            /* Descriptions and logs may hold any line; step over them whole. */
            const char* stringEnd = walk_at_string(lineEnd, end, finished, NULL, NULL);
            if (!stringEnd)
                return 0;
            if (previousWasHead) {
                headLogPassed = 1;
                log->log = skip_blanks(lineEnd, end) + 1;
                log->logEnd = stringEnd - 1;
            }
            after = next_line(stringEnd, end);
        } else if (headLogPassed && line_is(p, end, "text")) {
            sinks->text = lineEnd;
            return walk_at_string(lineEnd, end, finished, append_to_head_sinks, sinks) != NULL;
        }
        previousWasHead = span_equals(p, lineEnd, head, headLength);
        if (previousWasHead && !headLogPassed && !line_is(after, end, "log")) {
            /* The head opens the list of revisions, whose entries hold none
               of the lines looked for: go straight to the description. */
            *headDelta = after;
            const char* from = archive->data + archive->descSearchFrom;
            const char* desc = find_description(from > after ? from : after, end);
            if (!desc && archive->loaded < archive->size) {
                archive->descSearchFrom = archive->loaded > 5 ? archive->loaded - 5 : 0;
                return 0;
            }
            if (desc) {
                previousWasHead = 0;
                after = desc;
            }
        }
        p = after;
    }
    return 0;
}

/* ---- Files ---------------------------------------------------------------- */

static void release_archive(Archive* archive)
{
    free(archive->data);
    built_text_free(&archive->built);
    close(archive->fd);
}

static int read_all(int fd, char* buffer, size_t length)
{
    size_t done = 0;
    while (done < length) {
        const ssize_t n = read(fd, buffer + done, length - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return 0;
        done += (size_t)n;
    }
    return 1;
}

/* Notes what went wrong and gives result back. */
static int failed(ArchiveHeader* header, int result, int problem, int error)
{
    header->problem = problem;
    header->problemErrno = error;
    return result;
}

static int start_archive(int fd, Archive* archive, ArchiveHeader* header)
{
    struct stat* st = &header->archiveStat;
    archive->fd = fd;
    archive->data = NULL;
    archive->loaded = 0;
    archive->size = 0;
    archive->descSearchFrom = 0;
    memset(&archive->built, 0, sizeof archive->built);
    if (fstat(fd, st) != 0)
        return failed(header, ARCHIVE_CANNOT_OPEN, ARCHIVE_PROBLEM_CANNOT_READ, errno);
    header->archiveStatKnown = 1;
    if (!S_ISREG(st->st_mode))
        return failed(header, ARCHIVE_CANNOT_OPEN, ARCHIVE_PROBLEM_NOT_A_FILE, 0);
    archive->size = (size_t)st->st_size;
    return ARCHIVE_OK;
}

/* Reads the next, larger piece of the archive into a buffer of the file's
   size, allocated on the first call. */
static int read_more(Archive* archive)
{
    if (!archive->data && !(archive->data = malloc(archive->size > 0 ? archive->size : 1)))
        return ARCHIVE_OUT_OF_MEMORY;
    size_t want = archive->loaded == 0 ? FIRST_READ_SIZE : archive->loaded * READ_GROWTH;
    if (want > archive->size || want < archive->loaded)
        want = archive->size;
    if (!read_all(archive->fd, archive->data + archive->loaded, want - archive->loaded))
        return ARCHIVE_CANNOT_OPEN;
    archive->loaded = want;
    return ARCHIVE_OK;
}

typedef enum
{
    WORKING_FILE_ABSENT,
    WORKING_FILE_EQUAL,
    WORKING_FILE_DIFFERENT,
    WORKING_FILE_UNREADABLE
} WorkingFileComparison;

/* Reads the file's size bytes into the plain hash (when the lengths allow
   them to match) and the keyword-blind one; 0 when they cannot be read. */
static int hash_working_file(int fd, size_t size, Murmur3* plain, KeywordText* keywords)
{
    char chunk[FILE_CHUNK_SIZE];
    size_t left = size;
    while (left > 0) {
        const ssize_t n = read(fd, chunk, left < sizeof chunk ? left : sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return 0;
        if (plain)
            murmur3_update(plain, chunk, (size_t)n);
        if (keywords)
            keyword_text_update(keywords, chunk, (size_t)n);
        left -= (size_t)n;
    }
    return 1;
}

/* Where a revision's text is, to be read once per expansion of its
   keywords: an @-string in the archive, or a text built from its edits. */
typedef struct TextSource
{
    const char* atString; /* the line that opens the @-string, or NULL */
    const char* end;
    int finished;
    const BuiltText* built;
} TextSource;

/* What the working file is compared with: the revision's plain hash, and
   the revision's text with its keywords as co writes them for each locker
   it may have written (or with their values left out), each computed only
   when the ones before did not match. */
typedef struct Expected
{
    const Murmur3* plain;
    int keywordCount;
    int exact; /* the keywords are expanded: the working file is read as it is */
    TextSource source;
} Expected;

static int keywords_equal(const KeywordText* working, const KeywordText* expected)
{
    return keyword_text_usable(expected) &&
           working->hash.totalLength == expected->hash.totalLength &&
           murmur3_finish(&working->hash) == murmur3_finish(&expected->hash);
}

static const KeywordText* expand_keywords(Archive* archive, const Expected* expected, int i);

/*
 * Compares the working file with what is expected of it (the keyword
 * hashes kept in the archive's spare KeywordText). Without keywords, files
 * of another length differ without being read.
 */
static WorkingFileComparison compare_working_file(const char* path, const Expected* expected,
                                                  Archive* archive, ArchiveHeader* header)
{
    /* Non-blocking, so that a FIFO in the working file's place cannot hang
       the listing; anything but a regular file cannot be compared. */
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? WORKING_FILE_ABSENT : WORKING_FILE_UNREADABLE;
    struct stat st;
    WorkingFileComparison result = WORKING_FILE_DIFFERENT;
    const int known = fstat(fd, &st) == 0;
    if (known) {
        header->workingStat = st;
        header->workingStatKnown = 1;
    }
    const int sameLength = known && (size_t)st.st_size == expected->plain->totalLength;
    if (!known || !S_ISREG(st.st_mode)) {
        result = WORKING_FILE_UNREADABLE;
    } else if (sameLength || expected->keywordCount > 0) {
        Murmur3 plain;
        murmur3_begin(&plain, 0);
        KeywordText* keywords = expected->keywordCount > 0 ? &archive->workingKeywords : NULL;
        if (keywords && expected->exact)
            keyword_text_begin_exact(keywords);
        else if (keywords)
            keyword_text_begin(keywords, NULL);
        /* The revision's own bytes are what co writes only where no
           keyword gets a value: a file checked out with -ko or -kk holds
           them, yet differs from what co writes by default. */
        const int bytesSettle = sameLength && (expected->keywordCount == 0 || !expected->exact);
        if (hash_working_file(fd, (size_t)st.st_size, bytesSettle ? &plain : NULL, keywords)) {
            int equal = bytesSettle && murmur3_finish(&plain) == murmur3_finish(expected->plain);
            /* The expansions differ in the locker only: where no keyword
               holds it, the first says it all. */
            for (int i = 0, more = 1; i < expected->keywordCount && !equal && more; ++i) {
                const KeywordText* expansion = expand_keywords(archive, expected, i);
                equal = keywords_equal(keywords, expansion);
                more = expansion->lockerWritten;
            }
            if (equal)
                result = WORKING_FILE_EQUAL;
        }
    }
    close(fd);
    return result;
}

/* ---- Paths and the current user ------------------------------------------- */

/* LOGNAME, then USER, then the user database. */
void archive_current_user(char* out, size_t size)
{
    const char* variables[] = {"LOGNAME", "USER"};
    for (size_t i = 0; i < sizeof variables / sizeof variables[0]; ++i) {
        const char* value = getenv(variables[i]);
        if (value && *value) {
            strlcpy(out, value, size);
            return;
        }
    }
    struct passwd entry;
    struct passwd* found = NULL;
    char buffer[USER_NAME_BUFFER_SIZE];
    out[0] = '\0';
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found)
        strlcpy(out, found->pw_name, size);
}

int archive_is_current_user(const char* holder)
{
    char user[USER_NAME_BUFFER_SIZE];
    archive_current_user(user, sizeof user);
    return user[0] && strcasecmp(holder, user) == 0;
}

/* ---- The reader ------------------------------------------------------------ */

/* Clears what a parse fills, before a larger piece is parsed again; what
   fstat said of the archive stays. */
static void clear_header(ArchiveHeader* header)
{
    header->head[0] = '\0';
    header->lockHolder[0] = '\0';
    header->otherLockHolder[0] = '\0';
    header->otherLockRevision[0] = '\0';
    header->symbolCount = 0;
    header->status = 0;
    header->workingStatKnown = 0;
    header->problem = ARCHIVE_PROBLEM_NONE;
    header->problemErrno = 0;
}

/* The lock flags: of the head's lock, else of a lock on another revision. */
static uint32_t lock_flags(const ArchiveHeader* header)
{
    if (header->lockHolder[0])
        return archive_is_current_user(header->lockHolder) ? STATUS_LOCKED_BY_CURRENT_USER
                                                           : STATUS_LOCKED_BY_SOMEONE_ELSE;
    if (!header->otherLockHolder[0])
        return 0;
    return STATUS_LOCK_ON_OTHER_REVISION |
           (archive_is_current_user(header->otherLockHolder) ? STATUS_LOCKED_BY_CURRENT_USER
                                                             : STATUS_LOCKED_BY_SOMEONE_ELSE);
}

/* Compares the working file with what is expected of it and sets the
   status flags. */
static int set_status(Archive* archive, const char* workingPath, ArchiveHeader* header,
                      const Expected* expected, const char* expandMode)
{
    const uint32_t locks = lock_flags(header);
    switch (compare_working_file(workingPath, expected, archive, header)) {
    case WORKING_FILE_UNREADABLE:
        return failed(header, ARCHIVE_WORKING_FILE_UNREADABLE, ARCHIVE_PROBLEM_WORKING_FILE, errno);
    case WORKING_FILE_ABSENT:
        header->status = STATUS_MISSING;
        break;
    case WORKING_FILE_EQUAL:
        header->status = STATUS_UNMODIFIED;
        break;
    case WORKING_FILE_DIFFERENT:
        header->status = (locks & STATUS_LOCKED_BY_CURRENT_USER) ? STATUS_LOCALLY_CHANGED
                                                                 : STATUS_UPDATED_ON_SERVER;
        break;
    }
    header->status |= locks;
    if (strcmp(expandMode, "b") == 0)
        header->status |= STATUS_BINARY;
    return ARCHIVE_OK;
}

/* Whether keyword values are compared only by leaving them out: when
   RCSINIT may give co options (a -z changes the dates it writes). */
static int values_left_out(void)
{
    const char* options = getenv("RCSINIT");
    return options && *options;
}

/* co writes keywords into the working file unless the archive keeps the
   text as it is (o, b); in the values-only mode (v) they can be compared
   only when expanded. */
static int keywords_matter(int sawDollar, const char* expandMode)
{
    if (!sawDollar || strcmp(expandMode, "o") == 0 || strcmp(expandMode, "b") == 0)
        return 0;
    return strcmp(expandMode, "v") != 0 || !values_left_out();
}

/* The archive's file name and absolute path, as $RCSfile$, $Id$, $Source$
   and $Header$ name it. */
static void name_archive(Archive* archive, const char* archivePath)
{
    const char* slash = strrchr(archivePath, '/');
    strlcpy(archive->rcsFile, slash ? slash + 1 : archivePath, sizeof archive->rcsFile);
    archive->source[0] = '\0';
    if (archivePath[0] != '/' && getcwd(archive->source, sizeof archive->source))
        strlcat(archive->source, "/", sizeof archive->source);
    strlcat(archive->source, archivePath, sizeof archive->source);
}

/* Adds values with this locker to the expansions, once. */
static void add_expansion(Archive* archive, int* count, const char* locker)
{
    for (int i = 0; i < *count; ++i)
        if (strcmp(archive->values[i].locker, locker) == 0)
            return;
    archive->values[*count] = archive->values[0];
    archive->values[(*count)++].locker = locker;
}

/* The values co writes into the keywords of header->head, whose date and
   author are in archive->log, for the lock the revision has: the first
   expansion. */
static void fill_values(Archive* archive, const ArchiveHeader* header, const char* expandMode)
{
    KeywordValues* values = archive->values;
    values[0].form = strcmp(expandMode, "k") == 0   ? KEYWORD_FORM_K
                     : strcmp(expandMode, "v") == 0 ? KEYWORD_FORM_V
                                                    : KEYWORD_FORM_KV;
    values[0].revision = header->head;
    values[0].date = archive->log.date;
    values[0].author = archive->log.author;
    values[0].state = archive->state;
    values[0].locker = header->lockHolder;
    values[0].rcsFile = archive->rcsFile;
    values[0].source = archive->source;
    archive_current_user(archive->user, sizeof archive->user);
}

/*
 * Prepares the expansions of the keywords of a revision whose date and
 * author are in archive->log: as co writes them for each locker it may have
 * written, the lock's holder first (mode kvl writes the holder whenever
 * there is one); or, where values are only left out, one without them.
 */
static void prepare_keywords(Archive* archive, const ArchiveHeader* header, const char* expandMode,
                             Expected* expected)
{
    expected->exact = !values_left_out();
    expected->keywordCount = 1;
    if (!expected->exact)
        return;
    fill_values(archive, header, expandMode);
    if (!header->lockHolder[0] || strcmp(expandMode, "kvl") != 0) {
        add_expansion(archive, &expected->keywordCount, "");
        add_expansion(archive, &expected->keywordCount, archive->user);
    }
}

static void append_to_keywords(void* context, const char* piece, size_t length)
{
    keyword_text_update(context, piece, length);
}

/* Reads the revision's text into expansion i of its keywords. */
static const KeywordText* expand_keywords(Archive* archive, const Expected* expected, int i)
{
    KeywordText* text = &archive->keywords[i];
    if (expected->exact)
        keyword_text_begin_expanding(text, &archive->log, &archive->values[i]);
    else
        keyword_text_begin(text, &archive->log);
    const TextSource* source = &expected->source;
    if (source->built)
        for (size_t line = 0; line < source->built->count; ++line)
            keyword_text_update(text, source->built->lines[line].text,
                                source->built->lines[line].length);
    else
        walk_at_string(source->atString, source->end, source->finished, append_to_keywords, text);
    return text;
}

/* Whether the line at p names a default branch ("branch 1.1.1;"). */
static int names_default_branch(const char* p, const char* end)
{
    const char* lineEnd = line_end(p, end);
    if (!begins_with(p, lineEnd, "branch"))
        return 0;
    const char* value = skip_blanks(p + 6, lineEnd);
    return value < lineEnd && *value != ';';
}

/* Reads the symbols and the lock of header->head from the header's lines
   after the head. */
static int read_names_and_lock(const char* afterHead, const char* end, const Archive* archive,
                               ArchiveHeader* header)
{
    if (archive->symbolCapacity > 0 && !read_symbols(afterHead, end, archive, header))
        return failed(header, ARCHIVE_INCOMPLETE, ARCHIVE_PROBLEM_NO_SYMBOLS, 0);
    return read_locks(afterHead, end, header)
               ? ARCHIVE_OK
               : failed(header, ARCHIVE_INCOMPLETE, ARCHIVE_PROBLEM_NO_LOCKS, 0);
}

/* Notes the revision's number (a copy that outlives the call), log,
   date, author and state for its keywords and its "$Log$" entry. */
static void describe_revision(Archive* archive, const Revision* revision, const char* number)
{
    LogEntry* log = &archive->log;
    log->revision = number;
    log->log = revision->log.begin;
    log->logEnd = revision->log.end;
    keyword_log_date(revision->date.begin, (size_t)(revision->date.end - revision->date.begin),
                     log->date, sizeof log->date);
    copy_span(log->author, sizeof log->author, revision->author.begin, revision->author.end);
    copy_span(archive->state, sizeof archive->state, revision->state.begin, revision->state.end);
}

/* The text of the revision that co checks out from an archive with a
   default branch: built from the whole archive, which is read to its end
   first. Fills the head (that revision), its lock, the hashes and the
   expansion mode. */
static int read_default_branch(Archive* archive, const char* afterHead, ArchiveHeader* header,
                               Murmur3* plain, Expected* expected, char* expandMode)
{
    if (archive->loaded < archive->size)
        return failed(header, ARCHIVE_INCOMPLETE, ARCHIVE_PROBLEM_ENDS_EARLY, 0);
    const char* end = archive->data + archive->loaded;
    ArchiveTree tree;
    int result = archive_tree_parse(archive->data, archive->loaded, &tree);
    if (result == TREE_OUT_OF_MEMORY)
        return failed(header, ARCHIVE_OUT_OF_MEMORY, ARCHIVE_PROBLEM_OUT_OF_MEMORY, 0);
    if (result != TREE_OK)
        return failed(header, ARCHIVE_INCOMPLETE, ARCHIVE_PROBLEM_DAMAGED, 0);
    const Revision* tip = archive_tree_checked_out(&tree);
    if (!tip) {
        archive_tree_free(&tree);
        return failed(header, ARCHIVE_INCOMPLETE, ARCHIVE_PROBLEM_REVISION_MISSING, 0);
    }
    /* Named before it is built, so that a failure can name it. */
    copy_span(header->head, sizeof header->head, tip->number.begin, tip->number.end);
    BuiltText* text = &archive->built;
    result = archive_tree_build(&tree, tip, text);
    if (result != TREE_OK) {
        archive_tree_free(&tree);
        return result == TREE_OUT_OF_MEMORY
                   ? failed(header, ARCHIVE_OUT_OF_MEMORY, ARCHIVE_PROBLEM_OUT_OF_MEMORY, 0)
                   : failed(header, ARCHIVE_INCOMPLETE, ARCHIVE_PROBLEM_DAMAGED, 0);
    }
    BoundedText mode = {expandMode, EXPAND_MODE_SIZE, 0};
    expandMode[0] = '\0';
    append_bounded(&mode, tree.expand.begin, (size_t)(tree.expand.end - tree.expand.begin));
    describe_revision(archive, tip, header->head);
    result = read_names_and_lock(afterHead, end, archive, header);

    int sawDollar = 0;
    for (size_t i = 0; i < text->count; ++i) {
        murmur3_update(plain, text->lines[i].text, text->lines[i].length);
        sawDollar = sawDollar || memchr(text->lines[i].text, '$', text->lines[i].length);
    }
    expected->keywordCount = 0;
    expected->source.built = text;
    if (result == ARCHIVE_OK && keywords_matter(sawDollar, expandMode))
        prepare_keywords(archive, header, expandMode, expected);
    archive_tree_free(&tree);
    return result;
}

/* Parses the archive's header and head text and sets the status flags. */
static int read_archive(Archive* archive, const char* workingPath, ArchiveHeader* header)
{
    const char* end = archive->data + archive->loaded;
    const char* p = read_head(archive->data, end, header);
    if (!p)
        return failed(header, ARCHIVE_NOT_RCS, ARCHIVE_PROBLEM_NOT_RCS, 0);
    if (!header->head[0]) {
        /* Created without a revision yet: the first check-in is still to come. */
        header->status = STATUS_NOT_VERSIONED;
        return ARCHIVE_OK;
    }
    char expandMode[EXPAND_MODE_SIZE] = "";
    Murmur3 headHash;
    murmur3_begin(&headHash, 0);
    Expected expected = {&headHash, 0, 0, {NULL, NULL, 0, NULL}};
    if (names_default_branch(p, end)) {
        const int result =
            read_default_branch(archive, p, header, &headHash, &expected, expandMode);
        return result != ARCHIVE_OK
                   ? result
                   : set_status(archive, workingPath, header, &expected, expandMode);
    }
    if (archive->symbolCapacity > 0 && !(p = read_symbols(p, end, archive, header)))
        return failed(header, ARCHIVE_INCOMPLETE, ARCHIVE_PROBLEM_NO_SYMBOLS, 0);
    if (!(p = read_locks(p, end, header)))
        return failed(header, ARCHIVE_INCOMPLETE, ARCHIVE_PROBLEM_NO_LOCKS, 0);

    LogEntry* log = &archive->log;
    log->revision = header->head;
    log->log = log->logEnd = NULL;
    const char* headDelta = NULL;
    HeadTextSinks sinks = {&headHash, 0, NULL};
    if (!read_head_text(p, archive, header->head, expandMode, &headDelta, log, &sinks))
        return failed(header, ARCHIVE_INCOMPLETE, ARCHIVE_PROBLEM_ENDS_EARLY, 0);

    /* Where keywords matter the head text, already in memory, is read once
       more for them. */
    if (keywords_matter(sinks.sawDollar, expandMode)) {
        log->date[0] = log->author[0] = archive->state[0] = '\0';
        if (headDelta)
            read_delta_fields(headDelta, end, log, archive->state, sizeof archive->state);
        const TextSource source = {sinks.text, end, archive->loaded == archive->size, NULL};
        expected.source = source;
        prepare_keywords(archive, header, expandMode, &expected);
    }
    return set_status(archive, workingPath, header, &expected, expandMode);
}

int ReadArchiveHeader(const char* path, SymbolEntry* symbols, size_t symbolCapacity,
                      ArchiveHeader* header)
{
    memset(header, 0, sizeof *header);
    char dir[PATH_MAX], name[PATH_MAX], workingPath[PATH_MAX], archivePath[PATH_MAX];
    if (!path || !*path || !archive_working_file(path, dir, sizeof dir, name, sizeof name) ||
        strlcpy(workingPath, dir, sizeof workingPath) >= sizeof workingPath ||
        strlcat(workingPath, name, sizeof workingPath) >= sizeof workingPath) {
        header->status = STATUS_NOT_VERSIONED;
        return ARCHIVE_OK;
    }
    switch (find_archive(dir, name, archivePath, sizeof archivePath)) {
    case ARCHIVE_FOUND_NONE:
        header->status = STATUS_NOT_VERSIONED;
        return ARCHIVE_OK;
    case ARCHIVE_FOUND_UNUSABLE:
        return failed(header, ARCHIVE_CANNOT_OPEN, ARCHIVE_PROBLEM_NOT_A_FILE, 0);
    default:
        return ReadArchiveAt(workingPath, archivePath, symbols, symbolCapacity, header);
    }
}

int ReadArchiveAt(const char* workingPath, const char* archivePath, SymbolEntry* symbols,
                  size_t symbolCapacity, ArchiveHeader* header)
{
    /* Every output is set before anything is read, so that a caller's
       uninitialised header holds nothing stale, whichever way this returns. */
    memset(header, 0, sizeof *header);
    /* Non-blocking, so that a FIFO put there since cannot hang the listing. */
    const int fd = open(archivePath, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno != ENOENT)
            return failed(header, ARCHIVE_CANNOT_OPEN, ARCHIVE_PROBLEM_CANNOT_OPEN, errno);
        header->status = STATUS_NOT_VERSIONED;
        return ARCHIVE_OK;
    }

    /* A piece that ends before the head text is complete fails to parse;
       the next, larger piece is then parsed again from the start. */
    Archive archive;
    archive.symbols = symbols;
    archive.symbolCapacity = symbols ? symbolCapacity : 0;
    int result = start_archive(fd, &archive, header);
    name_archive(&archive, archivePath);
    if (result == ARCHIVE_OK) {
        do {
            if ((result = read_more(&archive)) != ARCHIVE_OK) {
                failed(header, result,
                       result == ARCHIVE_OUT_OF_MEMORY ? ARCHIVE_PROBLEM_OUT_OF_MEMORY
                                                       : ARCHIVE_PROBLEM_CANNOT_READ,
                       result == ARCHIVE_OUT_OF_MEMORY ? 0 : errno);
                break;
            }
            clear_header(header);
            result = read_archive(&archive, workingPath, header);
        } while (result != ARCHIVE_OK && result != ARCHIVE_WORKING_FILE_UNREADABLE &&
                 archive.loaded < archive.size);
    }
    release_archive(&archive);
    return result;
}

/* ---- The older revision a working file holds ------------------------------ */

/* Whether the working file holds the revision's text as co writes it
   without a lock (or with the user's, which mode kvl writes when it has
   one). The revision's text is built into archive->built. */
static int holds_revision(Archive* archive, const ArchiveTree* tree, const Revision* revision,
                          const char* workingPath, const char* expandMode)
{
    BuiltText* text = &archive->built;
    built_text_free(text);
    memset(text, 0, sizeof *text);
    if (archive_tree_build(tree, revision, text) != TREE_OK)
        return 0;
    ArchiveHeader header;
    memset(&header, 0, sizeof header);
    copy_span(header.head, sizeof header.head, revision->number.begin, revision->number.end);
    Murmur3 plain;
    murmur3_begin(&plain, 0);
    int sawDollar = 0;
    for (size_t i = 0; i < text->count; ++i) {
        murmur3_update(&plain, text->lines[i].text, text->lines[i].length);
        sawDollar = sawDollar || memchr(text->lines[i].text, '$', text->lines[i].length);
    }
    describe_revision(archive, revision, header.head);
    Expected expected = {&plain, 0, 0, {NULL, NULL, 0, text}};
    if (keywords_matter(sawDollar, expandMode))
        prepare_keywords(archive, &header, expandMode, &expected);
    return compare_working_file(workingPath, &expected, archive, &header) == WORKING_FILE_EQUAL;
}

/* A revision and its date as "YYYY/MM/DD HH:MM:SS", which orders by time
   whatever the century (the archive writes two digits before 2000). */
typedef struct DatedRevision
{
    const Revision* revision;
    char date[KEYWORD_DATE_SIZE];
} DatedRevision;

static int newer_first(const void* a, const void* b)
{
    return -strcmp(((const DatedRevision*)a)->date, ((const DatedRevision*)b)->date);
}

/* Looks among the tree's revisions, newest first, for the one the working
   file holds; the one co checks out is left out (the working file differs
   from it). */
static int find_held_revision(Archive* archive, const ArchiveTree* tree, const char* workingPath,
                              char* revision, size_t size)
{
    DatedRevision* dated = calloc(tree->count > 0 ? tree->count : 1, sizeof *dated);
    if (!dated)
        return ARCHIVE_OUT_OF_MEMORY;
    const Revision* current = archive_tree_checked_out(tree);
    size_t count = 0;
    for (size_t i = 0; i < tree->count; ++i) {
        const Revision* r = &tree->revisions[i];
        if (r == current)
            continue;
        dated[count].revision = r;
        keyword_log_date(r->date.begin, (size_t)(r->date.end - r->date.begin), dated[count].date,
                         sizeof dated[count].date);
        ++count;
    }
    qsort(dated, count, sizeof *dated, newer_first);
    char expandMode[EXPAND_MODE_SIZE] = "";
    BoundedText mode = {expandMode, EXPAND_MODE_SIZE, 0};
    append_bounded(&mode, tree->expand.begin, (size_t)(tree->expand.end - tree->expand.begin));
    for (size_t i = 0; i < count && i < HELD_REVISIONS_LOOKED_AT; ++i)
        if (holds_revision(archive, tree, dated[i].revision, workingPath, expandMode)) {
            copy_span(revision, size, dated[i].revision->number.begin,
                      dated[i].revision->number.end);
            break;
        }
    free(dated);
    return ARCHIVE_OK;
}

int ReadHeldRevision(const char* workingPath, const char* archivePath, char* revision, size_t size)
{
    if (size > 0)
        revision[0] = '\0';
    const int fd = open(archivePath, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return ARCHIVE_CANNOT_OPEN;
    Archive archive;
    ArchiveHeader header;
    memset(&header, 0, sizeof header);
    int result = start_archive(fd, &archive, &header);
    name_archive(&archive, archivePath);
    while (result == ARCHIVE_OK && archive.loaded < archive.size)
        result = read_more(&archive);
    ArchiveTree tree;
    if (result == ARCHIVE_OK) {
        const int parsed = archive_tree_parse(archive.data, archive.loaded, &tree);
        result = parsed == TREE_OK             ? ARCHIVE_OK
                 : parsed == TREE_OUT_OF_MEMORY ? ARCHIVE_OUT_OF_MEMORY
                                                : ARCHIVE_INCOMPLETE;
    }
    if (result == ARCHIVE_OK) {
        result = find_held_revision(&archive, &tree, workingPath, revision, size);
        archive_tree_free(&tree);
    }
    release_archive(&archive);
    return result;
}

/* ---- The text co checks out ----------------------------------------------- */

/* The revision's bytes as they stand, when co writes no keyword's value. */
static int write_plain(const BuiltText* built, CheckedOutText* out)
{
    size_t size = 0;
    for (size_t i = 0; i < built->count; ++i)
        size += built->lines[i].length;
    if (!(out->data = malloc(size > 0 ? size : 1)))
        return ARCHIVE_OUT_OF_MEMORY;
    for (size_t i = 0; i < built->count; ++i) {
        memcpy(out->data + out->size, built->lines[i].text, built->lines[i].length);
        out->size += built->lines[i].length;
    }
    return ARCHIVE_OK;
}

/* The lines of the built text (archive->built) written out as co writes
   them: keywords expanded for the revision's lock, unless the mode keeps
   the text as it is. RCSINIT's options are co's, not the reader's. */
static int write_checked_out(Archive* archive, const ArchiveHeader* header, const char* expandMode,
                             CheckedOutText* out)
{
    const BuiltText* built = &archive->built;
    int sawDollar = 0;
    for (size_t i = 0; i < built->count && !sawDollar; ++i)
        sawDollar = memchr(built->lines[i].text, '$', built->lines[i].length) != NULL;
    if (!sawDollar || strcmp(expandMode, "o") == 0 || strcmp(expandMode, "b") == 0)
        return write_plain(built, out);
    KeywordBytes bytes = {NULL, 0, 0, 0};
    KeywordText* text = &archive->keywords[0];
    fill_values(archive, header, expandMode);
    keyword_text_begin_writing(text, &archive->log, &archive->values[0], &bytes);
    for (size_t i = 0; i < built->count; ++i)
        keyword_text_update(text, built->lines[i].text, built->lines[i].length);
    if (bytes.failed || !keyword_text_usable(text)) {
        free(bytes.data);
        return bytes.failed ? ARCHIVE_OUT_OF_MEMORY : ARCHIVE_INCOMPLETE;
    }
    out->data = bytes.data;
    out->size = bytes.length;
    return ARCHIVE_OK;
}

/* Builds the text of the revision co checks out from the whole archive in
   memory, with the lock that revision has. */
static int build_checked_out(Archive* archive, CheckedOutText* out, ArchiveHeader* header)
{
    const char* end = archive->data + archive->loaded;
    const char* afterHead = archive->loaded > 0 ? read_head(archive->data, end, header) : NULL;
    if (!afterHead)
        return failed(header, ARCHIVE_NOT_RCS, ARCHIVE_PROBLEM_NOT_RCS, 0);
    ArchiveTree tree;
    int result = archive_tree_parse(archive->data, archive->loaded, &tree);
    if (result == TREE_OUT_OF_MEMORY)
        return failed(header, ARCHIVE_OUT_OF_MEMORY, ARCHIVE_PROBLEM_OUT_OF_MEMORY, 0);
    if (result != TREE_OK)
        return failed(header, ARCHIVE_INCOMPLETE, ARCHIVE_PROBLEM_DAMAGED, 0);
    const Revision* tip = archive_tree_checked_out(&tree);
    if (!tip) {
        archive_tree_free(&tree);
        return failed(header, ARCHIVE_INCOMPLETE, ARCHIVE_PROBLEM_REVISION_MISSING, 0);
    }
    copy_span(header->head, sizeof header->head, tip->number.begin, tip->number.end);
    strlcpy(out->revision, header->head, sizeof out->revision);
    char expandMode[EXPAND_MODE_SIZE] = "";
    BoundedText mode = {expandMode, EXPAND_MODE_SIZE, 0};
    append_bounded(&mode, tree.expand.begin, (size_t)(tree.expand.end - tree.expand.begin));
    out->binary = strcmp(expandMode, "b") == 0;
    describe_revision(archive, tip, header->head);
    result = read_locks(afterHead, end, header)
                 ? ARCHIVE_OK
                 : failed(header, ARCHIVE_INCOMPLETE, ARCHIVE_PROBLEM_NO_LOCKS, 0);
    if (result == ARCHIVE_OK) {
        const int built = archive_tree_build(&tree, tip, &archive->built);
        result = built == TREE_OK              ? write_checked_out(archive, header, expandMode, out)
                 : built == TREE_OUT_OF_MEMORY ? ARCHIVE_OUT_OF_MEMORY
                                               : ARCHIVE_INCOMPLETE;
        if (result != ARCHIVE_OK)
            failed(header, result,
                   result == ARCHIVE_OUT_OF_MEMORY ? ARCHIVE_PROBLEM_OUT_OF_MEMORY
                                                   : ARCHIVE_PROBLEM_DAMAGED,
                   0);
    }
    archive_tree_free(&tree);
    return result;
}

int ReadCheckedOutText(const char* archivePath, CheckedOutText* text)
{
    memset(text, 0, sizeof *text);
    const int fd = open(archivePath, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        text->problem = ARCHIVE_PROBLEM_CANNOT_OPEN;
        text->problemErrno = errno;
        return ARCHIVE_CANNOT_OPEN;
    }
    Archive archive;
    ArchiveHeader header;
    memset(&header, 0, sizeof header);
    int result = start_archive(fd, &archive, &header);
    name_archive(&archive, archivePath);
    while (result == ARCHIVE_OK && archive.loaded < archive.size) {
        result = read_more(&archive);
        if (result != ARCHIVE_OK)
            failed(&header, result,
                   result == ARCHIVE_OUT_OF_MEMORY ? ARCHIVE_PROBLEM_OUT_OF_MEMORY
                                                   : ARCHIVE_PROBLEM_CANNOT_READ,
                   result == ARCHIVE_OUT_OF_MEMORY ? 0 : errno);
    }
    if (result == ARCHIVE_OK)
        result = build_checked_out(&archive, text, &header);
    release_archive(&archive);
    text->problem = header.problem;
    text->problemErrno = header.problemErrno;
    return result;
}

void checked_out_text_free(CheckedOutText* text)
{
    free(text->data);
    text->data = NULL;
    text->size = 0;
}
