/*
 * Finds the outlines of the opaque areas in an RGBA block, simplifies them and triangulates the
 * result. Generate builds two equal corner maps: TraceNextContour consumes workMap one contour at
 * a time, while referenceMap stays as built and tells outer outlines from holes. Each contour then
 * passes through ReduceAndExtrude and, once all are collected, SimplifyPath, which removes
 * vertices by cost. GetPathsRect, CleanPathCopy and TriangulateOutline read the finished paths.
 * Outer paths run counter-clockwise with y up and holes clockwise; normals, turns and costs depend
 * on that winding.
 */
#include "Runtime/2D/Common/SpriteOutlineGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/2D/Common/PolygonTessellator.h"

// ---------------------------------------------------------------------------
// Corner maps

void CornerMap::Resize(int32_t width, int32_t height)
{
    m_Width = width;
    m_Height = height;
    const uint64_t bits = uint64_t(width) * uint64_t(height);
    // Clearing first makes the resize zero every word, so nothing survives from an earlier image.
    // Word counts round up: 33 by 2 is 66 bits and takes 3 words.
    m_Words.clear();
    m_Words.resize_initialized(size_t((bits + 31) / 32), 0u);
}

int64_t CornerMap::FindFirstSet() const
{
    // The result is a linear index, row by row, that the tracer splits with the map width. Zero
    // words are skipped first because __builtin_ctz is undefined for 0. The lowest index also
    // means that no set point lies in an earlier row or further left in the same row.
    for (size_t w = 0; w < m_Words.size(); ++w)
        if (m_Words[w] != 0)
            return int64_t(w) * 32 + __builtin_ctz(m_Words[w]);
    return -1;
}

// ---------------------------------------------------------------------------
// Tracing

namespace
{
// The eight neighbours counter-clockwise with y up, starting at the left. Entry c is the neighbour
// one step after the direction DirectionCode numbers c: left has code 1, and entry 1 is down-left.
// A search that starts at the code of the previous point therefore tries that point last.
const int32_t kOffsets[8][2] = {{-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}};

int32_t Sign(float v) { return v > 0.0f ? 1 : (v < 0.0f ? -1 : 0); }

int32_t DirectionCode(float dx, float dy)
{
    // Indexed by the signs of dx and dy, the codes run 0 to 7 counter-clockwise from up-left, so
    // neighbouring codes are 45 degrees apart. The middle entry, -1, means no movement.
    static const int32_t kTable[9] = {0, 1, 2, 7, -1, 3, 6, 5, 4};
    return kTable[3 * (Sign(dx) + 1) + 1 - Sign(dy)];
}

float Cross(float ax, float ay, float bx, float by) { return ax * by - ay * bx; }

// Inverts the points inside a traced contour: solid ones go clear and the points of a hole become
// set, to be found as a contour of their own. Each row run toggles the span between its x and a
// fixed anchor column, so the spans of a row's two sides cancel outside the contour. For the 3 by
// 3 square from (0,0) to (2,2), only (0,1) and (1,1) are toggled.
void FlipEnclosedRegion(CornerMap& map, const dynamic_array<OutlineVertex>& p)
{
    const size_t n = p.size();
    if (n == 0)
        return;
    const int32_t anchorX = int32_t(p[0].x);
    int32_t previousRowY = int32_t(p[n - 1].y);
    size_t j = 0;
    while (j < n)
    {
        int32_t runX = int32_t(p[j].x);
        const int32_t runY = int32_t(p[j].y);
        ++j;
        while (j < n && int32_t(p[j].y) == runY)
        {
            const int32_t x = int32_t(p[j].x);
            // A run along one row counts as a single crossing. Going up it uses its largest x and
            // going down its smallest, the outer ends of a counter-clockwise contour.
            if ((x > runX && previousRowY < runY) || (x < runX && previousRowY > runY))
                runX = x;
            ++j;
        }
        const int32_t lo = std::min(runX, anchorX), hi = std::max(runX, anchorX);
        for (int32_t x = lo; x < hi; ++x)
            map.Toggle(x, runY);
        // The contour turns back here, so the row is a local top or bottom and not a crossing.
        // Toggling the same span again undoes the first toggle; the run's own points are cleared
        // by the caller.
        if (j < n && previousRowY != runY && int32_t(p[j].y) == previousRowY)
            for (int32_t x = lo; x < hi; ++x)
                map.Toggle(x, runY);
        previousRowY = runY;
    }
}
}

