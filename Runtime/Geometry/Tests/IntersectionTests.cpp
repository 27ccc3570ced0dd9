/*
 * Pins down how the intersection helpers behave on their boundaries: exact contact, zero planes,
 * parallel rays, degenerate triangles and inputs just past a limit. Most cases come in pairs that
 * differ by a tiny amount, so a changed comparison (< against <=) fails one half of the pair.
 * Touching is not treated alike everywhere: box against box and sphere against box reject exact
 * contact, while the plane culling tests keep it. The culling tests share one set of six cube
 * planes, and the tests keep no state between them.
 */
#include "Runtime/Geometry/Intersection.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Math/Matrix4x4.h"

namespace
{
    // The six planes of the box -1..1 on every axis, facing inwards.
    void UnitCubePlanes(Plane planes[6])
    {
        // A plane is a normal and a distance d, and a point p is in front when dot(normal, p) + d
        // >= 0. Here x + 1 >= 0 keeps x >= -1, and the next plane, -x + 1 >= 0, keeps x <= 1. The
        // order matters: the mask bits and pointer offsets used in the culling test refer to it.
        planes[0] = Plane(Vector3f(1, 0, 0), 1);
        planes[1] = Plane(Vector3f(-1, 0, 0), 1);
        planes[2] = Plane(Vector3f(0, 1, 0), 1);
        planes[3] = Plane(Vector3f(0, -1, 0), 1);
        planes[4] = Plane(Vector3f(0, 0, 1), 1);
        planes[5] = Plane(Vector3f(0, 0, -1), 1);
    }
}

