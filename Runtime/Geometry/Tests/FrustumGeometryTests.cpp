#include "Runtime/Geometry/FrustumGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/GfxDevice/Tests/GfxLogCapture.h"
#include "Runtime/Math/Matrix4x4.h"

namespace
{
    // The camera at the origin looking down -z, 90 degrees, near 1, far 10.
    Matrix4x4f Projection90()
    {
        Matrix4x4f m;
        m.SetPerspective(90.0f, 1.0f, 1.0f, 10.0f);
        return m;
    }

    // The six faces of a box as quads, for the projected-bounds calls.
    void BoxFaces(const MinMaxAABB& box, Vector3f points[24], uint8_t counts[6])
    {
        const Vector3f& a = box.m_Min;
        const Vector3f& b = box.m_Max;
        const Vector3f c[8] = {Vector3f(a.x, a.y, a.z), Vector3f(b.x, a.y, a.z), Vector3f(b.x, b.y, a.z),
                               Vector3f(a.x, b.y, a.z), Vector3f(a.x, a.y, b.z), Vector3f(b.x, a.y, b.z),
                               Vector3f(b.x, b.y, b.z), Vector3f(a.x, b.y, b.z)};
        const int faces[6][4] = {{0, 1, 2, 3}, {7, 6, 5, 4}, {0, 3, 7, 4}, {1, 5, 6, 2}, {4, 5, 1, 0}, {6, 7, 3, 2}};
        for (int f = 0; f < 6; ++f)
        {
            counts[f] = 4;
            for (int k = 0; k < 4; ++k)
                points[f * 4 + k] = c[faces[f][k]];
        }
    }

    bool IsEmpty(const MinMaxAABB& box) { return box.m_Min.x > box.m_Max.x; }

    void ExpectNear(const Vector3f& a, const Vector3f& b, float tolerance = 1e-5f)
    {
        EXPECT_NEAR(a.x, b.x, tolerance);
        EXPECT_NEAR(a.y, b.y, tolerance);
        EXPECT_NEAR(a.z, b.z, tolerance);
    }
}

TEST(FrustumGeometry, CornersComeInTheDeviceOrderAndScaleToTheViewFrustum)
{
    const Vector3f expected[8] = {Vector3f(-1, -1, -1), Vector3f(1, -1, -1), Vector3f(1, 1, -1), Vector3f(-1, 1, -1),
                                  Vector3f(-1, -1, 1),  Vector3f(1, -1, 1),  Vector3f(1, 1, 1),  Vector3f(-1, 1, 1)};
    Vector3f corners[8];
    CalculateFrustumCorners(Matrix4x4f(), corners);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(corners[i], expected[i]) << i;

    // Through the inverse projection the near face lies at z = -1 with half
    // size 1 and the far face at z = -10 with half size 10.
    Matrix4x4f clipToView;
    ASSERT_TRUE(InvertMatrix4x4Full(Projection90(), clipToView));
    CalculateFrustumCorners(clipToView, corners);
    ExpectNear(corners[0], Vector3f(-1, -1, -1), 1e-4f);
    ExpectNear(corners[2], Vector3f(1, 1, -1), 1e-4f);
    ExpectNear(corners[4], Vector3f(-10, -10, -10), 1e-3f);
    ExpectNear(corners[6], Vector3f(10, 10, -10), 1e-3f);

    // A matrix that sends every corner to w = 0 gives the origin, not inf.
    Matrix4x4f flat;
    flat.m_Data[15] = 0.0f;
    CalculateFrustumCorners(flat, corners);
    EXPECT_EQ(corners[5], Vector3f(0, 0, 0));
}

TEST(FrustumGeometry, InterpolatedSliceRunsFromNearToFarFace)
{
    Vector3f corners[8];
    CalculateFrustumCorners(Matrix4x4f(), corners);
    Vector3f slice[8];
    InterpolateFrustumCorners(corners, slice, 0.0f, 1.0f);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(slice[i], corners[i]) << i;

    InterpolateFrustumCorners(corners, slice, 0.25f, 0.5f);
    EXPECT_EQ(slice[0], Vector3f(-1, -1, -0.5f));
    EXPECT_EQ(slice[6], Vector3f(1, 1, 0));
}

