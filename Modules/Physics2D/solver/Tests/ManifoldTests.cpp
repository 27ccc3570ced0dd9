/*
 * Checks the contact points the solver finds between pairs of shapes placed by hand. Each test
 * sets up shapes and transforms, calls one collide or clip function and looks at the manifold: how
 * many points, which shape gives the reference face, and the normal. Some tests then turn the
 * manifold into world space to read separations. The cases sit close to either side of a
 * threshold, so a changed comparison or tolerance shows as a different point count or type.
 */
#include <gtest/gtest.h>

#include "Modules/Physics2D/solver/b2Collision.h"
#include "Modules/Physics2D/solver/b2Shapes.h"

#include <cmath>

using namespace b2;

namespace
{
// The radius is written after Set and replaces the one the shape had. With the default of 0 the
// polygon has no skin, so expected separations follow from the corners alone.
b2PolygonShape SquarePolygon(float halfWidth, float halfHeight, float radius = 0.0f)
{
    const b2Vec2 points[] = {{-halfWidth, -halfHeight}, {halfWidth, -halfHeight}, {halfWidth, halfHeight},
                             {-halfWidth, halfHeight}};
    b2PolygonShape box;
    box.Set(points, 4);
    box.m_radius = radius;
    return box;
}

b2CircleShape RoundShape(float radius)
{
    b2CircleShape circle;
    circle.m_radius = radius;
    return circle;
}

b2Transform Pose(float x, float y, float angle = 0.0f)
{
    b2Transform xf;
    xf.Set(b2Vec2(x, y), angle);
    return xf;
}

// The whole key is cleared before indexB is written because both share the same storage. In the
// other order the index would be lost; without the clearing, the remaining bytes would be
// undefined and comparing keys would mean nothing.
b2ClipVertex ClipPoint(float x, float y, uint8_t indexB)
{
    b2ClipVertex v;
    v.v = b2Vec2(x, y);
    v.id.key = 0;
    v.id.cf.indexB = indexB;
    return v;
}
}

TEST(SolverManifolds, CirclesTouchUpToTheSummedRadiiIncluded)
{
    const b2CircleShape a = RoundShape(1.0f), b = RoundShape(1.0f);
    const struct
    {
        float distance;
        int32_t points;
    } cases[] = {{1.5f, 1}, {2.0f, 1}, {2.5f, 0}, {0.0f, 1}};
    for (const auto& c : cases)
    {
        b2Manifold manifold;
        // A wrong count set beforehand shows that the function writes 0 itself when the circles
        // are apart.
        manifold.pointCount = 7;
        b2CollideCircles(&manifold, &a, Pose(0, 0), &b, Pose(c.distance, 0));
        EXPECT_EQ(manifold.pointCount, c.points) << c.distance;
        if (c.points == 0)
            continue;
        EXPECT_EQ(manifold.type, b2Manifold::e_circles);
        EXPECT_EQ(manifold.points[0].id.key, 0u);

        b2WorldManifold world;
        world.Initialize(&manifold, Pose(0, 0), 1.0f, Pose(c.distance, 0), 1.0f);
        // The separation is the centre distance less both radii: 1.5 - 2 = -0.5, 0 when just
        // touching, and -2 for coincident centres.
        EXPECT_NEAR(world.separations[0], c.distance - 2.0f, 1e-6f);
        // Coincident centres fall back to the x axis.
        EXPECT_NEAR(world.normal.x, 1.0f, 1e-6f);
    }
}

