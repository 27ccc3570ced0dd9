/*
 * Checks the world-space results of Transform against a slow reference computed from local values
 * alone. The tests set local values through the notifying setters, then compare matrices, points,
 * directions and rotations with products of TRS matrices or with results worked out by hand.
 * Random trees cover deep chains and mixed scales, while the small trees pin single cases such as
 * a mirrored or a zero scale. The fixture keeps the created objects in a list that must be emptied
 * whenever a test tears its scene down halfway.
 */
#include "Runtime/Transform/Tests/TransformTestSupport.h"

#include <cmath>
#include <random>

namespace
{
    const float kPi = 3.14159265358979f;

    // The axis may have any length except zero, as it is normalized here. A quaternion stores half
    // the angle: a turn of kPi / 2 about z gives (0, 0, 0.7071, 0.7071).
    Quaternionf AxisAngle(const Vector3f& axis, float angle)
    {
        const Vector3f n = Normalize(axis);
        const float s = std::sin(angle * 0.5f);
        return Quaternionf(n.x * s, n.y * s, n.z * s, std::cos(angle * 0.5f));
    }

    // The plain reference: the product of the TRS matrices up the parents.
    Matrix4x4f ReferenceLocalToWorld(const Transform* t)
    {
        Matrix4x4f m;
        m.SetTRS(t->GetLocalPosition(), t->GetLocalRotation(), t->GetLocalScale());
        for (const Transform* p = t->GetParent(); p; p = p->GetParent())
        {
            Matrix4x4f trs;
            trs.SetTRS(p->GetLocalPosition(), p->GetLocalRotation(), p->GetLocalScale());
            // The parent goes on the left, so a point passes through the child's matrix first and
            // the root's last.
            m = trs * m;
        }
        return m;
    }

    void ExpectMatrixNear(const Matrix4x4f& a, const Matrix4x4f& b, float eps)
    {
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(a.m_Data[i], b.m_Data[i], eps) << "element " << i;
    }

    class WorldTest : public SceneTest
    {
    protected:
        // A random tree of 40 transforms, scales in [0.5, 2] with random signs.
        void BuildRandomTree(bool negativeScales, bool uniformScales)
        {
            // The fixed seed repeats the same draws on each run, so a failure can be reproduced.
            // C++ leaves the evaluation order of call arguments open, so trees may still differ
            // between compilers.
            std::mt19937 random(7);
            std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
            std::uniform_real_distribution<float> scale(0.5f, 2.0f);
            all.push_back(Root("R0"));
            // A parent is picked from the objects made so far, so the tree stays connected under
            // R0 and can't contain a cycle.
            for (int i = 1; i < 40; ++i)
                all.push_back(MakeObject("N", all[random() % all.size()]));
            for (GameObject* go : all)
            {
                Transform& t = TransformOf(go);
                t.SetLocalPositionNotify(Vector3f(unit(random) * 3, unit(random) * 3, unit(random) * 3));
                // Adding 2 keeps z at 1 or more, so the axis never comes near zero length before
                // it is normalized.
                t.SetLocalRotationNotify(AxisAngle(Vector3f(unit(random), unit(random), unit(random) + 2.0f),
                                                   unit(random) * kPi));
                Vector3f s(scale(random), scale(random), scale(random));
                if (uniformScales)
                    s = Vector3f(s.x, s.x, s.x);
                // With negativeScales off, no number is drawn here, so the two settings produce
                // different trees from the same seed.
                if (negativeScales && (random() & 1))
                    s.y = -s.y;
                t.SetLocalScaleNotify(s);
            }
        }
        std::vector<GameObject*> all;
    };
}

TEST_F(WorldTest, MatricesAndPointsMatchThePlainProduct)
{
    for (bool negative : {false, true})
    {
        BuildRandomTree(negative, false);
        for (GameObject* go : all)
        {
            const Transform& t = TransformOf(go);
            const Matrix4x4f reference = ReferenceLocalToWorld(&t);
            ExpectMatrixNear(t.GetLocalToWorldMatrix(), reference, 2e-3f);
            ExpectNear(t.GetPosition(), reference.GetPosition(), 2e-3f);
            const Vector3f p(0.3f, -1.2f, 2.0f);
            ExpectNear(t.TransformPoint(p), reference.MultiplyPoint3(p), 2e-3f);
            ExpectNear(t.InverseTransformPoint(t.TransformPoint(p)), p, 2e-3f);
            // A vector ignores translation, so the reference side uses MultiplyVector3 instead of
            // MultiplyPoint3.
            ExpectNear(t.InverseTransformVector(reference.MultiplyVector3(p)), p, 2e-3f);
            const Matrix4x4f product = t.GetWorldToLocalMatrix() * reference;
            ExpectMatrixNear(product, Matrix4x4f::identity, 2e-3f);
        }
        // The list still points to the first tree's objects, and BuildRandomTree would choose
        // parents from them, so it is emptied before the second round.
        SceneTest::TearDown();
        all.clear();
    }
}

