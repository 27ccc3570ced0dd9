/*
 * Checks how a polygon's path list grows, shrinks and refuses bad indices, how non-finite points
 * are cleaned, and where generated regular polygons start and turn. The refusals are seen through
 * the log capture, whose count adds up over a test, so it must exist before the first refused
 * call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/2D/Common/Polygon2D.h"
#include "Runtime/Graphics/Tests/RendererTestSupport.h"

namespace
{
    const Vector2f kSquare[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const Vector2f kTriangle[3] = {{0, 0}, {2, 0}, {0, 2}};
}

TEST(Polygon2D, SetPathMakesPathZeroOnAnEmptyPolygonAndRefusesOtherIndices)
{
    RendererLogCapture log;
    Polygon2D polygon;
    // An empty polygon accepts index 0 only; index 1 is refused and creates no path.
    polygon.SetPath(1, kSquare, 4);
    EXPECT_EQ(polygon.GetPathCount(), 0u);
    EXPECT_EQ(log.Count("Failed setting path. Index is out of bounds."), 1);

    polygon.SetPath(0, kSquare, 4);
    ASSERT_EQ(polygon.GetPathCount(), 1u);
    EXPECT_EQ(polygon.GetPath(0).size(), 4u);
    polygon.SetPath(-1, kTriangle, 3);
    polygon.SetPath(1, kTriangle, 3);
    // Both calls above are refused, which makes three messages with the first one, and the stored
    // square keeps its four points.
    EXPECT_EQ(log.Count("Failed setting path. Index is out of bounds."), 3);
    EXPECT_EQ(polygon.GetPath(0).size(), 4u);

    // A path set from itself keeps its points.
    polygon.SetPath(0, polygon.GetPath(0).data(), polygon.GetPath(0).size());
    EXPECT_EQ(polygon.GetPath(0)[2], Vector2f(1, 1));
}

TEST(Polygon2D, SetPointsAndSetPathCountShapeThePathList)
{
    Polygon2D polygon;
    polygon.SetPathCount(2);
    polygon.SetPath(0, kSquare, 4);
    polygon.SetPath(1, kTriangle, 3);
    // Growing keeps the paths already there and appends empty ones, so the total stays 4 + 3 = 7
    // points.
    polygon.SetPathCount(4);
    ASSERT_EQ(polygon.GetPathCount(), 4u);
    EXPECT_EQ(polygon.GetPath(0).size(), 4u);
    EXPECT_EQ(polygon.GetPath(1).size(), 3u);
    EXPECT_TRUE(polygon.GetPath(2).empty());
    EXPECT_TRUE(polygon.GetPath(3).empty());
    EXPECT_EQ(polygon.GetTotalPointCount(), 7u);

    // From one of its own paths: the copy is taken before the others go.
    polygon.SetPoints(polygon.GetPath(1).data(), polygon.GetPath(1).size());
    ASSERT_EQ(polygon.GetPathCount(), 1u);
    EXPECT_EQ(polygon.GetPath(0)[1], Vector2f(2, 0));

    polygon.SetPathCount(0);
    EXPECT_EQ(polygon.GetPathCount(), 0u);
}

TEST(Polygon2D, ReplaceNonFinitePointsZeroesBothCoordinates)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // One bad coordinate is enough to lose the point: (4, nan) becomes (0, 0), not (4, 0).
    const Vector2f points[4] = {{nan, 3}, {inf, -inf}, {1.5f, -2}, {4, nan}};
    Polygon2D polygon;
    polygon.SetPoints(points, 4);
    polygon.ReplaceNonFinitePoints();
    const Polygon2D::Path& path = polygon.GetPath(0);
    EXPECT_EQ(path[0], Vector2f(0, 0));
    EXPECT_EQ(path[1], Vector2f(0, 0));
    EXPECT_EQ(path[2], Vector2f(1.5f, -2));
    EXPECT_EQ(path[3], Vector2f(0, 0));
}

TEST(Polygon2D, RegularPentagonStartsAboveTheCentreAndRunsCounterClockwise)
{
    Polygon2D polygon;
    // Three paths are set up first to show that generating replaces them all with one.
    polygon.SetPathCount(3);
    polygon.GenerateRegularPolygon(5, Vector2f(1, 1), Vector2f(0, 0));
    ASSERT_EQ(polygon.GetPathCount(), 1u);
    // The angles start at 90 degrees and go up by 72, so the second point is at 162 degrees:
    // cosine -0.951, sine 0.309.
    const Vector2f expected[5] = {{0, 1}, {-0.9510565f, 0.309017f}, {-0.5877853f, -0.809017f}, {0.5877853f, -0.809017f}, {0.9510565f, 0.309017f}};
    const Polygon2D::Path& path = polygon.GetPath(0);
    ASSERT_EQ(path.size(), 5u);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_NEAR(path[i].x, expected[i].x, 1e-6f) << i;
        EXPECT_NEAR(path[i].y, expected[i].y, 1e-6f) << i;
    }

    // Radius per axis and a centre.
    polygon.GenerateRegularPolygon(4, Vector2f(2, 3), Vector2f(10, 20));
    // The first point sits one y radius above the centre, 20 + 3. The second is a quarter turn on,
    // at x = 10 - 2.
    EXPECT_NEAR(polygon.GetPath(0)[0].y, 23.0f, 1e-5f);
    EXPECT_NEAR(polygon.GetPath(0)[1].x, 8.0f, 1e-5f);
}
