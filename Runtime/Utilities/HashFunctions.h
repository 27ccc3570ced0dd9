#pragma once
// The integer hashes of the engine's hash containers.
#include <cstdint>

// Robert Jenkins' 32-bit integer hash: the hash of 32-bit keys in the engine
// hash map.
inline uint32_t ComputeIntHash(uint32_t a)
{
    a = (a + 0x7ed55d16u) + (a << 12);
    a = (a ^ 0xc761c23cu) ^ (a >> 19);
    a = (a + 0x165667b1u) + (a << 5);
    a = (a + 0xd3a2646cu) ^ (a << 9);
    a = (a + 0xfd7046c5u) + (a << 3);
    a = (a ^ 0xb55a4f09u) ^ (a >> 16);
    return a;
}

// A 64-bit key that is already a hash uses its upper half.
inline uint32_t ComputeHashOfHash64(uint64_t key)
{
    return static_cast<uint32_t>(key >> 32);
}