TEST(SolverManifolds, PolygonAndCircleRegions)
{
    const b2PolygonShape box = SquarePolygon(1.0f, 1.0f);
    const struct
    {
        const char* name;
        b2Vec2 centre;
        float radius;
        int32_t points;
        b2Vec2 normal;
        b2Vec2 localPoint;
    } cases[] = {
        // Inside: the least negative face (+x here), at its midpoint.
        {"inside", {0.3f, 0.1f}, 0.1f, 1, {1, 0}, {1, 0}},
        {"face", {1.05f, 0.2f}, 0.1f, 1, {1, 0}, {1, 0}},
        {"face apart", {1.2f, 0.2f}, 0.1f, 0, {}, {}},
        {"corner", {1.05f, 1.05f}, 0.1f, 1, {0.70710677f, 0.70710677f}, {1, 1}},
        {"corner apart", {1.1f, 1.1f}, 0.1f, 0, {}, {}},
    };
    for (const auto& c : cases)
    {
        b2CircleShape circle = RoundShape(c.radius);
        b2Manifold manifold;
        b2CollidePolygonAndCircle(&manifold, &box, Pose(0, 0), &circle, Pose(c.centre.x, c.centre.y));
        // ASSERT, because the fields read below are only filled in when there is a contact.
        ASSERT_EQ(manifold.pointCount, c.points) << c.name;
        if (c.points == 0)
            continue;
        EXPECT_EQ(manifold.type, b2Manifold::e_faceA) << c.name;
        EXPECT_NEAR(manifold.localNormal.x, c.normal.x, 1e-5f) << c.name;
        EXPECT_NEAR(manifold.localNormal.y, c.normal.y, 1e-5f) << c.name;
        EXPECT_NEAR(manifold.localPoint.x, c.localPoint.x, 1e-6f) << c.name;
        EXPECT_NEAR(manifold.localPoint.y, c.localPoint.y, 1e-6f) << c.name;
    }
}

TEST(SolverManifolds, StackedBoxesKeepAAsReferenceUnlessBIsClearlyBetter)
{
    const b2PolygonShape unit = SquarePolygon(0.5f, 0.5f);
    b2Manifold manifold;
    // Boxes of side 1 with centres 0.9 apart overlap by 0.1, which is the depth expected at both
    // points.
    b2CollidePolygons(&manifold, &unit, Pose(0, 0), &unit, Pose(0, 0.9f));
    ASSERT_EQ(manifold.pointCount, 2);
    EXPECT_EQ(manifold.type, b2Manifold::e_faceA); // equal separations
    b2WorldManifold world;
    world.Initialize(&manifold, Pose(0, 0), 0.0f, Pose(0, 0.9f), 0.0f);
    EXPECT_NEAR(world.normal.y, 1.0f, 1e-6f);
    EXPECT_NEAR(world.separations[0], -0.1f, 1e-5f);
    EXPECT_NEAR(world.separations[1], -0.1f, 1e-5f);

}

TEST(SolverManifolds, ReferenceToleranceIsATenthOfTheSlop)
{
    // A tilted by t under an upright B 0.9 above: B's separation exceeds
    // A's by 0.9 (1 - cos t). Within 0.0005 A stays the reference.
    const b2PolygonShape unit = SquarePolygon(0.5f, 0.5f);
    const struct
    {
        float margin;
        b2Manifold::Type type;
    } cases[] = {{0.0004f, b2Manifold::e_faceA}, {0.0006f, b2Manifold::e_faceB}, {0.02f, b2Manifold::e_faceB}};
    for (const auto& c : cases)
    {
        // Solves 0.9 (1 - cos t) = margin for the tilt t. The margins 0.0004 and 0.0006 lie on
        // either side of the 0.0005 tolerance; 0.02 is well past it.
        const float tilt = std::acos(1.0f - c.margin / 0.9f);
        b2Manifold manifold;
        b2CollidePolygons(&manifold, &unit, Pose(0, 0, tilt), &unit, Pose(0, 0.9f));
        ASSERT_GT(manifold.pointCount, 0) << c.margin;
        EXPECT_EQ(manifold.type, c.type) << c.margin;
        if (c.type == b2Manifold::e_faceB)
        {
            // With B as reference the normal is given in B's frame and points out of B, hence
            // down.
            EXPECT_NEAR(manifold.localNormal.y, -1.0f, 1e-6f) << c.margin; // B's bottom face
        }
    }
}

