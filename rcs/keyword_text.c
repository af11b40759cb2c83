/* RCS keywords in a text: hashing it with their values as co writes them,
   or left out, for comparing a working file with its archive; and writing
   a revision's text out as co writes it. */

#include "keyword_text.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum
{
    TEXT_PLAIN,
    TEXT_NAME,  /* after a '$', reading letters */
    TEXT_VALUE, /* after "$Name:", up to the closing '$' */
};

static const char* const keyword_names[] = {"Author",   "Date",   "Header", "Id",
                                            "Locker",   "Log",    "Name",   "RCSfile",
                                            "Revision", "Source", "State"};

int keyword_is_name(const char* name, size_t length)
{
    for (size_t i = 0; i < sizeof keyword_names / sizeof keyword_names[0]; ++i)
        if (strlen(keyword_names[i]) == length && memcmp(keyword_names[i], name, length) == 0)
            return 1;
    return 0;
}

static int is_letter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

static int is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r';
}

/* Appends to the written bytes, doubling their room as they grow; once
   room cannot be had the bytes are marked failed and no more are kept. */
static void append_bytes(KeywordBytes* bytes, const char* data, size_t length)
{
    if (bytes->failed || length == 0)
        return;
    if (length > bytes->capacity - bytes->length) {
        size_t capacity = bytes->capacity > 0 ? bytes->capacity : 4096;
        while (capacity - bytes->length < length) {
            if (capacity > ((size_t)-1) / 2) {
                bytes->failed = 1;
                return;
            }
            capacity *= 2;
        }
        char* grown = realloc(bytes->data, capacity);
        if (!grown) {
            bytes->failed = 1;
            return;
        }
        bytes->data = grown;
        bytes->capacity = capacity;
    }
    memcpy(bytes->data + bytes->length, data, length);
    bytes->length += length;
}

/* The text as normalised goes into its hash, and into its bytes when they
   are written out. */
static void emit(KeywordText* text, const char* data, size_t length)
{
    murmur3_update(&text->hash, data, length);
    if (text->bytes)
        append_bytes(text->bytes, data, length);
}

static void emit_string(KeywordText* text, const char* string)
{
    emit(text, string, strlen(string));
}

/* Where a '$' may open a keyword: the text is taken back there once the
   keyword is complete, to be written as it is expanded. */
static void mark_dollar(KeywordText* text)
{
    text->atDollar = text->hash;
    text->bytesAtDollar = text->bytes ? text->bytes->length : 0;
}

static void back_to_dollar(KeywordText* text)
{
    text->hash = text->atDollar;
    if (text->bytes && !text->bytes->failed)
        text->bytes->length = text->bytesAtDollar;
}

/* Keeps bytes as part of the current line, as the archive stores it. */
static void keep_in_line(KeywordText* text, const char* data, size_t length)
{
    /* Only a revision's text (with a log entry to insert) uses the line. */
    if (!text->log)
        return;
    const size_t room = sizeof text->leader - text->leaderLength;
    if (length > room) {
        text->leaderOverflow = 1;
        length = room;
    }
    memcpy(text->leader + text->leaderLength, data, length);
    text->leaderLength += length;
}

/* Hashes bytes that stand as they are, and keeps the line's beginning. */
static void take_plain(KeywordText* text, const char* data, size_t length)
{
    emit(text, data, length);
    keep_in_line(text, data, length);
}

static void start_line(KeywordText* text)
{
    text->leaderLength = 0;
    text->leaderOverflow = 0;
}

/* The leader of the inserted lines: co turns a C or Pascal comment opener
   before "$Log" into " *", keeping its indentation. */
static size_t entry_leader(const KeywordText* text, char* out)
{
    const size_t length = text->leaderAtDollar;
    memcpy(out, text->leader, length);
    size_t first = 0;
    while (first < length && is_blank(out[first]))
        ++first;
    if (first + 1 < length && out[first + 1] == '*' && (out[first] == '/' || out[first] == '('))
        out[first] = ' ';
    return length;
}

static size_t without_trailing_blanks(const char* text, size_t length)
{
    while (length > 0 && is_blank(text[length - 1]))
        --length;
    return length;
}

/* Emits the log message's lines, each behind the leader (only its
   non-blank part on an empty line), unescaping "@@". */
static void emit_log_lines(KeywordText* text, const LogEntry* log, const char* leader,
                           size_t length)
{
    const size_t trimmed = without_trailing_blanks(leader, length);
    const char* p = log->log;
    const char* end = log->logEnd;
    while (p && p < end) {
        const char* lineEnd = memchr(p, '\n', (size_t)(end - p));
        if (!lineEnd)
            lineEnd = end;
        emit(text, leader, lineEnd > p ? length : trimmed);
        while (p < lineEnd) {
            const char* at = memchr(p, '@', (size_t)(lineEnd - p));
            const char* stop = at ? at + 1 : lineEnd;
            emit(text, p, (size_t)(stop - p));
            p = stop;
            if (at && p < lineEnd && *p == '@')
                ++p;
        }
        emit(text, "\n", 1);
        p = lineEnd + 1;
    }
}

