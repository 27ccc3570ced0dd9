#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Graphics/TrailLineGeometry.h"

// This file's own names: its test program compiles as one unit.
namespace TrailLineGeometryTestsFile
{

// The caller's arrays for a line of count entries.
struct Line
{
    explicit Line(std::uint64_t count, std::int32_t facing = 1, bool loop = false)
        : positions(count), distances(count), ratios(count), normals(count), offsets(count > 2 ? count - 2 : 1),
          params(positions.data(), distances.data(), ratios.data(), normals.data(), offsets.data(), count, facing, loop)
    {
    }
    float Build(const std::vector<float>& points, float width, const Matrix4x4f& m = Matrix4x4f::identity)
    {
        return BuildTrailLine(params, total, m, points.data(), width);
    }
    std::vector<Vector4f> positions;
    std::vector<float> distances, ratios;
    std::vector<Vector2f> normals, offsets;
    TrailLineParameters params;
    float total[4] = {};
};

void ExpectNear(const Vector2f& got, float x, float y, const char* what, float tolerance = 1e-5f)
{
    EXPECT_NEAR(got.x, x, tolerance) << what;
    EXPECT_NEAR(got.y, y, tolerance) << what;
}

TEST(TrailLineGeometry, LengthsOfOpenAndClosedLines)
{
    Line two(2);
    Matrix4x4f moved = Matrix4x4f::identity;
    moved.Get(0, 3) = 10.0f;
    EXPECT_FLOAT_EQ(two.Build({0, 0, 0, 3, 4, 0}, 0.1f, moved), 5.0f);
    EXPECT_FLOAT_EQ(two.distances[0], 0.0f);
    EXPECT_FLOAT_EQ(two.distances[1], 5.0f);
    for (float t : two.total)
        EXPECT_FLOAT_EQ(t, 5.0f);
    EXPECT_FLOAT_EQ(two.positions[1].x, 13.0f) << "points go through the matrix";
    EXPECT_FLOAT_EQ(two.positions[1].w, 1.0f);
    EXPECT_FLOAT_EQ(two.ratios[1], 5.0f / 0.2f);

    // Three identical points: no length at all, and the fallback direction.
    Line still(3);
    EXPECT_FLOAT_EQ(still.Build({1, 1, 1, 1, 1, 1, 1, 1, 1}, 1.0f), 1e-6f);
    for (const Vector2f& n : still.normals)
        ExpectNear(n, 0.0f, -1.0f, "fallback (1, 0) turned sideways");

    // A closed unit square: four points and three wrap-around entries.
    Line square(7, 1, true);
    EXPECT_FLOAT_EQ(square.Build({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, 0.1f), 4.0f) << "the closing side counts";
    const float distances[7] = {0, 0, 1, 1, 1, 1, 0};
    for (int i = 0; i < 7; ++i)
        EXPECT_FLOAT_EQ(square.distances[i], distances[i]) << i;
    EXPECT_EQ(square.positions[0], square.positions[4]);
    EXPECT_EQ(square.positions[5], square.positions[1]);
    EXPECT_EQ(square.positions[6], square.positions[2]);
}

TEST(TrailLineGeometry, ShortSegmentsSoftenTheirNormals)
{
    // A long segment along x, then a short one up: the normals (0, 1) and
    // (-1, 0) are pulled towards their mean (-0.5, 0.5) by 1 - t.
    const struct { float up; Vector2f before, here; } cases[] = {
        {0.8f, {-0.70710677f, 0.70710677f}, {-0.70710677f, 0.70710677f}},  // ratio 0.4: t = 0, merged
        {1.5f, {-0.31622776f, 0.94868330f}, {-0.94868330f, 0.31622776f}},  // ratio 0.75: t = 0.5
        {2.5f, {0.0f, 1.0f}, {-1.0f, 0.0f}},                               // longer than the width: kept
    };
    for (const auto& c : cases)
    {
        Line line(3);
        line.Build({0, 0, 0, 3, 0, 0, 3, c.up, 0}, 1.0f);
        ExpectNear(line.normals[0], 0.0f, 1.0f, "the first long segment");
        ExpectNear(line.normals[1], c.before.x, c.before.y, "before the short segment");
        ExpectNear(line.normals[2], c.here.x, c.here.y, "after it");
    }

    // A long zigzag of short segments: each softened normal feeds the next
    // one along the whole line, and every one stays a unit vector.
    const std::uint64_t points = 5000;
    std::vector<float> zigzag(points * 3, 0.0f);
    for (std::uint64_t k = 0; k < points; ++k)
    {
        zigzag[3 * k] = 0.01f * float(k);
        zigzag[3 * k + 1] = (k & 1) != 0 ? 0.01f : 0.0f;
    }
    Line line(points);
    line.Build(zigzag, 1.0f);
    for (std::uint64_t k = 0; k < points; ++k)
    {
        const Vector2f n = line.normals[k];
        ASSERT_NEAR(1.0f, std::sqrt(Dot(n, n)), 1e-5f) << k;
    }
    // Side by side in four lanes (other widths beside it): the same bits.
    std::vector<Line> lanes;
    lanes.reserve(4);
    std::vector<TrailLineParameters> params;
    const float* from[4];
    const float widths[4] = {0.5f, 1.0f, 2.0f, 1.0f};
    float totals[4][4];
    for (int l = 0; l < 4; ++l)
    {
        lanes.emplace_back(points);
        params.push_back(lanes.back().params);
        from[l] = zigzag.data();
    }
    BuildTrailLines(params.data(), totals, Matrix4x4f::identity, from, widths, 4);
    EXPECT_EQ(0, std::memcmp(lanes[1].normals.data(), line.normals.data(), points * sizeof(Vector2f)));
    EXPECT_EQ(0, std::memcmp(lanes[3].normals.data(), line.normals.data(), points * sizeof(Vector2f)));
}

TEST(TrailLineGeometry, MiterOffsetsAreClampedAtSharpJoins)
{
    // Straight on: the offset is the negated normal.
    Line straight(3);
    straight.Build({0, 0, 0, 5, 0, 0, 10, 0, 0}, 0.5f);
    ExpectNear(straight.offsets[0], 0.0f, -1.0f, "parallel edges");

    // A right angle: the miter reaches the corner of the two edge lines
    // (within the slope limit of 100,000 that stands in for a vertical one).
    Line corner(3);
    corner.Build({0, 0, 0, 5, 0, 0, 5, 5, 0}, 0.5f);
    ExpectNear(corner.offsets[0], 1.0f, -1.0f, "corner", 3e-5f);

    // Nearly reversed: the edge lines cross 40 widths away; faded by k and
    // still limited to 3 widths.
    Line sharp(3);
    sharp.Build({0, 0, 0, 10, 0, 0, 0, 0.5f, 0}, 0.5f);
    const Vector2f h = sharp.offsets[0];
    EXPECT_NEAR(std::sqrt(Dot(h, h)), 3.0f, 1e-4f);
    EXPECT_GT(h.x, 2.9f);
}

TEST(TrailLineGeometry, FacingTheViewerAndDirectionsAlongTheViewRay)
{
    // In view space, a line across the view at depth 5 has its normal up.
    Line across(2, 0);
    across.Build({0, 0, -5, 1, 0, -5}, 0.1f);
    ExpectNear(across.normals[0], 0.0f, 1.0f, "across");
    ExpectNear(across.normals[1], 0.0f, 1.0f, "across");

    // A segment pointing straight along the line of sight has no side: the
    // first point takes up, the next the previous normal, never NaN.
    Line along(2, 0);
    along.Build({2, 2, 2, 1, 1, 1}, 0.1f);
    ExpectNear(along.normals[0], 0.0f, 1.0f, "first");
    ExpectNear(along.normals[1], 0.0f, 1.0f, "second");
}

TEST(TrailLineGeometry, VertexWritersLayOutBothFormats)
{
    // A quarter turn about z and a move by (1, 2, 3).
    Matrix4x4f m = Matrix4x4f::identity;
    m.Get(0, 0) = 0.0f, m.Get(0, 1) = -1.0f, m.Get(1, 0) = 1.0f, m.Get(1, 1) = 0.0f;
    m.Get(0, 3) = 1.0f, m.Get(1, 3) = 2.0f, m.Get(2, 3) = 3.0f;
    std::uint8_t bytes[24 + 52 + 4] = {};
    std::uint8_t* cursor = bytes;
    WriteTrailVertex(cursor, m, Vector4f(1, 0, 0, 1), 0x11223344u, 0.25f, 1.0f);
    EXPECT_EQ(cursor, bytes + 24);
    TrailVertex plain;
    std::memcpy(&plain, bytes, 24);
    EXPECT_FLOAT_EQ(plain.x, 1.0f);
    EXPECT_FLOAT_EQ(plain.y, 3.0f);
    EXPECT_FLOAT_EQ(plain.z, 3.0f);
    EXPECT_EQ(plain.color, 0x11223344u);
    EXPECT_FLOAT_EQ(plain.u, 0.25f);
    EXPECT_FLOAT_EQ(plain.v, 1.0f);

    WriteTrailVertexLit(cursor, m, Vector4f(0, 1, 0, 1), 0xFFu, 2.0f, Vector2f(0, 1), 0.0f);
    EXPECT_EQ(cursor, bytes + 76);
    TrailVertexLit lit;
    std::memcpy(&lit, bytes + 24, 52);
    EXPECT_FLOAT_EQ(lit.x, 0.0f);
    EXPECT_FLOAT_EQ(lit.y, 2.0f);
    EXPECT_FLOAT_EQ(lit.nz, 1.0f) << "the third column";
    // The tangent is M (offset.y, -offset.x, 0, 0) = M (1, 0, 0, 0).
    EXPECT_FLOAT_EQ(lit.tx, 0.0f);
    EXPECT_FLOAT_EQ(lit.ty, 1.0f);
    EXPECT_FLOAT_EQ(lit.tz, 0.0f);
    EXPECT_FLOAT_EQ(lit.tw, 1.0f);
    EXPECT_EQ(lit.color, 0xFFu);
    EXPECT_FLOAT_EQ(lit.u, 2.0f);
    EXPECT_EQ(bytes[76], 0) << "nothing past the vertex";
}

TEST(TrailLineGeometry, FourAtATimeAndSideBySideGiveTheBitsOfOneAtATime)
{
    // Wavy lines with repeated points (degenerate segments), points on the
    // view axis, short and long segments, open and closed, both facings;
    // built one at a time, four points at a time, and many lines side by
    // side in batches of several sizes.
    std::uint32_t state = 12345u;
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return float(state >> 8) / float(1u << 24);
    };
    const int rounds = 200;
    std::vector<std::vector<float>> inputs;
    std::vector<Line> one, wide, batched;
    std::vector<float> widths;
    // Each line's parameters point into its own arrays: no moves.
    one.reserve(rounds), wide.reserve(rounds), batched.reserve(rounds);
    for (int round = 0; round < rounds; ++round)
    {
        const std::uint64_t points = 2 + std::uint64_t(round % 41);
        const bool loop = round % 3 == 0 && points >= 3;
        const std::uint64_t count = points + (loop ? 3 : 0);
        std::vector<float> xyz(points * 3);
        for (std::uint64_t k = 0; k < points; ++k)
        {
            const bool repeat = k > 0 && next() < 0.15f;
            for (int c = 0; c < 3; ++c)
                xyz[3 * k + c] = repeat ? xyz[3 * (k - 1) + c] : (c == 2 ? -5.0f : 0.0f) + (next() - 0.5f) * (round % 2 ? 0.4f : 4.0f);
            if (round % 7 == 0)
                xyz[3 * k] = xyz[3 * k + 1] = 0.0f;
        }
        inputs.push_back(xyz);
        widths.push_back(0.05f + next());
        const std::int32_t facing = round % 2;
        one.emplace_back(count, facing, loop);
        wide.emplace_back(count, facing, loop);
        batched.emplace_back(count, facing, loop);
    }
    Matrix4x4f m = Matrix4x4f::identity;
    m.Get(0, 1) = 0.25f, m.Get(2, 3) = -1.0f;
    std::vector<TrailLineParameters> params;
    std::vector<const float*> from;
    for (int round = 0; round < rounds; ++round)
    {
        params.push_back(batched[size_t(round)].params);
        from.push_back(inputs[size_t(round)].data());
    }
    std::vector<float> totals(size_t(rounds) * 4);
    auto* totalsOf = reinterpret_cast<float (*)[4]>(totals.data());
    for (std::size_t first = 0, k = 0; first < size_t(rounds); ++k)
    {
        const std::size_t sizes[] = {8, 5, 1, 16, 4, 11, 7};
        const std::size_t n = std::min(sizes[k % 7], size_t(rounds) - first);
        BuildTrailLines(params.data() + first, totalsOf + first, m, from.data() + first, widths.data() + first, n);
        first += n;
    }
    for (int round = 0; round < rounds; ++round)
    {
        Line& a = wide[size_t(round)];
        Line& b = one[size_t(round)];
        Line& c = batched[size_t(round)];
        const std::vector<float>& xyz = inputs[size_t(round)];
        const float la = BuildTrailLine(a.params, a.total, m, xyz.data(), widths[size_t(round)]);
        const float lb = BuildTrailLineScalar(b.params, b.total, m, xyz.data(), widths[size_t(round)]);
        ASSERT_EQ(std::memcmp(&la, &lb, 4), 0) << round;
        ASSERT_EQ(std::memcmp(totalsOf[round], b.total, 16), 0) << round;
        const auto same = [&](const auto& x, const auto& y, const char* what) {
            EXPECT_EQ(std::memcmp(x.data(), y.data(), x.size() * sizeof(x[0])), 0) << what << " " << round;
        };
        for (const Line* l : {&a, &c})
        {
            same(l->positions, b.positions, "positions");
            same(l->distances, b.distances, "distances");
            same(l->ratios, b.ratios, "ratios");
            same(l->normals, b.normals, "normals");
            if (b.params.count > 2)
                same(l->offsets, b.offsets, "offsets");
        }
    }
}

TEST(TrailLineGeometry, AllocatesNothing)
{
    MemoryManager& mm = GetMemoryManager();
    const auto allocations = [&mm] {
        std::int64_t n = 0;
        for (int i = 0; i < mm.GetAllocatorCount(); ++i)
            if (BaseAllocator* a = mm.GetAllocatorByIndex(i))
                n += a->GetAllocationCount();
        return n;
    };
    Vector4f positions[8];
    float distances[8], ratios[8];
    Vector2f normals[8], offsets[6];
    TrailLineParameters params(positions, distances, ratios, normals, offsets, 8);
    const float points[24] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 2, 1, 0, 2, 2, 0, 2, 2, 0, 3, 2, 0, 3, 3, 1};
    float total[4];
    std::uint8_t out[52];
    // The counts are the whole program's: another thread of the test program may allocate while
    // the line is built. An allocation of the builder's own shows in every try; one try in three
    // without any is enough.
    std::int64_t fewest = -1;
    for (int attempt = 0; attempt < 3 && fewest != 0; ++attempt)
    {
        const std::int64_t before = allocations();
        BuildTrailLine(params, total, Matrix4x4f::identity, points, 0.3f);
        std::uint8_t* cursor = out;
        WriteTrailVertexLit(cursor, Matrix4x4f::identity, positions[0], 0u, 0.0f, normals[0], 1.0f);
        const std::int64_t made = allocations() - before;
        fewest = fewest < 0 ? made : std::min(fewest, made);
    }
    EXPECT_EQ(fewest, 0);
}

} // namespace TrailLineGeometryTestsFile