TEST(Intersection, BoxesSharingAFaceTouchWithoutOverlapping)
{
    // A box is given by its centre and half-size, so a spans -1..1 and b spans 1..3 on x; they
    // share the face x = 1.
    const AABB a(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    const AABB b(Vector3f(2, 0, 0), Vector3f(1, 1, 1));
    EXPECT_FALSE(IntersectAABBAABB(a, b));
    EXPECT_TRUE(IntersectAABBAABBInclusive(a, b));
    EXPECT_TRUE(IntersectMinMaxAABB(MinMaxAABB(a), MinMaxAABB(b)));
    // Moving the centre to 2.001 leaves a gap from 1 to 1.001, which even the inclusive test
    // rejects.
    EXPECT_FALSE(IntersectAABBAABBInclusive(a, AABB(Vector3f(2.001f, 0, 0), Vector3f(1, 1, 1))));

    // The 9s are a marker: a failed intersection must leave the output as it was.
    MinMaxAABB out(Vector3f(9, 9, 9), Vector3f(9, 9, 9));
    EXPECT_FALSE(IntersectionMinMaxAABB(MinMaxAABB(a), MinMaxAABB(Vector3f(5, 5, 5), Vector3f(6, 6, 6)), out));
    EXPECT_EQ(out.m_Min, Vector3f(9, 9, 9));
    // The overlap takes the larger minimum and the smaller maximum per axis: x gives max(-1, 0.5)
    // = 0.5 and min(1, 3) = 1, y gives -1 and 0.5, z gives 0 and 1.
    EXPECT_TRUE(IntersectionMinMaxAABB(MinMaxAABB(a), MinMaxAABB(Vector3f(0.5f, -2, 0), Vector3f(3, 0.5f, 2)), out));
    EXPECT_EQ(out.m_Min, Vector3f(0.5f, -1, 0));
    EXPECT_EQ(out.m_Max, Vector3f(1, 0.5f, 1));
}

TEST(Intersection, SphereExactlyAtItsRadiusDoesNotIntersect)
{
    const AABB box(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    // The nearest box point is (1, 0, 0), at distance 2. That equals the radius, and the
    // comparison is strict.
    EXPECT_FALSE(IntersectSphereAABB(Sphere(Vector3f(3, 0, 0), 2), box));
    EXPECT_TRUE(IntersectSphereAABB(Sphere(Vector3f(3, 0, 0), 2.001f), box));
    // The nearest point is (1, 1, 1), so the offsets are 3, 4 and 0 and the distance is exactly 5.
    EXPECT_FALSE(IntersectSphereAABB(Sphere(Vector3f(4, 5, 1), 5), box)); // distance 5 to the corner edge
    // A centre inside the box is at distance zero, so even a tiny sphere counts although it
    // reaches no face.
    EXPECT_TRUE(IntersectSphereAABB(Sphere(Vector3f(0, 0, 0), 0.1f), box));
}

TEST(Intersection, SphereAgainstATransformedBoxInEachMatrixKind)
{
    const AABB box(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    // Rotation and translation only.
    Matrix4x4f moved;
    // The quaternion holds half the angle, so this turns the box by 0.6 radians about z.
    moved.SetTRS(Vector3f(10, 0, 0), Quaternionf(0, 0, std::sin(0.3f), std::cos(0.3f)), Vector3f(1, 1, 1));
    EXPECT_TRUE(IntersectSphereTransformedAABB(box, moved, kNoScaleTransform, Sphere(Vector3f(10, 0, 0), 0.5f)));
    // The centres are 3 apart and a corner lies at most sqrt(3), about 1.73, from the box centre.
    // The gap therefore exceeds the radius 1 whatever the rotation.
    EXPECT_FALSE(IntersectSphereTransformedAABB(box, moved, kNoScaleTransform, Sphere(Vector3f(13, 0, 0), 1.0f)));

    // Uniform scale 2: the box reaches 2 units from its centre along its axes.
    Matrix4x4f scaled;
    scaled.SetTRS(Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), Vector3f(2, 2, 2));
    // The face is at x = 2 and the sphere's centre 0.5 beyond it: radius 0.6 reaches the face,
    // radius 0.5 only touches it and is rejected.
    EXPECT_TRUE(IntersectSphereTransformedAABB(box, scaled, kUniformScaleTransform, Sphere(Vector3f(2.5f, 0, 0), 0.6f)));
    EXPECT_FALSE(IntersectSphereTransformedAABB(box, scaled, kUniformScaleTransform, Sphere(Vector3f(2.5f, 0, 0), 0.5f)));

    // Non-uniform, orthogonal axes: x stretched by 4.
    Matrix4x4f stretched;
    stretched.SetTRS(Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), Vector3f(4, 1, 1));
    // The stretched face is at x = 4, again 0.5 from the centre.
    EXPECT_TRUE(IntersectSphereTransformedAABB(box, stretched, kNonUniformScaleTransform, Sphere(Vector3f(4.5f, 0, 0), 0.6f)));
    EXPECT_FALSE(IntersectSphereTransformedAABB(box, stretched, kNonUniformScaleTransform, Sphere(Vector3f(4.5f, 0, 0), 0.5f)));
    // The y axis keeps its half-size of 1, so the distance is 0.5 and equals the radius. Applying
    // the x scale of 4 to y would wrongly report a hit.
    EXPECT_FALSE(IntersectSphereTransformedAABB(box, stretched, kNonUniformScaleTransform, Sphere(Vector3f(0, 1.5f, 0), 0.5f)));

    // Sheared: the y axis leans towards x; the face normals come from the inverse.
    Matrix4x4f sheared = Matrix4x4f::identity;
    // Row 0, column 1 adds y to x, so the point (0, 1, 0) moves to (1, 1, 0). The z faces stay at
    // -1 and 1, which is what the next checks measure against.
    sheared.Get(0, 1) = 1.0f;
    EXPECT_TRUE(IntersectSphereTransformedAABB(box, sheared, kNonUniformScaleTransform, Sphere(Vector3f(0, 0, 0), 0.1f)));
    EXPECT_FALSE(IntersectSphereTransformedAABB(box, sheared, kNonUniformScaleTransform, Sphere(Vector3f(0, 0, 3), 1.0f)));
    // The distance to the face z = 1 is 0.9, under the radius; at z = 3 it was 2.
    EXPECT_TRUE(IntersectSphereTransformedAABB(box, sheared, kNonUniformScaleTransform, Sphere(Vector3f(0, 0, 1.9f), 1.0f)));
}

TEST(Intersection, BoxAgainstPlanesCullsOnlyBoxesWhollyBehind)
{
    Plane planes[6];
    UnitCubePlanes(planes);
    EXPECT_TRUE(IntersectAABBFrustum(AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)), planes));
    // Exactly on the plane x = -1 from outside: not culled.
    EXPECT_TRUE(IntersectAABBPlanes(AABB(Vector3f(-2, 0, 0), Vector3f(1, 1, 1)), planes, 6));
    EXPECT_FALSE(IntersectAABBPlanes(AABB(Vector3f(-2.01f, 0, 0), Vector3f(1, 1, 1)), planes, 6));
    // With a count of zero there is no plane that could cull, so even a distant box passes.
    EXPECT_TRUE(IntersectAABBPlanes(AABB(Vector3f(-100, 0, 0), Vector3f(1, 1, 1)), planes, 0));

    // Spans x from -6 to -4, so it is wholly behind planes[0] and in front of the other five.
    const AABB left(Vector3f(-5, 0, 0), Vector3f(1, 1, 1));
    EXPECT_TRUE(IntersectAABBPlaneMask(left, planes, 0u));
    // Bit i of the mask enables planes[i]. Clearing bit 0 skips the one plane that culls this box;
    // the next line enables that plane alone.
    EXPECT_TRUE(IntersectAABBPlaneMask(left, planes, 0b111110u));
    EXPECT_FALSE(IntersectAABBPlaneMask(left, planes, 0b000001u));
    EXPECT_FALSE(TestPlanesAABB(planes, 6, left));
    // Starting one plane later drops planes[0] as well, this time by offset instead of by mask.
    EXPECT_TRUE(TestPlanesAABB(planes + 1, 5, left));
}