TEST(FrustumGeometry, PyramidHasItsApexAtTheLightAndItsBaseAtTheDistance)
{
    Matrix4x4f light;
    light.SetTranslate(Vector3f(1, 2, 3));
    Vector3f points[5];
    CalculatePyramidCorners(light, points, 4.0f, 2.0f);
    EXPECT_EQ(points[0], Vector3f(1, 2, 3));
    EXPECT_EQ(points[1], Vector3f(-1, 0, 7));
    EXPECT_EQ(points[3], Vector3f(3, 4, 7));
}

TEST(FrustumGeometry, ProjectedBoundsOfBoxesAroundTheView)
{
    const Matrix4x4f projection = Projection90();
    struct Case
    {
        const char* name;
        MinMaxAABB box;
        bool empty;
        float minX, maxX, minY, maxY;
    };
    const Case cases[] = {
        // In front, inside the view: x/(-z) over z in -5..-4 for x in 1..2.
        {"inside", MinMaxAABB(Vector3f(1, -1, -5), Vector3f(2, 1, -4)), false, 0.2f, 0.5f, -0.25f, 0.25f},
        // Straddles the eye: the part behind it is clipped, so the box stays
        // right of the centre instead of folding over to negative x.
        {"straddling the eye", MinMaxAABB(Vector3f(2, -1, -5), Vector3f(4, 1, 5)), false, 0.4f, 1.0f, -1.0f, 1.0f},
        {"behind the eye", MinMaxAABB(Vector3f(-1, -1, 5), Vector3f(1, 1, 7)), true, 0, 0, 0, 0},
        {"left of the view", MinMaxAABB(Vector3f(-100, -1, -6), Vector3f(-90, 1, -5)), true, 0, 0, 0, 0},
        {"beyond the far plane", MinMaxAABB(Vector3f(-1, -1, -30), Vector3f(1, 1, -20)), true, 0, 0, 0, 0},
        {"around the eye", MinMaxAABB(Vector3f(-3, -3, -3), Vector3f(3, 3, 3)), false, -1, 1, -1, 1},
    };
    for (const Case& c : cases)
    {
        Vector3f points[24];
        uint8_t counts[6];
        BoxFaces(c.box, points, counts);
        MinMaxAABB out;
        CalculateClippedProjectedBounds(points, counts, 6, projection, out);
        SCOPED_TRACE(c.name);
        ASSERT_EQ(IsEmpty(out), c.empty);
        if (c.empty)
            continue;
        EXPECT_NEAR(out.m_Min.x, c.minX, 1e-5f);
        EXPECT_NEAR(out.m_Max.x, c.maxX, 1e-5f);
        EXPECT_NEAR(out.m_Min.y, c.minY, 1e-5f);
        EXPECT_NEAR(out.m_Max.y, c.maxY, 1e-5f);
        EXPECT_TRUE(std::isfinite(out.m_Min.z) && std::isfinite(out.m_Max.z));
    }
}

