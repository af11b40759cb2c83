/* Reading and writing single values of an INI text file. */

#define _POSIX_C_SOURCE 200809L
#include "ini.h"

#include "replace_file.h"

#include <bsd/string.h>
#include <errno.h>
#include <limits.h>
#include <locale.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#define NUMBER_BUFFER_SIZE 64
#define MAX_KEY_WRITTEN 508
#define MAX_SECTION_WRITTEN 507

/* ---- Lines ------------------------------------------------------------------ */

typedef struct Line
{
    char text[INI_LINE_SIZE];
    size_t length; /* bytes in text, newline included */
    long offset;   /* where the line starts in the file */
} Line;

typedef struct Reader
{
    FILE* fp;
    long offset;
} Reader;

/* A piece of a line: not NUL-terminated. */
typedef struct Span
{
    const char* p;
    size_t n;
} Span;

static bool is_blank(char c)
{
    return (unsigned char)c >= 0x01 && (unsigned char)c <= 0x20;
}

/* Reads the next line, at most INI_LINE_SIZE - 1 bytes through its newline.
   Bytes are taken as they are, NUL included, so that copies are exact. */
static bool read_line(Reader* reader, Line* line)
{
    line->offset = reader->offset;
    line->length = 0;
    int c;
    while (line->length < INI_LINE_SIZE - 1 && (c = getc(reader->fp)) != EOF) {
        line->text[line->length++] = (char)c;
        if (c == '\n')
            break;
    }
    line->text[line->length] = '\0';
    reader->offset += (long)line->length;
    return line->length > 0;
}

static const char* line_end(const Line* line)
{
    return line->text + line->length;
}

static const char* first_nonblank(const Line* line)
{
    const char* p = line->text;
    while (p < line_end(line) && is_blank(*p))
        ++p;
    return p;
}

static Span trimmed(const char* begin, const char* end)
{
    while (begin < end && is_blank(*begin))
        ++begin;
    while (end > begin && is_blank(end[-1]))
        --end;
    return (Span){begin, (size_t)(end - begin)};
}

/* Any line whose first non-blank byte is '[' ends the section before it. */
static bool opens_section(const Line* line)
{
    const char* p = first_nonblank(line);
    return p < line_end(line) && *p == '[';
}

static bool is_comment(const Line* line)
{
    const char* p = first_nonblank(line);
    return p < line_end(line) && (*p == ';' || *p == '#');
}

/* A section header: '[', then the name up to the last ']' on the line. */
static bool header_name(const Line* line, Span* name)
{
    if (!opens_section(line))
        return false;
    const char* open = first_nonblank(line);
    const char* close = NULL;
    for (const char* p = open + 1; p < line_end(line); ++p)
        if (*p == ']')
            close = p;
    if (!close)
        return false;
    *name = trimmed(open + 1, close);
    return name->n > 0;
}

/* A key line: '=' separates, or ':' on a line without '='. The value runs
   from after the separator and its blanks to the end of the line. */
static bool key_line(const Line* line, Span* key, Span* value)
{
    if (is_comment(line))
        return false;
    const char* separator = memchr(line->text, '=', line->length);
    if (!separator)
        separator = memchr(line->text, ':', line->length);
    if (!separator)
        return false;
    *key = trimmed(line->text, separator);
    const char* v = separator + 1;
    while (v < line_end(line) && is_blank(*v))
        ++v;
    *value = (Span){v, (size_t)(line_end(line) - v)};
    return true;
}

static char ascii_upper(char c)
{
    return c >= 'a' && c <= 'z' ? (char)(c - 'a' + 'A') : c;
}

static bool names_equal(Span a, const char* b)
{
    if (strlen(b) != a.n)
        return false;
    for (size_t i = 0; i < a.n; ++i)
        if (ascii_upper(a.p[i]) != ascii_upper(b[i]))
            return false;
    return true;
}

static bool is_named(const char* section)
{
    return section && *section;
}

/* ---- Values ----------------------------------------------------------------- */

/* Copies n bytes into a buffer of size bytes, cut to fit; returns the length. */
static size_t copy_cut(char* out, size_t size, const char* p, size_t n)
{
    if (n >= size)
        n = size - 1;
    memcpy(out, p, n);
    out[n] = '\0';
    return n;
}

/* The stored value without its comment and trailing blanks, with enclosing
   double quotes removed and \" and "" inside them read as ". */
