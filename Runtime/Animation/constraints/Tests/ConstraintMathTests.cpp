/*
 * Checks the quaternion and vector helpers of the constraint code on plain values, mostly against
 * numbers worked out by hand or against the engine's own Euler conversion. Tests that expect a
 * fallback constant compare exactly, while those that go through trigonometry or a polynomial use
 * a tolerance. Euler input is in degrees throughout. The last test builds a real transform chain,
 * because the parent-space helpers walk a hierarchy by index instead of taking loose values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/Animation/constraints/ConstraintMath.h"
#include "Runtime/Animation/constraints/Tests/ConstraintTestSupport.h"
#include "Runtime/Math/EulerConversion.h"

namespace constraint_math_tests
{
using namespace constraint_test_support;
namespace cm = constraintmath;

// Compares component by component, so it also pins the sign: -q is the same rotation as q but
// fails here.
void ExpectQuaternionNear(const Quaternionf& q, const Quaternionf& expected, float tolerance)
{
    EXPECT_NEAR(q.x, expected.x, tolerance);
    EXPECT_NEAR(q.y, expected.y, tolerance);
    EXPECT_NEAR(q.z, expected.z, tolerance);
    EXPECT_NEAR(q.w, expected.w, tolerance);
}

TEST(ConstraintMath, EulerDegreesComposeZThenXThenY)
{
    ExpectQuaternionNear(cm::EulerDegreesToQuaternion(Vector3f(0, 0, 0)), Quaternionf(0, 0, 0, 1), 1e-5f);
    // A quaternion holds half the angle, so 90 degrees about Y gives sin 45 and cos 45, both
    // 0.7071.
    ExpectQuaternionNear(cm::EulerDegreesToQuaternion(Vector3f(0, 90, 0)), Quaternionf(0, 0.70710678f, 0, 0.70710678f),
                         1e-4f);
    // The same composition as the engine's Euler conversion of order Z, X, Y,
    // within the polynomial's accuracy, also for angles beyond a turn.
    const Vector3f table[] = {{30, 0, 0}, {0, 0, -45}, {10, 20, 30}, {-170, 95, 400}, {720.5f, -33, 12}};
    for (const Vector3f& e : table)
    {
        const Quaternionf q = cm::EulerDegreesToQuaternion(e);
        // The engine's conversion takes radians, so the degrees are scaled first; without that the
        // two results would describe different turns.
        const Quaternionf reference = EulerToQuaternion(e * cm::kDegreesToRadians, kOrderZXY);
        EXPECT_LT(RotationDistance(q, reference), 1e-5f) << e.x << " " << e.y << " " << e.z;
        EXPECT_NEAR(Dot(q, q), 1.0f, 1e-4f);
    }
}

TEST(ConstraintMath, NormalizeSafeFallsBackOnZeroAndNotANumber)
{
    EXPECT_EQ(cm::NormalizeSafe(Quaternionf(0, 0, 0, 0)), Quaternionf::identity());
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A NaN component makes the squared length NaN, and ordered comparisons with NaN are false. A
    // check that only asked whether the length is too small would let it through.
    EXPECT_EQ(cm::NormalizeSafe(Quaternionf(nan, 0, 0, 1)), Quaternionf::identity());
    const Vector3f zero = cm::NormalizeSafe(Vector3f(0, 0, 0));
    EXPECT_EQ(zero.x, 0.0f);
    EXPECT_EQ(zero.y, 0.0f);
    EXPECT_EQ(zero.z, 0.0f);
    // Just above the threshold still has a direction.
    const Vector3f tiny = cm::NormalizeSafe(Vector3f(0, 2e-15f, 0));
    EXPECT_NEAR(tiny.y, 1.0f, 1e-6f);
    const Vector3f below = cm::NormalizeSafe(Vector3f(0, 1e-15f, 0));
    EXPECT_EQ(below.y, 0.0f);
}

TEST(ConstraintMath, RotationBetweenSpecialCasesAreExact)
{
    // The inputs are equal but not of unit length, and the result must still be the exact
    // identity, without rounding left over from normalising.
    const Quaternionf same = cm::RotationBetween(Vector3f(0.3f, -2, 5), Vector3f(0.3f, -2, 5));
    EXPECT_EQ(same.x, 0.0f);
    EXPECT_EQ(same.y, 0.0f);
    EXPECT_EQ(same.z, 0.0f);
    EXPECT_EQ(same.w, 1.0f);
    // Opposite along X: the X-based axis vanishes, the Y-based one is used.
    const Quaternionf half = cm::RotationBetween(Vector3f(1, 0, 0), Vector3f(-1, 0, 0));
    EXPECT_EQ(half.x, 0.0f);
    EXPECT_EQ(half.y, 0.0f);
    // For a = (1, 0, 0) the X-based axis (0, -a.z, a.y) is all zero and cannot be normalised. The
    // replacement is -Z, and w is 0 because the cosine of half of 180 degrees is 0.
    EXPECT_EQ(half.z, -1.0f);
    EXPECT_EQ(half.w, 0.0f);
    // Opposite along Y: the X-based axis (0, -a.z, a.y).
    const Quaternionf halfY = cm::RotationBetween(Vector3f(0, 1, 0), Vector3f(0, -1, 0));
    ExpectQuaternionNear(halfY, Quaternionf(0, 0, 1, 0), 1e-6f);
}

TEST(ConstraintMath, RotationBetweenTurnsFromOntoTo)
{
    // The vectors have mixed lengths, since only direction may matter: (0, 0, 2) to (3, 0, 3) is a
    // plain 45 degree turn. The last pair is about 179.4 degrees apart, close to the opposite case
    // but not in it.
    const Vector3f pairs[][2] = {{{1, 0, 0}, {0, 1, 0}}, {{0, 0, 2}, {3, 0, 3}}, {{1, 2, 3}, {-3, 1, 0.5f}},
                                 {{0, -1, 0}, {0.01f, 1, 0}}};
    for (const auto& pair : pairs)
    {
        const Quaternionf q = cm::RotationBetween(pair[0], pair[1]);
        // A rotation keeps length, so the start vector is normalised to make the result comparable
        // with the unit vector wanted.
        const Vector3f turned = RotateVectorByQuat(q, Normalize(pair[0]));
        const Vector3f wanted = Normalize(pair[1]);
        EXPECT_NEAR(turned.x, wanted.x, 1e-4f);
        EXPECT_NEAR(turned.y, wanted.y, 1e-4f);
        EXPECT_NEAR(turned.z, wanted.z, 1e-4f);
    }
}

TEST(ConstraintMath, NlerpTowardTakesTheNearSideOfTheSphere)
{
    const Quaternionf a = cm::EulerDegreesToQuaternion(Vector3f(0, 0, 0));
    const Quaternionf b = cm::EulerDegreesToQuaternion(Vector3f(0, 90, 0));
    // -b is the same rotation as b: the blend must not pass through a zero.
    const Quaternionf halfway = cm::NlerpToward(a, -b, 0.5f);
    EXPECT_LT(RotationDistance(halfway, cm::EulerDegreesToQuaternion(Vector3f(0, 45, 0))), 1e-5f);
    EXPECT_LT(RotationDistance(cm::NlerpToward(a, b, 1.0f), b), 1e-6f);
    EXPECT_LT(RotationDistance(cm::NlerpToward(a, b, 0.0f), a), 1e-6f);
}

TEST(ConstraintMath, ApproxPowSignsZerosAndTheLowerClamp)
{
    EXPECT_EQ(cm::ApproxPow(0.0f, 3.0f), 0.0f);
    // Zero to a negative power is infinite in mathematics; this function returns 0 for a zero base
    // whatever the exponent's sign.
    EXPECT_EQ(cm::ApproxPow(0.0f, -3.0f), 0.0f);
    // The base's sign is carried over to the result, where a logarithm of -2 alone would give NaN.
    EXPECT_NEAR(cm::ApproxPow(-2.0f, 1.0f), -2.0f, 0.01f);
    EXPECT_NEAR(cm::ApproxPow(8.0f, 1.0f / 3.0f), 2.0f, 0.02f);
    EXPECT_NEAR(cm::ApproxPow(16.0f, 0.5f), 4.0f, 0.02f);
    // log2(0.5) * 200 falls far below -127 and is clamped there: the same
    // as an exponent that lands on -127.
    EXPECT_EQ(cm::ApproxPow(0.5f, 200.0f), cm::ApproxPow(0.5f, 127.0f));
    // log2(1e-30) is about -99.7, and 50 times that is near -4983, so this also relies on the
    // lower clamp to stay finite.
    EXPECT_TRUE(std::isfinite(cm::ApproxPow(1e-30f, 50.0f)));
    // A power past the float range is infinite, not a wrapped exponent.
    EXPECT_TRUE(std::isinf(cm::ApproxPow(1e30f, 50.0f)));
}

TEST(ConstraintMath, SelectEulerAxesMixesTargetAndCurrentAngles)
{
    const Quaternionf target = cm::EulerDegreesToQuaternion(Vector3f(20, 40, 60));
    const Quaternionf current = cm::EulerDegreesToQuaternion(Vector3f(-10, 5, 15));
    // The mask has one bit per axis: 7 takes all three angles from the target, 0 takes none and 2
    // takes y alone.
    EXPECT_LT(RotationDistance(cm::SelectEulerAxes(target, current, 7), target), 1e-5f);
    EXPECT_LT(RotationDistance(cm::SelectEulerAxes(target, current, 0), current), 1e-5f);
    // y from the target, x and z kept.
    EXPECT_LT(RotationDistance(cm::SelectEulerAxes(target, current, 2),
                               cm::EulerDegreesToQuaternion(Vector3f(-10, 40, 15))),
              1e-5f);
}

TEST(ConstraintMath, HierarchyWalksAndParentSpaces)
{
    ConstraintScene scene;
    Transform* root = scene.Add("Root", nullptr, Vector3f(1, 2, 3));
    root->SetLocalRotationNotify(cm::EulerDegreesToQuaternion(Vector3f(0, 90, 0)));
    root->SetLocalScaleNotify(Vector3f(2, 2, 2));
    Transform* child = scene.Add("Child", root, Vector3f(1, 0, 0));
    Transform* flat = scene.Add("Flat", child);
    flat->SetLocalScaleNotify(Vector3f(1, 1e-10f, -1));
    Transform* leaf = scene.Add("Leaf", flat);
    const TransformAccess c = child->GetTransformAccess();
    // The hierarchy comes from the child's access but is used below with the indices of Flat and
    // Leaf too, as all four transforms share it.
    const TransformHierarchy& h = *c.hierarchy;

    // (1, 0, 0) scaled by 2 and turned a quarter about Y is (0, 0, -2).
    const Vector3f p = cm::HierarchyWorldPosition(h, (int32_t)c.index);
    EXPECT_NEAR(p.x, 1.0f, 1e-5f);
    EXPECT_NEAR(p.y, 2.0f, 1e-5f);
    EXPECT_NEAR(p.z, 1.0f, 1e-5f);
    // Index 0 is the root. Going back, (1, 2, 1) minus (1, 2, 3) is (0, 0, -2), which unturns to
    // (2, 0, 0) and divides by 2 to (1, 0, 0).
    const Vector3f back = cm::ToParentSpacePoint(h, 0, p);
    EXPECT_NEAR(back.x, 1.0f, 1e-5f);
    EXPECT_NEAR(back.z, 0.0f, 1e-5f);
    const Vector3f lossy = cm::HierarchyLossyScale(h, (int32_t)c.index);
    EXPECT_NEAR(lossy.x, 2.0f, 1e-5f);
    const Quaternionf world = cm::HierarchyWorldRotation(h, (int32_t)c.index);
    // The child has no local rotation, so removing the root's quarter turn must leave the
    // identity.
    EXPECT_LT(RotationDistance(cm::ToParentSpaceRotation(h, 0, world), Quaternionf::identity()), 1e-6f);

    // A parent scale under 1e-9 gives 0 in that component, never infinity.
    const int32_t flatIndex = (int32_t)flat->GetTransformAccess().index;
    const Vector3f squashed = cm::ToParentSpacePoint(h, flatIndex, Vector3f(5, 7, 9));
    EXPECT_TRUE(std::isfinite(squashed.x) && std::isfinite(squashed.z));
    EXPECT_EQ(squashed.y, 0.0f);
    // The scales of the whole chain divide in turn: x is 4 / 1 / 1 / 2 = 2 and z is 4 / -1 / 1 / 2
    // = -2, while y meets the 1e-10 scale and becomes 0.
    const Vector3f divided = cm::DivideByParentScales(h, flatIndex, Vector3f(4, 4, 4));
    EXPECT_NEAR(divided.x, 2.0f, 1e-6f);
    EXPECT_EQ(divided.y, 0.0f);
    EXPECT_NEAR(divided.z, -2.0f, 1e-6f);
    // The negative scale's sign flips are undone on the way down.
    const int32_t leafIndex = (int32_t)leaf->GetTransformAccess().index;
    const Quaternionf leafWorld = cm::HierarchyWorldRotation(h, leafIndex);
    EXPECT_LT(RotationDistance(cm::ToParentSpaceRotation(h, flatIndex, leafWorld), Quaternionf::identity()), 1e-6f);
}
} // namespace constraint_math_tests
