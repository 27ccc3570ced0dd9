#pragma once
// The 64-bit CityHash of a byte range.
#include <cstddef>
#include <cstdint>

// CityHash64 (version 1.1) of `length` bytes.
uint64_t CityHash64(const void* data, size_t length);

// CityHash64 of 8 to 16 bytes given as their first and last eight bytes
// (read as native 64-bit words; they overlap below 16). Inline for callers
// that hash a few integers they hold in registers: writing them out and
// reading them back as wider words stalls on the store.
inline uint64_t CityHash64Len8to16(uint64_t first8, uint64_t last8, size_t length)
{
    const uint64_t k2 = 0x9ae16a3b2f90404fULL;
    const uint64_t mul = k2 + length * 2;
    const uint64_t a = first8 + k2;
    const uint64_t b = last8;
    const uint64_t c = ((b >> 37) | (b << 27)) * mul + a;
    const uint64_t d = (((a >> 25) | (a << 39)) + b) * mul;
    uint64_t x = (c ^ d) * mul;
    x ^= x >> 47;
    uint64_t y = (d ^ x) * mul;
    y ^= y >> 47;
    return y * mul;
}
