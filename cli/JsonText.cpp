// JSON strings of bytes: UTF-8 as it is, every other byte as a surrogate
// escape.

#include "JsonText.h"

namespace {

// Turns bytes into JSON strings from which a reader can get each byte back. The writer asks at
// every position for the length of a valid UTF-8 sequence and copies that many bytes, or escapes a
// single byte where there is none.
const char HexDigits[] = "0123456789abcdef";

void AppendEscape(std::string& out, unsigned code)
{
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += HexDigits[(code >> shift) & 0xF];
}

bool IsContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

} // namespace

size_t Utf8SequenceLength(std::string_view bytes)
{
    const auto byte = [&bytes](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return 1;
    size_t length;
    unsigned low = 0x80, high = 0xBF; // the second byte's range, which rules out
                                      // overlong forms, surrogates and too large codes
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // E0 80 80 would be an overlong form; its second byte lies below A0, so it is refused.
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else
        return 0;
    // The size is tested first, so that a cut sequence is not read past its end.
    if (bytes.size() < length || byte(1) < low || byte(1) > high)
        return 0;
    for (size_t i = 2; i < length; ++i)
        if (!IsContinuation(byte(i)))
            return 0;
    return length;
}

void AppendJsonString(std::string& out, std::string_view bytes)
{
    out += '"';
    size_t i = 0;
    while (i < bytes.size()) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        const size_t length = Utf8SequenceLength(bytes.substr(i));
        // Only bytes from 0x80 up get here, so the code lies between DC80 and DCFF and cannot be
        // taken for an escaped control character.
        if (length == 0)
            AppendEscape(out, 0xDC00 + c);
        else if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (c < 0x20 || c == 0x7F)
            AppendEscape(out, c);
        else
            out.append(bytes.substr(i, length));
        i += length ? length : 1;
    }
    out += '"';
}