void SpriteOutlineGenerator::BuildCornerMap(CornerMap& map, const uint8_t* pixels, int32_t width, int32_t height,
                                            uint8_t alphaThreshold, int32_t dilation) const
{
    const size_t count = size_t(width) * size_t(height);
    dynamic_array<uint8_t> solidStorage(kMemTempAlloc);
    solidStorage.resize_initialized(count, 0);
    uint8_t* solid = solidStorage.data();
    // Strictly above the threshold: with a threshold of 0, an alpha of 1 is already solid.
    for (size_t i = 0; i < count; ++i)
        solid[i] = pixels[i * 4 + 3] > alphaThreshold ? 1 : 0;
    if (dilation != 0)
    {
        // City-block distance to the nearest solid pixel, in two passes.
        dynamic_array<int32_t> distanceStorage(kMemTempAlloc);
        distanceStorage.resize_initialized(count, 0);
        int32_t* d = distanceStorage.data();
        // Larger than any distance inside the block, which is at most width + height - 2, so any
        // solid pixel replaces it.
        const int32_t far = width + height;
        for (size_t i = 0; i < count; ++i)
            d[i] = solid[i] ? 0 : far;
        // This pass carries distances right and up from the left and previous-row neighbours; the
        // one after brings them back the other way. Both are needed, since a pixel's nearest solid
        // one may lie on either side.
        for (int32_t y = 0; y < height; ++y)
        {
            int32_t* row = d + size_t(y) * size_t(width);
            const int32_t* above = y > 0 ? row - width : nullptr;
            const uint8_t* s = solid + size_t(y) * size_t(width);
            for (int32_t x = 0; x < width; ++x)
            {
                if (s[x])
                    continue;
                int32_t v = row[x];
                if (above != nullptr)
                    v = std::min(v, above[x] + 1);
                if (x > 0)
                    v = std::min(v, row[x - 1] + 1);
                row[x] = v;
            }
        }
        for (int32_t y = height - 1; y >= 0; --y)
        {
            int32_t* row = d + size_t(y) * size_t(width);
            const int32_t* below = y < height - 1 ? row + width : nullptr;
            for (int32_t x = width - 1; x >= 0; --x)
            {
                int32_t v = row[x];
                if (below != nullptr)
                    v = std::min(v, below[x] + 1);
                if (x < width - 1)
                    v = std::min(v, row[x + 1] + 1);
                row[x] = v;
            }
        }
        // Pixels within the dilation count as solid: with 1, a lone pixel grows into a plus of
        // five.
        for (size_t i = 0; i < count; ++i)
            solid[i] = d[i] <= dilation ? 1 : 0;
    }
    // Lattice point (x, y) is set when any of pixels (x-1..x, y-1..y) is
    // solid: widen each pixel row by one column, then join neighbouring rows.
    map.Resize(width + 1, height + 1);
    const int32_t lw = width + 1;
    dynamic_array<uint8_t> widened(kMemTempAlloc);
    widened.resize_initialized(size_t(lw) * size_t(height), 0);
    for (int32_t y = 0; y < height; ++y)
    {
        const uint8_t* s = solid + size_t(y) * size_t(width);
        uint8_t* w = widened.data() + size_t(y) * size_t(lw);
        for (int32_t x = 0; x < lw; ++x)
            w[x] = uint8_t((x > 0 ? s[x - 1] : 0) | (x < width ? s[x] : 0));
    }
    for (int32_t ly = 0; ly <= height; ++ly)
    {
        const uint8_t* lower = ly > 0 ? widened.data() + size_t(ly - 1) * size_t(lw) : nullptr;
        const uint8_t* upper = ly < height ? widened.data() + size_t(ly) * size_t(lw) : nullptr;
        for (int32_t lx = 0; lx < lw; ++lx)
            if ((lower != nullptr && lower[lx]) || (upper != nullptr && upper[lx]))
                map.Set(lx, ly, true);
    }
}

// Walks around the first set point's region, then removes it from workMap so that the next call
// finds another. Returns false once the map is empty. The area is signed, positive for
// counter-clockwise.
bool SpriteOutlineGenerator::TraceNextContour(dynamic_array<OutlineVertex>& out, OutlinePathKind& kind, float& area)
{
    out.clear();
    const int64_t s = workMap.FindFirstSet();
    if (s < 0)
        return false;
    const int32_t lw = workMap.GetWidth();
    const int32_t sx = int32_t(s % lw), sy = int32_t(s / lw);
    // A point that is set now but clear in the untouched map was set by an earlier inversion, so
    // it belongs to a hole. An island within that hole is inverted back when the hole is traced
    // and reads as outer again.
    kind = referenceMap.Get(sx, sy) ? kOutlineOuter : kOutlineHole;
    // The walk pretends to arrive from the left, which is known to be clear, so its first search
    // starts down-left.
    int32_t px = sx - 1, py = sy, cx = sx, cy = sy;
    area = 0.0f;
    // Every lattice point is visited at most once per step around; the bound
    // only guards against a walk that never closes.
    const uint64_t limit = uint64_t(workMap.GetWidth()) * uint64_t(workMap.GetHeight()) * 8 + 8;
    for (uint64_t step = 0; step < limit; ++step)
    {
        OutlineVertex v;
        v.x = float(cx);
        v.y = float(cy);
        out.push_back(v);
        const int32_t c = DirectionCode(float(px - cx), float(py - cy));
        if (c < 0)
            break;
        int32_t nx = 0, ny = 0;
        bool found = false;
        for (int32_t i = 0; i < 8 && !found; ++i)
        {
            const int32_t* o = kOffsets[(c + i) % 8];
            if (workMap.Get(cx + o[0], cy + o[1]))
            {
                nx = cx + o[0];
                ny = cy + o[1];
                found = true;
            }
        }
        if (!found)
            break;
        // One shoelace term per step, added before the closing test so that the last edge counts
        // too. Corners (0,0), (2,0), (2,2), (0,2) sum to 4.
        area += (float(cx) * float(ny) - float(cy) * float(nx)) * 0.5f;
        px = cx;
        py = cy;
        cx = nx;
        cy = ny;
        if (cx == sx && cy == sy)
            break;
    }
    // The inversion must come before the clearing. It also flips some contour points, and clearing
    // first would let it set those again, leaving traces of this contour to be found later.
    FlipEnclosedRegion(workMap, out);
    for (const OutlineVertex& v : out)
        workMap.Set(int32_t(v.x), int32_t(v.y), false);
    return true;
}