TEST(FrustumGeometry, ProjectedBoundsOfAPyramidAndOfTooManyPolygons)
{
    // A spot volume pointing down -z from the eye covers the screen.
    Matrix4x4f spot;
    spot.SetScale(Vector3f(1, 1, -1));
    Vector3f apexAndBase[5];
    CalculatePyramidCorners(spot, apexAndBase, 8.0f, 1.0f);
    const Vector3f points[16] = {apexAndBase[1], apexAndBase[2], apexAndBase[3], apexAndBase[4],
                                 apexAndBase[0], apexAndBase[1], apexAndBase[2],
                                 apexAndBase[0], apexAndBase[2], apexAndBase[3],
                                 apexAndBase[0], apexAndBase[3], apexAndBase[4],
                                 apexAndBase[0], apexAndBase[4], apexAndBase[1]};
    const uint8_t counts[5] = {4, 3, 3, 3, 3};
    MinMaxAABB out;
    CalculateClippedProjectedBounds(points, counts, 5, Projection90(), out);
    EXPECT_EQ(out.m_Min.x, -1.0f);
    EXPECT_EQ(out.m_Max.x, 1.0f);
    EXPECT_EQ(out.m_Min.y, -1.0f);
    EXPECT_EQ(out.m_Max.y, 1.0f);

    // More polygons than the buffers hold: an error, the first eight count.
    Vector3f many[9 * 3];
    uint8_t manyCounts[9];
    for (int i = 0; i < 9; ++i)
    {
        manyCounts[i] = 3;
        const float x = i == 8 ? 3.0f : 0.0f; // only the ninth reaches x = 3 / 5
        many[i * 3 + 0] = Vector3f(x, 0, -5);
        many[i * 3 + 1] = Vector3f(x, 0.5f, -5);
        many[i * 3 + 2] = Vector3f(x + 0.5f, 0, -5);
    }
    GfxLogCapture log;
    CalculateClippedProjectedBounds(many, manyCounts, 9, Projection90(), out);
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_NEAR(out.m_Max.x, 0.1f, 1e-6f);
}

TEST(FrustumGeometry, PolygonClippedByAPlaneKeepsItsInsideAndCollectsTheCrossings)
{
    const Vector3f square[4] = {Vector3f(-1, -1, 0), Vector3f(1, -1, 0), Vector3f(1, 1, 0), Vector3f(-1, 1, 0)};
    const Plane keepRight(Vector3f(1, 0, 0), 0.0f); // x >= 0
    Vector3f out[8];
    Vector3f cap[8];
    int outCount = 0;
    int capCount = 0;
    ASSERT_TRUE(ClipPolygonByPlane(square, 4, keepRight, out, outCount, 8, cap, capCount, 8));
    ASSERT_EQ(outCount, 4);
    EXPECT_EQ(out[0], Vector3f(0, -1, 0));
    EXPECT_EQ(out[1], Vector3f(1, -1, 0));
    EXPECT_EQ(out[2], Vector3f(1, 1, 0));
    EXPECT_EQ(out[3], Vector3f(0, 1, 0));
    ASSERT_EQ(capCount, 2);
    EXPECT_EQ(cap[0], Vector3f(0, -1, 0));
    EXPECT_EQ(cap[1], Vector3f(0, 1, 0));

    // Wholly outside, or a segment: nothing survives.
    EXPECT_FALSE(ClipPolygonByPlane(square, 4, Plane(Vector3f(1, 0, 0), -5.0f), out, outCount, 8, cap, capCount, 8));
    EXPECT_EQ(outCount, 0);
    EXPECT_FALSE(ClipPolygonByPlane(square, 2, keepRight, out, outCount, 8, cap, capCount, 8));

    // A full output buffer stops the appends with an error.
    GfxLogCapture log;
    capCount = 0;
    EXPECT_TRUE(ClipPolygonByPlane(square, 4, keepRight, out, outCount, 2, cap, capCount, 8));
    EXPECT_EQ(outCount, 2);
    EXPECT_EQ(log.messages.size(), 1u);
}

