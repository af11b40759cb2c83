// Where text crosses between wide strings and bytes.

#ifndef KESTROW_RCS_TEXTBYTES_H
#define KESTROW_RCS_TEXTBYTES_H

#include <wx/string.h>

#include <cstddef>
#include <string>

// Where text crosses between the program's wide strings and bytes: paths
// and archive texts go to the archive reader and the system as bytes in the
// file-name encoding and come back the same way; the texts of files and
// archives are shown as UTF-8 where they are, else as Latin-1.

// A text that the encoding cannot express gives an empty byte string.
wxCharBuffer ToBytes(const wxString& text);
wxString FromBytes(const char* bytes);

// Whether the bytes are valid UTF-8 (an empty text is).
bool IsUtf8(const char* data, size_t size);
// Whether every byte is ASCII (as in an empty text): such bytes read the
// same in any encoding the tools and files use.
bool IsAscii(const char* data, size_t size);
// ASCII bytes as text, a character per byte.
wxString AsciiText(const char* data, size_t size);

// The bytes as text: decoded as UTF-8 when utf8 is set, else a character
// per byte (Latin-1), so that no byte is lost either way.
std::wstring DecodeText(const char* data, size_t size, bool utf8);

// A text of a file or an archive as the windows show it: UTF-8 where it
// is, else Latin-1, its control characters written visibly (VisibleText).
wxString ShownText(const std::string& bytes);

// Whether a character would change how the text around it shows instead of
// showing itself: a C0 control but the tab and the line feed, DEL, a C1
// control, or a bidirectional embedding, override or isolate (U+202A to
// U+202E, U+2066 to U+2069).
bool IsHiddenControl(char32_t character);

// The text as the windows show what a file, an archive or another machine
// named or said: each hidden control character (IsHiddenControl) written
// as its escape, \x and two hex digits up to U+00FF (\x1b, \x9b), else \u
// and four (\u202e), so that an escape sequence, a carriage return or a
// right-to-left override shows as what it is instead of changing the text
// around it. Tabs and line breaks stay; so does every other character.
wxString VisibleText(const wxString& text);

// The bytes as a terminal is to show them, escaped as VisibleText escapes:
// the UTF-8 sequence of a hidden control character, and a byte below 0x20
// (but the tab and the line feed), DEL or a byte from 0x80 to 0x9F that
// begins no UTF-8 sequence, is written as its escape; every other byte
// stays as it is.
std::string VisibleBytes(const std::string& bytes);

#endif
