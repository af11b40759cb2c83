// The byte and text boundary: file names in the file-name encoding, file
// contents as UTF-8 or Latin-1.

#include "TextBytes.h"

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

std::wstring DecodeText(const char* data, size_t size, bool utf8)
{
    std::wstring text;
    bool ascii = true;
    for (size_t i = 0; i < size && ascii; ++i)
        ascii = static_cast<unsigned char>(data[i]) < 0x80;
    if (utf8 && !ascii)
        return wxString::FromUTF8(data, size).ToStdWstring();
    text.reserve(size);
    // Going through unsigned char keeps byte 0xE9 at U+00E9 where char is signed.
    for (size_t i = 0; i < size; ++i)
        text += static_cast<wchar_t>(static_cast<unsigned char>(data[i]));
    return text;
}

wxString ShownText(const std::string& bytes)
{
    return wxString(DecodeText(bytes.data(), bytes.size(), IsUtf8(bytes.data(), bytes.size())));
}
