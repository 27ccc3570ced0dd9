/*
 * Exercises the curve operations on native curves directly, with no managed object involved. Each
 * curve comes from Internal_Create and sits in a CurveHandle, which destroys it at the end of the
 * scope even when an assertion ends the test early. Index errors are not thrown at this level: the
 * operation fills in the ScriptingBindingException it is handed and still returns a value, so the
 * tests check both.
 */
#include "Runtime/Export/Math/AnimationCurveBindings.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// Owns one curve. A copy would destroy the same curve a second time, so handles are built in place
// and not passed by value.
struct CurveHandle
{
    AnimationCurve* curve;
    explicit CurveHandle(AnimationCurve* c) : curve(c) {}
    ~CurveHandle() { AnimationCurveOperations::Internal_Destroy(curve); }
};
}

TEST(AnimationCurveBindings, CreateSortsAndDropsNonFiniteKeys)
{
    // Unsorted on purpose: the key at 1.5 has a NaN value and is dropped, and the other three come
    // back at times 0, 1 and 2.
    const Keyframe keys[] = {Keyframe(2, 20), Keyframe(0, 0), Keyframe(1.5f, std::numeric_limits<float>::quiet_NaN()), Keyframe(1, 10)};
    CurveHandle h(AnimationCurveOperations::Internal_Create(keys, 4));
    ASSERT_NE(nullptr, h.curve);
    EXPECT_EQ(kInternalWrapModeClamp, h.curve->m_PreInfinity);
    EXPECT_EQ(kInternalWrapModeClamp, h.curve->m_PostInfinity);
    EXPECT_EQ(4, h.curve->m_RotationOrder);
    EXPECT_EQ(kMemDynamicArray, h.curve->m_Curve.get_memory_label());
    const KeyframeArrayView view = AnimationCurveOperations::GetKeys(*h.curve);
    ASSERT_EQ(3u, view.size);
    EXPECT_EQ(0.0f, view.data[0].time);
    EXPECT_EQ(1.0f, view.data[1].time);
    EXPECT_EQ(2.0f, view.data[2].time);

    // Equal times given whole are kept.
    const Keyframe twins[] = {Keyframe(1, 1), Keyframe(1, 2)};
    AnimationCurveOperations::SetKeys(*h.curve, twins, 2);
    EXPECT_EQ(2, AnimationCurveOperations::GetKeyCount(*h.curve));

    // No keys still gives a real, empty curve, while destroying a null curve does nothing.
    CurveHandle empty(AnimationCurveOperations::Internal_Create(nullptr, 0));
    EXPECT_EQ(0u, AnimationCurveOperations::GetKeys(*empty.curve).size);
    AnimationCurveOperations::Internal_Destroy(nullptr);
}

TEST(AnimationCurveBindings, OutOfRangeIndicesLeaveAnException)
{
    const Keyframe keys[] = {Keyframe(0, 5), Keyframe(1, 6)};
    CurveHandle h(AnimationCurveOperations::Internal_Create(keys, 2));
    // With two keys the valid indices are 0 and 1, so these are the nearest misses on either side.
    for (int index : {-1, 2})
    {
        ScriptingBindingException exception;
        const Keyframe k = AnimationCurveOperations::GetKey(*h.curve, index, &exception);
        EXPECT_EQ(kIndexOutOfRangeBindingException, exception.kind);
        EXPECT_STREQ("GetKey", exception.message);
        // The key returned on failure is a default one, with zero time and value but the default
        // weight, not zeroed memory.
        EXPECT_EQ(0.0f, k.time);
        EXPECT_EQ(0.0f, k.value);
        EXPECT_EQ(kDefaultWeight, k.inWeight);

        ScriptingBindingException moveException;
        // The 0 returned on failure is also a valid key index, so a caller has to look at the
        // exception to tell them apart.
        EXPECT_EQ(0, AnimationCurveOperations::MoveKey(*h.curve, index, Keyframe(3, 3), &moveException));
        EXPECT_STREQ("MoveKey", moveException.message);
        EXPECT_EQ(2, h.curve->GetKeyCount());
        EXPECT_EQ(1.0f, h.curve->GetKey(1).time);
    }
    ScriptingBindingException none;
    EXPECT_EQ(6.0f, AnimationCurveOperations::GetKey(*h.curve, 1, &none).value);
    // Moving the key from time 0 to time 2 carries it past the one at time 1, so its new index is
    // 1.
    EXPECT_EQ(1, AnimationCurveOperations::MoveKey(*h.curve, 0, Keyframe(2, 7), &none));
    EXPECT_FALSE(none.IsSet());
}

TEST(AnimationCurveBindings, Equals)
{
    const Keyframe keys[] = {Keyframe(0, 5), Keyframe(1, 6)};
    CurveHandle a(AnimationCurveOperations::Internal_Create(keys, 2));
    CurveHandle b(AnimationCurveOperations::Internal_Create(keys, 2));
    EXPECT_TRUE(AnimationCurveOperations::Internal_Equals(a.curve, a.curve));
    EXPECT_TRUE(AnimationCurveOperations::Internal_Equals(a.curve, b.curve));
    EXPECT_FALSE(AnimationCurveOperations::Internal_Equals(a.curve, nullptr));
    EXPECT_FALSE(AnimationCurveOperations::Internal_Equals(nullptr, b.curve));
    // The keys remain equal; the wrap mode alone makes the two curves differ.
    AnimationCurveOperations::SetPostInfinity(*b.curve, kWrapModePingPong);
    EXPECT_EQ(kWrapModePingPong, AnimationCurveOperations::GetPostInfinity(*b.curve));
    EXPECT_FALSE(AnimationCurveOperations::Internal_Equals(a.curve, b.curve));
}