// Averages the normals of the two adjoining edges. Turning an edge (dx, dy) into (dy, -dx) points
// away from the solid for both windings: out of an outer path and into a hole. Opposed or
// zero-length edges give a zero normal, so such a vertex isn't moved by extrusion.
void UpdateNormal(OutlinePath& path, int32_t i)
{
    const int32_t n = int32_t(path.vertices.size());
    if (n < 3)
        return;
    OutlineVertex& c = path.vertices[size_t(i)];
    const OutlineVertex& p = path.vertices[size_t((i + n - 1) % n)];
    const OutlineVertex& q = path.vertices[size_t((i + 1) % n)];
    auto edgeNormal = [](const OutlineVertex& a, const OutlineVertex& b, float& nx, float& ny) {
        const float dx = b.x - a.x, dy = b.y - a.y;
        const float len = std::sqrt(dx * dx + dy * dy);
        if (len <= 1e-5f)
        {
            nx = ny = 0.0f;
            return;
        }
        nx = dy / len;
        ny = -dx / len;
    };
    float ax, ay, bx, by;
    edgeNormal(p, c, ax, ay);
    edgeNormal(c, q, bx, by);
    const float sx = ax + bx, sy = ay + by;
    const float len = std::sqrt(sx * sx + sy * sy);
    if (len > 1e-5f)
    {
        c.normalX = sx / len;
        c.normalY = sy / len;
    }
    else
        c.normalX = c.normalY = 0.0f;
}

namespace
{
// Appends the kept indices between corners a and b (exclusive of a).
void SplitBetweenCorners(const dynamic_array<OutlineVertex>& v, int32_t a, int32_t b, dynamic_array<int32_t>& kept)
{
    const int32_t n = int32_t(v.size());
    // An explicit stack of pending (a, b) spans; the right half waits while
    // the left one is split.
    dynamic_array<std::pair<int32_t, int32_t>> stack(kMemTempAlloc);
    stack.push_back(std::make_pair(a, b));
    while (!stack.empty())
    {
        const std::pair<int32_t, int32_t> span = stack.back();
        stack.pop_back();
        const int32_t sa = span.first, sb = span.second;
        // Neighbouring indices have nothing between them. Each span appends only its end, so a
        // corner shared by two spans is kept once.
        if (sb == sa || sb == (sa + 1) % n)
        {
            kept.push_back(sb);
            continue;
        }
        const OutlineVertex& pa = v[size_t(sa)];
        const OutlineVertex& pb = v[size_t(sb)];
        const float A = pa.y - pb.y, B = pb.x - pa.x, C = -(A * pa.x + B * pa.y);
        int32_t farthest = sa;
        float best = std::fabs(A * pa.x + B * pa.y + C);
        for (int32_t k = (sa + 1) % n;; k = (k + 1) % n)
        {
            const float d = std::fabs(A * v[size_t(k)].x + B * v[size_t(k)].y + C);
            if (d > best)
            {
                best = d;
                farthest = k;
            }
            if (k == sb)
                break;
        }
        // The unnormalized line distance is compared with half the longer side, which allows half
        // a pixel of offset along the shorter axis. For (0,0) to (4,1) the limit is 2: the point
        // (2,1) scores 2 and is dropped, while (1,1) scores 3 and splits the span.
        if (double(best) <= 0.5 * std::max(std::fabs(double(A)), std::fabs(double(B))) || farthest == sa || farthest == sb)
        {
            kept.push_back(sb);
            continue;
        }
        // The right half goes on the stack first so that the left one is taken first and the
        // indices come out in contour order.
        stack.push_back(std::make_pair(farthest, sb));
        stack.push_back(std::make_pair(sa, farthest));
    }
}
}

