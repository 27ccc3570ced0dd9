/*
 * Checks sprite outlines from alpha pixels to triangles: tracing contours, simplifying paths,
 * triangulating them with holes, and the driver that joins these steps for a sprite's rectangle.
 * Most tests paint a small block of pixels, run the generator and compare path counts, kinds and
 * areas. Outer paths have positive signed area and holes negative, and the tests rely on that when
 * they subtract one from the other. Simplification is tested on paths built by hand, so that costs
 * and bounds can be set directly. The last test covers the shared-exponent and barycentric
 * helpers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/2D/Common/SpriteOutlineDriver.h"
#include "Runtime/2D/Common/SpriteOutlineGenerator.h"
#include "Runtime/2D/Common/SpriteUtility.h"

namespace SpriteOutlineTestsFile
{

namespace
{
// A w x h block whose alpha comes from a function of the pixel.
template<class F>
std::vector<uint8_t> Block(int32_t w, int32_t h, F alpha)
{
    // Starts with all bytes at 255, and only the fourth byte of a pixel is then replaced. Pixel
    // (1, 2) of a block 8 wide has its alpha at (2 * 8 + 1) * 4 + 3 = 71.
    std::vector<uint8_t> p(size_t(w) * size_t(h) * 4, 255);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            p[(size_t(y) * size_t(w) + size_t(x)) * 4 + 3] = uint8_t(alpha(x, y));
    return p;
}

// Shoelace sum over the closed path, the last point joined to the first. The result is positive
// for counter-clockwise paths with y up, negative for clockwise ones, and 0 for an empty list.
double SignedArea(const dynamic_array<OutlineVertex>& v)
{
    double a = 0;
    for (size_t i = 0; i < v.size(); ++i)
    {
        const OutlineVertex& p = v[i];
        const OutlineVertex& q = v[(i + 1) % v.size()];
        a += double(p.x) * q.y - double(q.x) * p.y;
    }
    return a * 0.5;
}

// Unsigned, so the winding of the triangle doesn't matter.
double TriangleArea(const Vector2f& a, const Vector2f& b, const Vector2f& c)
{
    return 0.5 * std::fabs(double(b.x - a.x) * (c.y - a.y) - double(c.x - a.x) * (b.y - a.y));
}

// A point inside or on an edge splits the triangle into three parts that add up to its area;
// outside they add up to more. For (0, 0), (2, 0), (0, 2) with area 2, the point (2, 2) gives 2 +
// 2 + 2 = 6. Triangles without area contain nothing.
bool InTriangle(const Vector2f& p, const Vector2f& a, const Vector2f& b, const Vector2f& c)
{
    const double total = TriangleArea(a, b, c);
    return std::fabs(TriangleArea(p, a, b) + TriangleArea(p, b, c) + TriangleArea(p, c, a) - total) < 1e-6 && total > 0;
}

// Receives the output of the triangulation, three indices to a triangle. Areas are summed
// unsigned, so overlapping triangles count twice and a matching total also speaks against
// overlaps.
struct Mesh2D
{
    dynamic_array<Vector2f> vertices{kMemTempAlloc};
    dynamic_array<uint16_t> indices{kMemTempAlloc};
    double Area() const
    {
        double a = 0;
        for (size_t i = 0; i + 2 < indices.size(); i += 3)
            a += TriangleArea(vertices[indices[i]], vertices[indices[i + 1]], vertices[indices[i + 2]]);
        return a;
    }
    bool Covers(const Vector2f& p) const
    {
        for (size_t i = 0; i + 2 < indices.size(); i += 3)
            if (InTriangle(p, vertices[indices[i]], vertices[indices[i + 1]], vertices[indices[i + 2]]))
                return true;
        return false;
    }
};

OutlinePath PathOf(const std::vector<Vector2f>& points, OutlinePathKind kind = kOutlineOuter)
{
    OutlinePath path;
    path.kind = kind;
    for (const Vector2f& p : points)
    {
        OutlineVertex v;
        v.x = p.x;
        v.y = p.y;
        path.sourceVertices.push_back(v);
    }
    // Source and working vertices start out the same; costs and turns keep their defaults unless a
    // test sets them.
    path.vertices = path.sourceVertices;
    return path;
}
}

TEST(SpriteOutline, TransparentOrThresholdAlphaGivesNoPaths)
{
    // The threshold is 200, so the second case lies exactly on it and must still count as
    // transparent.
    for (int alpha : {0, 200})
    {
        std::vector<uint8_t> block = Block(8, 8, [alpha](int, int) { return alpha; });
        SpriteOutlineGenerator g;
        g.Generate(block.data(), 8, 8, 200, 1, 0.0f, 0.0f);
        EXPECT_TRUE(g.paths.empty()) << "alpha " << alpha << " is not above the threshold";
        Rectf r;
        EXPECT_FALSE(g.GetPathsRect(r));
    }
}

TEST(SpriteOutline, OnePixelDilatedTracesTheOctagon)
{
    std::vector<uint8_t> block = Block(11, 11, [](int x, int y) { return x == 5 && y == 5 ? 255 : 0; });
    SpriteOutlineGenerator g;
    // Generate is bypassed to see the raw contour, so both corner maps have to be built by hand
    // before tracing. The last argument grows the pixel by one, which makes it a plus.
    g.BuildCornerMap(g.referenceMap, block.data(), 11, 11, 0, 1);
    g.BuildCornerMap(g.workMap, block.data(), 11, 11, 0, 1);
    dynamic_array<OutlineVertex> traced(kMemTempAlloc);
    OutlinePathKind kind;
    float area = 0;
    ASSERT_TRUE(g.TraceNextContour(traced, kind, area));
    EXPECT_EQ(kind, kOutlineOuter);
    const int expected[8][2] = {{0, -1}, {1, -1}, {2, 0}, {2, 1}, {1, 2}, {0, 2}, {-1, 1}, {-1, 0}};
    ASSERT_EQ(traced.size(), 8u);
    // The walk may run either way round: compare as a cycle from the first point.
    std::vector<std::pair<int, int>> got, want, backwards;
    // Taken relative to the pixel at (5, 5), to match the expected offsets.
    for (const OutlineVertex& v : traced)
        got.push_back({int(v.x) - 5, int(v.y) - 5});
    for (const auto& e : expected)
        want.push_back({e[0], e[1]});
    // The reversed cycle keeps the same first point, so the trace has to start at (0, -1)
    // whichever way it runs.
    backwards.push_back(want[0]);
    for (int i = 7; i > 0; --i)
        backwards.push_back(want[size_t(i)]);
    EXPECT_TRUE(got == want || got == backwards);
    // The plus spans a 3 x 3 box, and the outline cuts half a unit off its four corners: 9 - 2 =
    // 7. The sign depends on the direction of the walk.
    EXPECT_FLOAT_EQ(std::fabs(area), 7.0f);
    EXPECT_FALSE(g.TraceNextContour(traced, kind, area)) << "the plus is traced once";
}

TEST(SpriteOutline, HolesBelowFourPixelsAreDroppedAndLargerOnesShrink)
{
    struct Case
    {
        int hole;
        size_t paths;
        float holeArea;
    } cases[] = {{2, 1, 0}, {4, 2, 4}, {6, 2, 16}};
    // The holes lose one pixel on every side: 4 across leaves 2 x 2 = 4, 6 across leaves 4 x 4 =
    // 16. A hole of 2 would shrink to nothing and gives no path.
    for (const Case& c : cases)
    {
        const int n = 16, lo = (n - c.hole) / 2;
        std::vector<uint8_t> block = Block(n, n, [&](int x, int y) {
            return x >= lo && x < lo + c.hole && y >= lo && y < lo + c.hole ? 0 : 255;
        });
        SpriteOutlineGenerator g;
        g.Generate(block.data(), n, n, 0, 0, 0.0f, 0.0f);
        ASSERT_EQ(g.paths.size(), c.paths) << c.hole;
        EXPECT_EQ(g.paths[0].kind, kOutlineOuter);
        EXPECT_GT(SignedArea(g.paths[0].vertices), 0.0);
        if (c.paths == 2)
        {
            EXPECT_EQ(g.paths[1].kind, kOutlineHole);
            EXPECT_FLOAT_EQ(g.paths[1].area, c.holeArea) << c.hole;
            EXPECT_LT(SignedArea(g.paths[1].vertices), 0.0);
        }
    }
}

TEST(SpriteOutline, ARingTriangulatesToTheRingOnly)
{
    const int n = 20;
    std::vector<uint8_t> block = Block(n, n, [](int x, int y) { return x >= 6 && x < 14 && y >= 6 && y < 14 ? 0 : 255; });
    SpriteOutlineGenerator g;
    g.Generate(block.data(), n, n, 0, 0, 0.0f, 0.0f);
    ASSERT_EQ(g.paths.size(), 2u);
    Mesh2D mesh;
    ASSERT_TRUE(TriangulateOutline(g, mesh.vertices, mesh.indices, true));
    // The hole's signed area is negative and is turned round before subtracting. The traced areas
    // are used instead of pixel counts, because tracing moves the outlines off the pixel edges.
    const double outer = SignedArea(g.paths[0].vertices), hole = -SignedArea(g.paths[1].vertices);
    EXPECT_NEAR(mesh.Area(), outer - hole, 1e-3);
    EXPECT_FALSE(mesh.Covers(Vector2f(10.0f, 10.0f))) << "the hole stays empty";
    // The two points lie in the left and upper arms of the ring, whose hole covers pixels 6 to 13.
    EXPECT_TRUE(mesh.Covers(Vector2f(2.5f, 10.0f)));
    EXPECT_TRUE(mesh.Covers(Vector2f(10.0f, 17.5f)));
}

TEST(SpriteOutline, AnIslandInAHoleIsAnotherOuterPath)
{
    const int n = 32;
    std::vector<uint8_t> block = Block(n, n, [](int x, int y) {
        // The hole covers pixels 6 to 25 and the island 13 to 18 inside it, so transparent pixels
        // surround the island on all sides. The expected order is outer path, hole, island.
        const bool hole = x >= 6 && x < 26 && y >= 6 && y < 26;
        const bool island = x >= 13 && x < 19 && y >= 13 && y < 19;
        return !hole || island ? 255 : 0;
    });
    SpriteOutlineGenerator g;
    g.Generate(block.data(), n, n, 0, 0, 0.0f, 0.0f);
    ASSERT_EQ(g.paths.size(), 3u);
    EXPECT_EQ(g.paths[0].kind, kOutlineOuter);
    EXPECT_EQ(g.paths[1].kind, kOutlineHole);
    EXPECT_EQ(g.paths[2].kind, kOutlineOuter);
    EXPECT_GT(SignedArea(g.paths[2].vertices), 0.0);
}

TEST(SpriteOutline, SimplificationKeepsSmallPathsAndRefusesCrossings)
{
    // Four vertices: nothing removed; an outer path is still clipped.
    OutlinePath square = PathOf({{-1, -1}, {5, -1}, {5, 5}, {-1, 5}});
    // The bounds are one unit smaller than the square on every side, so clipping has to move -1 to
    // 0 and 5 to 4.
    square.bounds = OutlineBounds{0, 0, 4, 4};
    SimplifyPath(square, 1.0f);
    ASSERT_EQ(square.vertices.size(), 4u);
    for (const OutlineVertex& v : square.vertices)
    {
        EXPECT_GE(v.x, 0.0f);
        EXPECT_LE(v.x, 4.0f);
    }
    // Holes are never clipped.
    OutlinePath hole = PathOf({{-1, -1}, {-1, 5}, {5, 5}, {5, -1}}, kOutlineHole);
    hole.bounds = OutlineBounds{0, 0, 4, 4};
    SimplifyPath(hole, 1.0f);
    EXPECT_EQ(hole.vertices[0].x, -1.0f);

    // A segment that cuts an edge crosses; one that only shares an end does not.
    OutlinePath path = PathOf({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    // The first segment cuts the bottom edge at (2, 0). The second starts on the corner (4, 4) and
    // runs inwards, and the third lies wholly inside.
    EXPECT_TRUE(SegmentCrossesPath(path, Vector2f(2, -1), Vector2f(2, 1)));
    EXPECT_FALSE(SegmentCrossesPath(path, Vector2f(4, 4), Vector2f(2, 2)));
    EXPECT_FALSE(SegmentCrossesPath(path, Vector2f(1, 1), Vector2f(3, 3)));
}

TEST(SpriteOutline, RemovalThatWouldCrossIsRefused)
{
    // A U: cutting the corner (10, 0) would join (0, 0) and (10, 10) straight
    // through the right arm, so the dearer corner (10, 10) goes instead.
    OutlinePath u = PathOf({{0, 0}, {10, 0}, {10, 10}, {6, 10}, {6, 3}, {4, 3}, {4, 10}, {0, 10}});
    u.bounds = OutlineBounds{0, 0, 10, 10};
    // A cost of -1 takes a vertex out of the choice, which leaves just the two corners priced
    // below as candidates.
    for (OutlineVertex& v : u.vertices)
        v.removalCost = -1.0f;
    u.vertices[1].turn = 1;
    u.vertices[1].removalCost = 0.0f;
    u.vertices[2].turn = 1;
    u.vertices[2].removalCost = 5.0f;
    // One call does both: it refuses the free corner (10, 0), since the new edge would cut the
    // arm's side x = 6 at (6, 6), and then removes the next cheapest.
    ASSERT_TRUE(RemoveCheapestVertex(u));
    ASSERT_EQ(u.vertices.size(), 7u);
    EXPECT_EQ(u.vertices[1].x, 10.0f);
    EXPECT_EQ(u.vertices[1].y, 0.0f);
    EXPECT_EQ(u.vertices[1].removalCost, -1.0f) << "the refused candidate is marked";
    EXPECT_EQ(u.vertices[2].x, 6.0f) << "(10, 10) is gone";
    // The cost of the removed vertex is passed on to its neighbour, so repeated removals near one
    // spot add up.
    EXPECT_EQ(u.vertices[1].accumulatedCost, 5.0f);
}

TEST(SpriteOutline, CleanUpMergesNearPoints)
{
    dynamic_array<OutlineVertex> v(kMemTempAlloc);
    // The second point is 0.00005 off the line from (0, 0) to (2, 0), within the tolerance; the
    // other four are true corners.
    for (Vector2f p : {Vector2f(0, 0), Vector2f(1, 0.00005f), Vector2f(2, 0), Vector2f(2, 2), Vector2f(0, 2)})
    {
        OutlineVertex o;
        o.x = p.x;
        o.y = p.y;
        v.push_back(o);
    }
    RemoveCollinearPoints(v);
    ASSERT_EQ(v.size(), 4u) << "the point within 1e-4 of its neighbours' line goes";
    EXPECT_EQ(v[1].x, 2.0f);
    // The limit itself still counts as near: 1e-4 off the segment is accepted, twice that is not.
    EXPECT_TRUE(PointNearSegment(Vector2f(1, 0.0001f), Vector2f(0, 0), Vector2f(2, 0)));
    EXPECT_FALSE(PointNearSegment(Vector2f(1, 0.0002f), Vector2f(0, 0), Vector2f(2, 0)));

    // Two squares meeting at a corner: the shared corner is one vertex.
    SpriteOutlineGenerator g;
    g.paths.push_back(PathOf({{0, 0}, {2, 0}, {2, 2}, {0, 2}}));
    g.paths.push_back(PathOf({{2, 2}, {4, 2}, {4, 4}, {2.000001f, 4}}));
    g.paths[1].vertices[3].x = 2.000001f;
    Mesh2D mesh;
    ASSERT_TRUE(TriangulateOutline(g, mesh.vertices, mesh.indices, false));
    // Both squares have a corner at (2, 2); a second copy of it in the mesh would make this count
    // 2.
    int near = 0;
    for (const Vector2f& p : mesh.vertices)
        near += std::fabs(p.x - 2.0f) <= 1e-5f && std::fabs(p.y - 2.0f) <= 1e-5f;
    EXPECT_EQ(near, 1);
    // The squares are 2 x 2 and only touch, so the triangles cover 4 + 4.
    EXPECT_NEAR(mesh.Area(), 8.0, 1e-3);

    // With no paths the outputs are left as they were.
    SpriteOutlineGenerator empty;
    mesh.indices.push_back(7);
    EXPECT_TRUE(TriangulateOutline(empty, mesh.vertices, mesh.indices, false));
    EXPECT_EQ(mesh.indices.back(), 7);
}

TEST(SpriteOutline, PixelRectangleAcceptsOnePastTheEdgeOnly)
{
    // For a 64 x 64 texture. A rectangle ending at 65 is accepted and cut to 64, one ending at 66
    // is refused, and so is a start at -1. Fractions round outwards: 0.5 + 8.2 = 8.7 gives 9. The
    // right edge is checked only for accepted rectangles.
    struct Case
    {
        Rectf rect;
        bool outOfRange;
        int32_t right;
    } cases[] = {
        {Rectf(0, 0, 64, 64), false, 64},
        {Rectf(1, 0, 64, 64), false, 64},
        {Rectf(2, 0, 64, 64), true, 0},
        {Rectf(-1, 0, 8, 8), true, 0},
        {Rectf(0.5f, 0, 8.2f, 8), false, 9},
    };
    for (const Case& c : cases)
    {
        const SpritePixelRect r = ComputeSpritePixelRect(64, 64, c.rect);
        EXPECT_EQ(r.outOfRange, c.outOfRange) << c.rect.x;
        if (!c.outOfRange)
        {
            EXPECT_EQ(r.right, c.right) << c.rect.x;
        }
    }
}

TEST(SpriteOutline, DriverTracesSpritePixelsRelativeToThePivot)
{
    // A 32 x 32 texture with an opaque 16 x 16 square in the middle.
    std::vector<uint8_t> pixels = Block(32, 32, [](int x, int y) { return x >= 8 && x < 24 && y >= 8 && y < 24 ? 255 : 0; });
    // One unit is 16 pixels, but the outline points are checked in pixels below.
    SpriteOutlineSettings settings;
    settings.alphaTolerance = 0;
    settings.dilation = 1;
    settings.pixelsPerUnit = 16;
    settings.detail = 1.0f;
    SpriteMeshData* mesh = SpriteMeshData::Create(kMemTempAlloc);
    Rectf bounds;
    Vector4f placement;
    SpriteOutlineList outlines(kMemTempAlloc);
    SpriteOutlineOutput out;
    out.mesh = mesh;
    out.bounds = &bounds;
    out.placement = &placement;
    out.outlines = &outlines;
    GenerateSpriteOutlineFromPixels(pixels.data(), 32, 32, Rectf(0, 0, 32, 32), Vector2f(0, 0), settings, out);
    // The block is the whole 32 x 32 rectangle, so half its size is 16 either way.
    EXPECT_EQ(placement, Vector4f(16, 16, 16, 16));
    ASSERT_EQ(outlines.size(), 1u);
    for (const Vector2f& p : outlines[0])
    {
        // The square reaches 8 pixels from the centre; the bound of 10 leaves room for the
        // dilation and the traced contour.
        EXPECT_LE(std::fabs(p.x), 10.0f);
        EXPECT_LE(std::fabs(p.y), 10.0f);
    }
    ASSERT_GT(mesh->GetIndexCount(), 0u);
    ASSERT_EQ(mesh->subMeshes.size(), 1u);
    // Between the bare 16 pixels of the square and 2 more on either side.
    EXPECT_GE(bounds.width, 16.0f);
    EXPECT_LE(bounds.width, 20.0f);
    mesh->Release();
}

TEST(SpriteOutline, OutlinesHandedInStandForTracing)
{
    // A square of 8 around the centre of a 32 x 32 rectangle, and a point far
    // outside that is pulled back to the block's edge.
    SpriteOutlineList outlines(kMemTempAlloc);
    outlines.resize_initialized(1);
    for (Vector2f p : {Vector2f(-4, -4), Vector2f(4, -4), Vector2f(4, 4), Vector2f(-4, 4)})
        outlines[0].push_back(p);
    SpriteOutlineSettings settings;
    // At one pixel per unit the mesh and the outline share a scale.
    settings.pixelsPerUnit = 1;
    SpriteMeshData* mesh = SpriteMeshData::Create(kMemTempAlloc);
    Rectf bounds;
    SpriteOutlineOutput out;
    out.outlines = &outlines;
    // No pixels are passed: with outlines already in the list nothing has to be traced.
    out.mesh = mesh;
    out.bounds = &bounds;
    GenerateSpriteOutlineFromPixels(nullptr, 32, 32, Rectf(0, 0, 32, 32), Vector2f(0, 0), settings, out);
    // The outline is relative to the centre at (16, 16), while the bounds count from the
    // rectangle's corner: 16 - 4 = 12, and 8 across.
    EXPECT_EQ(bounds, Rectf(12, 12, 8, 8));
    // A square needs two triangles, which share its four corners.
    EXPECT_EQ(mesh->GetIndexCount(), 6u);
    EXPECT_EQ(mesh->vertexData.GetVertexCount(), 4u);
    EXPECT_EQ(outlines.size(), 1u) << "outlines handed in are left as they were";
    mesh->Release();
}

TEST(SpriteOutline, SharedExponentEncodingClampsAndKeepsZero)
{
    // 65408 is 511 * 128, the largest value nine bits can reach at the top exponent, so larger
    // input must encode the same.
    EXPECT_EQ(EncodeRGB9E5(65408, 0, 0), EncodeRGB9E5(1e9f, 0, 0));
    EXPECT_EQ(EncodeRGB9E5(0, 0, 0), 0u);
    // The three share exponent 16 with a step of 1/256, giving mantissas 256, 128 and 64. They
    // come back exactly, with no rounding.
    const Vector4f back = DecodeRGB9E5(EncodeRGB9E5(1.0f, 0.5f, 0.25f));
    EXPECT_FLOAT_EQ(back.x, 1.0f);
    EXPECT_FLOAT_EQ(back.y, 0.5f);
    EXPECT_FLOAT_EQ(back.z, 0.25f);
    EXPECT_FLOAT_EQ(back.w, 1.0f);
    // With legs of length 1 along x and y, the weights of B and C are the point's x and y, and A
    // takes the rest: 1 - 0.25 - 0.25 = 0.5.
    const Vector3f w = ComputeTriangleBarycentric(Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0.25f, 0.25f, 0));
    EXPECT_FLOAT_EQ(w.x, 0.5f);
    EXPECT_FLOAT_EQ(w.y, 0.25f);
    EXPECT_FLOAT_EQ(w.z, 0.25f);
}
}