/* What co writes below a "$Log$" line, up to the text that followed the
   keyword on its line. */
static void insert_log_entry(KeywordText* text)
{
    if (text->leaderOverflow) {
        text->failed = 1;
        return;
    }
    char leader[KEYWORD_LEADER_SIZE];
    const size_t length = entry_leader(text, leader);
    const LogEntry* log = text->log;
    emit(text, "\n", 1);
    emit(text, leader, length);
    emit_string(text, "Revision ");
    emit_string(text, log->revision);
    emit_string(text, "  ");
    emit_string(text, log->date);
    emit_string(text, "  ");
    emit_string(text, log->author);
    emit(text, "\n", 1);
    emit_log_lines(text, log, leader, length);
    emit(text, leader, without_trailing_blanks(leader, length));
}

static int name_is(const KeywordText* text, const char* name)
{
    return text->nameLength == strlen(name) && memcmp(text->name, name, text->nameLength) == 0;
}

/* The value co writes for the keyword being completed, into out (of
   KEYWORD_VALUE_SIZE bytes); the identification of $Id$ and $Header$
   ends with the locker when there is one. */
static void keyword_value(KeywordText* text, char* out)
{
    const KeywordValues* v = text->values;
    const char* single = "";
    if (name_is(text, "Author"))
        single = v->author;
    else if (name_is(text, "Date"))
        single = v->date;
    else if (name_is(text, "Locker"))
        single = v->locker;
    else if (name_is(text, "Log") || name_is(text, "RCSfile"))
        single = v->rcsFile;
    else if (name_is(text, "Revision"))
        single = v->revision;
    else if (name_is(text, "Source"))
        single = v->source;
    else if (name_is(text, "State"))
        single = v->state;
    if (name_is(text, "Locker"))
        text->lockerWritten = 1;
    if (!name_is(text, "Id") && !name_is(text, "Header")) {
        snprintf(out, KEYWORD_VALUE_SIZE, "%s", single);
        return;
    }
    text->lockerWritten = 1;
    snprintf(out, KEYWORD_VALUE_SIZE, "%s %s %s %s %s%s%s",
             name_is(text, "Id") ? v->rcsFile : v->source, v->revision, v->date, v->author,
             v->state, *v->locker ? " " : "", v->locker);
}

/* Writes the keyword as co does in the values' form; $Name$ goes without
   its value into a hash (co writes one only for co -r TAG) and as co
   writes it without a tag into written bytes. The line as read
   keeps the keyword as the archive stores it: co puts what stands before
   "$Log" on its line in the archive, not expanded, before each line of the
   log entry. */
static void expand_keyword(KeywordText* text)
{
    const int form = text->values->form;
    if (form == KEYWORD_FORM_K || (name_is(text, "Name") && !text->bytes)) {
        if (form == KEYWORD_FORM_V)
            return;
        emit_string(text, "$");
        emit(text, text->name, text->nameLength);
        emit_string(text, "$");
        return;
    }
    char value[KEYWORD_VALUE_SIZE];
    keyword_value(text, value);
    if (form == KEYWORD_FORM_KV) {
        emit_string(text, "$");
        emit(text, text->name, text->nameLength);
        emit_string(text, ": ");
    }
    emit_string(text, value);
    if (form == KEYWORD_FORM_KV)
        emit_string(text, " $");
}

/* A keyword is complete. Expanding, it is written as co writes it; exact,
   it stays as it is unless it is $Name$; otherwise its value goes and
   "$Name$" stays. */
static void complete_keyword(KeywordText* text)
{
    text->state = TEXT_PLAIN;
    if (text->exact && !name_is(text, "Name")) {
        take_plain(text, "$", 1);
        return;
    }
    keep_in_line(text, "$", 1);
    back_to_dollar(text);
    if (text->values) {
        expand_keyword(text);
    } else {
        emit(text, "$", 1);
        emit(text, text->name, text->nameLength);
        emit(text, "$", 1);
    }
    if (text->log && name_is(text, "Log"))
        insert_log_entry(text);
}

void keyword_text_begin(KeywordText* text, const LogEntry* log)
{
    memset(text, 0, sizeof *text);
    murmur3_begin(&text->hash, 0);
    text->state = TEXT_PLAIN;
    text->log = log;
}

void keyword_text_begin_expanding(KeywordText* text, const LogEntry* log,
                                  const KeywordValues* values)
{
    keyword_text_begin(text, log);
    text->values = values;
}