// Turns a pixel staircase into a few straight edges and pushes the vertices outward. It marks
// rough corners from the step directions, splits the spans between them where they bend, then
// computes normals and extrudes. Fewer than 3 vertices are left as they are.
void ReduceAndExtrude(OutlinePath& path, float extrude)
{
    dynamic_array<OutlineVertex>& v = path.vertices;
    const int32_t n = int32_t(v.size());
    if (n < 3)
        return;
    dynamic_array<int32_t> corners(kMemTempAlloc);
    corners.push_back(0);
    bool seen[8] = {};
    int32_t seenCount = 0;
    int32_t run = -1;
    for (int32_t i = 0; i < n; ++i)
    {
        const OutlineVertex& a = v[size_t(i)];
        const OutlineVertex& b = v[size_t((i + 1) % n)];
        if (a.x == b.x && a.y == b.y)
            continue;
        const int32_t d = DirectionCode(a.x - b.x, a.y - b.y);
        if (d < 0)
            continue;
        if (!seen[d])
        {
            seen[d] = true;
            ++seenCount;
        }
        if (run < 0)
        {
            run = d;
            continue;
        }
        // A straight digital line uses at most two neighbouring directions, so a step more than 45
        // degrees off the run's first one, or a third direction, marks a corner. The 8 points
        // around a 2 by 2 square give corners 0, 2, 4 and 6.
        if ((d != (run + 7) % 8 && d != run && d != (run + 1) % 8) || seenCount >= 3)
        {
            if (corners.back() != i)
                corners.push_back(i);
            std::memset(seen, 0, sizeof(seen));
            seenCount = 0;
            run = -1;
        }
    }
    dynamic_array<int32_t> kept(kMemTempAlloc);
    for (size_t k = 0; k < corners.size(); ++k)
        SplitBetweenCorners(v, corners[k], corners[(k + 1) % corners.size()], kept);
    dynamic_array<OutlineVertex> rebuilt(kMemTempAlloc);
    for (int32_t index : kept)
        rebuilt.push_back(v[size_t(index)]);
    v = rebuilt;
    for (int32_t i = 0; i < int32_t(v.size()); ++i)
        UpdateNormal(path, i);
    // A separate loop, because each normal is computed from neighbours that must not have moved
    // yet.
    for (OutlineVertex& p : v)
    {
        p.x += extrude * p.normalX;
        p.y += extrude * p.normalY;
    }
}

void SpriteOutlineGenerator::Generate(const uint8_t* pixels, int32_t width, int32_t height, uint8_t alphaThreshold,
                                      int32_t dilation, float reduction, float extrude)
{
    paths.clear();
    if (pixels == nullptr || width <= 0 || height <= 0)
        return;
    BuildCornerMap(referenceMap, pixels, width, height, alphaThreshold, dilation);
    BuildCornerMap(workMap, pixels, width, height, alphaThreshold, dilation);
    double total = 0.0;
    dynamic_array<OutlineVertex> traced(kMemTempAlloc);
    OutlinePathKind kind = kOutlineOuter;
    float area = 0.0f;
    while (TraceNextContour(traced, kind, area))
    {
        // Contours enclosing less than 4 square pixels are dropped as specks. They have already
        // left workMap, so skipping them doesn't stall the loop.
        if (std::fabs(area) < 4.0f)
            continue;
        // Sets the winding the later steps expect, counter-clockwise for outer paths and clockwise
        // for holes, so that normals point away from the solid.
        if ((kind == kOutlineOuter && area < 0.0f) || (kind == kOutlineHole && area > 0.0f))
            std::reverse(traced.begin(), traced.end());
        const float absArea = std::fabs(area);
        // In automatic mode a hole is kept only if it covers at least a quarter of the block, 1024
        // square pixels in a 64 by 64 one.
        if (kind == kOutlineHole && reduction < 0.0f && absArea < 0.25f * float(width) * float(height))
            continue;
        OutlinePath path;
        path.vertices = traced;
        path.width = width;
        path.height = height;
        path.kind = kind;
        path.area = absArea;
        ReduceAndExtrude(path, extrude);
        OutlineBounds b;
        b.minX = b.minY = std::numeric_limits<float>::infinity();
        b.maxX = b.maxY = -std::numeric_limits<float>::infinity();
        for (const OutlineVertex& v : path.vertices)
        {
            b.minX = std::min(b.minX, v.x);
            b.minY = std::min(b.minY, v.y);
            b.maxX = std::max(b.maxX, v.x);
            b.maxY = std::max(b.maxY, v.y);
        }
        auto clampTo = [](float value, float hi) { return value < 0.0f ? 0.0f : (value > hi ? hi : value); };
        // Extrusion can push vertices past the block, so the extent is clamped to it. These bounds
        // then steer simplification: vertex removal must still reach them, and outer paths are
        // clipped to them.
        b.minX = clampTo(b.minX, float(width));
        b.maxX = clampTo(b.maxX, float(width));
        b.minY = clampTo(b.minY, float(height));
        b.maxY = clampTo(b.maxY, float(height));
        path.bounds = b;
        // SimplifyPath starts over from this copy, so the extruded outline outlasts any one
        // simplification.
        path.sourceVertices = path.vertices;
        total += kind == kOutlineOuter ? absArea : -absArea;
        paths.push_back(path);
    }
    if (reduction < 0.0f)
    {
        double t = 0.0;
        for (const OutlinePath& path : paths)
            t += path.kind == kOutlineOuter ? double(path.vertices.size()) - 2.0 : 2.0;
        // The automatic reduction grows with the number of vertices and falls with the area
        // covered. One outer path of 12 vertices and area 4096 gives t = 10 and 1 - 1.667 / 10,
        // about 0.83. It needs the totals of all paths, which is why simplification waits until
        // tracing is over.
        float r = t != 0.0 ? float(1.0 - double(0.00040690103f) * total / t) : 1.0f;
        reduction = std::clamp(r, 0.0f, 1.0f);
    }
    for (OutlinePath& path : paths)
        SimplifyPath(path, reduction);
    for (OutlinePath& path : paths)
        for (OutlineVertex& v : path.vertices)
        {
            v.x = std::floor(v.x + 0.5f);
            v.y = std::floor(v.y + 0.5f);
        }
}