static size_t clean_value(Span value, char* out, size_t size)
{
    const char* p = value.p;
    const char* end = p + value.n;
    const char* q = p;
    bool quoted = false;
    while (q < end) {
        if ((q[0] == '"' || q[0] == '\\') && q + 1 < end && q[1] == '"') {
            q += 2;
            continue;
        }
        if (*q == '"')
            quoted = !quoted;
        else if (!quoted && (*q == ';' || *q == '#'))
            break;
        ++q;
    }
    Span text = trimmed(p, q);
    if (text.n < 2 || text.p[0] != '"' || text.p[text.n - 1] != '"')
        return copy_cut(out, size, text.p, text.n);

    size_t length = 0;
    const char* inner = text.p + 1;
    const char* innerEnd = text.p + text.n - 1;
    while (inner < innerEnd && length < size - 1) {
        if ((inner[0] == '\\' || inner[0] == '"') && inner + 1 < innerEnd && inner[1] == '"')
            ++inner;
        out[length++] = *inner++;
    }
    out[length] = '\0';
    return length;
}

static bool needs_quotes(const char* value)
{
    const size_t length = strlen(value);
    return length > 0 &&
           (value[0] == '"' || strpbrk(value, ";#\"") != NULL || value[length - 1] == ' ');
}

/* key=value and a newline, within INI_LINE_SIZE - 1 bytes; a quoted value
   keeps its closing quote when it is cut. Returns the line's length. */
static size_t format_key_line(const char* key, const char* value, char* out)
{
    const size_t contentLimit = INI_LINE_SIZE - 2; /* room for the newline */
    size_t n = copy_cut(out, MAX_KEY_WRITTEN + 1, key, strlen(key));
    out[n++] = '=';
    if (needs_quotes(value)) {
        if (n + 2 <= contentLimit) {
            out[n++] = '"';
            for (const char* p = value; *p; ++p) {
                const size_t needed = *p == '"' ? 2 : 1;
                if (n + needed + 1 > contentLimit)
                    break;
                if (*p == '"')
                    out[n++] = '\\';
                out[n++] = *p;
            }
            out[n++] = '"';
        }
    } else {
        for (const char* p = value; *p && n < contentLimit; ++p)
            out[n++] = *p;
    }
    out[n++] = '\n';
    out[n] = '\0';
    return n;
}

/* ---- Finding a key ------------------------------------------------------------ */

typedef struct Found
{
    Line line; /* the key's line */
    Span key;
    Span value;
    bool sectionFound;
} Found;

/* Looks for key in section, or with key null for the index-th key of the
   section. Returns whether it was found. */
static bool find_key(FILE* fp, const char* section, const char* key, int index, Found* found)
{
    Reader reader = {fp, 0};
    found->sectionFound = !is_named(section);
    while (!found->sectionFound && read_line(&reader, &found->line)) {
        Span name;
        found->sectionFound = header_name(&found->line, &name) && names_equal(name, section);
    }
    if (!found->sectionFound)
        return false;
    int count = 0;
    while (read_line(&reader, &found->line)) {
        if (opens_section(&found->line))
            return false;
        if (!key_line(&found->line, &found->key, &found->value))
            continue;
        if (key ? names_equal(found->key, key) : count++ == index)
            return true;
    }
    return false;
}

/* Runs find_key on the file; false when it cannot be opened. */
static bool find_in_file(const char* fileName, const char* section, const char* key, int index,
                         Found* found)
{
    FILE* fp = fileName ? fopen(fileName, "rb") : NULL;
    found->sectionFound = false;
    if (!fp)
        return false;
    const bool result = find_key(fp, section, key, index, found);
    fclose(fp);
    return result;
}

/* ---- Reading ------------------------------------------------------------------- */

size_t IniReadString(const char* section, const char* key, const char* deflt, char* buffer,
                     size_t bufferSize, const char* fileName)
{
    if (!key || !buffer || bufferSize < 1)
        return 0;
    Found found;
    if (find_in_file(fileName, section, key, 0, &found))
        return clean_value(found.value, buffer, bufferSize);
    return deflt ? copy_cut(buffer, bufferSize, deflt, strlen(deflt))
                 : copy_cut(buffer, bufferSize, "", 0);
}

long IniReadLong(const char* section, const char* key, long deflt, const char* fileName)
{
    char value[NUMBER_BUFFER_SIZE];
    if (IniReadString(section, key, "", value, sizeof value, fileName) == 0)
        return deflt;
    const int base = value[1] == 'x' || value[1] == 'X' ? 16 : 10;
    return strtol(value, NULL, base);
}

/* The calling thread reads and writes numbers as the C locale does until
   leave_c_numbers, whatever locale the program set: a stored "2.5" means
   2.5 also where the decimal point is a comma. Returns the locale to go
   back to, or 0 when the C locale could not be had (the numbers are then
   the program's locale's). */
