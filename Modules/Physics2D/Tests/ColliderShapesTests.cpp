/*
 * Checks how polygon outlines and circles turn into solver shapes, and tests separately which
 * corner sets count as a usable polygon and how triangles merge into convex pieces. Square and
 * Paths assemble outlines; ShapesArea and Covered examine what was built. Outlines are judged by
 * total area, by points inside or outside and by limits on the pieces, not by exact corners, so a
 * different split of the same region still passes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Modules/Physics2D/ColliderShapes.h"
#include "Modules/Physics2D/PolygonPieces.h"

namespace
{
    using Shapes = std::vector<b2::b2PolygonShape>;

    Matrix4x4f Identity()
    {
        Matrix4x4f m;
        m.SetIdentity();
        return m;
    }

    // Corners run counter-clockwise from (x0, y0), so index 1 is the lower right one, which a case
    // below moves far away.
    Polygon2D::Path Square(float x0, float y0, float size)
    {
        Polygon2D::Path p(kMemTempAlloc);
        p.push_back(Vector2f(x0, y0));
        p.push_back(Vector2f(x0 + size, y0));
        p.push_back(Vector2f(x0 + size, y0 + size));
        p.push_back(Vector2f(x0, y0 + size));
        return p;
    }

    Polygon2D Paths(std::initializer_list<Polygon2D::Path> paths)
    {
        Polygon2D polygon;
        // The count comes first so that each index passed to SetPath already exists.
        polygon.SetPathCount(paths.size());
        int i = 0;
        for (const Polygon2D::Path& p : paths)
            polygon.SetPath(i++, p.data(), p.size());
        return polygon;
    }

    // Adds up the pieces' areas. An overlap would count twice, so the sum matches the outline only
    // when the pieces tile it.
    float ShapesArea(const Shapes& shapes)
    {
        float total = 0;
        for (const b2::b2PolygonShape& s : shapes)
        {
            b2::b2MassData mass;
            s.ComputeMass(&mass, 1.0f);
            total += mass.area;
        }
        return total;
    }

    bool Covered(const Shapes& shapes, float x, float y)
    {
        // The identity transform means x and y are in the same space as the shapes' own corners.
        b2::b2Transform xf;
        xf.SetIdentity();
        for (const b2::b2PolygonShape& s : shapes)
            if (s.TestPoint(xf, b2::b2Vec2(x, y)))
                return true;
        return false;
    }
}

TEST(ColliderShapes, PolygonOutlinesBecomeConvexPieces)
{
    struct Case
    {
        const char* name;
        Polygon2D outline;
        bool built;
        float area;
    };
    Polygon2D::Path decagon(kMemTempAlloc);
    // Ten steps of a tenth of a turn on the unit circle. The area is 5 * sin(36 degrees) =
    // 2.938926, and ten corners are more than one piece may have.
    for (int i = 0; i < 10; ++i)
        decagon.push_back(Vector2f(std::cos(i * 0.62831855f), std::sin(i * 0.62831855f)));
    // Two points enclose nothing. As the first path they make the whole build fail, even with a
    // valid square after them.
    Polygon2D::Path twoPoints(kMemTempAlloc);
    twoPoints.push_back(Vector2f(0, 0));
    twoPoints.push_back(Vector2f(1, 0));
    Polygon2D::Path tiny(kMemTempAlloc);
    tiny.push_back(Vector2f(0, 0));
    tiny.push_back(Vector2f(0.001f, 0));
    tiny.push_back(Vector2f(0, 0.001f));
    // One corner at x = 2000000 rules out this path only: unlike the two-point path, it does not
    // stop a later path from being built.
    Polygon2D::Path far = Square(0, 0, 1);
    far[1] = Vector2f(2000000, 0);

    // Areas follow the odd rule: a point is filled when an odd number of paths contain it. Two
    // equal squares contain each point twice and leave nothing, and the hole takes 4 from 16,
    // leaving 12.
    Case cases[] = {
        {"unit square", Paths({Square(0, 0, 1)}), true, 1.0f},
        {"first path of two points", Paths({twoPoints, Square(0, 0, 1)}), false, 0},
        {"two equal squares cancel", Paths({Square(0, 0, 1), Square(0, 0, 1)}), false, 0},
        {"square with a square hole", Paths({Square(0, 0, 4), Square(1, 1, 2)}), true, 12.0f},
        {"triangle within 0.0025", Paths({tiny}), false, 0},
        {"far point drops the path", Paths({far}), false, 0},
        {"far path dropped, next kept", Paths({far, Square(5, 5, 1)}), true, 1.0f},
        {"decagon", Paths({decagon}), true, 2.938926f},
    };
    for (Case& c : cases)
    {
        Shapes shapes;
        EXPECT_EQ(Physics2D::BuildPolygonShapes(c.outline, Vector2f(0, 0), Identity(), 0.01f, shapes), c.built) << c.name;
        // The return value and the list have to agree: a failed build leaves no shapes behind.
        EXPECT_EQ(!shapes.empty(), c.built) << c.name;
        EXPECT_NEAR(ShapesArea(shapes), c.area, 1e-4f) << c.name;
        for (const b2::b2PolygonShape& s : shapes)
        {
            EXPECT_LE(s.m_count, 8) << c.name;
            EXPECT_FLOAT_EQ(s.m_radius, 0.01f) << c.name;
        }
    }
}

TEST(ColliderShapes, HolesStayEmptyAndTheDecagonSplits)
{
    Shapes shapes;
    ASSERT_TRUE(Physics2D::BuildPolygonShapes(Paths({Square(0, 0, 4), Square(1, 1, 2)}), Vector2f(0, 0), Identity(), 0.0f, shapes));
    EXPECT_TRUE(Covered(shapes, 0.5f, 0.5f));
    EXPECT_TRUE(Covered(shapes, 3.5f, 2.0f));
    // (2, 2) lies in both squares and so in the hole, while the two points above lie in the outer
    // square alone.
    EXPECT_FALSE(Covered(shapes, 2.0f, 2.0f));

    // The hole's winding does not matter under the odd rule.
    Polygon2D::Path reversed = Square(1, 1, 2);
    std::reverse(reversed.begin(), reversed.end());
    shapes.clear();
    ASSERT_TRUE(Physics2D::BuildPolygonShapes(Paths({Square(0, 0, 4), reversed}), Vector2f(0, 0), Identity(), 0.0f, shapes));
    EXPECT_FALSE(Covered(shapes, 2.0f, 2.0f));

    Polygon2D::Path decagon(kMemTempAlloc);
    for (int i = 0; i < 10; ++i)
        decagon.push_back(Vector2f(std::cos(i * 0.62831855f), std::sin(i * 0.62831855f)));
    shapes.clear();
    ASSERT_TRUE(Physics2D::BuildPolygonShapes(Paths({decagon}), Vector2f(0, 0), Identity(), 0.0f, shapes));
    // Ten corners do not fit into one piece of at most eight.
    EXPECT_GE(shapes.size(), 2u);
}

TEST(ColliderShapes, OffsetAndTransformPlaceTheOutlineInTheBody)
{
    Matrix4x4f m = Identity();
    m.SetTranslate(Vector3f(10, 0, 0));
    // Writes the x scale straight into the matrix: x doubles and y keeps its size.
    m.Get(0, 0) = 2.0f;
    Shapes shapes;
    ASSERT_TRUE(Physics2D::BuildPolygonShapes(Paths({Square(0, 0, 1)}), Vector2f(1, 0), m, 0.0f, shapes));
    // x: (0..1 + 1) * 2 + 10 = 12..14.
    EXPECT_TRUE(Covered(shapes, 13.0f, 0.5f));
    // Without the offset the square would span 10..12 and cover this point, so the check shows
    // that the offset is applied, and before the scale.
    EXPECT_FALSE(Covered(shapes, 11.0f, 0.5f));
    EXPECT_NEAR(ShapesArea(shapes), 2.0f, 1e-4f);
}

TEST(ColliderShapes, CircleRadiusFollowsTheLargerScale)
{
    struct Case
    {
        float radius;
        Vector3f scale;
        float expected;
    };
    // The radius is multiplied by the larger of the absolute x and y scales, 0.5 * 3 = 1.5, and
    // then kept between 0.0001 and 1000000. The z scale has no say: in the second row it is 1 and
    // the result is still the lower bound. NaN scales also end at the lower bound.
    const Case cases[] = {
        {0.5f, Vector3f(2, -3, 1), 1.5f},
        {0.5f, Vector3f(0, 0, 1), 0.0001f},
        {1e5f, Vector3f(100, 1, 1), 1000000.0f},
        {0.5f, Vector3f(std::nanf(""), std::nanf(""), 1), 0.0001f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(Physics2D::BuildCircleShape(Vector2f(0, 0), c.radius, Identity(), c.scale).m_radius, c.expected) << c.radius;

    // The centre goes through the matrix, (1, 0) + (5, 5) = (6, 5), while the radius depends on
    // the separate scale argument.
    Matrix4x4f m = Identity();
    m.SetTranslate(Vector3f(5, 5, 0));
    const b2::b2CircleShape shape = Physics2D::BuildCircleShape(Vector2f(1, 0), 0.5f, m, Vector3f(1, 1, 1));
    EXPECT_FLOAT_EQ(shape.m_p.x, 6.0f);
    EXPECT_FLOAT_EQ(shape.m_p.y, 5.0f);
}

TEST(ColliderShapes, SolverPolygonTest)
{
    const b2::b2Vec2 square[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const b2::b2Vec2 line[3] = {{0, 0}, {1, 0}, {2, 0}};
    // Four distinct corners, but all within 0.003 of one another: a sufficient count is not enough
    // to pass.
    const b2::b2Vec2 welded[4] = {{0, 0}, {0.001f, 0}, {0, 0.001f}, {0.002f, 0.002f}};
    // Not quite a straight line, but only 1e-7 high, with an area of about 5e-8.
    const b2::b2Vec2 sliver[3] = {{0, 0}, {1, 0}, {0.5f, 1e-7f}};
    EXPECT_TRUE(Physics2D::PassesSolverPolygonTest(square, 4));
    EXPECT_FALSE(Physics2D::PassesSolverPolygonTest(square, 2));
    EXPECT_FALSE(Physics2D::PassesSolverPolygonTest(line, 3));
    EXPECT_FALSE(Physics2D::PassesSolverPolygonTest(welded, 4));
    EXPECT_FALSE(Physics2D::PassesSolverPolygonTest(sliver, 3));
}

TEST(ColliderShapes, TrianglesMergeIntoConvexPiecesWithinTheLimit)
{
    // Two triangles of a square, the second clockwise: one square.
    dynamic_array<Vector2f> square(kMemTempAlloc);
    for (Vector2f p : {Vector2f(0, 0), Vector2f(1, 0), Vector2f(1, 1), Vector2f(0, 0), Vector2f(0, 1), Vector2f(1, 1)})
        square.push_back(p);
    const auto one = Physics2D::MergeIntoConvexPieces(square, 8);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].size(), 4u);
    // The joined square needs four corners, so a limit of three keeps both triangles apart.
    EXPECT_EQ(Physics2D::MergeIntoConvexPieces(square, 3).size(), 2u);

    // A fan of four triangles around a diamond's centre: two of them reach
    // a straight corner at the centre, so two pieces of four corners; the two
    // share two edges and are never joined into a polygon that meets a corner twice.
    dynamic_array<Vector2f> fan(kMemTempAlloc);
    const Vector2f ring[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    for (int i = 0; i < 4; ++i)
    {
        fan.push_back(Vector2f(0, 0));
        fan.push_back(ring[i]);
        // The modulo closes the ring: the last triangle runs from (0, -1) back to (1, 0).
        fan.push_back(ring[(i + 1) % 4]);
    }
    const auto halves = Physics2D::MergeIntoConvexPieces(fan, 8);
    ASSERT_EQ(halves.size(), 2u);
    for (const auto& piece : halves)
        EXPECT_EQ(piece.size(), 4u);
    // Two neighbours joined have four corners, counting the straight one at the centre, so nothing
    // merges under a limit of three.
    EXPECT_EQ(Physics2D::MergeIntoConvexPieces(fan, 3).size(), 4u);

    // An L of three squares never becomes one concave piece.
    dynamic_array<Vector2f> l(kMemTempAlloc);
    for (Vector2f p : {Vector2f(0, 0), Vector2f(1, 0), Vector2f(1, 1), Vector2f(0, 0), Vector2f(1, 1), Vector2f(0, 1),
                       Vector2f(1, 0), Vector2f(2, 0), Vector2f(2, 1), Vector2f(1, 0), Vector2f(2, 1), Vector2f(1, 1),
                       Vector2f(0, 1), Vector2f(1, 1), Vector2f(1, 2), Vector2f(0, 1), Vector2f(1, 2), Vector2f(0, 2)})
        l.push_back(p);
    // A convex piece over all three squares would also cover ground beyond the inner corner at (1,
    // 1), so at least two pieces must remain.
    EXPECT_GE(Physics2D::MergeIntoConvexPieces(l, 8).size(), 2u);
}