// The union of the bounds recorded for each path, not of its final vertices. With no paths it
// returns false and leaves out untouched.
bool SpriteOutlineGenerator::GetPathsRect(Rectf& out) const
{
    if (paths.empty())
        return false;
    float minX = std::numeric_limits<float>::infinity(), minY = minX;
    float maxX = -std::numeric_limits<float>::infinity(), maxY = maxX;
    for (const OutlinePath& path : paths)
    {
        minX = std::min(minX, path.bounds.minX);
        minY = std::min(minY, path.bounds.minY);
        maxX = std::max(maxX, path.bounds.maxX);
        maxY = std::max(maxY, path.bounds.maxY);
    }
    out = Rectf(minX, minY, maxX - minX, maxY - minY);
    return true;
}

// ---------------------------------------------------------------------------
// Simplification

namespace
{
bool NearZero(float f)
{
    int32_t bits;
    std::memcpy(&bits, &f, 4);
    // Accepts either zero and the ten smallest positive floats; a tiny negative value doesn't
    // count.
    return (bits >= 0 && bits <= 10) || bits == int32_t(0x80000000u);
}

bool NearOne(float f)
{
    int32_t bits, one;
    const float o = 1.0f;
    std::memcpy(&bits, &f, 4);
    std::memcpy(&one, &o, 4);
    // Neighbouring floats have neighbouring bit patterns, so this allows ten representable steps
    // either side of 1.
    const int64_t d = int64_t(bits) - int64_t(one);
    return d >= -10 && d <= 10;
}

// The remainder of a negative number is negative in C++, so m is added and taken again: Wrap(-1,
// 5) is 4.
int32_t Wrap(int32_t i, int32_t m) { return ((i % m) + m) % m; }
}

void UpdateTurn(OutlinePath& path, int32_t i)
{
    const int32_t m = int32_t(path.vertices.size());
    if (m < 3)
        return;
    OutlineVertex& c = path.vertices[size_t(i)];
    const OutlineVertex& p = path.vertices[size_t(Wrap(i - 1, m))];
    const OutlineVertex& n = path.vertices[size_t(Wrap(i + 1, m))];
    // Positive when the vertex lies left of the line between its neighbours, a dent in the solid;
    // negative for a convex corner. For (0,0), (2,0), (2,2) the middle vertex gives -4, convex. An
    // exactly straight vertex is assigned by the direction of that line, so it still gets a
    // definite turn.
    const float cr = Cross(n.x - p.x, n.y - p.y, c.x - p.x, c.y - p.y);
    if (cr > 0.0f)
        c.turn = 1;
    else if (cr == 0.0f)
        c.turn = (p.y != n.y ? p.y < n.y : n.x < p.x) ? 1 : -1;
    else
        c.turn = -1;
}

void ReflexRemovalCost(OutlinePath& path, int32_t i)
{
    const int32_t m = int32_t(path.vertices.size());
    if (m < 3)
        return;
    OutlineVertex& c = path.vertices[size_t(i)];
    const OutlineVertex& p = path.vertices[size_t(Wrap(i - 1, m))];
    const OutlineVertex& n = path.vertices[size_t(Wrap(i + 1, m))];
    const float l = Cross(n.x - p.x, n.y - p.y, c.x - p.x, c.y - p.y);
    // The cost of filling a dent is twice the area of the triangle closed off, and the neighbours
    // don't move. A cost of -1 marks a vertex that can't be removed.
    c.removalCost = (l > 0.0f || NearZero(l)) ? l : -1.0f;
    c.moveDistance = 0.0f;
}

