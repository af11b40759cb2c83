// Tests of the hash fed in pieces.

#include "murmur3.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct Vector
{
    // A std::string carries its own length, so the input of four zero bytes keeps all four; as a
    // plain C string it would be empty.
    std::string input;
    uint32_t seed;
    uint32_t expected;
};

// Published test vectors of MurmurHash3 x86 32-bit.
const Vector vectors[] = {
    {"", 0, 0},
    {"", 1, 0x514E28B7u},
    {"", 0xffffffffu, 0x81F16F39u},
    {std::string("\0\0\0\0", 4), 0, 0x2362F9DEu},
    {"aaaa", 0x9747b28cu, 0x5A97808Au},
    {"aaa", 0x9747b28cu, 0x283E0130u},
    {"aa", 0x9747b28cu, 0x5D211726u},
    {"a", 0x9747b28cu, 0x7FA09EA6u},
    {"abcd", 0x9747b28cu, 0xF0478627u},
    {"abc", 0x9747b28cu, 0xC84A62DDu},
    {"ab", 0x9747b28cu, 0x74875592u},
    {"Hello, world!", 0x9747b28cu, 0x24884CBAu},
    {"The quick brown fox jumps over the lazy dog", 0x9747b28cu, 0x2FA826CDu},
    {"The quick brown fox jumps over the lazy dog", 0, 0x2E4FF723u},
};

} // namespace

// The hash works on blocks of four bytes, so the inputs of one to four letters cover the possible
// tail lengths and a full block.
TEST(MurmurHashTest, MatchesPublishedVectors)
{
    for (const Vector& v : vectors) {
        SCOPED_TRACE(v.input);
        EXPECT_EQ(murmur3_32(v.input.data(), v.input.size(), v.seed), v.expected);
    }
}

// Cuts the 43 bytes into three pieces in 990 ways, empty pieces included. With first 3 and second
// 5, the second piece completes a block and leaves one byte over, which the state must carry into
// the third.
TEST(MurmurHashTest, PiecewiseFeedingGivesTheSameHashAtEverySplit)
{
    const std::string text = "The quick brown fox jumps over the lazy dog";
    const uint32_t whole = murmur3_32(text.data(), text.size(), 0);
    for (size_t first = 0; first <= text.size(); ++first) {
        for (size_t second = first; second <= text.size(); ++second) {
            // A new state for each split, as murmur3_begin has to precede the updates and
            // murmur3_finish ends them.
            Murmur3 state;
            murmur3_begin(&state, 0);
            murmur3_update(&state, text.data(), first);
            murmur3_update(&state, text.data() + first, second - first);
            murmur3_update(&state, text.data() + second, text.size() - second);
            ASSERT_EQ(murmur3_finish(&state), whole) << first << " " << second;
        }
    }
}
