/*
 * Checks the geometric queries under the solver without a world: closest distance, overlap and
 * time of impact between two shapes. The helpers build transforms, boxes and sweeps, and Distance
 * packs a pair of shapes into a b2DistanceInput and runs b2Distance on it. The simplex cache
 * passes through that call in both directions, so a test decides by reusing or replacing it
 * whether a query starts warm or cold. The expected values are worked out by hand from radii and
 * positions.
 */
#include <gtest/gtest.h>

#include "Modules/Physics2D/solver/b2Distance.h"
#include "Modules/Physics2D/solver/b2Shapes.h"

using namespace b2;

namespace
{
b2Transform At(float x, float y, float angle = 0.0f)
{
    b2Transform xf;
    xf.Set(b2Vec2(x, y), angle);
    return xf;
}

// Takes half extents: Box(1, 1) is 2 by 2. The corners run counter-clockwise around the origin.
b2PolygonShape Box(float hx, float hy)
{
    const b2Vec2 points[] = {{-hx, -hy}, {hx, -hy}, {hx, hy}, {-hx, hy}};
    b2PolygonShape shape;
    shape.Set(points, 4);
    return shape;
}

// Child index 0 is used for both shapes, which fits circles and polygons. The cache is read as
// well as written, so its content from an earlier call affects how this one starts.
b2DistanceOutput Distance(const b2Shape& a, const b2Transform& xfA, const b2Shape& b, const b2Transform& xfB,
                          bool useRadii, b2SimplexCache* cache)
{
    b2DistanceInput input;
    input.proxyA.Set(&a, 0);
    input.proxyB.Set(&b, 0);
    input.transformA = xfA;
    input.transformB = xfB;
    input.useRadii = useRadii;
    b2DistanceOutput output;
    b2Distance(&output, cache, input);
    return output;
}

// Sets the two positions and leaves the angles at their defaults; the test that turns a box writes
// them afterwards.
b2Sweep Sweep(b2Vec2 from, b2Vec2 to)
{
    b2Sweep sweep;
    sweep.c0 = from;
    sweep.c = to;
    return sweep;
}
}

TEST(SolverDistance, CirclesWithAndWithoutRadii)
{
    b2CircleShape circle;
    circle.m_radius = 1.0f;
    b2SimplexCache cache;
    // Centres 3 apart with radii of 1 leave 3 - 1 - 1 = 1, and the two points lie on the rims at x
    // = 1 and x = 2.
    b2DistanceOutput out = Distance(circle, At(0, 0), circle, At(3, 0), true, &cache);
    EXPECT_FLOAT_EQ(out.distance, 1.0f);
    EXPECT_EQ(out.pointA, b2Vec2(1, 0));
    EXPECT_EQ(out.pointB, b2Vec2(2, 0));

    // A fresh cache, so that the second query owes nothing to the first.
    cache = b2SimplexCache();
    out = Distance(circle, At(0, 0), circle, At(3, 0), false, &cache);
    EXPECT_FLOAT_EQ(out.distance, 3.0f);
    EXPECT_EQ(out.pointA, b2Vec2(0, 0));
    EXPECT_EQ(out.pointB, b2Vec2(3, 0));
}

TEST(SolverDistance, OverlappingPolygonsEndWithATriangle)
{
    const b2PolygonShape box = Box(1, 1);
    b2SimplexCache cache;
    const b2DistanceOutput out = Distance(box, At(0, 0), box, At(0.5f, 0.3f, 0.2f), true, &cache);
    // Three vertices mean that the simplex encloses the origin, which is how the search recognises
    // overlap; the distance is then zero and the two points coincide.
    EXPECT_EQ(cache.count, 3);
    EXPECT_EQ(out.distance, 0.0f);
    EXPECT_EQ(out.pointA, out.pointB);
}

TEST(SolverDistance, AStaleCacheGivesTheColdStartResult)
{
    const b2PolygonShape box = Box(1, 1);
    const b2PolygonShape thin = Box(0.1f, 2.0f);
    b2SimplexCache cache;
    Distance(box, At(0, 0), thin, At(3, 0), false, &cache);
    // Two cached vertices are needed here, since the metric scaled below must belong to a real
    // simplex.
    ASSERT_EQ(cache.count, 2);
    cache.metric *= 5.0f; // the cached simplex no longer matches
    // The thin box has also moved and turned since the cache was filled.
    const b2DistanceOutput warm = Distance(box, At(0, 0), thin, At(5, 1, 0.3f), false, &cache);
    b2SimplexCache cold;
    const b2DistanceOutput fresh = Distance(box, At(0, 0), thin, At(5, 1, 0.3f), false, &cold);
    // Exact equality is intended: once the stale simplex is dropped, the warm query takes the same
    // path as the cold one.
    EXPECT_EQ(warm.distance, fresh.distance);
    EXPECT_EQ(warm.pointA, fresh.pointA);
    EXPECT_EQ(warm.pointB, fresh.pointB);
}

