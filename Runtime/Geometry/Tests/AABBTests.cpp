/*
 * Checks the box routines on hand-worked boxes: the test of four boxes at once against a list,
 * then the transforms, corner listing, containment and squared distance. The overlap tests pack
 * the same four boxes into an AABB4 and vary only the list. The transform tests compare fast
 * results with numbers worked by hand or with the slower corner-by-corner route. Exact comparisons
 * are kept for inputs without rounding; rotations built from sine and cosine get a tolerance.
 */
#include "Runtime/Geometry/AABB.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Turns four boxes into one array per component, so lane i of every array belongs to boxes[i]. It
// always reads four entries.
AABB4 MakeFour(const AABB boxes[4])
{
    AABB4 f;
    for (int i = 0; i < 4; ++i)
    {
        f.centerX[i] = boxes[i].m_Center.x;
        f.centerY[i] = boxes[i].m_Center.y;
        f.centerZ[i] = boxes[i].m_Center.z;
        f.extentX[i] = boxes[i].m_Extent.x;
        f.extentY[i] = boxes[i].m_Extent.y;
        f.extentZ[i] = boxes[i].m_Extent.z;
    }
    return f;
}

// Four unit boxes far apart from each other along X.
const AABB kFour[4] = {
    AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)),
    AABB(Vector3f(100, 0, 0), Vector3f(1, 1, 1)),
    AABB(Vector3f(200, 0, 0), Vector3f(1, 1, 1)),
    AABB(Vector3f(300, 0, 0), Vector3f(1, 1, 1)),
};
}

TEST(AABB, EmptyListNeverOverlaps)
{
    const AABB4 four = MakeFour(kFour);
    // A null list is valid here because the count is zero.
    EXPECT_FALSE(AnyAABB4OverlapsAABBs(four, nullptr, 0));
}

TEST(AABB, OverlapCases)
{
    // Touching counts as overlap: "touching a face" spans x 1 to 5 and meets the first box at x =
    // 1, while 3.001 moves that edge to 1.001 and misses. "between two" spans 2 to 98, clear of
    // the faces at 1 and 99.
    struct Case
    {
        const char* what;
        AABB box;
        bool expected;
    } cases[] = {
        {"inside", AABB(Vector3f(0.5f, 0, 0), Vector3f(0.1f, 0.1f, 0.1f)), true},
        {"touching a face", AABB(Vector3f(3, 0.5f, -0.5f), Vector3f(2, 1, 1)), true},
        {"touching on y", AABB(Vector3f(0, -2.5f, 0), Vector3f(1, 1.5f, 1)), true},
        {"gap on x only", AABB(Vector3f(3.001f, 0, 0), Vector3f(2, 1, 1)), false},
        {"gap on z only", AABB(Vector3f(0, 0, -5), Vector3f(1, 1, 3.5f)), false},
        {"between two", AABB(Vector3f(50, 0, 0), Vector3f(48, 5, 5)), false},
        {"only the last", AABB(Vector3f(302, 1, 1), Vector3f(1, 1, 1)), true},
    };
    const AABB4 four = MakeFour(kFour);
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, AnyAABB4OverlapsAABBs(four, &c.box, 1)) << c.what;
}

