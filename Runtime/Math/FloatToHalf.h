#pragma once
// Float to half-precision conversion.
#include <cstdint>
#include <cstring>

// Float to half conversion by one lookup per value: the table, indexed by the
// float's biased exponent, holds a base in bits 0..15 and a mantissa shift in
// bits 16..23. Base and shifted mantissa are at twice the half's scale; the
// final add-and-shift rounds to nearest, ties away from zero.

// Fills the table on the first call; later calls do nothing. Safe from any
// thread.
void BuildFloatToHalfTable();
const std::uint32_t* GetFloatToHalfTable();

inline std::uint16_t FloatToHalf(const std::uint32_t* table, float value)
{
    std::uint32_t f;
    std::memcpy(&f, &value, sizeof(f));
    const std::uint32_t entry = table[(f >> 23) & 0xFFu];
    const std::uint32_t base = entry & 0xFFFFu;
    const std::uint32_t shift = (entry >> 16) & 0x1Fu;
    const std::uint32_t m = (f & 0x7FFFFFu) >> shift;
    const std::uint32_t sign = (f >> 16) & 0x8000u;

    std::uint32_t h;
    if ((f & 0x7FFFFFFFu) <= 0x7F800000u)
        h = (((base | m) & 0xFFFFu) + 1u) >> 1;
    else
        h = (((entry >> 1) | (m >> 1)) & 0x7FFFu) | 0x100u;
    return static_cast<std::uint16_t>(h | sign);
}

inline std::uint16_t FloatToHalf(float value)
{
    return FloatToHalf(GetFloatToHalfTable(), value);
}
