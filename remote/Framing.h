// The frames that carry the agent's messages over a byte stream.

#ifndef KESTROW_REMOTE_FRAMING_H
#define KESTROW_REMOTE_FRAMING_H

#include <cstddef>
#include <cstdint>
#include <string>

// A frame is a message's length (four bytes, most significant first) and
// then its bytes, so that any bytes pass, line breaks included.

// The longest message either side sends or takes: the largest text a
// comparison carries, with room to spare.
const size_t MaxFrameBytes = 64u << 20;

// The length before each frame's message.
const size_t FrameHeaderBytes = 4;

// Why a request or an answer of bytes (a frame's whole) is not sent, for
// what it is about (a file's path, a folder; bytes): "what: too large to
// bring over: 80 MB", in UTF-8, in the user's language.
std::string TooLargeToBringOver(const std::string& what, size_t bytes);

// The frame that carries payload.
std::string Framed(const std::string& payload);

// Takes a stream's bytes as they come and gives back whole messages, in
// memory bounded by the longest message allowed.
class FrameReader
{
public:
    enum class Step
    {
        Message,  // a whole message was taken
        NeedMore, // the bytes so far end inside a frame
        TooLong,  // a frame claims more than MaxFrameBytes: the stream is not ours
    };

    void Add(const char* bytes, size_t count);
    // The next whole message, into payload.
    Step Next(std::string& payload);
    // The length the last frame refused as TooLong claimed.
    size_t Claimed() const { return m_claimed; }

private:
    std::string m_buffer;
    size_t m_start = 0; // where the next frame begins in m_buffer
    size_t m_claimed = 0;
};

#endif