TEST(SolverManifolds, TiedIncidentFacesTakeTheHigherIndex)
{
    // A diamond (a box turned 45 degrees) with its lowest corner pressed
    // into a narrow post: its two lower faces tie against the post's top.
    const b2PolygonShape post = SquarePolygon(0.1f, 0.5f);
    const b2PolygonShape diamond = SquarePolygon(0.5f, 0.5f);
    const float angle = 0.25f * b2_pi;
    // The lowest corner lands at y = 0.35, which is 0.15 below the post's top at 0.5. Measured
    // from the diamond's lower faces the separation is deeper, about -0.177, so the post keeps the
    // reference face.
    const b2Transform xfB = Pose(0.0f, 0.35f + 0.70710677f, angle);
    int32_t tied[2] = {-1, -1};
    int32_t found = 0;
    float best = 1e9f;
    // Finds the lowest normals by rotating them rather than assuming their indices. The tie must
    // be exact, since the slightest rounding difference would pick one face and leave the tie rule
    // untested.
    for (int32_t i = 0; i < diamond.m_count; ++i)
        best = std::fmin(best, b2Mul(xfB.q, diamond.m_normals[i]).y);
    for (int32_t i = 0; i < diamond.m_count; ++i)
    {
        if (b2Mul(xfB.q, diamond.m_normals[i]).y == best && found < 2)
            tied[found++] = i;
    }
    ASSERT_EQ(found, 2) << "the two lower faces must tie exactly";

    b2Manifold manifold;
    b2CollidePolygons(&manifold, &post, Pose(0, 0), &diamond, xfB);
    ASSERT_EQ(manifold.type, b2Manifold::e_faceA);
    ASSERT_EQ(manifold.pointCount, 2);
    // The point made by clipping names the incident face's first vertex.
    const int32_t higher = tied[1];
    bool sawClipped = false;
    for (int32_t i = 0; i < manifold.pointCount; ++i)
    {
        const b2ContactFeature& cf = manifold.points[i].id.cf;
        if (cf.typeB == b2ContactFeature::e_face)
        {
            EXPECT_EQ(cf.indexB, higher);
            sawClipped = true;
        }
    }
    // Without this the test would pass even if the loop had found no clipped point to check.
    EXPECT_TRUE(sawClipped);
}

TEST(SolverManifolds, RoundedPolygonsClipOrFallBackToTheCorners)
{
    // Two rounded segments end to end: beyond the sides nothing is clipped
    // in, and the nearest corners decide (apart here: no contact).
    b2PolygonShape a;
    a.SetAsSegment(b2Vec2(-1, 0), b2Vec2(1, 0));
    a.m_radius = 0.1f;
    b2PolygonShape b;
    b.SetAsSegment(b2Vec2(0, 0), b2Vec2(2, 0));
    b.m_radius = 0.1f;
    const struct
    {
        float start;
        // The skins add up to 0.2. Starting at 1.15 leaves a gap of 0.15 between the ends, so they
        // touch; 1.25 leaves 0.25, so they do not.
        int32_t points;
    } cases[] = {{1.15f, 2}, {1.25f, 0}};
    for (const auto& c : cases)
    {
        b2Manifold manifold;
        b2CollideRoundedPolygons(&manifold, &a, Pose(0, 0), &b, Pose(c.start, 0));
        EXPECT_EQ(manifold.pointCount, c.points) << c.start;
    }
    // Face to face, the clipped points stand.
    const b2PolygonShape box = SquarePolygon(0.5f, 0.5f, 0.1f);
    b2Manifold manifold;
    // The flat faces are 0.1 apart and the skins reach 0.2, so they overlap by 0.1. A type of
    // e_circles would mean that the corner fallback had been taken.
    b2CollideRoundedPolygons(&manifold, &box, Pose(0, 0), &box, Pose(0, 1.1f));
    EXPECT_EQ(manifold.pointCount, 2);
    EXPECT_NE(manifold.type, b2Manifold::e_circles);
}