TEST(Intersection, TestPlanesAABBReadsNoPlaneBeyondTheThirtySecond)
{
    // 40 planes; those past the 32nd would cull the box but are never read.
    Plane planes[40];
    // x + 10 >= 0 holds for the whole box, while x - 100 >= 0 holds for none of it, so one culling
    // plane is enough to change the result.
    for (int i = 0; i < 32; ++i)
        planes[i] = Plane(Vector3f(1, 0, 0), 10);
    for (int i = 32; i < 40; ++i)
        planes[i] = Plane(Vector3f(1, 0, 0), -100);
    EXPECT_TRUE(TestPlanesAABB(planes, 40, AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1))));
    EXPECT_TRUE(TestPlanesAABB(planes, 32, AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1))));
    // Index 31 is the last plane read. Putting a culling plane there shows that the limit includes
    // it.
    planes[31] = Plane(Vector3f(1, 0, 0), -100);
    EXPECT_FALSE(TestPlanesAABB(planes, 40, AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1))));
}

TEST(Intersection, FourWidePlanesRepeatTheLastPlaneAndAgreeWithTheScalarTest)
{
    Plane planes[6];
    UnitCubePlanes(planes);
    PlanesFourWide groups[2];
    // The result is the plane count rounded up to a multiple of four: 6 gives 8, 4 gives 4 and 0
    // gives 0.
    EXPECT_EQ(PreparePlanesFourWide(planes, 6, groups), 8);
    // The second group holds planes 4 and 5 in lanes 0 and 1, and lanes 2 and 3 repeat plane 5.
    // Testing a plane again cannot change the verdict, so the padding does no harm.
    EXPECT_EQ(groups[1].normalZ[1], -1.0f);
    EXPECT_EQ(groups[1].normalZ[2], -1.0f);
    EXPECT_EQ(groups[1].normalZ[3], -1.0f);
    EXPECT_EQ(groups[1].distance[3], 1.0f);
    EXPECT_EQ(groups[0].normalX[1], -1.0f);
    EXPECT_EQ(PreparePlanesFourWide(planes, 0, groups), 0);
    EXPECT_EQ(PreparePlanesFourWide(planes, 4, groups), 4);

    // The calls above were handed the same groups, so the six planes are prepared again before the
    // comparison.
    PreparePlanesFourWide(planes, 6, groups);
    // x runs from -3 to 2.97, taking the box through the cube and out again. Both verdicts occur:
    // the x planes cull it once |x| exceeds 1.25.
    for (int i = 0; i < 200; ++i)
    {
        const float x = -3.0f + 0.03f * i;
        const AABB box(Vector3f(x, 0.5f * x, -x), Vector3f(0.25f, 0.5f, 0.75f));
        ASSERT_EQ(IntersectAABBPlanesFourWide(box, groups, 8), IntersectAABBPlanes(box, planes, 6)) << x;
    }
    // The centre is 1 behind the plane x = 1, equal to the radius, and the sphere is kept; at 2.01
    // it is culled.
    EXPECT_TRUE(IntersectSpherePlanesFourWide(Sphere(Vector3f(2, 0, 0), 1), groups, 8));
    EXPECT_FALSE(IntersectSpherePlanesFourWide(Sphere(Vector3f(2.01f, 0, 0), 1), groups, 8));
}