void keyword_text_begin_writing(KeywordText* text, const LogEntry* log, const KeywordValues* values,
                                KeywordBytes* bytes)
{
    keyword_text_begin_expanding(text, log, values);
    text->bytes = bytes;
}

void keyword_text_begin_exact(KeywordText* text)
{
    keyword_text_begin(text, NULL);
    text->exact = 1;
}

/* Takes the bytes up to the next '$' or line break as they are; returns
   where it stopped. */
static const char* take_run(KeywordText* text, const char* p, const char* end)
{
    const char* lineEnd = memchr(p, '\n', (size_t)(end - p));
    const char* stop = lineEnd ? lineEnd : end;
    const char* dollar = memchr(p, '$', (size_t)(stop - p));
    if (dollar)
        stop = dollar;
    take_plain(text, p, (size_t)(stop - p));
    return stop;
}

/* Plain text up to the next '$' or line break. */
static const char* feed_plain(KeywordText* text, const char* p, const char* end)
{
    const char* stop = take_run(text, p, end);
    if (stop == end)
        return stop;
    if (*stop == '\n') {
        take_plain(text, stop, 1);
        start_line(text);
        return stop + 1;
    }
    mark_dollar(text);
    text->leaderAtDollar = text->leaderLength;
    take_plain(text, stop, 1);
    text->nameLength = 0;
    text->state = TEXT_NAME;
    return stop + 1;
}

/* One character of a keyword's name, or what ends it. A character that
   ends no keyword is read again as plain text. */
static const char* feed_name(KeywordText* text, const char* p)
{
    const char c = *p;
    if (is_letter(c) && text->nameLength + 1 < sizeof text->name) {
        text->name[text->nameLength++] = c;
        take_plain(text, p, 1);
        return p + 1;
    }
    text->state = TEXT_PLAIN;
    if ((c == '$' || c == ':') && keyword_is_name(text->name, text->nameLength)) {
        if (c == '$') {
            complete_keyword(text);
            return p + 1;
        }
        take_plain(text, p, 1);
        text->state = TEXT_VALUE;
        return p + 1;
    }
    return p;
}

/* A keyword left open at the end of its line: plain text in a working
   file. co drops its "$Name:" and keeps the rest of the line, so a
   revision's text (the one with a log entry to insert) does the same. */
static void end_open_keyword(KeywordText* text)
{
    text->state = TEXT_PLAIN;
    if (!text->log)
        return;
    if (text->leaderOverflow) {
        text->failed = 1;
        return;
    }
    const size_t valueStart = text->leaderAtDollar + 1 + text->nameLength + 1;
    back_to_dollar(text);
    emit(text, text->leader + valueStart, text->leaderLength - valueStart);
}

/* A keyword's value up to its closing '$' on the same line. */
static const char* feed_value(KeywordText* text, const char* p, const char* end)
{
    const char* stop = take_run(text, p, end);
    if (stop == end)
        return stop;
    if (*stop == '$') {
        complete_keyword(text);
        return stop + 1;
    }
    end_open_keyword(text);
    return stop;
}

void keyword_text_update(KeywordText* text, const char* data, size_t length)
{
    const char* p = data;
    const char* end = data ? data + length : data;
    while (p < end) {
        if (text->state == TEXT_PLAIN)
            p = feed_plain(text, p, end);
        else if (text->state == TEXT_NAME)
            p = feed_name(text, p);
        else
            p = feed_value(text, p, end);
    }
}

int keyword_text_usable(const KeywordText* text)
{
    return !text->failed;
}

int keyword_date_fields(const char* date, size_t length, int field[6])
{
    int count = 0;
    size_t i = 0;
    while (count < 6 && i < length) {
        int value = 0;
        size_t digits = 0;
        while (i < length && date[i] >= '0' && date[i] <= '9' && digits < 5) {
            value = value * 10 + (date[i] - '0');
            ++i;
            ++digits;
        }
        if (digits == 0)
            return 0;
        field[count++] = value;
        if (i < length && date[i] == '.')
            ++i;
        else
            break;
    }
    if (count != 6 || i != length)
        return 0;
    if (field[0] < 100)
        field[0] += 1900;
    return 1;
}

int keyword_log_date(const char* date, size_t length, char* out, size_t out_size)
{
    int field[6];
    if (out_size > 0)
        out[0] = '\0';
    if (out_size < KEYWORD_DATE_SIZE || !keyword_date_fields(date, length, field))
        return 0;
    snprintf(out, out_size, "%04d/%02d/%02d %02d:%02d:%02d", field[0] % 10000, field[1] % 100,
             field[2] % 100, field[3] % 100, field[4] % 100, field[5] % 100);
    return 1;
}
