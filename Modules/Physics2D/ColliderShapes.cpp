/*
 * Turns collider outlines into solver shapes in body space. A circle is mapped and clamped
 * directly. A polygon goes through stages: MapPath moves and thins each path, the tessellator
 * makes triangles, these are merged into convex pieces, and PassesSolverPolygonTest decides which
 * pieces become shapes. MergeTiledOutline works apart from that and unites overlapping tile pieces
 * into one outline using integer coordinates.
 */
#include "Modules/Physics2D/ColliderShapes.h"

#include <algorithm>
#include <cmath>

#include <polyclipping/clipper.hpp>

#include "Modules/Physics2D/PolygonPieces.h"
#include "Runtime/2D/Common/PolygonTessellator.h"

namespace Physics2D
{
    namespace
    {
        constexpr float kMinRadius = 0.0001f;
        constexpr float kMaxRadius = 1000000.0f;
        // Points closer than 0.0025 are one point.
        constexpr float kWeldDistanceSquared = 0.00000625f;
        // The square of 1000000, so distances are compared without a square root.
        constexpr float kMaxDistanceSquared = 1e12f;
        constexpr float kSnapToZero = 0.0000011920929f;
        // The square of float epsilon, as it is compared with a squared edge length.
        constexpr float kMinEdgeSquared = 1.4210855e-14f;
        constexpr float kMinArea = 0.00000011920929f;
        constexpr size_t kMaxPieceVertices = static_cast<size_t>(b2::b2_maxPolygonVertices);

        float Snap(float v) { return std::fabs(v) < kSnapToZero ? 0.0f : v; }

        // One path in body space, or empty when it has to go.
        dynamic_array<Vector2f> MapPath(const Polygon2D::Path& path, const Vector2f& offset, const Matrix4x4f& localToBody)
        {
            dynamic_array<Vector2f> kept(kMemTempAlloc);
            kept.reserve(path.size());
            for (const Vector2f& local : path)
            {
                const Vector3f p = localToBody.MultiplyPoint3(Vector3f(local.x + offset.x, local.y + offset.y, 0.0f));
                // One bad point drops the whole path, because leaving out just that corner would
                // change the outline. Finite coordinates whose squares overflow become infinity
                // and are caught by the distance test.
                if (!std::isfinite(p.x) || !std::isfinite(p.y) || p.x * p.x + p.y * p.y > kMaxDistanceSquared)
                {
                    kept.clear();
                    return kept;
                }
                const Vector2f point(Snap(p.x), Snap(p.y));
                if (!kept.empty())
                {
                    // Measured from the last kept point, not the last one read, so a slow drift is
                    // not lost: of x = 0, 0.001, 0.002, 0.003 the first and the last stay.
                    const Vector2f d = point - kept.back();
                    if (d.x * d.x + d.y * d.y <= kWeldDistanceSquared)
                        continue;
                }
                kept.push_back(point);
            }
            if (kept.size() < 3)
                kept.clear();
            return kept;
        }
    }

    b2::b2CircleShape BuildCircleShape(const Vector2f& offset, float radius, const Matrix4x4f& localToBody, const Vector3f& lossyScale)
    {
        b2::b2CircleShape shape;
        const Vector3f centre = localToBody.MultiplyPoint3(Vector3f(offset.x, offset.y, 0.0f));
        shape.m_p = b2::b2Vec2(centre.x, centre.y);
        const float scale = std::max(std::fabs(lossyScale.x), std::fabs(lossyScale.y));
        // A NaN product passes through this line, since std::max returns its first argument when
        // the comparison fails. A negative radius ends up at the minimum.
        float r = std::max(radius * scale, kMinRadius);
        // A NaN scale must not leave a NaN radius.
        if (!(r <= kMaxRadius))
            r = std::isnan(r) ? kMinRadius : kMaxRadius;
        shape.m_radius = r;
        return shape;
    }

    bool PassesSolverPolygonTest(const b2::b2Vec2* points, int count)
    {
        // Checked before the hull is computed, as the buffer below has room for just
        // b2_maxPolygonVertices points.
        if (count < 3 || count > b2::b2_maxPolygonVertices)
            return false;
        b2::b2Vec2 hull[b2::b2_maxPolygonVertices];
        const int m = b2::b2ComputePolygonHull(points, count, hull);
        if (m < 3)
            return false;
        float twiceArea = 0.0f;
        for (int i = 0; i < m; ++i)
        {
            const b2::b2Vec2& a = hull[i];
            const b2::b2Vec2& b = hull[(i + 1) % m];
            if (b2::b2DistanceSquared(a, b) <= kMinEdgeSquared)
                return false;
            // The cross products of neighbouring corners sum to twice the signed area, positive
            // for counter-clockwise corners. The unit square from the origin gives 0 + 1 + 1 + 0 =
            // 2, so its area is 1.
            twiceArea += b2::b2Cross(a, b);
        }
        const float area = 0.5f * twiceArea;
        return std::isfinite(area) && area > kMinArea;
    }