static locale_t enter_c_numbers(locale_t* numbers)
{
    *numbers = newlocale(LC_NUMERIC_MASK, "C", (locale_t)0);
    return *numbers ? uselocale(*numbers) : (locale_t)0;
}

static void leave_c_numbers(locale_t previous, locale_t numbers)
{
    if (!numbers)
        return;
    uselocale(previous);
    freelocale(numbers);
}

double IniReadFloat(const char* section, const char* key, double deflt, const char* fileName)
{
    char value[NUMBER_BUFFER_SIZE];
    if (IniReadString(section, key, "", value, sizeof value, fileName) == 0)
        return deflt;
    locale_t numbers;
    const locale_t previous = enter_c_numbers(&numbers);
    const double result = strtod(value, NULL);
    leave_c_numbers(previous, numbers);
    return result;
}

bool IniReadBool(const char* section, const char* key, bool deflt, const char* fileName)
{
    char value[NUMBER_BUFFER_SIZE];
    IniReadString(section, key, "", value, sizeof value, fileName);
    switch (ascii_upper(value[0])) {
    case '1':
    case 'T':
    case 'Y':
        return true;
    case '0':
    case 'F':
    case 'N':
        return false;
    default:
        return deflt;
    }
}

size_t IniSectionName(int index, char* buffer, size_t bufferSize, const char* fileName)
{
    if (!buffer || bufferSize < 1)
        return 0;
    buffer[0] = '\0';
    FILE* fp = fileName ? fopen(fileName, "rb") : NULL;
    if (!fp)
        return 0;
    Reader reader = {fp, 0};
    Line line;
    Span name;
    size_t length = 0;
    int count = 0;
    while (read_line(&reader, &line)) {
        if (header_name(&line, &name) && count++ == index) {
            length = copy_cut(buffer, bufferSize, name.p, name.n);
            break;
        }
    }
    fclose(fp);
    return length;
}

size_t IniKeyName(const char* section, int index, char* buffer, size_t bufferSize,
                  const char* fileName)
{
    if (!buffer || bufferSize < 1)
        return 0;
    Found found;
    if (!find_in_file(fileName, section, NULL, index, &found)) {
        buffer[0] = '\0';
        return 0;
    }
    return copy_cut(buffer, bufferSize, found.key.p, found.key.n);
}

bool IniHasSection(const char* section, const char* fileName)
{
    Found found;
    return find_in_file(fileName, section, NULL, 0, &found);
}

bool IniHasKey(const char* section, const char* key, const char* fileName)
{
    Found found;
    return key && find_in_file(fileName, section, key, 0, &found);
}

bool IniBrowse(IniBrowseCallback callback, void* userData, const char* fileName)
{
    FILE* fp = callback && fileName ? fopen(fileName, "rb") : NULL;
    if (!fp)
        return false;
    Reader reader = {fp, 0};
    Line line;
    char section[INI_LINE_SIZE] = "";
    char shared[INI_LINE_SIZE];
    while (read_line(&reader, &line)) {
        Span name, key, value;
        if (header_name(&line, &name)) {
            copy_cut(section, sizeof section, name.p, name.n);
            continue;
        }
        if (opens_section(&line))
            section[0] = '\0';
        else if (key_line(&line, &key, &value)) {
            /* Each text is cut so that the ones after it keep at least
               their terminating NUL. */
            const size_t sectionLength =
                copy_cut(shared, sizeof shared - 2, section, strlen(section));
            char* keyText = shared + sectionLength + 1;
            const size_t keyRoom = (size_t)(shared + sizeof shared - keyText);
            const size_t keyLength = copy_cut(keyText, keyRoom - 1, key.p, key.n);
            char* valueText = keyText + keyLength + 1;
            clean_value(value, valueText, (size_t)(shared + sizeof shared - valueText));
            if (!callback(shared, keyText, valueText, userData))
                break;
        }
    }
    fclose(fp);
    return true;
}

/* ---- Writing -------------------------------------------------------------------- */

static bool has_line_break(const char* text)
{
    return text && strpbrk(text, "\r\n") != NULL;
}

/* The copy being written, and whether everything written so far went well. */
typedef struct Writer
{
    FILE* out;
    bool ok;
    size_t written;
    char last;
} Writer;

static void put(Writer* writer, const char* text, size_t length)
{
    if (length == 0)
        return;
    writer->ok = writer->ok && fwrite(text, 1, length, writer->out) == length;
    writer->written += length;
    writer->last = text[length - 1];
}

static void put_missing_newline(Writer* writer)
{
    if (writer->written > 0 && writer->last != '\n')
        put(writer, "\n", 1);
}

