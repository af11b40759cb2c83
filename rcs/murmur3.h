/* MurmurHash3, 32-bit, fed in pieces. */

#ifndef KESTROW_RCS_MURMUR3_H
#define KESTROW_RCS_MURMUR3_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/*
 * MurmurHash3, x86 32-bit variant, fed in pieces: the result of a run of
 * murmur3_update calls equals the hash of all their bytes in one buffer.
 * The state is a plain value owned by the caller; nothing is allocated.
 */
typedef struct Murmur3
{
    uint32_t hash;
    uint32_t carry;     /* bytes of an unfinished 4-byte block, little-endian */
    size_t carryLength; /* 0 to 3 */
    size_t totalLength; /* bytes fed so far */
} Murmur3;

/* Starts a hash with the given seed. */
void murmur3_begin(Murmur3* state, uint32_t seed);

/* Feeds length bytes at data (data may be null when length is 0). */
void murmur3_update(Murmur3* state, const void* data, size_t length);

/* The hash of every byte fed; the state is left unchanged. */
uint32_t murmur3_finish(const Murmur3* state);

/* The hash of one buffer: begin, update and finish in one call. */
uint32_t murmur3_32(const void* data, size_t length, uint32_t seed);

#ifdef __cplusplus
}
#endif

#endif
