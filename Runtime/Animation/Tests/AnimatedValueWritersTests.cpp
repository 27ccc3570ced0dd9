/*
 * Checks that the animation writers change transforms correctly and raise the same change bits as
 * the ordinary setters. The fixture builds a three-level hierarchy, swaps its system masks for
 * known bits, and marks every system as interested so that no bit is filtered out. Tests write
 * through hand-built bindings to the child, then compare local values and the bits on child and
 * grandchild. Bits accumulate, so a test clears them before each step whose bits it measures.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Animation/AnimatedValueWriters.h"
#include "Runtime/Animation/AnimationCurveBinding.h"
#include "Runtime/Animation/SkeletonTransformBinding.h"
#include "Runtime/Animation/constants/ControllerConstant.h"
#include "Runtime/Animation/humanoid/HumanData.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformHierarchy.h"

// Named, not anonymous: the test program may be built as one unit.
namespace animated_value_writers_tests
{
// Bits the test's systems stand for.
constexpr uint64_t kPosition = 1, kRotation = 2, kScale = 4, kSelf = 8, kExtra = 64;

// A root with a child and a grandchild, every system interested in all of
// them; the hierarchy's masks are the test's own while it lives.
struct WriterTest : ::testing::Test
{
    // Created by the member initializers, before SetUp runs; the other two objects are parented
    // below it, so destroying this one is meant to take them along.
    GameObject* rootObject = CreateGameObject("Root", true, 0, "Transform", nullptr);
    Transform* root = rootObject->QueryComponent<Transform>();
    Transform* child = nullptr;
    Transform* grandchild = nullptr;
    TransformHierarchy* h = nullptr;
    uint64_t saved[4] = {};
    std::vector<uint64_t> savedInterest;

    void SetUp() override
    {
        child = CreateGameObject("Child", true, 0, "Transform", nullptr)->QueryComponent<Transform>();
        child->SetParent(root);
        grandchild = CreateGameObject("Grandchild", true, 0, "Transform", nullptr)->QueryComponent<Transform>();
        grandchild->SetParent(child);
        // Read after both SetParent calls, since parenting can move a transform into another
        // hierarchy. The asserts then confirm that root and child share the one whose masks are
        // replaced.
        h = root->GetTransformAccess().hierarchy;
        ASSERT_NE(h, nullptr);
        ASSERT_EQ(child->GetTransformAccess().hierarchy, h);
        saved[0] = h->positionMask, saved[1] = h->rotationMask, saved[2] = h->scaleMask, saved[3] = h->selfOnlyMask;
        h->positionMask = kPosition, h->rotationMask = kRotation, h->scaleMask = kScale, h->selfOnlyMask = kSelf;
        for (Transform* t : {root, child, grandchild})
        {
            // Saved in the order root, child, grandchild; TearDown walks the same order to put
            // each value back.
            savedInterest.push_back(h->interestedSystems[Index(t)]);
            h->interestedSystems[Index(t)] = ~0ull;
        }
        // Creating and parenting the objects may have raised bits of their own.
        Clear();
    }
    void TearDown() override
    {
        // The real masks and interests go back before the objects are destroyed, so that the
        // engine does not see the test's bits during destruction.
        Clear();
        h->positionMask = saved[0], h->rotationMask = saved[1], h->scaleMask = saved[2], h->selfOnlyMask = saved[3];
        int i = 0;
        for (Transform* t : {root, child, grandchild})
            h->interestedSystems[Index(t)] = savedInterest[(size_t)i++];
        DestroyObjectHighLevel(rootObject, true);
    }
    // The index is looked up at each use rather than stored, so it stays right if the hierarchy is
    // rearranged.
    int32_t Index(const Transform* t) const { return (int32_t)t->GetTransformAccessNoSync().index; }
    void Clear()
    {
        for (Transform* t : {root, child, grandchild})
            h->changedSystems[Index(t)] = 0;
        // The summary for the hierarchy has to be reset together with the bits of each transform,
        // or the two would disagree.
        h->combinedChanged = 0;
    }
    // The bits raised on the child and on the grandchild.
    std::pair<uint64_t, uint64_t> Bits() const
    {
        return {h->changedSystems[Index(child)], h->changedSystems[Index(grandchild)]};
    }
};

// Keeps the vectors beside the array, filled before it, so the pointers handed to Assign stay
// valid while the object stays where it is. An empty vector gives an array of that kind with no
// values.
struct Values
{
    std::vector<float3> positions;
    std::vector<float4> rotations;
    std::vector<float3> scales;
    ValueArray array;
    Values(std::vector<float3> p, std::vector<float4> q, std::vector<float3> s)
        : positions(std::move(p)), rotations(std::move(q)), scales(std::move(s))
    {
        array.m_PositionValues.Assign(positions.data(), (uint32_t)positions.size());
        array.m_QuaternionValues.Assign(rotations.data(), (uint32_t)rotations.size());
        array.m_ScaleValues.Assign(scales.data(), (uint32_t)scales.size());
    }
};

BoundCurve Target(Transform* transform, int32_t kind)
{
    BoundCurve target;
    target.targetObject = transform;
    target.kind = kind;
    return target;
}

TEST_F(WriterTest, ChangeBitsMatchTheSettersForTheSameValues)
{
    // Each case changes one property and leaves the others at their start values. The child gets
    // the bit of that property plus self-only; the grandchild gets what a parent's change does to
    // its world transform. Scaling the child gives 4 + 8 + 64 = 76 there, and 4 + 2 + 1 + 64 = 71
    // below, since scale also affects the rotation and position of descendants.
    const struct
    {
        const char* name;
        int32_t kind;
        float3 position;
        float4 rotation;
        float3 scale;
        uint64_t self, below;
    } cases[] = {
        {"position", kBindTransformPosition, float3(1, 2, 3), float4(0, 0, 0, 1), float3(1, 1, 1),
         kPosition | kSelf | kExtra, kPosition | kExtra},
        {"rotation", kBindTransformRotation, float3(0, 0, 0), float4(0, 0, 1, 0), float3(1, 1, 1),
         kRotation | kSelf | kExtra, kRotation | kPosition | kExtra},
        {"scale", kBindTransformScale, float3(0, 0, 0), float4(0, 0, 0, 1), float3(2, 2, 2),
         kScale | kSelf | kExtra, kScale | kRotation | kPosition | kExtra},
    };
    for (const auto& c : cases)
    {
        // One value of each kind, so whichever kind the single target has, it reads index 0.
        Values values({c.position}, {c.rotation}, {c.scale});
        BoundCurve targets[] = {Target(child, c.kind)};
        AnimatorPropertyBinding binding;
        binding.transformCount = 1;
        binding.transformTargets = targets;
        WriteTransformValues(binding, values.array, nullptr, kExtra);
        // Becomes the reference for the setters below, which must raise exactly these bits.
        const auto written = Bits();
        EXPECT_EQ(written.first, c.self) << c.name;
        EXPECT_EQ(written.second, c.below) << c.name;

        // Writing the same values again raises nothing.
        Clear();
        WriteTransformValues(binding, values.array, nullptr, kExtra);
        EXPECT_EQ(Bits(), std::make_pair(uint64_t(0), uint64_t(0))) << c.name;

        // Back to the start, then the TRS setter with the same values.
        child->SetLocalPosition(Vector3f(0, 0, 0));
        // Restoring raises bits too, hence the Clear before the next measurement.
        child->SetLocalRotation(Quaternionf(0, 0, 0, 1));
        child->SetLocalScale(Vector3f(1, 1, 1));
        Clear();
        // All three values are passed, but two equal the current ones, so just the changed
        // property may raise bits. The result tells whether anything changed: true here, false
        // when repeated below.
        EXPECT_TRUE(SetLocalTRSAndMarkChanged(*h, Index(child), Vector3f(c.position.x, c.position.y, c.position.z),
                                              Quaternionf(c.rotation.x, c.rotation.y, c.rotation.z, c.rotation.w),
                                              Vector3f(c.scale.x, c.scale.y, c.scale.z), kExtra));
        EXPECT_EQ(Bits(), written) << c.name;
        Clear();
        EXPECT_FALSE(SetLocalTRSAndMarkChanged(*h, Index(child), Vector3f(c.position.x, c.position.y, c.position.z),
                                               Quaternionf(c.rotation.x, c.rotation.y, c.rotation.z, c.rotation.w),
                                               Vector3f(c.scale.x, c.scale.y, c.scale.z), kExtra));
        EXPECT_EQ(Bits(), std::make_pair(uint64_t(0), uint64_t(0))) << c.name;
        child->SetLocalPosition(Vector3f(0, 0, 0));
        child->SetLocalRotation(Quaternionf(0, 0, 0, 1));
        child->SetLocalScale(Vector3f(1, 1, 1));
        Clear();

        // And the transform's own setter of that value.
        if (c.kind == kBindTransformPosition)
            child->SetLocalPosition(Vector3f(c.position.x, c.position.y, c.position.z), kExtra);
        else if (c.kind == kBindTransformRotation)
            child->SetLocalRotation(Quaternionf(c.rotation.x, c.rotation.y, c.rotation.z, c.rotation.w), kExtra);
        else
            child->SetLocalScale(Vector3f(c.scale.x, c.scale.y, c.scale.z), kExtra);
        // Matches only if the setter also passes kExtra on to the grandchild.
        EXPECT_EQ(Bits(), written) << c.name;
        child->SetLocalPosition(Vector3f(0, 0, 0));
        child->SetLocalRotation(Quaternionf(0, 0, 0, 1));
        child->SetLocalScale(Vector3f(1, 1, 1));
        Clear();
    }
}

TEST_F(WriterTest, RotationsAreNormalisedAndASignFlipIsAChange)
{
    // A zero quaternion cannot be normalised by division. The child first gets a half turn about
    // y, so finding the identity afterwards proves that it was written and not merely left in
    // place.
    Values zero({}, {float4(0, 0, 0, 0)}, {});
    // The Euler target is fed from the quaternion values, the only kind supplied here.
    BoundCurve targets[] = {Target(child, kBindTransformEuler)};
    AnimatorPropertyBinding binding;
    binding.transformCount = 1;
    binding.transformTargets = targets;
    child->SetLocalRotation(Quaternionf(0, 1, 0, 0));
    Clear();
    WriteTransformValues(binding, zero.array, nullptr, 0);
    EXPECT_EQ(child->GetLocalRotation(), Quaternionf(0, 0, 0, 1)) << "no length is the identity";

    // Dividing by the length 2 gives (0, 0, 0, -1), the same orientation as the identity already
    // stored. The comparison is therefore by component, and the bits are 2 + 8 = 10, without
    // kExtra because 0 is passed.
    Values flipped({}, {float4(0, 0, 0, -2)}, {});
    Clear();
    WriteTransformValues(binding, flipped.array, nullptr, 0);
    EXPECT_EQ(child->GetLocalRotation(), Quaternionf(0, 0, 0, -1));
    EXPECT_EQ(Bits().first, kRotation | kSelf) << "q to -q counts as a change";
}

TEST_F(WriterTest, SkippedAndClearedTargetsStillAdvanceTheirCounters)
{
    Values values({float3(1, 0, 0), float3(2, 0, 0), float3(3, 0, 0)}, {}, {});
    BoundCurve cleared = Target(nullptr, kBindTransformPosition);
    // Position values are handed out in target order: root uses up the 1 although it is skipped,
    // the cleared target uses up the 2, the float target takes none, and the child receives the 3.
    BoundCurve targets[] = {Target(root, kBindTransformPosition), cleared, Target(grandchild, kBindFloat),
                            Target(child, kBindTransformPosition)};
    AnimatorPropertyBinding binding;
    binding.transformCount = 4;
    binding.transformTargets = targets;
    // Passing root names it as the transform to leave alone.
    WriteTransformValuesNoSync(binding, values.array, root, 0);
    EXPECT_EQ(root->GetLocalPosition(), Vector3f(0, 0, 0)) << "the animator's own transform is the root writer's";
    EXPECT_EQ(child->GetLocalPosition(), Vector3f(3, 0, 0)) << "a target of another kind does not count";
}

TEST_F(WriterTest, TheSkeletonWriterStartsAtItsFirstNode)
{
    // Slot i receives xforms[i], so the array order defines the nodes. It lives on the stack and
    // is neither watched nor freed through the binding.
    Transform* slots[] = {root, child, grandchild};
    SkeletonTransformBinding binding;
    binding.nodeCount = 3;
    binding.transforms = slots;
    std::vector<xform> xforms(3);
    // A value that would show at once if node 0 were written despite the first node being 1.
    xforms[0].t = float3(9, 9, 9);
    xforms[1].t = float3(1, 0, 0);
    // The zero quaternion becomes the identity, which the grandchild already has, so its own write
    // changes nothing.
    xforms[2].q = float4(0, 0, 0, 0);
    SkeletonPose pose;
    pose.xforms.Assign(xforms.data(), 3);
    WriteSkeletonPoseToTransforms(binding, pose, 1, kExtra);
    EXPECT_EQ(root->GetLocalPosition(), Vector3f(0, 0, 0));
    EXPECT_EQ(child->GetLocalPosition(), Vector3f(1, 0, 0));
    EXPECT_EQ(Bits().first, kPosition | kSelf | kExtra);
    EXPECT_EQ(grandchild->GetLocalRotation(), Quaternionf(0, 0, 0, 1)) << "unchanged: no bits of its own";
    // These bits, 1 + 64 = 65, come from the child's move; a write of its own would have added
    // kSelf.
    EXPECT_EQ(Bits().second, kPosition | kExtra);
}

TEST_F(WriterTest, TheRootWriterKeepsTheScaleWhenPositionAndRotationAreSkipped)
{
    Values values({float3(5, 5, 5)}, {float4(0, 1, 0, 0)}, {float3(-1, 2, 2)});
    AnimatorPropertyBinding binding;
    // Each index selects an entry in the value array of its kind, here the single one.
    binding.rootPositionIndex = 0;
    binding.rootRotationIndex = 0;
    binding.rootScaleIndex = 0;
    // With the skip flag true, position and rotation stay at their start values while the scale is
    // still applied, and that alone makes the result true.
    EXPECT_TRUE(WriteRootTransformValues(binding, values.array, *h, Index(child), true, 0));
    EXPECT_EQ(child->GetLocalPosition(), Vector3f(0, 0, 0));
    EXPECT_EQ(child->GetLocalRotation(), Quaternionf(0, 0, 0, 1));
    EXPECT_EQ(child->GetLocalScale(), Vector3f(-1, 2, 2));
    // The negative x gives the scale a different type from the uniform one before, so flags left
    // stale would fail here.
    EXPECT_EQ(h->transformTypes[Index(child)], ComputeTransformTypeOfScale(Vector3f(-1, 2, 2)))
        << "the type flags follow the scale";
    // The scale already matches and the rest is skipped, so nothing changes. Turning the flag off
    // lets position and rotation through, and the result is true again.
    EXPECT_FALSE(WriteRootTransformValues(binding, values.array, *h, Index(child), true, 0));
    EXPECT_TRUE(WriteRootTransformValues(binding, values.array, *h, Index(child), false, 0));
    EXPECT_EQ(child->GetLocalPosition(), Vector3f(5, 5, 5));
}

TEST_F(WriterTest, PropertyWritersGoThroughTheBoundRecords)
{
    float speeds[2] = {0, 0};
    int32_t count = 0;
    BoundCurve floats[2];
    floats[0].kind = kBindFloat, floats[0].address = &speeds[0];
    // Has no address, so the writer must pass over it; the 7.0 meant for this slot goes nowhere.
    floats[1].kind = kBindUnbound;
    BoundCurve ints[1];
    ints[0].kind = kBindInt, ints[0].address = &count;
    std::vector<float> floatValues = {1.5f, 7.0f};
    std::vector<int32_t> intValues = {4, 0};
    ValueArray values;
    values.m_FloatValues.Assign(floatValues.data(), 2);
    values.m_IntValues.Assign(intValues.data(), 2);
    AnimatorPropertyBinding binding;
    binding.floatCount = 2, binding.floatTargets = floats;
    // One target for two values: the target count, not the value count, sets how many are written.
    binding.intCount = 1, binding.intTargets = ints;
    WriteFloatValues(binding, values);
    WriteIntValues(binding, values);
    // No object reference targets are set up, so this call has to leave the other records alone.
    WriteObjectReferenceValues(binding, values);
    EXPECT_EQ(speeds[0], 1.5f);
    EXPECT_EQ(speeds[1], 0.0f) << "unbound";
    EXPECT_EQ(count, 4);
}
} // namespace animated_value_writers_tests
