#include "Runtime/Export/Utilities/UtilityBindings.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Utilities/CRC32.h"

TEST(ScriptingRandom, RandomFloatReachesBothEnds)
{
    // A state whose next w has no low 23 bits set, and one with all of them set.
    RandomState low{0, 0, 0, 0};
    EXPECT_EQ(ScriptingRandom::Value(low), 0.0f);
    // With y = z = w = 0 the next w is x's xorshift: 0x4A8C2B gives all 23 low bits.
    RandomState high{0x4A8C2Bu, 0, 0, 0};
    EXPECT_EQ(ScriptingRandom::Value(high), 1.0f);

    RandomState s{0, 0, 0, 0};
    EXPECT_EQ(ScriptingRandom::Range(s, 2.0f, 5.0f), 5.0f); // f = 0 gives max
    RandomState t{0x4A8C2Bu, 0, 0, 0};
    EXPECT_EQ(ScriptingRandom::Range(t, 2.0f, 5.0f), 2.0f);
}

TEST(ScriptingRandom, RandomStepIsXorshift128)
{
    RandomState s{1, 2, 3, 4};
    uint32_t t = 1u ^ (1u << 11);
    t ^= t >> 8;
    const uint32_t expected = t ^ 4u ^ (4u >> 19);
    EXPECT_EQ(ScriptingRandom::Step(s), expected);
    EXPECT_EQ(s.x, 2u);
    EXPECT_EQ(s.z, 4u);
    EXPECT_EQ(s.w, expected);
}

TEST(ScriptingRandom, RandomRangeIntStaysInItsHalfOpenRangeAndEqualEndsTakeNoStep)
{
    RandomState s{123456789u, 362436069u, 521288629u, 88675123u};
    const RandomState before = s;
    EXPECT_EQ(ScriptingRandom::RangeInt(s, 7, 7), 7);
    EXPECT_EQ(std::memcmp(&s, &before, sizeof s), 0);
    for (int i = 0; i < 1000; ++i)
    {
        const int32_t up = ScriptingRandom::RangeInt(s, -3, 4);
        ASSERT_GE(up, -3);
        ASSERT_LT(up, 4);
        const int32_t down = ScriptingRandom::RangeInt(s, 4, -3);
        ASSERT_GT(down, -3);
        ASSERT_LE(down, 4);
        // The widest span does not overflow.
        const int32_t wide = ScriptingRandom::RangeInt(s, INT32_MIN, INT32_MAX);
        ASSERT_LT(wide, INT32_MAX);
    }
}

TEST(PropertyNameUtilsBindings, PropertyNameIsTheCrcOfTheNameAndZeroForNull)
{
    BuildCrc32WritableTable(); // the start-up builds it before any script runs
    int32_t out = -1;
    EXPECT_EQ(PropertyNameUtilsBindings::PropertyNameFromString_Injected(nullptr, &out), 0);
    EXPECT_EQ(out, 0);
    const int32_t id = PropertyNameUtilsBindings::PropertyNameFromString_Injected(mrt::Str(u"_MainTex").Get(), &out);
    EXPECT_EQ(id, out);
    EXPECT_EQ(static_cast<uint32_t>(id), Crc32End(Crc32UpdateBytes(Crc32Begin(), "_MainTex", 8)));
    const int32_t accented = PropertyNameUtilsBindings::PropertyNameFromString_Injected(mrt::Str(u"\u00e9t\u00e9").Get(), &out);
    EXPECT_EQ(static_cast<uint32_t>(accented), Crc32End(Crc32UpdateBytes(Crc32Begin(), "\xc3\xa9t\xc3\xa9", 5)));
}
