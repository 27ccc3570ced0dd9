/*
 * Checks that collider outlines follow a sprite's sliced or tiled drawing, that the job and the
 * direct call give the same result, and how tiling properties compare. The tests build a property
 * and a source path with the helpers, run the tiling job to its end and look for expected points
 * in the output. Points are relative to the pivot, so a 2 x 2 cell with its pivot at 0.5 spans -1
 * to 1 on both axes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Runtime/2D/Common/ColliderTiling.h"

namespace
{
    SpriteTilingProperty Property(Vector4f border, Vector2f pivot, Vector2f oldSize, Vector2f newSize, int32_t drawMode)
    {
        SpriteTilingProperty p{};
        p.border = border;
        p.pivot = pivot;
        p.oldSize = oldSize;
        p.newSize = newSize;
        p.drawMode = drawMode;
        p.adaptiveTiling = false;
        p.adaptiveTilingThreshold = 0.5f;
        return p;
    }

    Polygon2D::Paths OnePath(std::initializer_list<Vector2f> points)
    {
        Polygon2D::Paths paths(kMemTempAlloc);
        Polygon2D::Path path(kMemTempAlloc);
        for (const Vector2f& p : points)
            path.push_back(p);
        paths.push_back(path);
        return paths;
    }

    Polygon2D Tile(const SpriteTilingProperty& property, const Polygon2D::Paths& source)
    {
        Polygon2D out(kMemTempAlloc);
        JobFence fence;
        ScheduleColliderTilingJob(fence, property, 3, source, out, 0.0025f);
        // The job fills out, so it has to finish before out is returned; property and source are
        // borrowed from the caller and outlive the wait.
        SyncFence(fence);
        return out;
    }

    // The tolerance holds per axis. Paths and points are searched in any order, so a test need not
    // know where the tiling starts an outline.
    bool HasPointNear(const Polygon2D& polygon, const Vector2f& p, float tolerance = 1e-4f)
    {
        for (const Polygon2D::Path& path : polygon.GetPaths())
            for (const Vector2f& q : path)
                if (std::fabs(q.x - p.x) <= tolerance && std::fabs(q.y - p.y) <= tolerance)
                    return true;
        return false;
    }
}

TEST(ColliderTiling, SlicedAtItsOwnSizeGivesEverySourcePointBack)
{
    // Borders of 0.5 put the slice lines at -0.5 and 0.5. The target equals the old size, so no
    // slice is scaled and the points must not move.
    const SpriteTilingProperty p = Property(Vector4f(0.5f, 0.5f, 0.5f, 0.5f), Vector2f(0.5f, 0.5f), Vector2f(2, 2), Vector2f(2, 2), 1);
    const Polygon2D::Paths source = OnePath({{-0.9f, -0.9f}, {0.9f, -0.9f}, {0.9f, 0.9f}, {-0.9f, 0.9f}});
    Polygon2D::Paths regions[9];
    SplitPathsByNineSliceRegion(p, source, regions);
    // The square's corners lie in the four corner regions; every edge crosses
    // two border lines, so the edge and centre regions get clamped crossings.
    for (int r : {0, 2, 6, 8})
        EXPECT_FALSE(regions[r].empty()) << r;

    const Polygon2D tiled = Tile(p, source);
    ASSERT_GT(tiled.GetPathCount(), 0u);
    for (const Vector2f& point : source[0])
        EXPECT_TRUE(HasPointNear(tiled, point)) << point.x << "," << point.y;
    // The crossings on the border lines come back where they were.
    EXPECT_TRUE(HasPointNear(tiled, Vector2f(-0.5f, -0.9f)));
    EXPECT_TRUE(HasPointNear(tiled, Vector2f(0.9f, 0.5f)));
}

TEST(ColliderTiling, APathInTheCentreStretchesWithTheCentreSlice)
{
    // Centre cell 1 x 1 drawn 3 x 3: a small square about the pivot grows threefold.
    const SpriteTilingProperty p = Property(Vector4f(0.5f, 0.5f, 0.5f, 0.5f), Vector2f(0.5f, 0.5f), Vector2f(2, 2), Vector2f(4, 4), 1);
    const Polygon2D::Paths source = OnePath({{-0.2f, -0.2f}, {0.2f, -0.2f}, {0.2f, 0.2f}, {-0.2f, 0.2f}});
    Polygon2D::Paths regions[9];
    SplitPathsByNineSliceRegion(p, source, regions);
    // The square reaches only 0.2 from the pivot, short of the lines at 0.5, so no other region
    // may receive a piece.
    for (int r = 0; r < 9; ++r)
        EXPECT_EQ(regions[r].empty(), r != 4) << r;

    const Polygon2D tiled = Tile(p, source);
    ASSERT_EQ(tiled.GetPathCount(), 1u);
    ASSERT_EQ(tiled.GetPath(0).size(), 4u);
    // The borders keep 0.5 on either side, which leaves the centre 4 - 1 = 3 units where it had 1:
    // (0.2, 0.2) lands on (0.6, 0.6).
    for (const Vector2f& point : source[0])
        EXPECT_TRUE(HasPointNear(tiled, Vector2f(point.x * 3, point.y * 3))) << point.x << "," << point.y;
}

TEST(ColliderTiling, PlainTilingRepeatsTheCellAndClipsTheLastCopy)
{
    // No border: one centre slice of a unit cell, drawn 2.5 cells wide.
    const SpriteTilingProperty p = Property(Vector4f(0, 0, 0, 0), Vector2f(0, 0), Vector2f(1, 1), Vector2f(2.5f, 1), 2);
    const Polygon2D::Paths source = OnePath({{0.1f, 0.1f}, {0.9f, 0.1f}, {0.9f, 0.9f}, {0.1f, 0.9f}});
    const Polygon2D tiled = Tile(p, source);
    // Two whole copies and a partial one; the source stays 0.1 clear of the cell's edges, and the
    // copies remain separate paths.
    ASSERT_EQ(tiled.GetPathCount(), 3u);
    float rightmost = -1;
    // Path 2 is the copy that starts at x = 2. Uncut it would run from 2.1 to 2.9, but the target
    // ends at 2.5.
    for (const Vector2f& q : tiled.GetPath(2))
        rightmost = std::max(rightmost, q.x);
    // The third copy is cut at half a cell, with its crossings on the clip line.
    EXPECT_NEAR(rightmost, 2.5f, 1e-5f);
    EXPECT_TRUE(HasPointNear(tiled, Vector2f(2.5f, 0.1f)));
    EXPECT_TRUE(HasPointNear(tiled, Vector2f(2.5f, 0.9f)));
    EXPECT_TRUE(HasPointNear(tiled, Vector2f(1.1f, 0.1f)));
    EXPECT_TRUE(HasPointNear(tiled, Vector2f(1.9f, 0.9f)));

    // On the calling thread: the same outline.
    Polygon2D direct(kMemTempAlloc);
    BuildColliderTiledPaths(p, 3, source, direct, 0.0025f);
    ASSERT_EQ(direct.GetPathCount(), tiled.GetPathCount());
    for (size_t i = 0; i < direct.GetPathCount(); ++i)
    {
        ASSERT_EQ(direct.GetPath(i).size(), tiled.GetPath(i).size());
        // Compared exactly, not within a tolerance: the job and the direct call have to agree to
        // the last bit.
        for (size_t k = 0; k < direct.GetPath(i).size(); ++k)
            EXPECT_EQ(direct.GetPath(i)[k], tiled.GetPath(i)[k]);
    }
}

TEST(ColliderTiling, PropertiesCompareWithAThresholdTolerance)
{
    SpriteTilingProperty a = Property(Vector4f(1, 2, 3, 4), Vector2f(0.5f, 0.5f), Vector2f(2, 2), Vector2f(4, 4), 2);
    SpriteTilingProperty b = a;
    // A difference of 5e-7 still counts as equal, while 1e-5 below does not.
    b.adaptiveTilingThreshold += 0.0000005f;
    EXPECT_TRUE(a == b);
    b.adaptiveTilingThreshold = a.adaptiveTilingThreshold + 0.00001f;
    EXPECT_TRUE(a != b);
    b = a;
    // The two zeros differ in their sign bit but are equal as floats, so a bytewise comparison of
    // the properties would fail here.
    b.border.w = -0.0f;
    a.border.w = 0.0f;
    EXPECT_TRUE(a == b);
    b.adaptiveTiling = true;
    EXPECT_TRUE(a != b);
}