// Prices the removal of a convex corner without cutting into the solid. Both neighbours slide
// along their normals by the same distance t until the line between them passes through the
// corner, which then becomes redundant. Two vertices on either side take part, hence at least 5.
void ConvexRemovalCost(OutlinePath& path, int32_t i)
{
    const int32_t m = int32_t(path.vertices.size());
    if (m < 5)
        return;
    OutlineVertex& c = path.vertices[size_t(i)];
    const OutlineVertex& pp = path.vertices[size_t(Wrap(i - 2, m))];
    const OutlineVertex& p = path.vertices[size_t(Wrap(i - 1, m))];
    const OutlineVertex& n = path.vertices[size_t(Wrap(i + 1, m))];
    const OutlineVertex& nn = path.vertices[size_t(Wrap(i + 2, m))];
    auto fail = [&c]() {
        c.removalCost = -1.0f;
        c.moveDistance = 0.0f;
    };
    const float dot = p.normalX * n.normalX + p.normalY * n.normalY;
    // Neighbour normals that are parallel, or 90 degrees or more apart, are refused.
    if (dot < 0.0f || NearZero(dot) || NearOne(dot))
        return fail();
    const float G = p.normalY * n.normalX - n.normalY * p.normalX;
    const float H = p.normalY * (p.x - n.x) - p.normalX * (p.y - n.y) + (n.normalX - p.normalX) * (c.y - p.y) -
                    (n.normalY - p.normalY) * (c.x - p.x);
    const float I = (p.x - n.x) * (c.y - p.y) - (p.y - n.y) * (c.x - p.x);
    float t;
    if (std::fabs(G) < 1e-5f)
    {
        if (std::fabs(H) <= 1e-5f)
            return fail();
        t = I / H;
        if (!(t > -1.0f))
            t = -1.0f;
    }
    else
    {
        const float disc = H * H - 4.0f * G * I;
        if (disc < 0.0f)
            return fail();
        const float root = std::sqrt(disc);
        const float t1 = (H + root) * 0.5f / G, t2 = (H - root) * 0.5f / G;
        // Takes the nearer of two positive solutions, otherwise the larger. The numbers above give
        // -3.33 and 1.25, so both neighbours move 1.25 and drop to y = -1, level with the corner.
        t = (t1 > 0.0f && t2 > 0.0f) ? std::min(t1, t2) : std::max(t1, t2);
    }
    if (!(t > 0.0f || NearZero(t)))
        return fail();
    const float px2 = p.x + t * p.normalX, py2 = p.y + t * p.normalY;
    const float nx2 = n.x + t * n.normalX, ny2 = n.y + t * n.normalY;
    // Twice the area the outline gains, as four triangles: one on each outer edge and one on each
    // side of the corner.
    c.removalCost = Cross(px2 - pp.x, py2 - pp.y, p.x - pp.x, p.y - pp.y) + Cross(c.x - px2, c.y - py2, p.x - px2, p.y - py2) +
                    Cross(nx2 - c.x, ny2 - c.y, n.x - c.x, n.y - c.y) + Cross(nn.x - nx2, nn.y - ny2, n.x - nx2, n.y - ny2);
    c.moveDistance = t;
}

bool SegmentCrossesPath(const OutlinePath& path, const Vector2f& a, const Vector2f& b)
{
    const int32_t m = int32_t(path.vertices.size());
    for (int32_t k = 1; k <= m; ++k)
    {
        const OutlineVertex& s = path.vertices[size_t(k - 1)];
        const OutlineVertex& e = path.vertices[size_t(k % m)];
        // Edges that share an endpoint with the segment touch it by construction and would
        // otherwise count as crossings.
        if ((s.x == a.x && s.y == a.y) || (e.x == b.x && e.y == b.y) || (s.x == b.x && s.y == b.y) || (e.x == a.x && e.y == a.y))
            continue;
        const float den = (e.y - s.y) * (b.x - a.x) - (e.x - s.x) * (b.y - a.y);
        if (std::fabs(den) < 1e-5f)
            continue;
        const double ua = double((e.x - s.x) * (a.y - s.y) - (e.y - s.y) * (a.x - s.x)) / double(den);
        const double ub = double((a.y - s.y) * (b.x - a.x) - (a.x - s.x) * (b.y - a.y)) / double(den);
        // ua is the position along a-b and ub the position along the path edge. Both ranges
        // include their ends, so a mere touch counts as a crossing.
        if (ua >= 0.0 && ua <= 1.0 && ub >= 0.0 && ub <= 1.0)
            return true;
    }
    return false;
}

// Removes the vertex with the lowest cost and queues the neighbours whose costs have changed. A
// candidate whose new edges would hit the path is marked -1 and the next cheapest is tried.
// Returns false when no vertex qualifies, which ends the simplification.
bool RemoveCheapestVertex(OutlinePath& path)
{
    dynamic_array<OutlineVertex>& v = path.vertices;
    const int32_t m = int32_t(v.size());
    if (m < 5)
        return false;
    for (int32_t attempt = 0; attempt <= m; ++attempt)
    {
        int32_t best = -1;
        float bestKey = 0.0f;
        for (int32_t i = 0; i < m; ++i)
        {
            if (v[size_t(i)].removalCost < 0.0f)
                continue;
            // Costs of earlier removals stay with the neighbours, so one stretch of the outline
            // grows dearer and isn't worn down over and over.
            const float key = v[size_t(i)].removalCost + v[size_t(i)].accumulatedCost;
            if (best < 0 || key < bestKey)
            {
                best = i;
                bestKey = key;
            }
        }
        if (best < 0)
            return false;
        OutlineVertex& c = v[size_t(best)];
        const int32_t ip = Wrap(best - 1, m), in = Wrap(best + 1, m);
        OutlineVertex& p = v[size_t(ip)];
        OutlineVertex& n = v[size_t(in)];
        if (c.turn < 1)
        {
            const float t = c.moveDistance;
            const Vector2f p2(p.x + t * p.normalX, p.y + t * p.normalY);
            const Vector2f n2(n.x + t * n.normalX, n.y + t * n.normalY);
            const OutlineVertex& pp = v[size_t(Wrap(best - 2, m))];
            const OutlineVertex& nn = v[size_t(Wrap(best + 2, m))];
            // The three new edges are tested against the path as it still stands, before either
            // neighbour is moved.
            if (SegmentCrossesPath(path, Vector2f(pp.x, pp.y), p2) || SegmentCrossesPath(path, p2, n2) ||
                SegmentCrossesPath(path, n2, Vector2f(nn.x, nn.y)))
            {
                c.removalCost = -1.0f;
                continue;
            }
            p.x = p2.x;
            p.y = p2.y;
            n.x = n2.x;
            n.y = n2.y;
            p.accumulatedCost += c.removalCost;
            n.accumulatedCost += c.removalCost;
            for (int32_t d : {-2, -1, 1, 2})
                path.pending.push_back(Wrap(best + d, m));
        }
        else
        {
            if (SegmentCrossesPath(path, Vector2f(p.x, p.y), Vector2f(n.x, n.y)))
            {
                c.removalCost = -1.0f;
                continue;
            }
            p.accumulatedCost += c.removalCost;
            n.accumulatedCost += c.removalCost;
            path.pending.push_back(ip);
            path.pending.push_back(in);
        }
        float minX = std::numeric_limits<float>::infinity(), minY = minX;
        float maxX = -std::numeric_limits<float>::infinity(), maxY = maxX;
        for (int32_t i = 0; i < m; ++i)
        {
            if (i == best)
                continue;
            minX = std::min(minX, v[size_t(i)].x);
            minY = std::min(minY, v[size_t(i)].y);
            maxX = std::max(maxX, v[size_t(i)].x);
            maxY = std::max(maxY, v[size_t(i)].y);
        }
        // The remaining vertices must still span the recorded bounds on all four sides. Failing
        // here stops work on this path and doesn't move on to another candidate.
        if (minX > path.bounds.minX || minY > path.bounds.minY || maxX < path.bounds.maxX || maxY < path.bounds.maxY)
            return false;
        v.erase(v.begin() + best);
        // Erasing shifts later vertices down by one, so the queued indices follow: removing 3 of 8
        // turns 1, 2, 4, 5 into 1, 2, 3, 4.
        for (int32_t& index : path.pending)
            if (index > best)
                --index;
        return true;
    }
    return false;
}