TEST(SolverManifolds, ClipSegmentToLine)
{
    const b2ClipVertex in[2] = {ClipPoint(-1, 0, 3), ClipPoint(1, 0, 5)};
    b2ClipVertex out[2];
    // Both behind x <= 2: both kept as they are.
    ASSERT_EQ(b2ClipSegmentToLine(out, in, b2Vec2(1, 0), 2.0f, 7), 2);
    EXPECT_EQ(out[0].v, in[0].v);
    EXPECT_EQ(out[1].v, in[1].v);
    EXPECT_EQ(out[1].id.key, in[1].id.key);
    // Both in front.
    EXPECT_EQ(b2ClipSegmentToLine(out, in, b2Vec2(1, 0), -2.0f, 7), 0);
    // Crossing: the kept point, then the crossing with the line's vertex.
    ASSERT_EQ(b2ClipSegmentToLine(out, in, b2Vec2(1, 0), 0.5f, 7), 2);
    EXPECT_EQ(out[0].v, in[0].v);
    EXPECT_NEAR(out[1].v.x, 0.5f, 1e-6f);
    EXPECT_EQ(out[1].id.cf.indexA, 7);
    // The new point takes its B index from the first input vertex, 3, and its A index from the
    // argument, 7. The types change to match, vertex on A and face on B.
    EXPECT_EQ(out[1].id.cf.indexB, 3);
    EXPECT_EQ(out[1].id.cf.typeA, b2ContactFeature::e_vertex);
    EXPECT_EQ(out[1].id.cf.typeB, b2ContactFeature::e_face);
}

TEST(SolverManifolds, EdgeAgainstCircleAndPolygon)
{
    b2EdgeShape edge;
    edge.Set(b2Vec2(-2, 0), b2Vec2(2, 0));
    edge.m_radius = 0.0f;
    b2CircleShape circle = RoundShape(0.5f);
    b2Manifold manifold;
    b2CollideEdgeAndCircle(&manifold, &edge, Pose(0, 0), &circle, Pose(0.5f, 0.4f));
    ASSERT_EQ(manifold.pointCount, 1);
    EXPECT_EQ(manifold.type, b2Manifold::e_faceA);
    EXPECT_NEAR(manifold.localNormal.y, 1.0f, 1e-6f);
    // Past the end, a neighbour facing the circle takes it.
    b2CollideEdgeAndCircle(&manifold, &edge, Pose(0, 0), &circle, Pose(2.2f, 0.2f));
    EXPECT_EQ(manifold.pointCount, 1);
    // The next edge runs on from (2, 0) to (4, 0) and the circle lies above it. This edge now
    // reports nothing, so that a circle rolling over the joint is not given two contacts.
    edge.m_vertex3 = b2Vec2(4, 0);
    edge.m_hasVertex3 = true;
    b2CollideEdgeAndCircle(&manifold, &edge, Pose(0, 0), &circle, Pose(2.2f, 0.2f));
    EXPECT_EQ(manifold.pointCount, 0);

    b2EdgeShape ground;
    ground.Set(b2Vec2(-5, 0), b2Vec2(5, 0));
    ground.m_radius = 0.0f;
    const b2PolygonShape box = SquarePolygon(0.5f, 0.5f);
    // The box's bottom is at 0.45 - 0.5 = -0.05, giving two points of that depth. At 0.6 it is 0.1
    // above the ground and there is no contact.
    b2CollideEdgeAndPolygon(&manifold, &ground, Pose(0, 0), &box, Pose(0, 0.45f));
    ASSERT_EQ(manifold.pointCount, 2);
    b2WorldManifold world;
    world.Initialize(&manifold, Pose(0, 0), 0.0f, Pose(0, 0.45f), 0.0f);
    // Only the direction along y is checked; either sign is accepted.
    EXPECT_NEAR(std::fabs(world.normal.y), 1.0f, 1e-5f);
    EXPECT_NEAR(world.separations[0], -0.05f, 1e-5f);
    b2CollideEdgeAndPolygon(&manifold, &ground, Pose(0, 0), &box, Pose(0, 0.6f));
    EXPECT_EQ(manifold.pointCount, 0);
}
