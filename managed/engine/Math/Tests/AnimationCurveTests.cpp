/*
 * Checks curve construction, curve equality and keyframe defaults with the engine replaced by
 * three local functions. Creating a curve makes a FakeCurve on the heap, whose address the
 * AnimationCurve holds in m_Ptr; Keys casts it back so that a test can read what Linear passed on.
 * The equality test counts engine calls in s_EqualsAsked, which is shared by the program and so is
 * reset before use.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "managed/engine/Math/AnimationCurve.h"

// This file's own names: its test program compiles as one unit.
namespace AnimationCurveTestsFile
{

using VezozEngine::AnimationCurve;
using VezozEngine::Keyframe;

namespace
{
    // Stands in for the engine's curves: each created curve keeps its keys.
    struct FakeCurve
    {
        std::vector<Keyframe> keys;
    };
    int s_EqualsAsked = 0;

    // The keys are copied out of the managed array, so the fake does not depend on that array
    // afterwards. A null array gives a curve with no keys.
    void* CreateCurve(mrt::ArrayBase* keys)
    {
        FakeCurve* curve = new FakeCurve;
        if (keys != nullptr)
        {
            const Keyframe* first = static_cast<const Keyframe*>(keys->Data());
            curve->keys.assign(first, first + keys->Length());
        }
        return curve;
    }
    // The cast back to FakeCurve is needed for the vector of keys to be freed with it.
    void DestroyCurve(void* curve) { delete static_cast<FakeCurve*>(curve); }
    // Answers false whatever it is given, so a true result from Equals must have been reached
    // without this call.
    bool CurvesEqual(void*, void*)
    {
        ++s_EqualsAsked;
        return false;
    }

    class AnimationCurves : public ::testing::Test
    {
    protected:
        // Runs once before the suite's first test. The module must already be in the registry, as
        // the result of FindAssembly is dereferenced unchecked, and the calls must be registered
        // before a curve is created.
        static void SetUpTestSuite()
        {
            mrt::Assembly& core = *mrt::Registry::Get().FindAssembly("VezozEngine.CoreModule.dll");
            core.Register<Keyframe>("VezozEngine", "Keyframe");
            VezozEngine::RegisterAnimationCurveClasses(core);
            mrt::RegisterInternalCall("VezozEngine.AnimationCurve::Internal_Create(VezozEngine.Keyframe[])", &CreateCurve);
            mrt::RegisterInternalCall("VezozEngine.AnimationCurve::Internal_Destroy(System.IntPtr)", &DestroyCurve);
            mrt::RegisterInternalCall("VezozEngine.AnimationCurve::Internal_Equals(System.IntPtr,System.IntPtr)", &CurvesEqual);
        }
        // The reference points into the native curve, so it is good only while that curve exists.
        static const std::vector<Keyframe>& Keys(const mrt::Ref<AnimationCurve>& curve)
        {
            return static_cast<FakeCurve*>(curve->m_Ptr)->keys;
        }
    };
}

TEST_F(AnimationCurves, LinearWithEqualTimesIsOneFlatKey)
{
    // Both times are 0, so a slope would divide by zero; the one key takes the start value 0, not
    // the end value 1.
    mrt::Ref<AnimationCurve> curve = AnimationCurve::Linear(0, 0, 0, 1);
    const std::vector<Keyframe>& keys = Keys(curve);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].m_Time, 0.0f);
    EXPECT_EQ(keys[0].m_Value, 0.0f);
    EXPECT_EQ(keys[0].m_InTangent, 0.0f);
    EXPECT_EQ(keys[0].m_OutTangent, 0.0f);
}

TEST_F(AnimationCurves, LinearPutsTheSlopeBetweenItsTwoKeys)
{
    // The slope is (1 - 0) / (2 - 0) = 0.5. It goes on the sides that face each other, and the
    // outer tangents stay 0.
    mrt::Ref<AnimationCurve> curve = AnimationCurve::Linear(0, 0, 2, 1);
    const std::vector<Keyframe>& keys = Keys(curve);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].m_InTangent, 0.0f);
    EXPECT_EQ(keys[0].m_OutTangent, 0.5f);
    EXPECT_EQ(keys[1].m_Time, 2.0f);
    EXPECT_EQ(keys[1].m_Value, 1.0f);
    EXPECT_EQ(keys[1].m_InTangent, 0.5f);
    EXPECT_EQ(keys[1].m_OutTangent, 0.0f);
    for (const Keyframe& k : keys)
        EXPECT_TRUE(k.m_WeightedMode == 0 && k.m_InWeight == 0.0f && k.m_OutWeight == 0.0f);
    EXPECT_EQ(Keys(AnimationCurve::Linear(0, 0, std::nanf(""), 1)).size(), 2u) << "a NaN time makes the times unequal";
}

TEST_F(AnimationCurves, EqualityTakesTheSameNativeCurveWithoutAskingTheEngine)
{
    mrt::Ref<AnimationCurve> a = AnimationCurve::Linear(0, 0, 1, 1);
    mrt::Ref<AnimationCurve> b = mrt::New<AnimationCurve>();
    // b borrows the pointer of a for a while. Its own is kept and put back below, so that the two
    // objects do not end up holding one native curve.
    void* own = b->m_Ptr;
    b->m_Ptr = a->m_Ptr;
    s_EqualsAsked = 0;
    EXPECT_TRUE(a->Equals(b));
    EXPECT_TRUE(a->Equals(static_cast<const mrt::Object*>(b.Get())));
    EXPECT_EQ(s_EqualsAsked, 0);
    EXPECT_EQ(a->GetHashCode(), b->GetHashCode());
    b->m_Ptr = own;
    EXPECT_FALSE(a->Equals(b));
    EXPECT_EQ(s_EqualsAsked, 1) << "different curves: the engine compares their contents";
    // An empty reference, a null object and an object of another type all compare unequal.
    EXPECT_FALSE(a->Equals(mrt::Ref<AnimationCurve>()));
    EXPECT_FALSE(a->Equals(static_cast<const mrt::Object*>(nullptr)));
    EXPECT_FALSE(a->Equals(mrt::Str("curve").Get()));
}

TEST(Keyframe, TheShortFormsLeaveTangentsModeAndWeightsZero)
{
    const Keyframe k(1.5f, 2.0f);
    EXPECT_EQ(k.m_Time, 1.5f);
    EXPECT_EQ(k.m_Value, 2.0f);
    EXPECT_TRUE(k.m_InTangent == 0.0f && k.m_OutTangent == 0.0f && k.m_WeightedMode == 0 && k.m_InWeight == 0.0f && k.m_OutWeight == 0.0f);
    Keyframe t(0.0f, 0.0f, 3.0f, 4.0f);
    // Changing the time must leave the tangents given to the constructor as they were.
    t.set_time(9.0f);
    EXPECT_EQ(t.get_time(), 9.0f);
    EXPECT_EQ(t.m_OutTangent, 4.0f);
}

}  // namespace AnimationCurveTestsFile
