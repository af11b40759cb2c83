// The byte and text boundary: file names in the file-name encoding, file
// contents as UTF-8 or Latin-1.

#include "TextBytes.h"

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
        return AsciiText(bytes.data(), bytes.size());
    return wxString(DecodeText(bytes.data(), bytes.size(), IsUtf8(bytes.data(), bytes.size())));
}
