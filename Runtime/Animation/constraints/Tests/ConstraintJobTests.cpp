/*
 * Evaluates single constraint records directly, without the manager, and checks the pose and
 * channel mask that come back. Each test builds a record from the fixture's transforms, changes
 * the few fields it is about and passes it to EvaluateRecord. The result is in the constrained
 * transform's local space and is not applied, so a test that needs a world position writes it back
 * itself. Expected rotations are built with the constraintmath helpers, so that they share the
 * approximate trigonometry of the results.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Animation/constraints/ConstraintMath.h"
#include "Runtime/Animation/constraints/Tests/ConstraintTestSupport.h"

namespace constraint_job_tests
{
using namespace constraint_test_support;
namespace cm = constraintmath;

// The three transforms are roots, so their local and world positions agree and expected values can
// be worked out without a parent.
class ConstraintJobTest : public ::testing::Test
{
protected:
    // Must stay the first member: the transform initialisers below call scene.Add, and members are
    // initialised in declaration order.
    ConstraintScene scene;
    Transform* constrained = scene.Add("Constrained", nullptr, Vector3f(5, 6, 7));
    Transform* a = scene.Add("A", nullptr, Vector3f(2, 4, 6));
    Transform* b = scene.Add("B", nullptr, Vector3f(-2, 0, 10));

    // Weight 1, no offsets, every axis, the given sources.
    ConstraintEvaluationRecord Record(int32_t kind, Transform* on, std::initializer_list<std::pair<Transform*, float> > sources)
    {
        ConstraintEvaluationRecord r;
        r.kind = kind;
        r.weight = 1.0f;
        r.translationAxes = r.rotationAxes = r.scaleAxes = 7;
        r.constrainedTransform = on->GetTransformAccess();
        for (const auto& s : sources)
        {
            // The four source arrays are parallel, so every source adds one entry to each; tests
            // then change an offset by its source's index.
            r.sourceTransforms.push_back(s.first->GetTransformAccess());
            r.sourceWeights.push_back(s.second);
            r.sourceTranslationOffsets.push_back(Vector3f(0, 0, 0));
            r.sourceRotationOffsets.push_back(Vector3f(0, 0, 0));
        }
        return r;
    }
};

void ExpectVectorNear(const Vector3f& v, const Vector3f& expected, float tolerance)
{
    EXPECT_NEAR(v.x, expected.x, tolerance);
    EXPECT_NEAR(v.y, expected.y, tolerance);
    EXPECT_NEAR(v.z, expected.z, tolerance);
}

TEST_F(ConstraintJobTest, TranslationWeighsItsSources)
{
    int32_t mask = 0;
    // A single weight is not normalised.
    ConstraintOutput out = EvaluateRecord(Record(kConstraintKindTranslation, constrained, {{a, 0.5f}}), mask);
    EXPECT_EQ(mask, kConstraintChannelTranslation);
    ExpectVectorNear(out.position, Vector3f(1, 2, 3), 1e-6f);
    // Weights 1 and 3 are divided by their sum 4, which gives (-1, 1, 9).
    out = EvaluateRecord(Record(kConstraintKindTranslation, constrained, {{a, 1}, {b, 3}}), mask);
    ExpectVectorNear(out.position, Vector3f(2, 4, 6) * 0.25f + Vector3f(-2, 0, 10) * 0.75f, 1e-5f);

    // Offset, blend from rest and the axis mask: mask 5 keeps the local y.
    ConstraintEvaluationRecord r = Record(kConstraintKindTranslation, constrained, {{a, 1}});
    // A plus the offset is (3, 5, 7); half way there from rest (1, 1, 1) is (2, 3, 4). Mask 5 has
    // no y bit, so y stays at the constrained object's own 6.
    r.offsetTranslation = Vector3f(1, 1, 1);
    r.restTranslation = Vector3f(1, 1, 1);
    r.weight = 0.5f;
    r.translationAxes = 5;
    out = EvaluateRecord(r, mask);
    ExpectVectorNear(out.position, Vector3f(2, 6, 4), 1e-6f);
}

TEST_F(ConstraintJobTest, TranslationUnderARotatedScaledParentLandsOnTheSource)
{
    Transform* parent = scene.Add("Parent", nullptr, Vector3f(1, 0, 0));
    parent->SetLocalRotationNotify(cm::EulerDegreesToQuaternion(Vector3f(0, 0, 90)));
    parent->SetLocalScaleNotify(Vector3f(2, 2, 2));
    Transform* child = scene.Add("Child", parent);
    int32_t mask = 0;
    // The source lies at (1, 4, 6) from the parent. Undoing the quarter turn about Z gives (4, -1,
    // 6) and undoing the scale gives the local position (2, -0.5, 3). Only after writing that back
    // can the world position be compared with A.
    const ConstraintOutput out = EvaluateRecord(Record(kConstraintKindTranslation, child, {{a, 1}}), mask);
    child->SetLocalPositionNotify(out.position);
    ExpectVectorNear(child->GetPosition(), Vector3f(2, 4, 6), 1e-4f);
}

TEST_F(ConstraintJobTest, AllWeightsZeroSnapToRestIgnoringWeightAndMasks)
{
    const int32_t kinds[] = {kConstraintKindTranslation, kConstraintKindRotation, kConstraintKindScale,
                             kConstraintKindParent, kConstraintKindAim};
    // Channel bits expected for the kind at the same index: 1 is translation, 2 rotation and 4
    // scale. A parent constraint drives the first two, hence 3, and an aim constraint only
    // rotation.
    const int32_t masks[] = {1, 2, 4, 3, 2};
    for (int i = 0; i < 5; ++i)
    {
        ConstraintEvaluationRecord r = Record(kinds[i], constrained, {{a, 0}, {b, 0}});
        r.restTranslation = Vector3f(1, 2, 3);
        r.restRotation = Vector3f(0, 90, 0);
        r.restScale = Vector3f(3, 3, 3);
        // A partial weight and empty axis masks would alter an ordinary result; here the rest pose
        // must come back whole.
        r.weight = 0.25f;
        r.translationAxes = r.rotationAxes = r.scaleAxes = 0;
        int32_t mask = 0;
        const ConstraintOutput out = EvaluateRecord(r, mask);
        EXPECT_EQ(mask, masks[i]) << "kind " << kinds[i];
        if (mask & kConstraintChannelTranslation)
        {
            // Zero tolerance: the rest position and scale come back exactly, while the rotation is
            // converted from degrees and gets a small margin.
            ExpectVectorNear(out.position, Vector3f(1, 2, 3), 0);
        }
        if (mask & kConstraintChannelRotation)
        {
            EXPECT_LT(RotationDistance(out.rotation, cm::EulerDegreesToQuaternion(Vector3f(0, 90, 0))), 1e-7f);
        }
        if (mask & kConstraintChannelScale)
        {
            ExpectVectorNear(out.scale, Vector3f(3, 3, 3), 0);
        }
    }
}

TEST_F(ConstraintJobTest, RotationTakesTheFirstWholeAndBlendsTheRest)
{
    const Quaternionf qa = cm::EulerDegreesToQuaternion(Vector3f(0, 80, 0));
    const Quaternionf qb = cm::EulerDegreesToQuaternion(Vector3f(40, 0, 0));
    a->SetLocalRotationNotify(qa);
    b->SetLocalRotationNotify(qb);
    int32_t mask = 0;
    ConstraintOutput out = EvaluateRecord(Record(kConstraintKindRotation, constrained, {{a, 0.5f}, {b, 0.5f}}), mask);
    EXPECT_EQ(mask, kConstraintChannelRotation);
    // The step of 1 replaces the identity with A's rotation although its weight is 0.5; B is then
    // blended in half way. The order of the sources therefore matters.
    const Quaternionf expected = cm::NlerpToward(cm::NlerpToward(Quaternionf::identity(), a->GetLocalRotation(), 1.0f),
                                                 b->GetLocalRotation(), 0.5f);
    EXPECT_LT(RotationDistance(out.rotation, expected), 1e-6f);

    // A normalised weight under 1e-6 is left out of the rotation but not of
    // a translation.
    out = EvaluateRecord(Record(kConstraintKindRotation, constrained, {{a, 1}, {b, 1e-7f}}), mask);
    EXPECT_LT(RotationDistance(out.rotation, a->GetLocalRotation()), 1e-6f);
    // The far position makes the tiny weight visible: 1e7 * 1e-7 adds about 1 to A's x of 2, so x
    // comes out near 3.
    b->SetLocalPositionNotify(Vector3f(1e7f, 0, 0));
    out = EvaluateRecord(Record(kConstraintKindTranslation, constrained, {{a, 1}, {b, 1e-7f}}), mask);
    EXPECT_GT(out.position.x, a->GetPosition().x + 0.5f);
}

TEST_F(ConstraintJobTest, ScaleIsTheGeometricMeanAndTheOffsetSignNeedsAnOddCount)
{
    a->SetLocalScaleNotify(Vector3f(2, 2, 2));
    b->SetLocalScaleNotify(Vector3f(8, 8, 8));
    int32_t mask = 0;
    ConstraintEvaluationRecord r = Record(kConstraintKindScale, constrained, {{a, 1}, {b, 1}});
    ConstraintOutput out = EvaluateRecord(r, mask);
    EXPECT_EQ(mask, kConstraintChannelScale);
    // sqrt(2 * 8) is 4, whereas an arithmetic mean would give 5. The margin is wide because powers
    // go through polynomial approximations.
    ExpectVectorNear(out.scale, Vector3f(4, 4, 4), 0.1f);

    r.offsetScale = Vector3f(-1, 1, 1);
    out = EvaluateRecord(r, mask);
    EXPECT_GT(out.scale.x, 0.0f) << "two sources: the sign does not survive";
    ConstraintEvaluationRecord one = Record(kConstraintKindScale, constrained, {{a, 1}});
    // With one source the sign is kept: -1 * 2 gives -2 on x, and y stays 2.
    one.offsetScale = Vector3f(-1, 1, 1);
    out = EvaluateRecord(one, mask);
    EXPECT_NEAR(out.scale.x, -2.0f, 0.02f);
    EXPECT_NEAR(out.scale.y, 2.0f, 0.02f);
}

TEST_F(ConstraintJobTest, NonFiniteScalesBecomeOne)
{
    a->SetLocalScaleNotify(Vector3f(1e30f, 2, 2));
    ConstraintEvaluationRecord r = Record(kConstraintKindScale, constrained, {{a, 1}});
    // 1e30 * 1e30 is beyond the range of a float, so x overflows. The replacement by 1 is per
    // component, and y must still follow the source.
    r.offsetScale = Vector3f(1e30f, 1, 1);
    int32_t mask = 0;
    const ConstraintOutput out = EvaluateRecord(r, mask);
    EXPECT_EQ(out.scale.x, 1.0f);
    EXPECT_NEAR(out.scale.y, 2.0f, 0.02f);
}

TEST_F(ConstraintJobTest, ParentCarriesTheOffsetRigidly)
{
    a->SetLocalRotationNotify(cm::EulerDegreesToQuaternion(Vector3f(0, 90, 0)));
    ConstraintEvaluationRecord r = Record(kConstraintKindParent, constrained, {{a, 1}});
    r.sourceTranslationOffsets[0] = Vector3f(1, 0, 0);
    r.sourceRotationOffsets[0] = Vector3f(0, 90, 0);
    int32_t mask = 0;
    const ConstraintOutput out = EvaluateRecord(r, mask);
    EXPECT_EQ(mask, kConstraintChannelTranslation | kConstraintChannelRotation);
    // (1, 0, 0) turned a quarter about Y is (0, 0, -1).
    ExpectVectorNear(out.position, Vector3f(2, 4, 5), 1e-5f);
    // The source's quarter turn and the offset's quarter turn about the same axis add up to 180
    // degrees.
    EXPECT_LT(RotationDistance(out.rotation, cm::EulerDegreesToQuaternion(Vector3f(0, 180, 0))), 1e-5f);
}

TEST_F(ConstraintJobTest, AimPointsAndRollsTowardTheWorldUp)
{
    // From (5, 6, 7) at A (2, 4, 6).
    const Vector3f N = Normalize(Vector3f(2, 4, 6) - Vector3f(5, 6, 7));
    ConstraintEvaluationRecord r = Record(kConstraintKindAim, constrained, {{a, 1}});
    r.aimAxis = Vector4f(0, 0, 1, 0);
    r.upVector = Vector4f(0, 1, 0, 0);
    int32_t mask = 0;
    const ConstraintOutput up = EvaluateRecord(r, mask);
    EXPECT_EQ(mask, kConstraintChannelRotation);
    const Vector3f forward = RotateVectorByQuat(up.rotation, Vector3f(0, 0, 1));
    ExpectVectorNear(forward, N, 1e-4f);
    const Vector3f localUp = RotateVectorByQuat(up.rotation, Vector3f(0, 1, 0));
    EXPECT_NEAR(Dot(Cross(localUp, N), Vector3f(0, 1, 0)), 0.0f, 1e-4f) << "the up lies in the plane of N and world Y";
    // An upside-down roll would also lie in that plane, so the sign of y is needed to tell the two
    // apart.
    EXPECT_GT(localUp.y, 0.0f);

    // Type 4 has no roll: the pointing rotation alone.
    r.worldUpType = kConstraintWorldUpNone;
    const ConstraintOutput none = EvaluateRecord(r, mask);
    EXPECT_LT(RotationDistance(none.rotation, cm::RotationBetween(Vector3f(0, 0, 1), N)), 1e-6f);
}

TEST_F(ConstraintJobTest, AWorldUpAlongTheTargetGivesNoRoll)
{
    // Straight along +Z from the constrained object, so U x N is exactly 0.
    Transform* ahead = scene.Add("Ahead", nullptr, Vector3f(5, 6, 12));
    ConstraintEvaluationRecord r = Record(kConstraintKindAim, constrained, {{ahead, 1}});
    r.aimAxis = Vector4f(1, 0, 0, 0);
    r.upVector = Vector4f(0, 1, 0, 0);
    r.worldUpType = kConstraintWorldUpNone;
    int32_t mask = 0;
    // The result without roll is the baseline: a world up parallel to the target direction has to
    // fall back to exactly this rotation.
    const ConstraintOutput none = EvaluateRecord(r, mask);
    r.worldUpType = kConstraintWorldUpVector;
    r.worldUpVector = Vector4f(0, 0, 2, 0);
    const ConstraintOutput parallel = EvaluateRecord(r, mask);
    EXPECT_LT(RotationDistance(parallel.rotation, none.rotation), 1e-7f);
    const Vector3f forward = RotateVectorByQuat(parallel.rotation, Vector3f(1, 0, 0));
    EXPECT_NEAR(forward.z, 1.0f, 1e-5f);
}

TEST_F(ConstraintJobTest, AimAtItsOwnPositionIsTheIdentityWithoutNaN)
{
    a->SetLocalPositionNotify(Vector3f(5, 6, 7));
    // The direction to the target is zero here, and NormalizeFast would turn it into non-finite
    // values. All five world-up types are tried, since each may derive its roll differently.
    for (int32_t type = 0; type <= 4; ++type)
    {
        ConstraintEvaluationRecord r = Record(kConstraintKindAim, constrained, {{a, 1}});
        r.aimAxis = Vector4f(0, 0, 1, 0);
        r.upVector = Vector4f(0, 1, 0, 0);
        r.worldUpType = type;
        int32_t mask = 0;
        const ConstraintOutput out = EvaluateRecord(r, mask);
        EXPECT_TRUE(std::isfinite(out.rotation.x) && std::isfinite(out.rotation.y) && std::isfinite(out.rotation.z) &&
                    std::isfinite(out.rotation.w))
            << "type " << type;
        EXPECT_LT(RotationDistance(out.rotation, Quaternionf::identity()), 1e-6f) << "type " << type;
    }
}

TEST_F(ConstraintJobTest, ARecordWithoutAConstrainedTransformDrivesNothing)
{
    ConstraintEvaluationRecord r = Record(kConstraintKindTranslation, constrained, {{a, 1}});
    // With no hierarchy there is nowhere to write a result. The empty mask is what reports this,
    // so the returned output is not looked at.
    r.constrainedTransform = TransformAccess{nullptr, 0};
    int32_t mask = 0;
    EvaluateRecord(r, mask);
    EXPECT_EQ(mask, 0);
}
} // namespace constraint_job_tests
