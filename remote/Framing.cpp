// Frames: a length, then a message.

#include "Framing.h"

#include <wx/intl.h>
#include <wx/string.h>

namespace {

const size_t LengthBytes = FrameHeaderBytes;

} // namespace

// The size is rounded to the nearest megabyte by adding half of one before the shift: 1.5 MB gives
// 2, and one byte over 64 MB still gives 64.
std::string TooLargeToBringOver(const std::string& what, size_t bytes)
{
    const unsigned long megabytes = static_cast<unsigned long>((bytes + (1u << 19)) >> 20);
    return std::string(wxString::Format(_("%s: too large to bring over: %lu MB"),
                                        wxString::FromUTF8(what), megabytes)
                           .utf8_str());
}

// The length is not held against MaxFrameBytes here, so the caller must check it first; a
// FrameReader refuses a longer frame.
std::string Framed(const std::string& payload)
{
    const uint32_t length = static_cast<uint32_t>(payload.size());
    std::string frame;
    frame.reserve(LengthBytes + payload.size());
    // Most significant byte first: a payload of 300 bytes begins 00 00 01 2c.
    for (int shift = 24; shift >= 0; shift -= 8)
        frame += static_cast<char>((length >> shift) & 0xff);
    frame += payload;
    return frame;
}

void FrameReader::Add(const char* bytes, size_t count)
{
    // What was taken goes once it is most of the buffer.
    if (m_start > 0 && m_start * 2 >= m_buffer.size()) {
        // Waiting until half is taken means that an erase moves no more bytes than it drops.
        m_buffer.erase(0, m_start);
        m_start = 0;
    }
    m_buffer.append(bytes, count);
}

// Leaves payload untouched unless it returns Message. NeedMore moves nothing, so the same frame is
// tried again after the next Add.
FrameReader::Step FrameReader::Next(std::string& payload)
{
    if (m_buffer.size() - m_start < LengthBytes)
        return Step::NeedMore;
    size_t length = 0;
    // The cast keeps a byte of 0x80 or more from being sign-extended into the length.
    for (size_t i = 0; i < LengthBytes; ++i)
        length = length << 8 | static_cast<unsigned char>(m_buffer[m_start + i]);
    if (length > MaxFrameBytes) {
        // m_start stays at the refused frame, so further calls give TooLong again.
        m_claimed = length;
        return Step::TooLong;
    }
    if (m_buffer.size() - m_start - LengthBytes < length)
        return Step::NeedMore;
    payload.assign(m_buffer, m_start + LengthBytes, length);
    m_start += LengthBytes + length;
    return Step::Message;
}