// Clips against the four sides in turn, each pass working on the result of the one before. An edge
// adds its end point if that is inside, and the crossing point if the edge passes through the
// side. A path wholly outside ends up empty.
void ClipPathToBounds(OutlinePath& path)
{
    const OutlineBounds& b = path.bounds;
    for (int32_t side = 0; side < 4; ++side)
    {
        const dynamic_array<OutlineVertex> in = path.vertices;
        dynamic_array<OutlineVertex> out(kMemTempAlloc);
        const size_t n = in.size();
        auto inside = [&](const OutlineVertex& p) {
            switch (side)
            {
            case 0: return p.x >= b.minX;
            case 1: return p.x <= b.maxX;
            case 2: return p.y >= b.minY;
            default: return p.y <= b.maxY;
            }
        };
        auto crossing = [&](const OutlineVertex& s, const OutlineVertex& e) {
            // Copying the start vertex carries its normal and costs over to the new point. From
            // (-1,2) to (3,4) against minX = 0, the slope is 0.5 and the intercept 2.5, so the
            // crossing is (0, 2.5).
            OutlineVertex r = s;
            const float slope = (e.y - s.y) / (e.x - s.x);
            const double intercept = double(s.y) - double(s.x) * double(slope);
            if (side < 2)
            {
                const float X = side == 0 ? b.minX : b.maxX;
                r.x = X;
                r.y = float(intercept + double(slope) * double(X));
            }
            else
            {
                const float Y = side == 2 ? b.minY : b.maxY;
                r.y = Y;
                // A vertical edge has no finite slope, so its x is taken directly. The left and
                // right sides need no such case, as both ends of a vertical edge fall on the same
                // side of them.
                r.x = (std::isinf(slope) || std::isnan(slope)) ? s.x : float((double(Y) - intercept) / double(slope));
            }
            return r;
        };
        for (size_t k = 0; k < n; ++k)
        {
            const OutlineVertex& s = in[k];
            const OutlineVertex& e = in[(k + 1) % n];
            const bool si = inside(s), ei = inside(e);
            if (si && ei)
                out.push_back(e);
            else if (si)
                out.push_back(crossing(s, e));
            else if (ei)
            {
                out.push_back(crossing(s, e));
                out.push_back(e);
            }
        }
        path.vertices = out;
    }
}

void SimplifyPath(OutlinePath& path, float reduction)
{
    path.vertices = path.sourceVertices;
    const int32_t n = int32_t(path.vertices.size());
    if (n >= 5)
    {
        // The share of vertices to keep, never below 5: 20 vertices at a reduction of 0.75 give a
        // target of 5.
        int32_t target = int32_t((1.0f - std::min(reduction, 1.0f)) * float(n));
        target = std::max(target, 5);
        path.pending.clear();
        for (int32_t i = 0; i < n; ++i)
            path.pending.push_back(i);
        for (;;)
        {
            const int32_t m = int32_t(path.vertices.size());
            // Normals and turns of the queued vertices are refreshed before any cost, because a
            // convex cost reads the normals of both neighbours. The first round queues every
            // vertex, later ones just those near the last removal.
            for (int32_t index : path.pending)
            {
                const int32_t i = Wrap(index, m);
                UpdateNormal(path, i);
                UpdateTurn(path, i);
            }
            for (int32_t index : path.pending)
            {
                const int32_t i = Wrap(index, m);
                if (path.vertices[size_t(i)].turn < 1)
                    ConvexRemovalCost(path, i);
                else
                    ReflexRemovalCost(path, i);
            }
            path.pending.clear();
            const bool removed = RemoveCheapestVertex(path);
            // m is the count before the removal, so the round that starts at the target still
            // takes one vertex away: a target of 5 can end at 4.
            if (!(m > target && removed))
                break;
        }
    }
    // Convex removals push vertices outward, so an outer path may have left its bounds. Holes are
    // not clipped.
    if (path.kind == kOutlineOuter)
        ClipPathToBounds(path);
}