static void put_header(Writer* writer, const char* section)
{
    char header[INI_LINE_SIZE];
    size_t n = 0;
    header[n++] = '[';
    n += copy_cut(header + n, MAX_SECTION_WRITTEN + 1, section, strlen(section));
    header[n++] = ']';
    header[n++] = '\n';
    put(writer, header, n);
}

/*
 * Copies the file (in may be null: an empty file) to out with the change
 * made: the key line set or dropped, or the section dropped.
 */
static void copy_with_change(FILE* in, Writer* writer, const char* section, const char* key,
                             const char* keyLine, size_t keyLineLength)
{
    enum
    {
        BEFORE_SECTION,
        IN_SECTION,
        AFTER_SECTION
    } place = is_named(section) ? BEFORE_SECTION : IN_SECTION;
    const bool deletingSection = key == NULL;
    bool changed = false;
    Reader reader = {in, 0};
    Line line;
    while (in && read_line(&reader, &line)) {
        Span name, lineKey, value;
        if (place == BEFORE_SECTION && header_name(&line, &name) && names_equal(name, section)) {
            place = IN_SECTION;
            if (deletingSection)
                continue;
        } else if (place == IN_SECTION && opens_section(&line)) {
            place = AFTER_SECTION;
            if (!changed && keyLine)
                put(writer, keyLine, keyLineLength);
            changed = true;
        } else if (place == IN_SECTION &&
                   (deletingSection ||
                    (!changed && key_line(&line, &lineKey, &value) && names_equal(lineKey, key)))) {
            if (!deletingSection) {
                changed = true;
                if (keyLine)
                    put(writer, keyLine, keyLineLength);
            }
            continue;
        }
        put(writer, line.text, line.length);
    }
    if (in && ferror(in))
        writer->ok = false;
    if (changed || !keyLine)
        return;
    put_missing_newline(writer);
    if (place == BEFORE_SECTION)
        put_header(writer, section);
    put(writer, keyLine, keyLineLength);
}

/*
 * Writes the changed file to a replacement of the file, which therefore
 * always holds either the old or the new content.
 */
static bool rewrite(FILE* in, const char* section, const char* key, const char* value,
                    const char* fileName)
{
    char keyLine[INI_LINE_SIZE];
    const size_t keyLineLength = key && value ? format_key_line(key, value, keyLine) : 0;
    FileReplacement replacement;
    if (!file_replacement_begin(&replacement, fileName))
        return false;
    Writer writer = {replacement.out, true, 0, '\0'};
    copy_with_change(in, &writer, section, key, keyLineLength ? keyLine : NULL, keyLineLength);
    replacement.ok = writer.ok;
    return file_replacement_commit(&replacement);
}

static bool overwrite_in_place(const char* fileName, long offset, const char* line, size_t length)
{
    FILE* fp = fopen(fileName, "r+b");
    if (!fp)
        return false;
    bool ok = fseek(fp, offset, SEEK_SET) == 0 && fwrite(line, 1, length, fp) == length;
    ok = fflush(fp) == 0 && ok;
    return fclose(fp) == 0 && ok;
}

bool IniWriteString(const char* section, const char* key, const char* value, const char* fileName)
{
    if (!fileName || has_line_break(section) || has_line_break(key) || has_line_break(value))
        return false;
    FILE* in = fopen(fileName, "rb");
    if (!in) {
        if (errno != ENOENT)
            return false;
        return !key || !value || rewrite(NULL, section, key, value, fileName);
    }

    Found found;
    const bool keyFound = find_key(in, section, key, 0, &found);
    bool done = false, result = true;
    if (!key) {
        done = !found.sectionFound;
    } else if (!value) {
        done = !keyFound;
    } else if (keyFound) {
        char stored[INI_LINE_SIZE];
        char newLine[INI_LINE_SIZE];
        const size_t newLength = format_key_line(key, value, newLine);
        clean_value(found.value, stored, sizeof stored);
        if (strcmp(stored, value) == 0) {
            done = true;
        } else if (newLength == found.line.length && found.line.text[newLength - 1] == '\n') {
            done = true;
            result = overwrite_in_place(fileName, found.line.offset, newLine, newLength);
        }
    }
    if (!done) {
        rewind(in);
        result = rewrite(in, section, key, value, fileName);
    }
    fclose(in);
    return result;
}

/* Reads the whole of an open file into memory; *text is null for an empty
   file. False when it cannot be read or held. */