TEST(Intersection, RaysAgainstPlanes)
{
    const Plane floor(Vector3f(0, 1, 0), 0); // y = 0, facing up
    float t = -7.0f;
    EXPECT_FALSE(IntersectRayPlane(Ray(Vector3f(0, 0, 0), Vector3f(0, -1, 0)), floor, t)); // starts on it
    // Almost parallel, and rising away from the floor, so the crossing would lie behind the
    // origin.
    EXPECT_FALSE(IntersectRayPlane(Ray(Vector3f(0, 1, 0), Vector3f(1, 0.0000005f, 0)), floor, t));
    // The direction is not normalised: 4 units at 2 per step give t = 2.
    EXPECT_TRUE(IntersectRayPlane(Ray(Vector3f(0, 4, 0), Vector3f(0, -2, 0)), floor, t));
    EXPECT_EQ(t, 2.0f); // in units of the direction's length
    EXPECT_TRUE(IntersectRayPlane(Ray(Vector3f(0, -4, 0), Vector3f(0, 1, 0)), floor, t));
    // The facing variant accepts a ray only when it runs against the plane's normal, so coming up
    // from below is rejected here though the plain test accepts it.
    EXPECT_FALSE(IntersectRayPlaneFacing(Ray(Vector3f(0, -4, 0), Vector3f(0, 1, 0)), floor, t));
    EXPECT_TRUE(IntersectRayPlaneFacing(Ray(Vector3f(0, 4, 0), Vector3f(0, -1, 0)), floor, t));

    // In order: the floor y = 0 facing up, a ceiling y = 2 facing down, and y = 3 facing up,
    // twice.
    const Plane planes[] = {Plane(Vector3f(0, 1, 0), 0), Plane(Vector3f(0, -1, 0), 2), Plane(Vector3f(0, 1, 0), -3),
                            Plane(Vector3f(0, 1, 0), -3)};
    int index = 99;
    // Down from y = 5: the floor at 5, the plane y = 3 at 2 (twice), the
    // ceiling faces along the ray and is ignored.
    EXPECT_EQ(RaycastPlanesNearest(Ray(Vector3f(0, 5, 0), Vector3f(0, -1, 0)), planes, 4, index), 2.0f);
    // Planes 2 and 3 tie at distance 2, and the first of them wins.
    EXPECT_EQ(index, 2);
    // Nothing is hit, which is reported as distance -1 and index -1, replacing the previous index.
    EXPECT_EQ(RaycastPlanesNearest(Ray(Vector3f(0, 5, 0), Vector3f(0, 1, 0)), planes, 1, index), -1.0f);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(RaycastPlanesNearest(Ray(), planes, 0, index), -1.0f);

    // At y = 1 the point is in front of the floor and the ceiling, and 2 behind y = 3. With the
    // first two planes alone it is behind none, which gives 0.
    EXPECT_EQ(DistanceBehindNearestPlane(Vector3f(0, 1, 0), planes, 3), 2.0f);
    EXPECT_EQ(DistanceBehindNearestPlane(Vector3f(0, 2.5f, 0), planes, 3), 0.5f);
    EXPECT_EQ(DistanceBehindNearestPlane(Vector3f(0, 1, 0), planes, 2), 0.0f);
}

