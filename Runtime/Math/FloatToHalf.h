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

// Exact widening of a half to a float: zero, denormals, infinities and NaN
// keep their meaning and sign.
inline float HalfToFloat(std::uint16_t h)
{
    const std::uint32_t sign = (std::uint32_t)(h & 0x8000u) << 16;
    const std::uint32_t exponent = (h >> 10) & 0x1Fu;
    std::uint32_t mantissa = h & 0x3FFu;
    std::uint32_t bits;
    if (exponent == 0x1Fu)
        bits = sign | 0x7F800000u | (mantissa << 13);
    else if (exponent != 0)
        bits = sign | ((exponent + 112u) << 23) | (mantissa << 13);
    else if (mantissa == 0)
        bits = sign;
    else
    {
        // A denormal: shift it up into a normal float.
        std::uint32_t e = 113u;
        while ((mantissa & 0x400u) == 0)
        {
            mantissa <<= 1;
            --e;
        }
        bits = sign | (e << 23) | ((mantissa & 0x3FFu) << 13);
    }
    float f;
    std::memcpy(&f, &bits, sizeof(f));
    return f;
}
