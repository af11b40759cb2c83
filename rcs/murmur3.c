/* MurmurHash3, 32-bit, fed in pieces. */

#include "murmur3.h"

#include <string.h>

static const uint32_t c1 = 0xcc9e2d51u;
static const uint32_t c2 = 0x1b873593u;

static uint32_t rotate_left(uint32_t x, int r)
{
    /* r must lie between 1 and 31, because a shift by 32 is undefined in C; the callers pass 13
       and 15. */
    return (x << r) | (x >> (32 - r));
}

static uint32_t scramble(uint32_t k)
{
    k *= c1;
    k = rotate_left(k, 15);
    return k * c2;
}

static void mix_block(Murmur3* state, uint32_t k)
{
    state->hash ^= scramble(k);
    state->hash = rotate_left(state->hash, 13);
    state->hash = state->hash * 5 + 0xe6546b64u;
}

static uint32_t read_le32(const unsigned char* p)
{
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

void murmur3_begin(Murmur3* state, uint32_t seed)
{
    state->hash = seed;
    state->carry = 0;
    state->carryLength = 0;
    state->totalLength = 0;
}

void murmur3_update(Murmur3* state, const void* data, size_t length)
{
    const unsigned char* p = (const unsigned char*)data;
    state->totalLength += length;

    /* Completes the block an earlier call left open. With three bytes carried, the next one is
       shifted by 24 and the block is mixed. If the data runs out first, both loops below do
       nothing. */
    while (length > 0 && state->carryLength > 0) {
        state->carry |= (uint32_t)*p++ << (8 * state->carryLength);
        --length;
        if (++state->carryLength == 4) {
            mix_block(state, state->carry);
            state->carry = 0;
            state->carryLength = 0;
        }
    }
    /* Input is left here only when the carry is empty, so blocks line up with the whole stream,
       not with this call's buffer. */
    for (; length >= 4; p += 4, length -= 4)
        mix_block(state, read_le32(p));
    for (; length > 0; --length)
        state->carry |= (uint32_t)*p++ << (8 * state->carryLength++);
}

uint32_t murmur3_finish(const Murmur3* state)
{
    uint32_t h = state->hash;
    /* The tail skips mix_block's rotation and multiply-add. Working on a local copy lets the
       caller go on feeding the state. */
    if (state->carryLength > 0)
        h ^= scramble(state->carry);
    h ^= (uint32_t)state->totalLength;
    h ^= h >> 16;
    h *= 0x85ebca6bu;
    h ^= h >> 13;
    h *= 0xc2b2ae35u;
    h ^= h >> 16;
    return h;
}

uint32_t murmur3_32(const void* data, size_t length, uint32_t seed)
{
    Murmur3 state;
    murmur3_begin(&state, seed);
    murmur3_update(&state, data, length);
    return murmur3_finish(&state);
}