TEST(SolverDistance, OverlapTest)
{
    b2CircleShape circle;
    circle.m_radius = 1.0f;
    const b2PolygonShape box = Box(1, 1);
    // The circle of radius 1 stays at the origin. At 2 the two circles just touch and that counts
    // as overlap, at 2.01 a gap of 0.01 does not, and the box at 2.5 begins at x = 1.5, half a
    // metre clear.
    struct Case
    {
        const char* name;
        const b2Shape* b;
        b2Transform xfB;
        bool overlap;
    } cases[] = {
        {"circles touching exactly", &circle, At(2, 0), true},
        {"circles apart", &circle, At(2.01f, 0), false},
        {"circle in box", &box, At(0.5f, 0), true},
        {"box beside the circle", &box, At(2.5f, 0), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(b2TestOverlap(&circle, 0, c.b, 0, At(0, 0), c.xfB), c.overlap) << c.name;
}

TEST(SolverTimeOfImpact, FastCircleThroughAThinBox)
{
    b2CircleShape bullet;
    bullet.m_radius = 0.1f;
    b2PolygonShape wall = Box(0.05f, 2.0f);
    // Fixed here because the target distance below is computed from it.
    wall.m_radius = 0.01f;

    b2TOIInput input;
    input.proxyA.Set(&bullet, 0);
    input.proxyB.Set(&wall, 0);
    // 20 m of travel against a wall 0.1 thick: testing the end positions alone would miss it.
    input.sweepA = Sweep(b2Vec2(-10, 0), b2Vec2(10, 0));
    input.sweepB = Sweep(b2Vec2(0, 0), b2Vec2(0, 0));
    input.tMax = 1.0f;
    b2TOIOutput output;
    b2TimeOfImpact(&output, input);
    ASSERT_EQ(output.state, b2TOIOutput::e_touching);

    // Places both shapes at the reported time, to measure the gap there independently.
    b2Transform xfA, xfB;
    input.sweepA.GetTransform(&xfA, output.t);
    input.sweepB.GetTransform(&xfB, output.t);
    b2DistanceInput distance;
    distance.proxyA = input.proxyA;
    distance.proxyB = input.proxyB;
    distance.transformA = xfA;
    distance.transformB = xfB;
    b2SimplexCache cache;
    b2DistanceOutput result;
    b2Distance(&result, &cache, distance);
    // An impact is reported slightly inside the combined radii of 0.11: 0.11 - 0.015 = 0.095, and
    // never below 0.005. The circle's centre is then near x = -0.145, a little under half of the
    // sweep.
    const float target = std::max(0.005f, 0.1f + 0.01f - 0.015f);
    EXPECT_NEAR(result.distance, target, 0.00125f);

    // Passes at y = 5 while the wall ends at y = 2, so the search runs through to tMax. Proxies,
    // the wall's sweep and tMax are kept from above.
    input.sweepA = Sweep(b2Vec2(-10, 5), b2Vec2(10, 5));
    b2TimeOfImpact(&output, input);
    EXPECT_EQ(output.state, b2TOIOutput::e_separated);
    EXPECT_EQ(output.t, 1.0f);

    // Starts in the middle of the wall: overlap at the beginning is reported with time 0 and is
    // not an impact.
    input.sweepA = Sweep(b2Vec2(0, 0), b2Vec2(10, 0));
    b2TimeOfImpact(&output, input);
    EXPECT_EQ(output.state, b2TOIOutput::e_overlapped);
    EXPECT_EQ(output.t, 0.0f);
}

TEST(SolverTimeOfImpact, SweepAnglesAreReducedFirst)
{
    // A box turning from 7 to 8 radians meets what the same box turning
    // from 7 - 2 pi to 8 - 2 pi meets.
    const b2PolygonShape box = Box(1, 0.1f);
    b2CircleShape target;
    target.m_radius = 0.1f;
    b2TOIInput input;
    input.proxyA.Set(&box, 0);
    input.proxyB.Set(&target, 0);
    input.sweepA = Sweep(b2Vec2(0, 0), b2Vec2(0, 0));
    input.sweepA.a0 = 7.0f;
    input.sweepA.a = 8.0f;
    // The circle sits at 0.9 above the box's centre. The box, 1 long to each side, turns from
    // about 0.72 to 1.72 radians and meets it near 1.35.
    input.sweepB = Sweep(b2Vec2(0, 0.9f), b2Vec2(0, 0.9f));
    b2TOIOutput big;
    b2TimeOfImpact(&big, input);
    input.sweepA.a0 = 7.0f - 2.0f * b2_pi;
    input.sweepA.a = 8.0f - 2.0f * b2_pi;
    b2TOIOutput small;
    b2TimeOfImpact(&small, input);
    EXPECT_EQ(big.state, small.state);
    // Subtracting full turns rounds differently in the two cases, so the times are close and not
    // identical.
    EXPECT_NEAR(big.t, small.t, 1e-4);
    // Without this the test would also pass if both sweeps missed.
    EXPECT_EQ(big.state, b2TOIOutput::e_touching);
}

TEST(SolverDistance, ChainChildProxy)
{
    // The chain record points at this array, so the array has to outlive the proxies made from it.
    const b2Vec2 vertices[] = {{0, 0}, {2, 0}, {2, 2}};
    b2ChainRecord chain;
    chain.m_vertices = vertices;
    chain.m_count = 3;
    chain.m_radius = 0.01f;
    b2DistanceProxy proxy;
    // Child i joins vertex i to the next one. With three vertices, child 2 wraps round and joins
    // (2, 2) to (0, 0).
    proxy.Set(&chain, 2); // the last child closes to the first vertex
    ASSERT_EQ(proxy.m_count, 2);
    EXPECT_EQ(proxy.GetVertex(0), b2Vec2(2, 2));
    EXPECT_EQ(proxy.GetVertex(1), b2Vec2(0, 0));
    EXPECT_EQ(proxy.m_radius, 0.01f);

    b2CircleShape circle;
    circle.m_radius = 0.5f;
    b2DistanceInput input;
    input.proxyA.Set(&chain, 0);
    input.proxyB.Set(&circle, 0);
    input.transformB.p = b2Vec2(1, 2);
    input.useRadii = true;
    b2SimplexCache cache;
    b2DistanceOutput output;
    b2Distance(&output, &cache, input);
    // The nearest point on the segment from (0, 0) to (2, 0) is (1, 0), 2 below the circle's
    // centre; the radii 0.5 and 0.01 come off that.
    EXPECT_NEAR(output.distance, 2.0f - 0.51f, 1e-5);
}
