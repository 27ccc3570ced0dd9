#pragma once
// 128-bit content hashes.
#include <cstdint>
#include <cstring>

// 128-bit content hash. All zero means "no hash".
struct Hash128
{
    union
    {
        uint8_t bytes[16];
        uint64_t u64[2];
        uint32_t u32[4];
    } hashData;

    Hash128() { hashData.u64[0] = 0; hashData.u64[1] = 0; }
    Hash128(uint64_t a, uint64_t b) { hashData.u64[0] = a; hashData.u64[1] = b; }

    bool IsValid() const { return hashData.u64[0] != 0 || hashData.u64[1] != 0; }

    friend bool operator==(const Hash128& a, const Hash128& b)
    {
        return a.hashData.u64[0] == b.hashData.u64[0] && a.hashData.u64[1] == b.hashData.u64[1];
    }
    friend bool operator!=(const Hash128& a, const Hash128& b) { return !(a == b); }
    friend bool operator<(const Hash128& a, const Hash128& b)
    {
        if (a.hashData.u64[0] != b.hashData.u64[0])
            return a.hashData.u64[0] < b.hashData.u64[0];
        return a.hashData.u64[1] < b.hashData.u64[1];
    }
};
static_assert(sizeof(Hash128) == 16, "Hash128 is 16 bytes");

inline uint64_t FoldHash128(const Hash128& h)
{
    return h.hashData.u64[0] ^ h.hashData.u64[1];
}

inline void ClearHash128(Hash128& h)
{
    h.hashData.u64[0] = 0;
    h.hashData.u64[1] = 0;
}