TEST(FrustumGeometry, FrustumClippedByABoxAndExtrudedAlongTheLight)
{
    Vector3f corners[8];
    CalculateFrustumCorners(Matrix4x4f(), corners); // the cube [-1, 1]^3
    const Vector3f down(0, -1, 0);
    Vector3f points[kFrustumClipMaxVertices * 2];

    // Wholly outside: nothing.
    EXPECT_EQ(ClipFrustumByAABBAndExtrude(corners, down, MinMaxAABB(Vector3f(5, 5, 5), Vector3f(6, 6, 6)), points,
                                          kFrustumClipMaxVertices * 2),
              0);

    // Wholly inside a taller box: the 24 face vertices, each with the point
    // where its ray up against the light leaves the box (y = 4).
    const MinMaxAABB tall(Vector3f(-2, -4, -2), Vector3f(2, 4, 2));
    int count = ClipFrustumByAABBAndExtrude(corners, down, tall, points, kFrustumClipMaxVertices * 2);
    ASSERT_EQ(count, 48);
    for (int i = 0; i < count; i += 2)
    {
        EXPECT_EQ(points[i + 1].y, 4.0f);
        EXPECT_EQ(points[i + 1].x, points[i].x);
    }

    // Cut by a box on x >= 0: every point is inside it and the cut face at
    // x = 0 is present through the cap.
    const MinMaxAABB half(Vector3f(0, -4, -4), Vector3f(4, 4, 4));
    count = ClipFrustumByAABBAndExtrude(corners, down, half, points, kFrustumClipMaxVertices * 2);
    ASSERT_GT(count, 0);
    bool sawCut = false;
    for (int i = 0; i < count; ++i)
    {
        EXPECT_GE(points[i].x, -1e-6f);
        EXPECT_LE(points[i].x, 1.0f + 1e-6f);
        sawCut |= points[i].x == 0.0f;
    }
    EXPECT_TRUE(sawCut);

    // A short output truncates with an error.
    GfxLogCapture log;
    EXPECT_EQ(ClipFrustumByAABBAndExtrude(corners, down, tall, points, 5), 5);
    EXPECT_EQ(log.messages.size(), 1u);
}

TEST(FrustumGeometry, SliceSpheresEncloseTheirSlices)
{
    Matrix4x4f clipToView;
    ASSERT_TRUE(InvertMatrix4x4Full(Projection90(), clipToView));
    Vector3f corners[8];
    CalculateFrustumCorners(clipToView, corners);
    const float fractions[][2] = {{0.0f, 0.05f}, {0.05f, 0.3f}, {0.3f, 1.0f}, {0.0f, 1.0f}};
    for (const auto& f : fractions)
    {
        Vector3f slice[8];
        InterpolateFrustumCorners(corners, slice, f[0], f[1]);
        Vector3f center;
        float radius = 0.0f;
        CalculateFrustumSliceBoundingSphere(slice, center, radius);
        SCOPED_TRACE(testing::Message() << f[0] << ".." << f[1]);
        for (int i = 0; i < 8; ++i)
            EXPECT_LE(Magnitude(slice[i] - center), radius * (1.0f + 1e-5f)) << i;
        EXPECT_NEAR(center.x, 0.0f, 1e-4f);
        EXPECT_NEAR(center.y, 0.0f, 1e-4f);
    }

    // A thin slice: the sphere on the far diagonal already holds the near one.
    Vector3f slice[8];
    InterpolateFrustumCorners(corners, slice, 0.9f, 1.0f);
    Vector3f center;
    float radius = 0.0f;
    CalculateFrustumSliceBoundingSphere(slice, center, radius);
    ExpectNear(center, (slice[5] + slice[7]) * 0.5f);
}

TEST(FrustumGeometry, CircumscribedSphereAndCapsuleCover)
{
    Vector3f center;
    float radius = 0.0f;
    ASSERT_TRUE(CircumscribedSphere(Vector3f(3, 0, 0), Vector3f(1, 2, 0), Vector3f(1, 0, 2), Vector3f(-1, 0, 0), center,
                                    radius));
    ExpectNear(center, Vector3f(1, 0, 0));
    EXPECT_NEAR(radius, 2.0f, 1e-5f);
    EXPECT_FALSE(CircumscribedSphere(Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 1, 0), center,
                                     radius));

    // Strict on both ends: 25 > 9 + 16 fails, a hair more passes.
    EXPECT_FALSE(SphereCoversCapsuleEnds(Vector3f(4, 0, 0), Vector3f(0, 0, 0), 3.0f, Vector3f(0, 0, 0), 5.0f));
    EXPECT_TRUE(SphereCoversCapsuleEnds(Vector3f(4, 0, 0), Vector3f(0, 0, 0), 3.0f, Vector3f(0, 0, 0), 5.001f));
    EXPECT_FALSE(SphereCoversCapsuleEnds(Vector3f(0, 0, 0), Vector3f(0, 4.5f, 0), 3.0f, Vector3f(0, 0, 0), 5.001f));
}