// ---------------------------------------------------------------------------
// Clean-up and triangulation

bool PointNearSegment(const Vector2f& point, const Vector2f& a, const Vector2f& b)
{
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float h = dx * (point.x - a.x) + dy * (point.y - a.y);
    const float len2 = dx * dx + dy * dy;
    float qx, qy;
    // h / len2 is the position of the point's projection along the segment. Before the start, or
    // on a segment of no length, distance is measured to a; past the end, to b. For (1,0) on
    // (0,0)-(4,0), h is 4 and len2 is 16, a quarter of the way.
    if (h <= 0.0f || len2 == 0.0f)
    {
        qx = a.x;
        qy = a.y;
    }
    else if (h >= len2)
    {
        qx = b.x;
        qy = b.y;
    }
    else
    {
        qx = a.x + dx * h / len2;
        qy = a.y + dy * h / len2;
    }
    const float ex = point.x - qx, ey = point.y - qy;
    return std::sqrt(ex * ex + ey * ey) <= 1e-4f;
}

void RemoveCollinearPoints(dynamic_array<OutlineVertex>& v)
{
    auto at = [&v](size_t i) { return Vector2f(v[i].x, v[i].y); };
    size_t i = 0;
    while (v.size() >= i + 3)
    {
        // The index stays put while points are erased, so a whole straight run collapses onto its
        // two ends: (0,0), (1,0), (2,0), (2,2) loses (1,0).
        while (v.size() >= i + 3 && PointNearSegment(at(i + 1), at(i), at(i + 2)))
            v.erase(v.begin() + ptrdiff_t(i + 1));
        ++i;
    }
    // The loop never tests the first and last points as middle points, so the seam of the closed
    // path is checked separately.
    if (v.size() >= 3 && PointNearSegment(at(0), at(v.size() - 1), at(1)))
        v.erase(v.begin());
    if (v.size() >= 3 && PointNearSegment(at(v.size() - 1), at(v.size() - 2), at(0)))
        v.erase(v.end() - 1);
}

OutlinePath CleanPathCopy(const SpriteOutlineGenerator& generator, int32_t index)
{
    OutlinePath copy = generator.paths[size_t(index)];
    RemoveCollinearPoints(copy.vertices);
    return copy;
}

bool TriangulateOutline(const SpriteOutlineGenerator& generator, dynamic_array<Vector2f>& outVertices,
                        dynamic_array<uint16_t>& outIndices, bool roundVertices)
{
    // No paths is a success without triangles, and it returns before the outputs are cleared. The
    // caller has to look at the indices as well as the result.
    if (generator.paths.empty())
        return true;
    outVertices.clear();
    outIndices.clear();
    PolygonTessellator tessellator;
    dynamic_array<Vector2f> contour(kMemTempAlloc);
    // Every contour goes into the same tessellator before it runs, so holes are cut from the
    // outlines around them.
    for (size_t p = 0; p < generator.paths.size(); ++p)
    {
        const OutlinePath clean = CleanPathCopy(generator, int32_t(p));
        if (clean.vertices.empty())
            continue;
        contour.clear();
        for (const OutlineVertex& v : clean.vertices)
            contour.push_back(Vector2f(v.x, v.y));
        tessellator.AddContour(contour.data(), contour.size());
    }
    dynamic_array<Vector2f> corners(kMemTempAlloc);
    // A failed tessellation gives no triangles, so a tight mesh falls back to
    // the full rectangle rather than drawing whatever was left.
    if (!tessellator.Tessellate(corners))
        return false;
    for (const Vector2f& corner : corners)
    {
        // The tessellator returns loose corners, so equal ones are merged into shared vertices.
        // The search is linear over the vertices found so far, which makes the cost quadratic for
        // large meshes.
        size_t found = outVertices.size();
        for (size_t k = 0; k < outVertices.size(); ++k)
            if (std::fabs(corner.x - outVertices[k].x) <= 1e-5f && std::fabs(corner.y - outVertices[k].y) <= 1e-5f)
            {
                found = k;
                break;
            }
        if (found == outVertices.size())
        {
            // 16-bit indices: more distinct corners than they can name is a failure.
            if (found > 0xFFFF)
            {
                outVertices.clear();
                outIndices.clear();
                return false;
            }
            outVertices.push_back(corner);
        }
        outIndices.push_back(uint16_t(found));
    }
    // Rounding comes after merging, so it moves vertices without changing the indices. Traced
    // paths are already whole; this affects points the tessellator adds and outlines handed in
    // with fractions.
    if (roundVertices)
        for (Vector2f& v : outVertices)
            v = Vector2f(std::floor(v.x + 0.5f), std::floor(v.y + 0.5f));
    return true;
}
