/*
 * Checks the conversion from float to 16-bit half: the lookup table behind it, known values, NaNs,
 * and a sweep over the non-negative finite floats. The sweep decodes each result back to double
 * and compares it with the neighbouring halves, so it needs no second implementation of the
 * rounding.
 */
#include "Runtime/Math/FloatToHalf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
float FromBits(std::uint32_t u)
{
    // Copying the bytes reinterprets the bits without breaking the aliasing rules.
    float f;
    std::memcpy(&f, &u, sizeof(f));
    return f;
}

// Exact value of a half, for the reference conversion below.
double HalfValue(std::uint16_t h)
{
    // Normal halves gain the implicit 0x400 bit: 0x3C00 has e = 15, giving 1024 * 2^-10 = 1.
    // Exponent 31 is not handled as infinity or NaN, so callers must pass finite halves.
    const int e = (h >> 10) & 0x1F, m = h & 0x3FF;
    const double v = e == 0 ? std::ldexp(double(m), -24) : std::ldexp(double(m | 0x400), e - 25);
    return (h & 0x8000) ? -v : v;
}
}

TEST(FloatToHalf, TableEntries)
{
    BuildFloatToHalfTable();
    BuildFloatToHalfTable(); // a second fill changes nothing
    const std::uint32_t* t = GetFloatToHalfTable();
    // Entries are indexed by the float's exponent plus 127, with the base in the low 16 bits and
    // the shift above. Normal bases are twice the half's bits: 15 << 11 is 2 * 0x3C00.
    struct Case
    {
        int i;
        std::uint32_t base, shift;
    } cases[] = {
        {-127, 0, 24}, {-26, 0, 24}, {-25, 1, 23}, {-20, 0x20, 18}, {-15, 0x400, 13},
        {-14, 1 << 11, 12}, {0, 15 << 11, 12}, {15, 30 << 11, 12}, {16, 0xF800, 24},
        {127, 0xF800, 24}, {128, 0xF800, 12},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.base, t[c.i + 127] & 0xFFFF) << c.i;
        EXPECT_EQ(c.shift, t[c.i + 127] >> 16) << c.i;
    }
}

TEST(FloatToHalf, KnownValues)
{
    // 65520 lies midway between 65504, the largest finite half, and 65536, so it goes to infinity
    // while the float just below it does not. Likewise 2^-25 is half the smallest subnormal and
    // rounds up to 1.
    struct Case
    {
        float f;
        std::uint16_t h;
    } cases[] = {
        {1.0f, 0x3C00},
        {-0.0f, 0x8000},
        {0.0f, 0x0000},
        {-2.0f, 0xC000},
        {65504.0f, 0x7BFF},
        {65519.996f, 0x7BFF},
        {65520.0f, 0x7C00},
        {1e10f, 0x7C00},
        {-1e30f, 0xFC00},
        {INFINITY, 0x7C00},
        {-INFINITY, 0xFC00},
        {std::ldexp(1.0f, -14), 0x0400},
        {std::ldexp(1.0f, -24), 0x0001},
        {std::ldexp(1.0f, -25), 0x0001},
        {std::ldexp(1.0f, -26), 0x0000},
        {-std::ldexp(1.0f, -25), 0x8001},
        {1.0f + std::ldexp(1.0f, -11), 0x3C01},
        {1.0f + std::ldexp(1.0f, -12), 0x3C00},
        {FromBits(1), 0x0000}, // float subnormal
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.h, FloatToHalf(c.f)) << c.f;
}

TEST(FloatToHalf, NaNKeepsSignAndStaysNaN)
{
    const std::uint32_t nans[] = {0x7FC00000u, 0x7F800001u, 0xFFFFFFFFu, 0x7F802000u, 0xFF800001u};
    for (std::uint32_t bits : nans)
    {
        // A payload of 1 sits in bits that a half cannot hold; dropping them would leave infinity,
        // so bit 0x100 has to be set in every result.
        const std::uint16_t h = FloatToHalf(FromBits(bits));
        EXPECT_EQ(0x7C00, h & 0x7C00) << std::hex << bits;
        EXPECT_NE(0, h & 0x3FF) << std::hex << bits;
        EXPECT_EQ(0x100, h & 0x100) << std::hex << bits;
        EXPECT_EQ((bits >> 31) != 0, (h & 0x8000) != 0) << std::hex << bits;
    }
}

// Every finite float of a wide sweep rounds to the nearest half, ties away
// from zero.
TEST(FloatToHalf, RoundsToNearestTiesAwayFromZero)
{
    // The odd step of 499 varies the low mantissa bits and visits about 4.3 million floats.
    for (std::uint32_t bits = 0; bits < 0x7F800000u; bits += 0x1F3)
    {
        const float f = FromBits(bits);
        const std::uint16_t h = FloatToHalf(f);
        if (h == 0x7C00)
        {
            EXPECT_GE(f, 65520.0f) << f;
            continue;
        }
        const double err = std::fabs(HalfValue(h) - f);
        // Neighbouring non-negative halves differ by 1 in their bits, even across exponents. The
        // ends have no finite neighbour, so infinity makes that comparison pass.
        const double below = h > 0 ? std::fabs(HalfValue(std::uint16_t(h - 1)) - f) : INFINITY;
        const double above = h < 0x7BFF ? std::fabs(HalfValue(std::uint16_t(h + 1)) - f) : INFINITY;
        ASSERT_LE(err, below) << f;
        ASSERT_LT(err, above) << f; // a tie goes to the larger magnitude
    }
}
