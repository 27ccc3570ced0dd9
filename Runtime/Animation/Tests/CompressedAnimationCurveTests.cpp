/*
 * Round-trips quaternion curves through their compressed record and checks what survives. Times,
 * rotations and slopes are packed separately, while the path and wrap modes come back as they were
 * and key weights are replaced by defaults. A shared builder makes the source curves, and each
 * test compresses one, expands it into another record and compares. Records whose counts
 * contradict each other must be refused and leave no keys behind.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Animation/constants/ClipCurveRecords.h"

// Named, not anonymous: the test program may be built as one unit.
namespace compressed_animation_curve_tests
{
// Each key holds the same unit rotation, while the w slope grows by 0.125 per key so that mixed-up
// keys would show. equalSlopes decides whether the out slopes repeat the in slopes.
QuaternionCurve Rotations(std::vector<float> times, bool equalSlopes = true)
{
    QuaternionCurve record;
    record.path = "Hips/Spine";
    for (size_t i = 0; i < times.size(); ++i)
    {
        KeyframeQuaternion key(times[i], Quaternionf(0, 0.6f, 0, 0.8f));
        key.inSlope = Quaternionf(0.5f, -0.25f, 0, 0.125f * (float)i);
        key.outSlope = equalSlopes ? key.inSlope : Quaternionf(-0.5f, 0.25f, 0, 0);
        // Weights are set here although they are not kept, so a reader can see them replaced by
        // the defaults.
        key.weightedMode = kBothWeighted;
        key.inWeight = Quaternionf(0.1f, 0.1f, 0.1f, 0.1f);
        record.curve.GetArray().push_back(key);
    }
    // Two different modes, so swapping the ends would be noticed.
    record.curve.m_PreInfinity = kInternalWrapModeRepeat;
    record.curve.m_PostInfinity = kInternalWrapModePingPong;
    return record;
}

TEST(CompressedAnimationCurve, TimesComeBackInHundredthsFromZero)
{
    // Times keep two decimals, so 0.015 reads back as 0.01. A curve that starts below zero is
    // moved to start at zero: from -1, the time 0.25 becomes 1.25. One that starts at 0.3 stays
    // there.
    const struct
    {
        std::vector<float> stored;
        std::vector<float> read;
    } cases[] = {
        {{0.0f, 0.015f, 0.5f}, {0.0f, 0.01f, 0.5f}},
        {{-1.0f, -0.5f, 0.25f}, {0.0f, 0.5f, 1.25f}},
        {{0.3f}, {0.3f}},
    };
    for (const auto& c : cases)
    {
        CompressedAnimationCurve compressed;
        compressed.CompressQuaternionCurve(Rotations(c.stored));
        QuaternionCurve back;
        ASSERT_TRUE(compressed.DecompressQuaternionCurve(back));
        ASSERT_EQ(back.curve.GetKeyCount(), (int)c.read.size());
        for (size_t i = 0; i < c.read.size(); ++i)
            EXPECT_FLOAT_EQ(back.curve.GetKey((int)i).time, c.read[i]) << c.stored[i];
    }
}

TEST(CompressedAnimationCurve, SlopesAreStoredOnceWhenInAndOutAgree)
{
    for (bool equal : {true, false})
    {
        const QuaternionCurve source = Rotations({0, 0.5f, 1}, equal);
        CompressedAnimationCurve compressed;
        compressed.CompressQuaternionCurve(source);
        // Three keys of four components make 12 numbers, and separate out slopes double that to
        // 24.
        EXPECT_EQ(compressed.m_Slopes.m_NumItems, equal ? 12u : 24u);
        EXPECT_EQ(compressed.m_Path, "Hips/Spine");

        QuaternionCurve back;
        ASSERT_TRUE(compressed.DecompressQuaternionCurve(back));
        EXPECT_EQ(back.path, "Hips/Spine");
        EXPECT_EQ(back.curve.m_PreInfinity, kInternalWrapModeRepeat);
        EXPECT_EQ(back.curve.m_PostInfinity, kInternalWrapModePingPong);
        for (int i = 0; i < 3; ++i)
        {
            const KeyframeQuaternion& key = back.curve.GetKey(i);
            const KeyframeQuaternion& was = source.curve.GetKey(i);
            EXPECT_NEAR(key.value.y, 0.6f, 2e-3f);
            EXPECT_NEAR(key.value.w, 0.8f, 2e-3f);
            // Six bits over the slopes' range.
            for (int c = 0; c < 4; ++c)
            {
                // Six bits give 63 steps. With differing slopes the values span -0.5 to 0.5, so
                // one step is 1/63; with equal ones they span -0.25 to 0.5, and the smaller step
                // fits the same tolerance.
                EXPECT_NEAR(key.inSlope[c], was.inSlope[c], 1.0f / 63);
                EXPECT_NEAR(key.outSlope[c], was.outSlope[c], 1.0f / 63);
            }
            if (equal)
            {
                // Bit for bit, since both sides are read from the same stored numbers.
                EXPECT_EQ(std::memcmp(&key.inSlope, &key.outSlope, sizeof(Quaternionf)), 0);
            }
            EXPECT_EQ(key.weightedMode, kNotWeighted);
            EXPECT_EQ(key.inWeight.x, 0.33333334f);
            EXPECT_EQ(key.outWeight.w, 0.33333334f);
        }
    }
}

TEST(CompressedAnimationCurve, AnEmptyCurveStaysEmpty)
{
    CompressedAnimationCurve compressed;
    compressed.CompressQuaternionCurve(Rotations({}));
    EXPECT_EQ(compressed.m_Times.m_NumItems, 0u);
    EXPECT_EQ(compressed.m_Values.m_NumItems, 0u);
    EXPECT_EQ(compressed.m_Slopes.m_NumItems, 0u);
    // Starts with two keys, so the zero below shows that expanding an empty curve clears the
    // target.
    QuaternionCurve back = Rotations({1, 2});
    EXPECT_TRUE(compressed.DecompressQuaternionCurve(back));
    EXPECT_EQ(back.curve.GetKeyCount(), 0);
}

TEST(CompressedAnimationCurve, CountsThatDisagreeExpandToNothing)
{
    CompressedAnimationCurve good;
    good.CompressQuaternionCurve(Rotations({0, 0.5f, 1}));
    // Each case breaks one number of a sound three-key record. Slopes, for example, must number 12
    // or 24 here, so 5 fits neither layout.
    const struct
    {
        const char* what;
        void (*damage)(CompressedAnimationCurve&);
    } cases[] = {
        {"more times than rotations", [](CompressedAnimationCurve& c) { c.m_Times.m_NumItems = 4000000000u; }},
        {"rotations without their bytes", [](CompressedAnimationCurve& c) { c.m_Values.m_NumItems = 3000; }},
        {"slopes neither 4 nor 8 a key", [](CompressedAnimationCurve& c) { c.m_Slopes.m_NumItems = 5; }},
        {"slopes of too many bits", [](CompressedAnimationCurve& c) { c.m_Slopes.m_BitSize = 60; }},
    };
    for (const auto& c : cases)
    {
        // A fresh copy each time keeps the damage of one case out of the next.
        CompressedAnimationCurve damaged = good;
        c.damage(damaged);
        QuaternionCurve back = Rotations({1, 2});
        // A refusal also drops the two keys the target began with.
        EXPECT_FALSE(damaged.DecompressQuaternionCurve(back)) << c.what;
        EXPECT_EQ(back.curve.GetKeyCount(), 0) << c.what;
        EXPECT_EQ(back.path, "Hips/Spine") << c.what;
    }
}
} // namespace compressed_animation_curve_tests