static bool read_whole(FILE* in, char** text, size_t* size)
{
    *text = NULL;
    *size = 0;
    FILE* copy = open_memstream(text, size);
    if (!copy)
        return false;
    char chunk[INI_LINE_SIZE];
    size_t n;
    bool ok = true;
    while (ok && (n = fread(chunk, 1, sizeof chunk, in)) > 0)
        ok = fwrite(chunk, 1, n, copy) == n;
    ok = !ferror(in) && fclose(copy) == 0 && ok;
    if (!ok || *size == 0) {
        free(*text);
        *text = NULL;
    }
    return ok;
}

/* Whether the text holds the change already: the key with that value. */
static bool holds_value(const char* text, size_t size, const IniChange* change)
{
    if (!text || !change->key || !change->value)
        return false;
    FILE* in = fmemopen((void*)text, size, "rb");
    if (!in)
        return false;
    Found found;
    bool holds = find_key(in, change->section, change->key, 0, &found);
    if (holds) {
        char stored[INI_LINE_SIZE];
        clean_value(found.value, stored, sizeof stored);
        holds = strcmp(stored, change->value) == 0;
    }
    fclose(in);
    return holds;
}

/* Makes one change to the text in memory, as IniWriteString makes it to a
   file; the old text is released. False when memory runs out. */
static bool change_in_memory(char** text, size_t* size, const IniChange* change)
{
    if (holds_value(*text, *size, change))
        return true;
    char keyLine[INI_LINE_SIZE];
    const size_t keyLineLength =
        change->key && change->value ? format_key_line(change->key, change->value, keyLine) : 0;
    FILE* in = *text ? fmemopen(*text, *size, "rb") : NULL;
    char* changed = NULL;
    size_t changedSize = 0;
    FILE* out = open_memstream(&changed, &changedSize);
    bool ok = out && (in || !*text);
    if (ok) {
        Writer writer = {out, true, 0, '\0'};
        copy_with_change(in, &writer, change->section, change->key, keyLineLength ? keyLine : NULL,
                         keyLineLength);
        ok = writer.ok;
    }
    if (in)
        fclose(in);
    ok = out && fclose(out) == 0 && ok;
    free(*text);
    *text = ok && changedSize > 0 ? changed : NULL;
    *size = ok ? changedSize : 0;
    if (!*text)
        free(changed);
    return ok;
}

bool IniWriteChanges(const IniChange* changes, size_t count, const char* fileName)
{
    if (!fileName || (count > 0 && !changes))
        return false;
    for (size_t i = 0; i < count; ++i)
        if (has_line_break(changes[i].section) || has_line_break(changes[i].key) ||
            has_line_break(changes[i].value))
            return false;
    FILE* in = fopen(fileName, "rb");
    if (!in && errno != ENOENT)
        return false;
    char* original = NULL;
    size_t originalSize = 0;
    bool ok = !in || read_whole(in, &original, &originalSize);
    if (in)
        fclose(in);

    char* text = NULL;
    size_t size = 0;
    if (ok && originalSize > 0) {
        text = malloc(originalSize);
        ok = text != NULL;
        if (ok)
            memcpy(text, original, originalSize);
        size = ok ? originalSize : 0;
    }
    for (size_t i = 0; ok && i < count; ++i)
        ok = change_in_memory(&text, &size, &changes[i]);
    /* As with one value: what is stored already is not written again, and
       no file is made for nothing. */
    const bool same = size == originalSize && (size == 0 || memcmp(text, original, size) == 0);
    if (ok && !same)
        ok = replace_file(fileName, text, size);
    free(text);
    free(original);
    return ok;
}

bool IniWriteLong(const char* section, const char* key, long value, const char* fileName)
{
    char digits[NUMBER_BUFFER_SIZE];
    size_t n = 0;
    /* Digits from the least significant end, each taken from a value kept
       negative, so that LONG_MIN needs no negation that would overflow. */
    long rest = value < 0 ? value : -value;
    do {
        digits[n++] = (char)('0' - rest % 10);
        rest /= 10;
    } while (rest != 0);
    if (value < 0)
        digits[n++] = '-';
    for (size_t i = 0; i < n / 2; ++i) {
        const char swap = digits[i];
        digits[i] = digits[n - 1 - i];
        digits[n - 1 - i] = swap;
    }
    digits[n] = '\0';
    return IniWriteString(section, key, digits, fileName);
}

bool IniWriteFloat(const char* section, const char* key, double value, const char* fileName)
{
    char text[NUMBER_BUFFER_SIZE * 8];
    locale_t numbers;
    const locale_t previous = enter_c_numbers(&numbers);
    snprintf(text, sizeof text, "%f", value);
    leave_c_numbers(previous, numbers);
    return IniWriteString(section, key, text, fileName);
}