TEST(Intersection, SegmentsAgainstPlanesAndLines)
{
    const Plane floor(Vector3f(0, 1, 0), 0);
    Vector3f p;
    // The ends lie at 1 and -3 from the plane, so the crossing is a quarter of the way along, at
    // the origin.
    EXPECT_TRUE(IntersectSegmentPlane(Vector3f(0, 1, 0), Vector3f(0, -3, 0), floor, p));
    EXPECT_EQ(p, Vector3f(0, 0, 0));
    // An end lying on the plane counts as a crossing.
    EXPECT_TRUE(IntersectSegmentPlane(Vector3f(0, 0, 0), Vector3f(0, 5, 0), floor, p));
    EXPECT_FALSE(IntersectSegmentPlane(Vector3f(0, 1, 0), Vector3f(0, 2, 0), floor, p));
    // Parallel to the plane and off it, so there is no crossing point.
    EXPECT_FALSE(IntersectSegmentPlane(Vector3f(0, 1, 0), Vector3f(5, 1, 0), floor, p));

    Vector2f q;
    // p1-p2 along x from 0 to 1; the line x = c is vertical.
    auto cross = [&](float c) { return IntersectSegmentLine2D(Vector2f(0, 0), Vector2f(1, 0), Vector2f(c, -1), Vector2f(c, 1), q); };
    EXPECT_TRUE(cross(0.5f));
    EXPECT_FLOAT_EQ(q.x, 0.5f);
    // The ends have a little slack: 0.000005 beyond either is accepted, 0.0001 is not.
    EXPECT_TRUE(cross(1.000005f));
    EXPECT_TRUE(cross(-0.000005f));
    EXPECT_FALSE(cross(1.0001f));
    // The line is infinite: a crossing far beyond q1-q2 still counts.
    EXPECT_TRUE(IntersectSegmentLine2D(Vector2f(0, 50), Vector2f(1, 50), Vector2f(0.5f, -1), Vector2f(0.5f, 1), q));
    // Parallel lines have no single crossing and are rejected.
    EXPECT_FALSE(IntersectSegmentLine2D(Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1), Vector2f(1, 1), q));
}

TEST(Intersection, RayTriangleIsTwoSidedAndRejectsHitsBehindTheOrigin)
{
    const Vector3f a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
    float t = 0.0f;
    EXPECT_TRUE(IntersectRayTriangle(Ray(Vector3f(0.25f, 0.25f, 2), Vector3f(0, 0, -1)), a, b, c, t));
    EXPECT_FLOAT_EQ(t, 2.0f);
    // Hits the triangle from its other side, through the overload that returns no distance.
    EXPECT_TRUE(IntersectRayTriangle(Ray(Vector3f(0.25f, 0.25f, -2), Vector3f(0, 0, 1)), a, b, c));
    EXPECT_FALSE(IntersectRayTriangle(Ray(Vector3f(0.25f, 0.25f, 2), Vector3f(0, 0, 1)), a, b, c));
    // x + y is 1.5 here, beyond the slanted edge where x + y = 1, though each coordinate is below
    // 1.
    EXPECT_FALSE(IntersectRayTriangle(Ray(Vector3f(0.75f, 0.75f, 2), Vector3f(0, 0, -1)), a, b, c));
    EXPECT_FALSE(IntersectRayTriangle(Ray(Vector3f(0, 0, 2), Vector3f(1, 0, 0)), a, b, c));
    // The three corners lie on one line, so the triangle has no area and nothing can hit it.
    EXPECT_FALSE(IntersectRayTriangle(Ray(Vector3f(0, 0, 2), Vector3f(0, 0, -1)), a, b, Vector3f(2, 0, 0)));
    EXPECT_FLOAT_EQ(TriangleArea(a, b, c), 0.5f);
    EXPECT_EQ(TriangleArea(a, b, Vector3f(2, 0, 0)), 0.0f);
}
