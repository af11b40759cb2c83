// The byte and text boundary: file names in the file-name encoding, file
// contents as UTF-8 or Latin-1.

#include "TextBytes.h"

#include <algorithm>
#include <cstdio>

// Converts names through the file-name encoding and contents through UTF-8 or Latin-1, with
// ShownText letting IsUtf8 choose how DecodeText reads them.
wxCharBuffer ToBytes(const wxString& text)
{
    wxCharBuffer bytes = text.fn_str();
    return bytes.data() ? bytes : wxCharBuffer("");
}

wxString FromBytes(const char* bytes)
{
    return wxString(bytes, *wxConvFileName);
}

bool IsUtf8(const char* data, size_t size)
{
    // FromUTF8 returns an empty string for invalid bytes, so empty input has to be accepted
    // beforehand.
    return size == 0 || !wxString::FromUTF8(data, size).empty();
}

bool IsAscii(const char* data, size_t size)
{
    for (size_t i = 0; i < size; ++i)
        if (static_cast<unsigned char>(data[i]) >= 0x80)
            return false;
    return true;
}

// Widened into a wide string, which the toolkit's string copies: faster
// than the toolkit's own reading of ASCII, which a long log's thousands of
// lines feel.
wxString AsciiText(const char* data, size_t size)
{
    return wxString(std::wstring(data, data + size));
}

std::wstring DecodeText(const char* data, size_t size, bool utf8)
{
    std::wstring text;
    if (utf8 && !IsAscii(data, size))
        return wxString::FromUTF8(data, size).ToStdWstring();
    text.reserve(size);
    for (size_t i = 0; i < size; ++i)
        text += static_cast<wchar_t>(static_cast<unsigned char>(data[i]));
    return text;
}

// ASCII, as most text is, reads the same either way.
wxString ShownText(const std::string& bytes)
{
    if (IsAscii(bytes.data(), bytes.size()))
        return VisibleText(AsciiText(bytes.data(), bytes.size()));
    return VisibleText(
        wxString(DecodeText(bytes.data(), bytes.size(), IsUtf8(bytes.data(), bytes.size()))));
}

bool IsHiddenControl(char32_t character)
{
    if (character == '\t' || character == '\n')
        return false;
    return character < 0x20 || (character >= 0x7F && character <= 0x9F) ||
           (character >= 0x202A && character <= 0x202E) ||
           (character >= 0x2066 && character <= 0x2069);
}

namespace {

// The escape that shows a hidden control character.
std::string EscapeOf(char32_t character)
{
    char escape[8];
    std::snprintf(escape, sizeof escape, character <= 0xFF ? "\\x%02x" : "\\u%04x",
                  static_cast<unsigned>(character));
    return escape;
}

// How many bytes the UTF-8 sequence that begins with lead takes; 0 for a
// byte that begins none.
size_t Utf8Length(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if (lead < 0xC2)
        return 0;
    if (lead < 0xE0)
        return 2;
    if (lead < 0xF0)
        return 3;
    return lead < 0xF5 ? 4 : 0;
}

// The character whose UTF-8 sequence begins at bytes[at], and how many
// bytes it takes; 0 when no whole, shortest sequence begins there.
size_t Utf8Sequence(const std::string& bytes, size_t at, char32_t& character)
{
    const unsigned char lead = static_cast<unsigned char>(bytes[at]);
    const size_t length = Utf8Length(lead);
    if (length == 0 || at + length > bytes.size())
        return 0;
    character = length == 1 ? lead : lead & (0xFF >> (length + 1));
    for (size_t i = 1; i < length; ++i) {
        const unsigned char next = static_cast<unsigned char>(bytes[at + i]);
        if ((next & 0xC0) != 0x80)
            return 0;
        character = (character << 6) | (next & 0x3F);
    }
    const char32_t shortest[] = {0, 0, 0x80, 0x800, 0x10000};
    const bool valid = character >= shortest[length] && character <= 0x10FFFF &&
                       !(character >= 0xD800 && character <= 0xDFFF);
    return valid ? length : 0;
}

} // namespace

// Most texts hold no hidden control character and are handed back as they
// are.
wxString VisibleText(const wxString& text)
{
    const auto hidden = [](wxUniChar character) { return IsHiddenControl(character.GetValue()); };
    if (std::none_of(text.begin(), text.end(), hidden))
        return text;
    wxString shown;
    shown.reserve(text.length() + 16);
    for (const wxUniChar character : text) {
        if (hidden(character))
            shown += EscapeOf(character.GetValue());
        else
            shown += character;
    }
    return shown;
}

std::string VisibleBytes(const std::string& bytes)
{
    std::string shown;
    shown.reserve(bytes.size());
    for (size_t at = 0; at < bytes.size();) {
        char32_t character = 0;
        const size_t length = Utf8Sequence(bytes, at, character);
        const size_t taken = length ? length : 1;
        if (!length)
            character = static_cast<unsigned char>(bytes[at]);
        if (IsHiddenControl(character))
            shown += EscapeOf(character);
        else
            shown.append(bytes, at, taken);
        at += taken;
    }
    return shown;
}