// Unequal scales under rotated children cause shear, and then the normalized matrix axes no longer
// form a rotation to compare with.
TEST_F(WorldTest, RotationMatchesTheProductUnderUniformPositiveScales)
{
    BuildRandomTree(false, true);
    for (GameObject* go : all)
    {
        const Transform& t = TransformOf(go);
        const Matrix4x4f reference = ReferenceLocalToWorld(&t);
        Matrix3x3f r;
        QuaternionToMatrix3x3(t.GetRotation(), r);
        // Normalizing the axes removes the scale and leaves the columns of the rotation.
        const Vector3f x = Normalize(reference.GetAxisX()), y = Normalize(reference.GetAxisY());
        ExpectNear(r.GetColumn(0), x, 2e-3f);
        ExpectNear(r.GetColumn(1), y, 2e-3f);
        ExpectNear(t.TransformDirection(Vector3f(0, 0, 1)), Normalize(reference.GetAxisZ()), 2e-3f);
        ExpectNear(t.InverseTransformDirection(t.TransformDirection(Vector3f(1, 2, 3))), Vector3f(1, 2, 3), 2e-3f);
        ExpectNear(t.GetWorldScaleLossy(), Vector3f(Magnitude(reference.GetAxisX()), Magnitude(reference.GetAxisY()),
                                                    Magnitude(reference.GetAxisZ())),
                   2e-3f);
    }
}

TEST_F(WorldTest, RootWorldValuesAreItsLocalValues)
{
    Transform& t = TransformOf(Root("R"));
    t.SetLocalPositionNotify(Vector3f(1, 2, 3));
    t.SetLocalRotationNotify(AxisAngle(Vector3f(0, 1, 0), 0.5f));
    t.SetLocalScaleNotify(Vector3f(2, 3, 4));
    ExpectNear(t.GetPosition(), Vector3f(1, 2, 3));
    ExpectSameRotation(t.GetRotation(), t.GetLocalRotation());
    Matrix4x4f trs, inverse;
    trs.SetTRS(Vector3f(1, 2, 3), t.GetLocalRotation(), Vector3f(2, 3, 4));
    InvertMatrix4x4Full(trs, inverse);
    ExpectMatrixNear(t.GetWorldToLocalMatrix(), inverse, 1e-4f);
}

TEST_F(WorldTest, ScaledRotatedParentPlacesItsChild)
{
    GameObject* parent = Root("P");
    GameObject* child = MakeObject("C", parent);
    TransformOf(parent).SetLocalPositionNotify(Vector3f(1, 0, 0));
    TransformOf(parent).SetLocalRotationNotify(AxisAngle(Vector3f(0, 0, 1), kPi / 2));
    TransformOf(parent).SetLocalScaleNotify(Vector3f(2, 2, 2));
    TransformOf(child).SetLocalPositionNotify(Vector3f(1, 0, 0));
    // The child's (1, 0, 0) is scaled to (2, 0, 0), turned a quarter about z to (0, 2, 0), then
    // moved by (1, 0, 0) to (1, 2, 0).
    ExpectNear(TransformOf(child).GetPosition(), Vector3f(1, 2, 0));
}

TEST_F(WorldTest, NegativeParentScaleFlipsRotationAndDirection)
{
    GameObject* parent = Root("P");
    GameObject* child = MakeObject("C", parent);
    const Quaternionf local = AxisAngle(Vector3f(1, 2, 3), 0.7f);
    TransformOf(parent).SetLocalScaleNotify(Vector3f(-1, 1, 1));
    TransformOf(child).SetLocalRotationNotify(local);
    // Mirroring along x keeps the x part of a turn and reverses the turns about y and z.
    const Quaternionf world = TransformOf(child).GetRotation();
    EXPECT_NEAR(world.x, local.x, 1e-6f);
    EXPECT_NEAR(world.y, -local.y, 1e-6f);
    EXPECT_NEAR(world.z, -local.z, 1e-6f);
    EXPECT_NEAR(world.w, local.w, 1e-6f);

    TransformOf(parent).SetLocalScaleNotify(Vector3f(-3, 1, 1));
    TransformOf(child).SetLocalRotationNotify(Quaternionf::identity());
    // The size of the scale must not show: -3 contributes its sign, and the direction keeps length
    // 1.
    ExpectNear(TransformOf(child).TransformDirection(Vector3f(1, 0, 0)), Vector3f(-1, 0, 0));
}

TEST_F(WorldTest, ZeroScaleInvertsToZeroInsteadOfInfinity)
{
    GameObject* parent = Root("P");
    GameObject* child = MakeObject("C", parent);
    TransformOf(parent).SetLocalScaleNotify(Vector3f(0, 1, 1));
    // The x scale of 0 has no inverse; 5 must come back as exactly 0, while y and z pass through
    // unscaled.
    const Vector3f p = TransformOf(child).InverseTransformPoint(Vector3f(5, 2, 3));
    EXPECT_EQ(p.x, 0.0f);
    EXPECT_NEAR(p.y, 2.0f, 1e-6f);
    EXPECT_NEAR(p.z, 3.0f, 1e-6f);
}

TEST_F(WorldTest, SetPositionAndRotationRoundTripThroughParents)
{
    BuildRandomTree(true, false);
    for (GameObject* go : all)
    {
        Transform& t = TransformOf(go);
        const Vector3f target(1.5f, -2.0f, 0.25f);
        t.SetPosition(target);
        // Checked right after the set, because moving a later parent would shift this transform
        // again.
        ExpectNear(t.GetPosition(), target, 2e-3f);
    }
    // Rotations round-trip exactly where the chain's scales are uniform and positive.
    SceneTest::TearDown();
    all.clear();
    BuildRandomTree(false, true);
    for (GameObject* go : all)
    {
        Transform& t = TransformOf(go);
        const Quaternionf target = AxisAngle(Vector3f(0.2f, 1, 0.1f), 1.1f);
        t.SetRotation(target);
        ExpectSameRotation(t.GetRotation(), target, 1e-3f);
    }
}