    bool BuildPolygonShapes(const Polygon2D& outline, const Vector2f& offset, const Matrix4x4f& localToBody, float skinRadius,
                            std::vector<b2::b2PolygonShape>& shapes)
    {
        // The first path decides for the whole outline; later paths that are too short are merely
        // skipped.
        if (outline.GetPathCount() == 0 || outline.GetPath(0).size() < 3)
            return false;
        // Under the odd rule a point inside two nested paths counts as outside, which is how holes
        // arise.
        PolygonTessellator tessellator(PolygonTessellator::WindingRule::kOdd);
        bool anyPath = false;
        for (const Polygon2D::Path& path : outline.GetPaths())
        {
            if (path.size() < 3)
                continue;
            const dynamic_array<Vector2f> mapped = MapPath(path, offset, localToBody);
            if (mapped.empty())
                continue;
            tessellator.AddContour(mapped.data(), mapped.size());
            anyPath = true;
        }
        if (!anyPath)
            return false;
        dynamic_array<Vector2f> triangles(kMemTempAlloc);
        if (!tessellator.Tessellate(triangles))
            return false;
        // Shapes already in the vector stay, so the result has to be tracked here and can't be
        // read from the vector's size.
        bool added = false;
        for (const std::vector<Vector2f>& piece : MergeIntoConvexPieces(triangles, kMaxPieceVertices))
        {
            b2::b2Vec2 points[b2::b2_maxPolygonVertices];
            int count = 0;
            for (const Vector2f& p : piece)
            {
                const b2::b2Vec2 v(p.x, p.y);
                // Welded again, since the corners now come from the tessellated pieces and not
                // straight from MapPath.
                if (count > 0 && b2::b2DistanceSquared(v, points[count - 1]) <= kWeldDistanceSquared)
                    continue;
                // A ninth distinct point doesn't fit. Setting the count to 0 makes the test below
                // reject the piece, rather than building a shape from its first eight corners.
                if (count == b2::b2_maxPolygonVertices)
                {
                    count = 0;
                    break;
                }
                points[count++] = v;
            }
            if (!PassesSolverPolygonTest(points, count))
                continue;
            b2::b2PolygonShape shape;
            shape.Set(points, count);
            shape.m_radius = skinRadius;
            shapes.push_back(shape);
            added = true;
        }
        return added;
    }

    // The tiled pieces overlap along the slice lines: their union in fixed
    // point (1e-7 units), cleaned of points closer than 1.415 units, is the
    // outline. Points too far out for the fixed point go with their path.
    void MergeTiledOutline(const Polygon2D& tiled, Polygon2D& merged)
    {
        constexpr double kScale = 10000000.0;
        // 1e11 x 1e7 = 1e18, which still fits a signed 64-bit integer.
        constexpr float kLimit = 1e11f;
        ClipperLib::Paths subject;
        for (const Polygon2D::Path& path : tiled.GetPaths())
        {
            ClipperLib::Path fixed;
            bool usable = true;
            for (const Vector2f& p : path)
            {
                // Written as a negated "within the limit" so that NaN, which fails each
                // comparison, drops the path too.
                if (!(std::fabs(p.x) <= kLimit && std::fabs(p.y) <= kLimit))
                {
                    usable = false;
                    break;
                }
                // Scaled as double: a float has too few digits for products of this size. 1.5
                // becomes 15000000.
                fixed.emplace_back(static_cast<ClipperLib::cInt>(double(p.x) * kScale), static_cast<ClipperLib::cInt>(double(p.y) * kScale));
            }
            if (usable && !fixed.empty())
                subject.push_back(std::move(fixed));
        }
        ClipperLib::Clipper clipper;
        clipper.AddPaths(subject, ClipperLib::ptSubject, true);
        ClipperLib::Paths united;
        // With the non-zero rule an area covered by two pieces wound the same way stays filled; an
        // even-odd rule would cut it out.
        clipper.Execute(ClipperLib::ctUnion, united, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
        // In world units this is about 1.4e-7. It is just above the square root of 2, so points
        // one step apart diagonally are joined as well.
        ClipperLib::CleanPolygons(united, 1.415);
        // Cleared only after all input has been read into the integer paths.
        merged.Clear();
        for (const ClipperLib::Path& path : united)
        {
            // Cleaning can leave a path with no points at all.
            if (path.empty())
                continue;
            Polygon2D::Path points(kMemTempAlloc);
            for (const ClipperLib::IntPoint& p : path)
                points.push_back(Vector2f(float(double(p.X) / kScale), float(double(p.Y) / kScale)));
            const size_t index = merged.GetPathCount();
            merged.SetPathCount(index + 1);
            merged.SetPath(static_cast<int>(index), points.data(), points.size());
        }
    }

}
