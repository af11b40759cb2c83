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
// is, else Latin-1.
wxString ShownText(const std::string& bytes);

#endif
