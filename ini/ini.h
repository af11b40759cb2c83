/* Reading and writing single values of an INI text file. */

#ifndef KESTROW_INI_INI_H
#define KESTROW_INI_INI_H

/*
 * Reading and writing single values in an INI text file.
 *
 * No model of the file is kept: every call opens the file, scans it line by
 * line and closes it again. Lines are seen through a 512-byte buffer: at most
 * 511 bytes of a line, newline included, form one line and the rest of a
 * longer line is read as a further line. Section and key names compare
 * without regard to ASCII letter case. Keys before the first section header
 * belong to the unnamed section, addressed by a null or empty section name.
 * Values may end in a ';' or '#' comment and may be enclosed in double
 * quotes, inside which \" and "" each stand for one ". All texts are
 * NUL-terminated byte strings (UTF-8 passes through unchanged); every buffer
 * size counts the terminating NUL.
 */

#include <stdbool.h>
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Bytes of the line buffer: a line holds at most INI_LINE_SIZE - 1 bytes. */
#define INI_LINE_SIZE 512

/*
 * Copies the value of key in section into buffer (bufferSize bytes), cut to
 * fit. When the key or the file is missing, copies deflt instead (an empty
 * text when deflt is null). Returns the length of the text placed in buffer;
 * returns 0 and touches nothing when key or buffer is null or bufferSize is 0.
 */
size_t IniReadString(const char* section, const char* key, const char* deflt, char* buffer,
                     size_t bufferSize, const char* fileName);

/*
 * The value parsed as a long: in base 16 when its second character is x or X
 * (0x1F), else in base 10; parsing stops at the first character that does
 * not fit. deflt when key is null or the key is missing or empty.
 */
long IniReadLong(const char* section, const char* key, long deflt, const char* fileName);

/* The value parsed as a floating-point number, with a '.' as the decimal
   point whatever the program's locale; deflt when key is null or the key is
   missing or empty. */
double IniReadFloat(const char* section, const char* key, double deflt, const char* fileName);

/* True when the value's first character is 1, T or Y, false when it is 0, F
   or N (either letter case); deflt for anything else, a missing key or a null
   key. */
bool IniReadBool(const char* section, const char* key, bool deflt, const char* fileName);

/* Copies the name of the index-th section header (from 0) into buffer and
   returns its length; an empty text and 0 when there is no such section. */
size_t IniSectionName(int index, char* buffer, size_t bufferSize, const char* fileName);

/* Copies the name of the index-th key of section (from 0) into buffer and
   returns its length; an empty text and 0 when there is no such key. */
size_t IniKeyName(const char* section, int index, char* buffer, size_t bufferSize,
                  const char* fileName);

/* True when section exists and holds at least one key. */
bool IniHasSection(const char* section, const char* fileName);

/* True when key exists in section. */
bool IniHasKey(const char* section, const char* key, const char* fileName);

/*
 * Called by IniBrowse for each key in file order with its section ("" for
 * the unnamed one), key and cleaned value; the three texts share one buffer
 * of INI_LINE_SIZE bytes and are valid during the call only. Return false to
 * stop the walk.
 */
typedef bool (*IniBrowseCallback)(const char* section, const char* key, const char* value,
                                  void* userData);

/* Calls callback for every key of the file. Returns false only when callback
   is null or the file cannot be opened. */
bool IniBrowse(IniBrowseCallback callback, void* userData, const char* fileName);

/*
 * Sets key in section to value, creating the file, section or key as needed.
 * A null value deletes the key; a null key deletes the whole section.
 * Writing the value already stored changes nothing on disk; a new line of the
 * same length as the old one is overwritten in place; any other change
 * rewrites the file through a temporary file (the file name with its last
 * character replaced by '~') that replaces the file only once it is
 * completely written and flushed to the disk, with the file's permission
 * bits (replace_file.h). Returns false, leaving the file as it was, when a file
 * cannot be created, written or opened for update, and when section, key or
 * value holds a CR or LF (which would write lines of its own).
 */
bool IniWriteString(const char* section, const char* key, const char* value, const char* fileName);

/* One change of IniWriteChanges: as the arguments of IniWriteString. */
typedef struct IniChange
{
    const char* section;
    const char* key;
    const char* value;
} IniChange;

/*
 * Makes the count changes in their order, each as IniWriteString would make
 * it, and writes the file once, through the same temporary file; when the
 * changes leave the file as it was, nothing is written. Returns false,
 * leaving the file as it was, when it cannot be read or written, when
 * memory runs out, and when any change holds a CR or LF.
 */
bool IniWriteChanges(const IniChange* changes, size_t count, const char* fileName);

/* Writes value in plain decimal digits, with a leading '-' when negative,
   through IniWriteString. */
bool IniWriteLong(const char* section, const char* key, long value, const char* fileName);

/* Writes value formatted with "%f" as the C locale formats it (a '.' as the
   decimal point) through IniWriteString. */
bool IniWriteFloat(const char* section, const char* key, double value, const char* fileName);

#ifdef __cplusplus
}
#endif

#endif