TEST(AABB, ScansTheWholeListUntilAnOverlap)
{
    const AABB4 four = MakeFour(kFour);
    std::vector<AABB> list(20, AABB(Vector3f(-50, 0, 0), Vector3f(1, 1, 1)));
    EXPECT_FALSE(AnyAABB4OverlapsAABBs(four, list.data(), list.size()));
    // Only the last box of the four meets only the last box of the list.
    list.back() = AABB(Vector3f(301.5f, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
    EXPECT_TRUE(AnyAABB4OverlapsAABBs(four, list.data(), list.size()));
    // Dropping the last entry leaves 19 boxes that all miss, so the hit above came from the
    // replaced one.
    EXPECT_FALSE(AnyAABB4OverlapsAABBs(four, list.data(), list.size() - 1));
}

#include <cmath>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"

namespace
{
Quaternionf AboutZ(float degrees)
{
    // Quaternions take half the angle, hence 360 and not 180: 90 degrees gives pi / 4.
    const float half = degrees * 3.14159265358979f / 360.0f;
    return Quaternionf(0.0f, 0.0f, std::sin(half), std::cos(half));
}

Matrix4x4f Rotation(const Quaternionf& q, const Vector3f& translation = Vector3f(0, 0, 0))
{
    Matrix4x4f m;
    m.SetTRS(translation, q, Vector3f(1, 1, 1));
    return m;
}

void ExpectVectorNear(const Vector3f& a, const Vector3f& b, float tolerance = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}
}

TEST(AABBTransform, QuarterTurnSwapsExtentsExactlyAndFortyFiveDegreesMixesThem)
{
    const AABB box(Vector3f(1, 0, 0), Vector3f(1, 2, 3));
    // An exact quarter turn about z: columns (0, 1, 0) and (-1, 0, 0).
    Matrix4x4f quarter = Matrix4x4f::identity;
    // Entries are set by hand because sine and cosine would leave tiny residues and break the
    // exact comparisons below.
    quarter.Get(0, 0) = 0.0f;
    quarter.Get(1, 0) = 1.0f;
    quarter.Get(0, 1) = -1.0f;
    quarter.Get(1, 1) = 0.0f;
    const AABB turned = TransformAABB(box, quarter);
    EXPECT_EQ(turned.m_Extent, Vector3f(2, 1, 3));
    EXPECT_EQ(turned.m_Center, Vector3f(0, 1, 0));

    const AABB mixed = TransformAABB(box, Rotation(AboutZ(45.0f)));
    // Each extent sums the absolute matrix row times the old extents: 0.7071 * 1 + 0.7071 * 2.
    EXPECT_FLOAT_EQ(mixed.m_Extent.x, (1.0f + 2.0f) * 0.7071068f);
    EXPECT_FLOAT_EQ(mixed.m_Extent.y, (1.0f + 2.0f) * 0.7071068f);
    EXPECT_FLOAT_EQ(mixed.m_Extent.z, 3.0f);
}

TEST(AABBTransform, NegativeScaleKeepsExtentsPositiveAndCornersAgreeForAffineMatrices)
{
    const AABB box(Vector3f(1, 2, 3), Vector3f(0.5f, 1, 2));
    Matrix4x4f m;
    // The negative x scale mirrors the box, so extents summed without absolute values could come
    // out negative.
    m.SetTRS(Vector3f(4, 5, 6), AboutZ(30.0f), Vector3f(-2, 1, 3));
    const AABB fast = TransformAABB(box, m);
    EXPECT_GE(fast.m_Extent.x, 0.0f);
    EXPECT_GE(fast.m_Extent.y, 0.0f);
    EXPECT_GE(fast.m_Extent.z, 0.0f);
    const AABB exact = TransformAABBByCorners(box, m);
    ExpectVectorNear(fast.m_Center, exact.m_Center);
    ExpectVectorNear(fast.m_Extent, exact.m_Extent);

    const MinMaxAABB corners = TransformMinMaxAABBCorners(MinMaxAABB(box), m);
    ExpectVectorNear(corners.m_Min, exact.GetMin());
    ExpectVectorNear(corners.m_Max, exact.GetMax());
}

TEST(AABBTransform, PositionRotationAndItsInverseRoundTrip)
{
    const AABB box(Vector3f(1, 2, 3), Vector3f(1, 2, 3));
    const Quaternionf q = AboutZ(90.0f);
    const AABB moved = TransformAABBByPositionRotation(box, Vector3f(10, 0, 0), q);
    // The centre (1, 2, 3) turns to (-2, 1, 3), then moves by 10 along x.
    ExpectVectorNear(moved.m_Center, Vector3f(8, 1, 3));
    ExpectVectorNear(moved.m_Extent, Vector3f(2, 1, 3));
    // The extents return only because a quarter turn keeps the box axis-aligned; at 45 degrees
    // each pass would enlarge it.
    const AABB back = InverseTransformAABBByPositionRotation(moved, Vector3f(10, 0, 0), q);
    ExpectVectorNear(back.m_Center, box.m_Center);
    ExpectVectorNear(back.m_Extent, box.m_Extent);
}

TEST(AABBTransform, CornersInsideAndDistance)
{
    const AABB box(Vector3f(0, 0, 0), Vector3f(1, 2, 3));
    Vector3f corners[8];
    GetAABBCorners(box, corners);
    EXPECT_EQ(corners[0], Vector3f(-1, -2, -3));
    EXPECT_EQ(corners[7], Vector3f(1, 2, 3));
    // Index 5 is binary 101: bit 0 selects +x, bit 1 is clear for -y, bit 2 selects +z.
    EXPECT_EQ(corners[5], Vector3f(1, -2, 3));

    // Containment includes shared faces; the shift below pushes the maximum x to 1.1, past 1.
    EXPECT_TRUE(IsAABBInside(box, box));
    EXPECT_FALSE(IsAABBInside(AABB(Vector3f(0.1f, 0, 0), Vector3f(1, 2, 3)), box));

    // 3 units beyond the +x face and 4 beyond the +y face.
    EXPECT_EQ(SqrDistanceToAABB(Vector3f(4, 6, 0), box), 25.0f);
    EXPECT_EQ(SqrDistanceToAABB(Vector3f(1, 2, 3), box), 0.0f);
    EXPECT_EQ(SqrDistanceToAABB(Vector3f(-0.5f, 0, 0), box), 0.0f);
}
