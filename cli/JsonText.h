// Writing names and texts as JSON strings, any bytes included.

#ifndef KESTROW_CLI_JSONTEXT_H
#define KESTROW_CLI_JSONTEXT_H

#include <string>
#include <string_view>

// Appends bytes to out as a JSON string, quotes included. Valid UTF-8 is
// written as it is, with '"', '\\' and the control characters escaped; a
// byte that is not part of valid UTF-8 (a stray or cut sequence, an
// overlong form, a surrogate, beyond U+10FFFF) is written as the escape
// \udc80 to \udcff, the byte plus 0xDC00, so that a reader that decodes
// the string and encodes it back with surrogate escapes gets every byte.
void AppendJsonString(std::string& out, std::string_view bytes);

// How many bytes the valid UTF-8 sequence at the start of bytes takes
// (1 to 4), or 0 when it is not one; bytes is not empty.
size_t Utf8SequenceLength(std::string_view bytes);

#endif
