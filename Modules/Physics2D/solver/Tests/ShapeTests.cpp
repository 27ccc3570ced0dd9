/*
 * Checks the collision shapes without a world: hull building, point tests, ray casts, bounds,
 * mass, cloning and the edges taken from a chain. Expected values are worked out by hand from
 * simple figures placed in the shape's own coordinates, and rays are given as two points with the
 * hit reported as a fraction of the way between them. Several tests change one input and cast
 * again, so later expectations depend on the fields left from earlier ones.
 */
#include <gtest/gtest.h>

#include "Modules/Physics2D/solver/b2Memory.h"
#include "Modules/Physics2D/solver/b2Settings.h"
#include "Modules/Physics2D/solver/b2Shapes.h"

#include <vector>

using namespace b2;

namespace
{
// Default-built and passed wherever a pose is needed, so expected points and normals can be read
// directly in shape coordinates.
const b2Transform kIdentity;

// Recognises the 2x2 box centred on the origin that Set falls back to when its points span no
// area. The ASSERT leaves only this helper, so the calling test carries on after a failure.
void ExpectBox(const b2PolygonShape& shape)
{
    ASSERT_EQ(shape.m_count, 4);
    EXPECT_EQ(shape.m_vertices[0], b2Vec2(-1, -1));
    EXPECT_EQ(shape.m_vertices[2], b2Vec2(1, 1));
    EXPECT_EQ(shape.m_normals[0], b2Vec2(0, -1));
    EXPECT_EQ(shape.m_centroid, b2Vec2(0, 0));
}

// Unit square with its lower-left corner at the origin, which puts the centroid at (0.5, 0.5). The
// radius is what the thin and rounded tests vary.
b2PolygonShape Square(float radius)
{
    const b2Vec2 points[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    b2PolygonShape shape;
    shape.Set(points, 4);
    shape.m_radius = radius;
    return shape;
}
}

// Every row lacks three points that span an area, so each must end as the fallback box. In the
// welded row the first two points lie about 0.0022 apart and count as one, leaving two.
TEST(SolverPolygonSet, HullCases)
{
    struct Case
    {
        const char* name;
        std::vector<b2Vec2> points;
        bool box;
    } cases[] = {
        {"two points", {{0, 0}, {3, 1}}, true},
        {"welded to two", {{0, 0}, {0.002f, 0.001f}, {5, 5}}, true},
        {"collinear", {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {-1, -1}}, true},
        {"collinear with duplicates", {{0, 0}, {1, 0}, {2, 0}, {2, 0}, {1, 0}}, true},
        {"collinear out of order", {{3, 0}, {-1, 0}, {7, 0}, {0, 0}}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        b2PolygonShape shape;
        shape.Set(c.points.data(), static_cast<int32_t>(c.points.size()));
        if (c.box)
            ExpectBox(shape);
        EXPECT_LE(shape.m_count, 8);
    }
}

// The hull starts at the point with the largest x, the lower one on a tie, and runs
// counter-clockwise. That makes (1, 0) the first vertex whatever the input order, and normal i
// belongs to the edge from vertex i to the next.
TEST(SolverPolygonSet, SquareInAnyOrderGivesOneHull)
{
    const b2Vec2 orders[][4] = {
        {{0, 0}, {1, 0}, {1, 1}, {0, 1}},
        {{1, 1}, {0, 0}, {0, 1}, {1, 0}},
        {{0, 1}, {1, 1}, {1, 0}, {0, 0}},
    };
    for (const auto& points : orders)
    {
        b2PolygonShape shape;
        // Set before the hull is built, to check that Set leaves the radius alone.
        shape.m_radius = 0.3f;
        shape.Set(points, 4);
        ASSERT_EQ(shape.m_count, 4);
        EXPECT_EQ(shape.m_vertices[0], b2Vec2(1, 0));
        EXPECT_EQ(shape.m_vertices[1], b2Vec2(1, 1));
        EXPECT_EQ(shape.m_vertices[2], b2Vec2(0, 1));
        EXPECT_EQ(shape.m_vertices[3], b2Vec2(0, 0));
        EXPECT_EQ(shape.m_normals[0], b2Vec2(1, 0));
        EXPECT_EQ(shape.m_normals[1], b2Vec2(0, 1));
        EXPECT_EQ(shape.m_normals[2], b2Vec2(-1, 0));
        EXPECT_EQ(shape.m_normals[3], b2Vec2(0, -1));
        EXPECT_NEAR(shape.m_centroid.x, 0.5f, 1e-6);
        EXPECT_NEAR(shape.m_centroid.y, 0.5f, 1e-6);
        EXPECT_EQ(shape.m_radius, 0.3f);
    }
}

TEST(SolverPolygonSet, OnlyTheFirstEightPointsCount)
{
    // Eight points on a circle, then two far outside it.
    std::vector<b2Vec2> points;
    for (int i = 0; i < 8; ++i)
        points.push_back(b2Vec2(std::cos(i * b2_pi / 4), std::sin(i * b2_pi / 4)));
    points.push_back(b2Vec2(10, 10));
    points.push_back(b2Vec2(-10, -10));
    b2PolygonShape shape;
    shape.Set(points.data(), 10);
    EXPECT_EQ(shape.m_count, 8);
    // A vertex taken from the two far points would have a length of about 14; the small excess
    // over 1 only absorbs rounding.
    for (int i = 0; i < shape.m_count; ++i)
        EXPECT_LE(shape.m_vertices[i].Length(), 1.0001f);
}

TEST(SolverShapes, CircleRayCast)
{
    b2CircleShape circle;
    circle.m_radius = 1.0f;
    b2RayCastInput input;
    input.p1 = b2Vec2(-2, 0);
    input.p2 = b2Vec2(2, 0);
    input.maxFraction = 1.0f;
    b2RayCastOutput output;
    ASSERT_TRUE(circle.RayCast(&output, input, kIdentity, 0));
    // The ray is 4 long and meets the circle at x = -1, after 1 unit: 1/4.
    EXPECT_FLOAT_EQ(output.fraction, 0.25f);
    EXPECT_EQ(output.normal, b2Vec2(-1, 0));
    // 0.2 of the ray covers 0.8 units, which stops short of the circle.
    input.maxFraction = 0.2f;
    EXPECT_FALSE(circle.RayCast(&output, input, kIdentity, 0));
    input.p2 = input.p1; // zero length
    input.maxFraction = 1.0f;
    EXPECT_FALSE(circle.RayCast(&output, input, kIdentity, 0));
}

TEST(SolverShapes, ThinAndRoundedPolygons)
{
    const float offset = b2_defaultContactOffsetMeters;
    // Lies 0.005 beyond the right face: inside the thin square's 0.01 skin, yet not counted as
    // inside, while the rounded square's radius does count.
    const b2Vec2 outside(1.005f, 0.5f);
    const b2PolygonShape thin = Square(offset);
    const b2PolygonShape rounded = Square(0.5f);
    EXPECT_FALSE(thin.TestPoint(kIdentity, outside));
    EXPECT_TRUE(rounded.TestPoint(kIdentity, outside));
    EXPECT_TRUE(thin.TestPoint(kIdentity, b2Vec2(0.5f, 0.5f)));
    EXPECT_FALSE(rounded.TestPoint(kIdentity, b2Vec2(1.6f, 0.5f)));
    EXPECT_FLOAT_EQ(thin.GetBoundsRadius(), 0.01f);
    EXPECT_FLOAT_EQ(rounded.GetBoundsRadius(), 0.49f);

    b2AABB box;
    // The last argument decides whether the radius widens the box: without it the bare square,
    // with it 0.49 on each side.
    rounded.ComputeAABB(&box, kIdentity, 0, false);
    EXPECT_EQ(box.lowerBound, b2Vec2(0, 0));
    EXPECT_EQ(box.upperBound, b2Vec2(1, 1));
    rounded.ComputeAABB(&box, kIdentity, 0, true);
    EXPECT_FLOAT_EQ(box.lowerBound.x, -0.49f);
    EXPECT_FLOAT_EQ(box.upperBound.y, 1.49f);

    // The thin square is hit on its face, the rounded one 0.49 earlier.
    b2RayCastInput input;
    input.p1 = b2Vec2(-2, 0.5f);
    input.p2 = b2Vec2(2, 0.5f);
    input.maxFraction = 1.0f;
    b2RayCastOutput output;
    ASSERT_TRUE(thin.RayCast(&output, input, kIdentity, 0));
    // From x = -2 the face at x = 0 is 2 of 4 units away. The rounded one is met at x = -0.49, so
    // 1.51/4 = 0.3775.
    EXPECT_FLOAT_EQ(output.fraction, 0.5f);
    EXPECT_EQ(output.normal, b2Vec2(-1, 0));
    ASSERT_TRUE(rounded.RayCast(&output, input, kIdentity, 0));
    EXPECT_NEAR(output.fraction, (2.0f - 0.49f) / 4.0f, 1e-5);
    EXPECT_NEAR(output.normal.x, -1.0f, 1e-5);
}

TEST(SolverShapes, PolygonMass)
{
    const b2PolygonShape square = Square(0.01f);
    b2MassData mass;
    square.ComputeMass(&mass, 2.0f);
    // The area stays 1, so the skin of 0.01 adds no mass.
    EXPECT_NEAR(mass.area, 1.0f, 1e-6);
    EXPECT_NEAR(mass.mass, 2.0f, 1e-6);
    EXPECT_NEAR(mass.center.x, 0.5f, 1e-6);
    EXPECT_NEAR(mass.center.y, 0.5f, 1e-6);
    // About the origin: 2 (1/6 + 0.5).
    EXPECT_NEAR(mass.I, 2.0f * (1.0f / 6.0f + 0.5f), 1e-5);
}

TEST(SolverShapes, CapsuleMassAndRays)
{
    b2CapsuleShape capsule;
    capsule.m_vertex1 = b2Vec2(-1, 0);
    capsule.m_vertex2 = b2Vec2(1, 0);
    capsule.m_radius = 0.5f;
    b2MassData mass;
    capsule.ComputeMass(&mass, 1.0f);
    // A 2 by 1 rectangle plus two half discs of radius 0.5, which together make one disc of area
    // 0.25 pi.
    EXPECT_NEAR(mass.area, 2.0f + 0.25f * b2_pi, 1e-5);
    EXPECT_EQ(mass.center, b2Vec2(0, 0));
    EXPECT_NEAR(mass.I, 2.0f * (4.0f + 0.25f) / 12.0f + 0.25f * b2_pi * (1.0f + 0.125f), 1e-5);

    // Fractions follow from the distance to the surface: from y = 2 to the side at 0.5 is 1.5 of 4
    // units, 0.375; from x = -3 to the tip at -1.5 is 1.5 of 6, 0.25. A ray that starts inside
    // reports no hit.
    struct Case
    {
        const char* name;
        b2Vec2 p1, p2;
        bool hit;
        float fraction;
        b2Vec2 normal;
    } cases[] = {
        {"side from above", {0, 2}, {0, -2}, true, 0.375f, {0, 1}},
        {"side from below", {0.5f, -2}, {0.5f, 2}, true, 0.375f, {0, -1}},
        {"end cap", {-3, 0}, {3, 0}, true, 0.25f, {-1, 0}},
        {"starts inside", {0, 0}, {0, 3}, false, 0, {}},
        {"misses", {-3, 1}, {3, 1}, false, 0, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        b2RayCastInput input;
        input.p1 = c.p1;
        input.p2 = c.p2;
        input.maxFraction = 1.0f;
        b2RayCastOutput output;
        ASSERT_EQ(capsule.RayCast(&output, input, kIdentity, 0), c.hit);
        // Fraction and normal in the miss rows are only fillers, so they are compared on a hit
        // alone.
        if (c.hit)
        {
            EXPECT_NEAR(output.fraction, c.fraction, 1e-5);
            EXPECT_NEAR(output.normal.x, c.normal.x, 1e-5);
            EXPECT_NEAR(output.normal.y, c.normal.y, 1e-5);
        }
    }
    // Measured from the end point (1, 0), the first point is about 0.41 away and the second about
    // 0.57, either side of the radius 0.5.
    EXPECT_TRUE(capsule.TestPoint(kIdentity, b2Vec2(1.4f, 0.1f)));
    EXPECT_FALSE(capsule.TestPoint(kIdentity, b2Vec2(1.4f, 0.4f)));
}

TEST(SolverShapes, EdgesAndCircles)
{
    b2EdgeShape edge;
    edge.Set(b2Vec2(-1, 0), b2Vec2(1, 0));
    EXPECT_EQ(edge.m_radius, b2_defaultContactOffsetMeters);
    b2RayCastInput input;
    input.p1 = b2Vec2(0, -1);
    input.p2 = b2Vec2(0, 1);
    input.maxFraction = 1.0f;
    b2RayCastOutput output;
    ASSERT_TRUE(edge.RayCast(&output, input, kIdentity, 0));
    // The hit is on the line itself at y = 0, halfway along; the edge's radius does not bring it
    // forward.
    EXPECT_FLOAT_EQ(output.fraction, 0.5f);
    EXPECT_EQ(output.normal, b2Vec2(0, -1)); // faces the ray's start
    input.p1 = b2Vec2(0, 1);
    input.p2 = b2Vec2(0, -1);
    ASSERT_TRUE(edge.RayCast(&output, input, kIdentity, 0));
    EXPECT_EQ(output.normal, b2Vec2(0, 1));
    b2MassData mass;
    edge.ComputeMass(&mass, 5.0f);
    // An edge has no area, so even density 5 gives no mass.
    EXPECT_EQ(mass.mass, 0.0f);

    b2CircleShape circle;
    circle.m_radius = 2.0f;
    circle.m_p = b2Vec2(1, 0);
    circle.ComputeMass(&mass, 1.0f);
    EXPECT_NEAR(mass.area, 4.0f * b2_pi, 1e-5);
    // Per unit of mass, r*r/2 = 2 about the centre, plus 1 for the centre's squared distance from
    // the origin.
    EXPECT_NEAR(mass.I, mass.mass * (2.0f + 1.0f), 1e-4);

    b2BlockAllocator allocator(kMemPhysics2D);
    b2Shape* clone = circle.Clone(&allocator);
    EXPECT_EQ(clone->GetType(), b2Shape::e_circle);
    EXPECT_EQ(static_cast<b2CircleShape*>(clone)->m_p, circle.m_p);
    // The clone lives in the allocator's memory, so delete must not be used: the destructor runs
    // first, then the block goes back with the storage size of its type.
    clone->~b2Shape();
    allocator.Free(clone, b2Shape::GetStorageSize(b2Shape::e_circle));
}

TEST(SolverShapes, ChainChildrenAsEdges)
{
    const b2Vec2 vertices[] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}};
    b2ChainRecord chain;
    chain.m_radius = 0.02f;
    chain.m_vertices = vertices;
    chain.m_count = 4;
    chain.m_prevVertex = b2Vec2(-1, 0);
    chain.m_hasPrevVertex = true;
    chain.m_nextVertex = b2Vec2(4, 1);
    chain.m_hasNextVertex = false;

    // Four vertices give three edges. Inner neighbours come from the vertex list and count as
    // present; the outer two come from the chain's own previous and next vertex with their flags.
    // Edge 2 therefore still receives (4, 1) although its flag is false.
    struct Case
    {
        int32_t index;
        b2Vec2 v0, v3;
        bool has0, has3;
    } cases[] = {
        {0, {-1, 0}, {2, 1}, true, true},
        {1, {0, 0}, {3, 1}, true, true},
        {2, {1, 0}, {4, 1}, true, false},
    };
    for (const Case& c : cases)
    {
        b2EdgeShape edge;
        GetChildEdge(chain, &edge, c.index);
        EXPECT_EQ(edge.m_type, b2Shape::e_edge);
        EXPECT_EQ(edge.m_radius, 0.02f);
        EXPECT_EQ(edge.m_vertex1, vertices[c.index]);
        EXPECT_EQ(edge.m_vertex2, vertices[c.index + 1]);
        EXPECT_EQ(edge.m_vertex0, c.v0) << c.index;
        EXPECT_EQ(edge.m_vertex3, c.v3) << c.index;
        EXPECT_EQ(edge.m_hasVertex0, c.has0) << c.index;
        EXPECT_EQ(edge.m_hasVertex3, c.has3) << c.index;
    }
}
