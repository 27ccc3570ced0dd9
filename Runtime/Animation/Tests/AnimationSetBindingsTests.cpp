/*
 * Checks how the curves of several clips are merged into one set of animated values.
 * CreateAnimationSetBindings matches curves by path, attribute, type and script class, sorts
 * transforms into varying and constant ones, and gives each compiled clip maps from the set's
 * values to its own curves. The fixture supplies three clips and the allocator that the sets are
 * built from. Each set must be destroyed with that same allocator, which the tests do before their
 * clips go.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationSetBindings.h"
#include "Runtime/Animation/GenericBindingCache.h"
#include "Runtime/Animation/Tests/AnimationClipTestSupport.h"
#include "Runtime/Animation/constants/ControllerConstant.h"
#include "Runtime/Animation/constants/RuntimeAllocators.h"
#include "Runtime/Animation/kernels/ClipBuilder.h"
#include "Runtime/Math/EulerConversion.h"
#include "Runtime/Utilities/CRC32.h"

// Named, not anonymous: the test program may be built as one unit.
namespace animation_set_bindings_tests
{
using animation_clip_test_support::ClipOwner;

// Hashes the characters without the closing null, which is the form in which paths and attributes
// appear in the bindings.
uint32_t Crc(const char* text) { return Crc32End(Crc32UpdateBytes(Crc32Begin(), text, std::strlen(text))); }

AnimationCurve Line(float from, float to)
{
    AnimationCurve curve;
    Keyframe a(0, from), b(1, to);
    // The keys are one second apart, so the difference of the values is also the slope, and the
    // curve is a straight line.
    a.inSlope = a.outSlope = b.inSlope = b.outSlope = to - from;
    curve.GetArray().push_back(a);
    curve.GetArray().push_back(b);
    return curve;
}

AnimationCurveVector3 Vector(Vector3f from, Vector3f to)
{
    AnimationCurveVector3 curve;
    curve.GetArray().push_back(KeyframeVector3(0, from));
    curve.GetArray().push_back(KeyframeVector3(1, to));
    return curve;
}

// A quarter turn about y, the same motion as the fixture's Euler curve from 0 to 90 degrees.
AnimationCurveQuaternion Turn()
{
    AnimationCurveQuaternion curve;
    curve.GetArray().push_back(KeyframeQuaternion(0, Quaternionf(0, 0, 0, 1)));
    curve.GetArray().push_back(KeyframeQuaternion(1, Quaternionf(0, 0.7071068f, 0, 0.7071068f)));
    return curve;
}

// Used for both keys of a curve, it makes a position that never moves; used in two clips, it makes
// their constants equal.
const Vector3f kStill(1, 2, 3);

// A null owner becomes instance id 0, so a missing clip still takes up its place in the list.
AnimationClipVector ClipsOf(std::initializer_list<const ClipOwner*> owners)
{
    AnimationClipVector clips;
    for (const ClipOwner* owner : owners)
        clips.push_back(AnimationClipPPtr(owner != nullptr ? owner->clip->GetInstanceID() : 0));
    return clips;
}

struct SetBindingsTest : ::testing::Test
{
    // Members are destroyed in reverse order, so the allocator, declared first, outlives the clips
    // below it.
    rivorid::memory::ChainedAllocator allocator{4096, kMemAnimation};
    ClipOwner euler, quaternion, moving;
    void SetUp() override
    {
        euler->AddEulerCurve(Vector(Vector3f(0, 0, 0), Vector3f(0, 90, 0)), "Arm");
        euler->AddPositionCurve(Vector(kStill, kStill), "Body");
        euler->AddFloatCurve(Line(0, 1), "Body", GetOrCreateByPersistentTypeID(20), "m_Depth");
        // The empty path and the animator type make this a root motion channel, the only one in
        // the fixture. The tests look for it in hasRootMotionCurves and not among the float
        // values.
        euler->AddFloatCurve(Line(0, 1), "", GetOrCreateByPersistentTypeID(kAnimatorPersistentTypeID), "MotionT.x");
        quaternion->AddRotationCurve(Turn(), "Arm");
        quaternion->AddPositionCurve(Vector(kStill, kStill), "Body");
        moving->AddPositionCurve(Vector(kStill, Vector3f(4, 5, 6)), "Body");
    }
};

TEST_F(SetBindingsTest, EulerAndQuaternionCurvesShareOneRotationAndEqualConstantsStayConstant)
{
    ClipBindingSet* set = CreateAnimationSetBindings(ClipsOf({&euler, &quaternion}), allocator);
    const AnimationSet& animationSet = *set->animationSet;
    ASSERT_EQ(animationSet.clipCount, 2u);
    // Both clips turn "Arm", one by Euler angles and one by quaternions, and both curves land on
    // one rotation value.
    EXPECT_EQ(animationSet.rotationCount, 1u);
    EXPECT_EQ(animationSet.positionCount, 1u);

    // The turning arm varies; the body's position is one constant.
    ASSERT_EQ(set->transformBindingCount, 2u);
    // Varying transforms come first and constant ones after them, so index 0 is "Arm" and index 1
    // is "Body".
    EXPECT_EQ(set->varyingTransformCount, 1u);
    EXPECT_EQ(set->transformBindings[0].path, Crc("Arm"));
    EXPECT_EQ(set->transformBindings[0].attribute, 4u) << "the Euler curve of the first clip";
    EXPECT_EQ(set->transformBindings[1].path, Crc("Body"));
    EXPECT_EQ(set->transformBindings[1].attribute, 1u);
    // One constant position takes three floats, and the second clip's equal one adds nothing.
    ASSERT_EQ(set->constantValueCount, 3u);
    EXPECT_EQ(std::vector<float>(set->constantValues, set->constantValues + 3), (std::vector<float>{1, 2, 3}));

    const AnimationSetClip& first = animationSet.clips[0];
    const AnimationSetClip& second = animationSet.clips[1];
    // A map entry of 0 or more names a curve of that clip, and -1 says it has none. The single
    // rotation value has an entry in both the eulers and the rotations map, and each clip fills
    // just one of them.
    EXPECT_GE(first.eulers[0], 0);
    EXPECT_EQ(first.rotationOrders[0], (uint8_t)kOrderZXY) << "the Euler curve's own (default) order";
    EXPECT_EQ(first.rotations[0], -1);
    EXPECT_EQ(second.eulers[0], -1);
    EXPECT_GE(second.rotations[0], 0);
    EXPECT_GE(first.positions[0], 0);
    EXPECT_GE(second.positions[0], 0);

    // The animator's own channel drives the animator, not a value of the set.
    ASSERT_EQ(set->floatBindingCount, 1u);
    EXPECT_EQ(set->floatBindings[0].attribute, Crc("m_Depth"));
    EXPECT_EQ(animationSet.floatCount, 1u);
    EXPECT_GE(first.floats[0], 0);
    EXPECT_EQ(second.floats[0], -1);
    EXPECT_TRUE(animationSet.hasRootMotionCurves);
    EXPECT_GT(first.sampledValueCount, 0u);

    // Floats, then transforms, in the value constant.
    const ValueArrayConstant& values = *animationSet.values;
    // One float and two transforms make three values.
    ASSERT_EQ(values.m_ValueArray.size(), 3u);
    EXPECT_EQ(values.m_ValueArray[0].m_ID, Crc("m_Depth"));
    EXPECT_EQ(values.m_ValueArray[0].m_Type, (uint32_t)kValueFloat);
    EXPECT_EQ(values.m_ValueArray[1].m_ID, Crc("Arm"));
    EXPECT_EQ(values.m_ValueArray[1].m_Type, (uint32_t)kValueQuaternion);
    EXPECT_EQ(values.m_ValueArray[2].m_Type, (uint32_t)kValuePosition);
    EXPECT_EQ(animationSet.gravityWeightIndex, -1);
    DestroyAnimationSetBindings(set, allocator);
}

TEST_F(SetBindingsTest, AValueOneClipAnimatesVaries)
{
    ClipBindingSet* set = CreateAnimationSetBindings(ClipsOf({&quaternion, &moving}), allocator);
    ASSERT_EQ(set->transformBindingCount, 2u);
    // "Body" stays at (1, 2, 3) in one clip and moves to (4, 5, 6) in the other. One moving clip
    // is enough to make the value vary for the whole set, so no constant is left.
    EXPECT_EQ(set->varyingTransformCount, 2u);
    EXPECT_EQ(set->constantValueCount, 0u);
    EXPECT_FALSE(set->animationSet->hasRootMotionCurves);
    DestroyAnimationSetBindings(set, allocator);
}

TEST_F(SetBindingsTest, MissingAndLegacyClipsHaveNoMaps)
{
    ClipOwner legacy;
    legacy->SetLegacy(true);
    legacy->AddPositionCurve(Vector(kStill, Vector3f(0, 0, 0)), "Tail");
    ClipBindingSet* set = CreateAnimationSetBindings(ClipsOf({nullptr, &legacy, &moving}), allocator);
    const AnimationSet& animationSet = *set->animationSet;
    // All three places are kept, so a clip's index in the set equals its index in the list passed
    // in, even where there is nothing to play.
    ASSERT_EQ(animationSet.clipCount, 3u);
    EXPECT_EQ(animationSet.clips[0].clip, nullptr);
    EXPECT_EQ(animationSet.clips[0].positions, nullptr);
    EXPECT_EQ(animationSet.clips[1].clip, legacy.clip);
    EXPECT_EQ(animationSet.clips[1].positions, nullptr) << "no compiled form";
    ASSERT_NE(animationSet.clips[2].positions, nullptr);
    ASSERT_EQ(set->transformBindingCount, 1u) << "the legacy clip's curve takes no part";
    EXPECT_EQ(set->transformBindings[0].path, Crc("Body"));
    DestroyAnimationSetBindings(set, allocator);

    // An empty list still gives a real set with zero counts, which has to be destroyed like the
    // others.
    ClipBindingSet* empty = CreateAnimationSetBindings(AnimationClipVector(), allocator);
    EXPECT_EQ(empty->animationSet->clipCount, 0u);
    EXPECT_EQ(empty->transformBindingCount, 0u);
    DestroyAnimationSetBindings(empty, allocator);
}

// Script assets by instance id: 1 and 2 hold one class, 3 another.
const mrt::ClassInfo* FakeScriptClass(const PPtr<Object>& script)
{
    // Only the addresses of these two ints matter: they stand for two distinct classes and are
    // compared, not read as class data.
    static const int classes[2] = {};
    const InstanceID id = script.GetInstanceID();
    return id == 1 || id == 2 ? reinterpret_cast<const mrt::ClassInfo*>(&classes[0])
           : id == 3          ? reinterpret_cast<const mrt::ClassInfo*>(&classes[1])
                              : nullptr;
}

TEST_F(SetBindingsTest, ScriptCurvesOfTwoScriptsOfOneClassShareAValue)
{
    // The table installed below is a local, so the previous one must be put back before the test
    // returns. A check that leaves the test early, such as ASSERT, would skip that step and leave
    // a dangling pointer behind.
    const ScriptBindingAccess* installed = GetScriptBindingAccess();
    ScriptBindingAccess access;
    access.scriptClass = &FakeScriptClass;
    SetScriptBindingAccess(&access);
    const RuntimeTypeRecord* behaviour = GetOrCreateByPersistentTypeID(114);
    // Scripts 1 and 2 share a class, so their curves share one value, while 1 and 3 do not. A
    // curve without a script stays apart from one that has it. Scripts 4 and 5 have no known
    // class, and two unknown classes do not count as equal, so they give two values.
    const struct
    {
        InstanceID first, second;
        uint32_t values;
    } cases[] = {{1, 2, 1}, {1, 1, 1}, {1, 3, 2}, {1, 0, 2}, {4, 5, 2}};
    for (const auto& c : cases)
    {
        ClipOwner a, b;
        ScriptPPtr first, second;
        first.SetInstanceID(c.first);
        second.SetInstanceID(c.second);
        a->AddFloatCurve(Line(0, 1), "Body", behaviour, "m_Glow", first);
        b->AddFloatCurve(Line(1, 0), "Body", behaviour, "m_Glow", second);
        ClipBindingSet* set = CreateAnimationSetBindings(ClipsOf({&a, &b}), allocator);
        EXPECT_EQ(set->floatBindingCount, c.values) << c.first << " and " << c.second;
        EXPECT_EQ(set->animationSet->floatCount, c.values) << c.first << " and " << c.second;
        // Goes before the two clips, which die at the end of this round.
        DestroyAnimationSetBindings(set, allocator);
    }
    SetScriptBindingAccess(installed);
}
} // namespace animation_set_bindings_tests
