/*
 * Checks the helpers that fill and reserve keyframe arrays: assigning copies a range and sizes the
 * buffer to fit, while reserving sets room aside without losing keys.
 */
#include "Runtime/Animation/AnimationKeyframeArrays.h"

#include <gtest/gtest.h>

TEST(AnimationKeyframeArrays, AssignGrowsToExactlyTheRange)
{
    const Keyframe source[] = {Keyframe(0, 1), Keyframe(1, 2), Keyframe(2, 3)};
    dynamic_array<Keyframe> keys(kMemDynamicArray);
    KeyframeArrayAssign(keys, source, source + 3);
    ASSERT_EQ(3u, keys.size());
    // Capacity equals the count, with no slack for growth.
    EXPECT_EQ(3u, keys.capacity());
    EXPECT_EQ(2.0f, keys[1].value);

    // A smaller range reuses the buffer.
    KeyframeArrayAssign(keys, source + 2, source + 3);
    EXPECT_EQ(1u, keys.size());
    EXPECT_EQ(3u, keys.capacity());
    EXPECT_EQ(3.0f, keys[0].value);

    // A range of the array's own keys.
    KeyframeArrayAssign(keys, source, source + 3);
    // Source and target overlap: keys 1 and 2 move down to places 0 and 1. Clearing or freeing the
    // array first would lose them before they were read.
    KeyframeArrayAssign(keys, keys.begin() + 1, keys.end());
    ASSERT_EQ(2u, keys.size());
    EXPECT_EQ(1.0f, keys[0].time);
    EXPECT_EQ(2.0f, keys[1].time);

    dynamic_array<KeyframeQuaternion> rotations(kMemDynamicArray);
    const KeyframeQuaternion q[] = {KeyframeQuaternion(0, Quaternionf(0, 0, 0, 1))};
    KeyframeQuaternionArrayAssign(rotations, q, q + 1);
    EXPECT_EQ(Quaternionf(0, 0, 0, 1), rotations[0].value);
    dynamic_array<KeyframeVector3> vectors(kMemDynamicArray);
    // A pair of null pointers is a valid empty range.
    KeyframeVector3ArrayAssign(vectors, nullptr, nullptr);
    EXPECT_TRUE(vectors.empty());
}

TEST(AnimationKeyframeArrays, ReserveNeverCutsKeys)
{
    dynamic_array<KeyframeVector3> keys(kMemDynamicArray);
    KeyframeArrayReserve(keys, 5, true);
    EXPECT_EQ(5u, keys.capacity());
    for (int i = 0; i < 4; ++i)
        keys.push_back(KeyframeVector3(float(i), Vector3f(1, 2, 3)));
    KeyframeArrayReserve(keys, 2, true);
    ASSERT_EQ(4u, keys.size());
    // A request for 2 while 4 keys are held may shrink the buffer from 5, but not below 4.
    EXPECT_GE(keys.capacity(), 4u);
    EXPECT_EQ(3.0f, keys[3].time);
}
