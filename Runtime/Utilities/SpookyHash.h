#pragma once
// The 128-bit SpookyHash.
#include <cstddef>
#include <cstdint>

#include "Runtime/Utilities/Hash128.h"

// SpookyHash version 2: fast non-cryptographic 128-bit hash.
class SpookyHash
{
public:
    // Hashes `length` bytes. The two 64-bit seeds are read from and the two
    // result halves written back to *hash1 and *hash2, so feeding a previous
    // result back in chains hashes.
    static void Hash128(const void* message, size_t length, uint64_t* hash1, uint64_t* hash2);

    static uint64_t Hash64(const void* message, size_t length, uint64_t seed);
    static uint32_t Hash32(const void* message, size_t length, uint32_t seed);

    // Messages below this many bytes take the short form.
    static const size_t kBufferSize = 192;
    static const size_t kBlockSize = 96;
};

// SpookyHash V2 of the bytes with both seeds 0, as a Hash128.
::Hash128 ComputeHash128(const void* data, size_t length);

// SpookyHash V2 with both seeds 0, the halves combined by XOR.
uint64_t ComputeHash64(const void* data, size_t length);
