/*
 * Checks the code that carries clip samples into animation values. Curve floats are picked out by
 * binding indices and become a position, rotation and scale, with a mask flag telling whether each
 * part was written. Later tests take those values on to skeleton poses and back, and into root
 * motion. The fixture owns one small value set that its tests share, while the plain tests build
 * skeletons and values from local arrays. Expected rotations are compared up to sign.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "Runtime/Animation/Tests/CountingAllocator.h"
#include "Runtime/Animation/kernels/ClipValues.h"
#include "Runtime/Math/EulerConversion.h"

namespace clip_values_tests
{
using animation_test_support::CountingAllocator;

// The sign of the four-component dot product decides whether b is negated before the comparison; a
// dot product of exactly 0 keeps b as it is. A tolerance of 0 asks for equal components, and 0 and
// -0 still count as equal.
void ExpectSameRotation(const float4& a, const float4& b, float tolerance)
{
    // q and -q are one rotation.
    const float sign = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w < 0 ? -1.0f : 1.0f;
    EXPECT_NEAR(a.x, sign * b.x, tolerance);
    EXPECT_NEAR(a.y, sign * b.y, tolerance);
    EXPECT_NEAR(a.z, sign * b.z, tolerance);
    EXPECT_NEAR(a.w, sign * b.w, tolerance);
}

// A value set of one root transform: position 0, rotation 1, scale 2.
struct ClipValuesOfRoot : ::testing::Test
{
    // Counts the blocks still held, so TearDown can demand that the count is back at zero.
    CountingAllocator allocator;
    ValueArrayConstant* constant = nullptr;
    ValueArray* defaults = nullptr;
    ValueArray* output = nullptr;
    ValueArrayMask* mask = nullptr;
    // Parts a test leaves untouched count as not animated, which is why each test sets only the
    // indices it needs.
    ClipValueCurves curves[3];
    ClipValueBindings bindings{curves, 3};
    const TransformValueIndices root{0, 1, 2};

    void SetUp() override
    {
        // Three position entries are made and two are then given other types. m_Index counts
        // within the values of one type, so afterwards each entry is the first of its kind and
        // needs index 0. This has to be finished before the arrays below are created from the
        // constant.
        constant = CreateUniformValueConstant(kValuePosition, 3, allocator);
        constant->m_ValueArray[1].m_Type = kValueQuaternion;
        constant->m_ValueArray[2].m_Type = kValueScale;
        for (ValueConstant& value : constant->m_ValueArray)
            value.m_Index = 0;
        defaults = CreateValueArray(constant, allocator);
        output = CreateValueArray(constant, allocator);
        mask = CreateValueArrayMask(constant, allocator);
        // The defaults differ from zero and from the identity, so a part that fell back to them
        // can be told from one that was merely cleared.
        defaults->m_PositionValues[0] = float3(7, 8, 9);
        defaults->m_QuaternionValues[0] = float4(0, 1, 0, 0);
    }
    void TearDown() override
    {
        DestroyValueArrayMask(mask, allocator);
        DestroyValueArray(output, allocator);
        DestroyValueArray(defaults, allocator);
        DestroyValueConstant(constant, allocator);
        EXPECT_EQ(allocator.live, 0);
    }
};
} // namespace clip_values_tests

using namespace clip_values_tests;

TEST(ClipValues, EulerMatchesComposedAxisRotations)
{
    // 90 degrees about x is (sin 45, 0, 0, cos 45), and both are the square root of one half. With
    // the other two angles at zero the order cannot matter, so all six must agree.
    const float h = std::sqrt(0.5f);
    for (int32_t order = 0; order < 6; ++order)
        ExpectSameRotation(EulerToQuaternion(float3(90, 0, 0), order), float4(h, 0, 0, h), 2e-4f);

    // Away from single axes the orders differ, and each equals composing the
    // axes in its order (the math library's exact form, in radians).
    EXPECT_GT(std::fabs(EulerToQuaternion(float3(0, 90, 90), 0).x - EulerToQuaternion(float3(0, 90, 90), 5).x), 0.1f);
    // The last case goes past a full turn: 400 degrees is 40 degrees with the quaternion's sign
    // flipped, which the comparison accepts.
    const float3 cases[] = {{0, 90, 90}, {30, -45, 120}, {-170, 10, 5}, {400, 200, -300}};
    for (const float3& degrees : cases)
        for (int32_t order = 0; order < 6; ++order)
        {
            // The kernel takes degrees and the math library radians, so 90 becomes about 1.5708.
            // Both number the orders alike, which the cast below relies on.
            const float k = 3.14159265f / 180.0f;
            const Quaternionf exact =
                EulerToQuaternion(Vector3f(degrees.x * k, degrees.y * k, degrees.z * k), static_cast<RotationOrder>(order));
            SCOPED_TRACE(order);
            ExpectSameRotation(EulerToQuaternion(degrees, order), float4(exact.x, exact.y, exact.z, exact.w), 2e-4f);
        }
}

TEST(ClipValues, QuaternionCurvesNormalizeAndNoLengthIsIdentity)
{
    const float zero[4] = {0, 0, 0, 0};
    // The squared length, 1e-40, lies below the smallest normal float of about 1.2e-38. Such a
    // curve counts as having no length instead of being scaled up to (1, 0, 0, 0).
    const float tiny[4] = {1e-20f, 0, 0, 0};
    // Length 5, so normalizing gives 3/5 and 4/5.
    const float long_[4] = {0, 0, 3, 4};
    ExpectSameRotation(QuaternionFromCurves(zero), float4(0, 0, 0, 1), 0);
    ExpectSameRotation(QuaternionFromCurves(tiny), float4(0, 0, 0, 1), 0);
    ExpectSameRotation(QuaternionFromCurves(long_), float4(0, 0, 0.6f, 0.8f), 1e-6f);
}

TEST_F(ClipValuesOfRoot, PartsWithoutCurvesTakeDefaultsAndTheDefaultMaskFlag)
{
    // Floats 0 to 2 are the position and 3 to 5 the Euler angles in degrees; a binding names the
    // first float of its run.
    const float floats[6] = {1, 2, 3, 90, 0, 0};
    curves[0].position = 0;
    curves[1].euler = 3;
    for (bool defaultMask : {false, true})
    {
        // The mask starts as the opposite of the default flag. The scale flag must therefore be
        // written in both rounds, and the animated flags in the round that starts from false.
        FillValueArrayMask(*mask, !defaultMask);
        ClipCurvesToValues(*constant, root, *defaults, floats, bindings, *output, *mask, defaultMask);
        EXPECT_EQ(output->m_PositionValues[0].w, 3.0f) << "the fourth lane copies z";
        EXPECT_TRUE(mask->m_PositionValues[0]);
        EXPECT_TRUE(mask->m_QuaternionValues[0]);
        ExpectSameRotation(output->m_QuaternionValues[0], float4(std::sqrt(0.5f), 0, 0, std::sqrt(0.5f)), 2e-4f);
        EXPECT_EQ(mask->m_ScaleValues[0], defaultMask);
    }

    // Rotation animated by neither kind: the default rotation, not a mask of
    // true.
    curves[1].euler = -1;
    // Set to true beforehand, so the false expected below can only come from the call.
    mask->m_QuaternionValues[0] = true;
    ClipCurvesToValues(*constant, root, *defaults, floats, bindings, *output, *mask, false);
    EXPECT_FALSE(mask->m_QuaternionValues[0]);
    ExpectSameRotation(output->m_QuaternionValues[0], float4(0, 1, 0, 0), 0);

    // A quaternion curve wins over an Euler one.
    curves[1].quaternion = 0;
    // The two bindings overlap: the quaternion reads floats 0 to 3 and the Euler curve would read
    // 3 to 5.
    curves[1].euler = 3;
    // As a quaternion (0, 0, 0, 2) normalizes to the identity. Read as Euler angles the same array
    // would give 2 degrees about x, whose x component of about 0.017 is far outside the tolerance.
    const float both[6] = {0, 0, 0, 2, 0, 0};
    ClipCurvesToValues(*constant, root, *defaults, both, bindings, *output, *mask, false);
    ExpectSameRotation(output->m_QuaternionValues[0], float4(0, 0, 0, 1), 1e-6f);
}

TEST_F(ClipValuesOfRoot, DeltasReadStartStopAndReference)
{
    auto clip = std::make_unique<ClipMuscleConstant>();
    // One start and stop pair per curve float: the position runs from (1, 3, 5) to (2, 4, 6) and
    // the Euler angles from zero to 90 degrees about x.
    ValueDelta deltas[6] = {{1, 2}, {3, 4}, {5, 6}, {0, 90}, {0, 0}, {0, 0}};
    clip->m_ValueArrayDelta.Assign(deltas, 6);
    curves[0].position = 0;
    curves[1].euler = 3;
    FillValueArrayMask(*mask, true);

    // Without a reference pose the reference is the start.
    xform start, stop, reference;
    ReadClipDeltaX(*constant, root, *clip, *mask, bindings, start, stop, reference);
    EXPECT_EQ(start.t.x, 1);
    EXPECT_EQ(stop.t.z, 6);
    EXPECT_EQ(reference.t.y, 3);
    ExpectSameRotation(stop.q, float4(std::sqrt(0.5f), 0, 0, std::sqrt(0.5f)), 2e-4f);
    ExpectSameRotation(reference.q, float4(0, 0, 0, 1), 1e-6f);
    EXPECT_EQ(reference.s.x, 1) << "an unanimated scale stays one";

    // The reference pose holds one float per curve, in the same order as the deltas. Once it is
    // present it replaces the start, so y becomes -2 where it was 3.
    float pose[6] = {-1, -2, -3, 0, 0, 0};
    clip->m_ValueArrayReferencePose.Assign(pose, 6);
    // The Euler curve stays bound; only the mask keeps the rotation out now.
    mask->m_QuaternionValues[0] = false;
    ReadClipDeltaX(*constant, root, *clip, *mask, bindings, start, stop, reference);
    EXPECT_EQ(reference.t.y, -2);
    // A part outside the mask is the identity.
    ExpectSameRotation(stop.q, float4(0, 0, 0, 1), 0);

    // The motion record: positions and rotations at both times and from the
    // deltas; the scale is always one.
    const float a[6] = {1, 1, 1, 0, 0, 0};
    const float b[6] = {2, 2, 2, 0, 0, 90};
    ClipMotionX motion;
    // This call takes no mask, so the rotation is read although its flag was cleared above.
    ReadClipMotionX(*constant, root, *clip, a, b, bindings, motion);
    EXPECT_TRUE(motion.hasPosition && motion.hasRotation);
    EXPECT_EQ(motion.atB.t.x, 2);
    EXPECT_EQ(motion.start.t.x, 1);
    EXPECT_EQ(motion.stop.t.x, 2);
    ExpectSameRotation(motion.atB.q, float4(0, 0, std::sqrt(0.5f), std::sqrt(0.5f)), 2e-4f);
    // The same record is filled again with nothing bound. Position and rotation must go back to
    // zero and identity, since atB still holds 2 from the call before.
    curves[0].position = -1;
    curves[1].euler = -1;
    ReadClipMotionX(*constant, root, *clip, a, b, bindings, motion);
    EXPECT_FALSE(motion.hasPosition || motion.hasRotation);
    EXPECT_EQ(motion.atB.t.x, 0);
    ExpectSameRotation(motion.stop.q, float4(0, 0, 0, 1), 0);
}

TEST(ClipValues, SkeletonChainsMoveBetweenValuesAndPoseParentsFirst)
{
    // 0 <- 1 <- 2 <- 3; nodes 1 and 2 bound (2 without a scale), 3 unbound.
    SkeletonNode nodes[4];
    for (int32_t i = 1; i < 4; ++i)
        nodes[i].parentIndex = i - 1;
    Skeleton skeleton;
    skeleton.nodes.Assign(nodes, 4);
    SkeletonValueBinding bindings[4];
    bindings[1] = {0, 0, 0};
    // A slot of -1 means the node has no value of that part.
    bindings[2] = {1, 1, -1};
    float3 positions[2] = {{1, 0, 0}, {2, 0, 0}};
    float4 rotations[2] = {{0, 0, 0, 1}, {0, 1, 0, 0}};
    float3 scales[1] = {{3, 3, 3}};
    ValueArray values;
    // The arrays refer to the local storage, so what the kernels write can be checked directly in
    // positions.
    values.m_PositionValues.Assign(positions, 2);
    values.m_QuaternionValues.Assign(rotations, 2);
    values.m_ScaleValues.Assign(scales, 1);
    // A position of 9 marks whatever was taken from the default pose.
    xform defaults[4];
    for (xform& x : defaults)
        x.t = float3(9, 9, 9);
    xform local[4];
    SkeletonPose defaultPose, pose;
    defaultPose.xforms.Assign(defaults, 4);
    pose.xforms.Assign(local, 4);

    // Walks from node 3 up to, but not including, node 0. Nodes 1 to 3 are written, and node 0
    // keeps its zero where the default pose has 9.
    ValuesToPoseChain(skeleton, bindings, nullptr, values, defaultPose, pose, 3, 0);
    EXPECT_EQ(local[0].t.x, 0.0f) << "the stop node is left alone";
    EXPECT_EQ(local[1].t.x, 1.0f);
    EXPECT_EQ(local[1].s.x, 3.0f);
    EXPECT_EQ(local[2].t.x, 2.0f);
    EXPECT_EQ(local[2].q.y, 1.0f);
    EXPECT_EQ(local[2].s.x, 1.0f) << "a part without a slot from the default pose";
    EXPECT_EQ(local[3].t.x, 9.0f);

    // Back: changed parts reach their slots, unbound ones reach nothing.
    local[2].t = float3(5, 0, 0);
    local[3].t = float3(7, 0, 0);
    // With node 1 as the stop, nodes 3 and 2 are visited. Node 2 writes its 5 to slot 1, while the
    // 7 of node 3 has no slot to go to.
    PoseToValuesChain(skeleton, bindings, nullptr, pose, values, 3, 1);
    EXPECT_EQ(positions[1].x, 5.0f);
    EXPECT_EQ(positions[0].x, 1.0f);
    local[1].t = float3(6, 0, 0);
    // Without chain arguments node 1 is written back too.
    PoseToValues(skeleton, bindings, nullptr, pose, values);
    EXPECT_EQ(positions[0].x, 6.0f);

    // Nothing for node -1 or a chain that starts at its stop node.
    local[1].t = float3(0, 0, 0);
    // Slot 0 now holds 6, so a write to node 1 by either call would turn its zero into 6.
    ValuesToPoseChain(skeleton, bindings, nullptr, values, defaultPose, pose, 1, 1);
    ValuesToPoseChain(skeleton, bindings, nullptr, values, defaultPose, pose, -1, 0);
    EXPECT_EQ(local[1].t.x, 0.0f);
}

TEST(ClipValues, RootMotionMovesFromTheBoneToTheRootAndTheBoneKeepsItsPlace)
{
    // root (id 1) <- hips (id 2) <- bone (id 3), the bone bound to position 0.
    SkeletonNode nodes[3];
    nodes[1].parentIndex = 0;
    nodes[2].parentIndex = 1;
    uint32_t ids[3] = {1, 2, 3};
    Skeleton skeleton;
    skeleton.nodes.Assign(nodes, 3);
    skeleton.nodeIds.Assign(ids, 3);
    xform rest[3];
    rest[1].t = float3(0, 1, 0);
    SkeletonPose defaultPose;
    defaultPose.xforms.Assign(rest, 3);
    CountingAllocator allocator;
    AvatarConstant* avatar =
        CreateAvatarConstant(&skeleton, &defaultPose, &defaultPose, nullptr, &skeleton, 2, xform(), allocator);
    ASSERT_NE(avatar, nullptr);
    ASSERT_EQ(avatar->m_RootMotionSkeletonIndexArray.size(), 3u);

    SkeletonValueBinding bindings[3];
    bindings[2].position = 0;
    // Local to the hips, which rest one unit up, so the bone starts at (0, 1, 1) in the root's
    // space.
    float3 positions[1] = {{0, 0, 1}};
    ValueArray values;
    values.m_PositionValues.Assign(positions, 1);
    xform local[3], global[3];
    SkeletonPose localPose, globalPose;
    localPose.xforms.Assign(local, 3);
    globalPose.xforms.Assign(global, 3);
    xform root;
    root.t = float3(5, 0, 0);
    // The hips end up at (5, 1, 0) under the new root. To remain at (0, 1, 1) the bone needs the
    // local position (-5, 0, 1), which is written back through its binding into positions.
    MoveMotionToRoot(*avatar, bindings, root, values, localPose, globalPose);
    // The bone stood at (0, 1, 1); under the moved root it is there still.
    EXPECT_FLOAT_EQ(positions[0].x, -5.0f);
    EXPECT_FLOAT_EQ(positions[0].y, 0.0f);
    EXPECT_FLOAT_EQ(positions[0].z, 1.0f);
    // The new root goes in as an argument; node 0 of the local pose does not take its offset.
    EXPECT_EQ(local[0].t.x, 0.0f);
    DestroyAvatarConstant(avatar, allocator);
    EXPECT_EQ(allocator.live, 0);
}
