/*
 * Computes frustum corners and slices, clips polygons in clip space and in world space, and fits
 * spheres around frustum slices. Corner arrays share one order: index i is on the near face and i
 * + 4 is its partner on the far face, which the slice, the face table and the sphere code depend
 * on. Clipping fills fixed arrays on the stack; an append that does not fit is dropped and
 * remembered in a flag, and the error is raised after the loop. ClipFrustumByAABBAndExtrude swaps
 * its polygons between two lists, one plane at a time, through ClipPolygonByPlane.
 */
#include "Runtime/Geometry/FrustumGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

namespace
{
    // Each face runs round its square, so four corners in a row form a polygon.
    const Vector3f kDeviceCorners[8] = {
        Vector3f(-1, -1, -1), Vector3f(1, -1, -1), Vector3f(1, 1, -1), Vector3f(-1, 1, -1),
        Vector3f(-1, -1, 1),  Vector3f(1, -1, 1),  Vector3f(1, 1, 1),  Vector3f(-1, 1, 1),
    };

    void ReportClipOverflow() { ErrorString("Frustum clipping ran out of working space; the result is truncated"); }

    // Sutherland-Hodgman against value(v) >= 0 for one homogeneous polygon.
    template <typename ValueOf>
    int ClipHomogeneous(const Vector4f* in, int count, Vector4f* out, int capacity, bool& overflow, ValueOf value)
    {
        // A start vertex is kept when its value is at least 0, and a change of side between s and
        // e adds the crossing, so a convex polygon grows by at most one vertex. The output must
        // not overlap the input, which is still being read.
        int written = 0;
        for (int k = 0; k < count; ++k)
        {
            const Vector4f& s = in[k];
            const Vector4f& e = in[(k + 1) % count];
            const float vs = value(s);
            const float ve = value(e);
            if (vs >= 0.0f)
            {
                if (written < capacity)
                    out[written++] = s;
                else
                    overflow = true;
            }
            if ((vs >= 0.0f) != (ve >= 0.0f))
            {
                // One value is negative and the other is not, so the divisor cannot be zero. With
                // vs = 1 and ve = -3, t = 1 / 4, a quarter of the way from s to e. w is
                // interpolated too, as the division by it comes later.
                const float t = vs / (vs - ve);
                const Vector4f p(s.x + (e.x - s.x) * t, s.y + (e.y - s.y) * t, s.z + (e.z - s.z) * t, s.w + (e.w - s.w) * t);
                if (written < capacity)
                    out[written++] = p;
                else
                    overflow = true;
            }
        }
        return written;
    }

    bool AppendPoint(Vector3f* buffer, int& count, int capacity, const Vector3f& p)
    {
        if (count >= capacity)
            return false;
        buffer[count++] = p;
        return true;
    }

    double Determinant3(double a, double b, double c, double d, double e, double f, double g, double h, double i)
    {
        return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    }

    // Rows (r0 r1 r2 r3) with the last column given separately.
    double Determinant4(const double m[4][4])
    {
        // Expands along the first row: each entry times the determinant of the 3x3 left without
        // its row and column, with signs + - + -.
        double result = 0.0;
        for (int column = 0; column < 4; ++column)
        {
            double minor[9];
            int n = 0;
            for (int r = 1; r < 4; ++r)
                for (int c = 0; c < 4; ++c)
                    if (c != column)
                        minor[n++] = m[r][c];
            const double cofactor = Determinant3(minor[0], minor[1], minor[2], minor[3], minor[4], minor[5], minor[6],
                                                 minor[7], minor[8]);
            result += (column % 2 == 0 ? 1.0 : -1.0) * m[0][column] * cofactor;
        }
        return result;
    }
}

void CalculateFrustumCorners(const Matrix4x4f& clipToWorld, Vector3f outCorners[8])
{
    for (int i = 0; i < 8; ++i)
    {
        const Vector3f& v = kDeviceCorners[i];
        const Vector4f p = clipToWorld.MultiplyVector4(Vector4f(v.x, v.y, v.z, 1.0f));
        // Dividing by w undoes the projection. A w this close to zero has no usable point, so the
        // corner becomes the origin instead of a huge or infinite value.
        outCorners[i] = std::fabs(p.w) > 1e-7f ? Vector3f(p.x / p.w, p.y / p.w, p.z / p.w) : Vector3f(0, 0, 0);
    }
}

void InterpolateFrustumCorners(const Vector3f corners[8], Vector3f outSlice[8], float t0, float t1)
{
    for (int i = 0; i < 4; ++i)
    {
        // Both corners are copied before anything is written, so outSlice may be the same array as
        // corners. With near z = 1, far z = 101 and t0 = 0.25 the slice starts at 25.25 + 0.75 =
        // 26.
        const Vector3f nearCorner = corners[i];
        const Vector3f farCorner = corners[i + 4];
        outSlice[i] = farCorner * t0 + nearCorner * (1.0f - t0);
        outSlice[i + 4] = farCorner * t1 + nearCorner * (1.0f - t1);
    }
}

void CalculatePyramidCorners(const Matrix4x4f& localToWorld, Vector3f outPoints[5], float distance, float divisor)
{
    const Vector3f x = localToWorld.GetAxisX();
    const Vector3f y = localToWorld.GetAxisY();
    const Vector3f z = localToWorld.GetAxisZ();
    const Vector3f t = localToWorld.GetPosition();
    // Half the side of the base when the axes have unit length: distance 10 and divisor 2 give h =
    // 5 and a base 10 wide. The divisor must not be zero.
    const float h = distance / divisor;
    outPoints[0] = t;
    outPoints[1] = t - x * h - y * h + z * distance;
    outPoints[2] = t + x * h - y * h + z * distance;
    outPoints[3] = t + x * h + y * h + z * distance;
    outPoints[4] = t - x * h + y * h + z * distance;
}

// Takes each polygon to clip space, cuts it at w = 0, then at the near plane, and only then
// divides by w. The order matters, since a vertex with negative w would project mirrored to the
// wrong side of the screen.
void CalculateClippedProjectedBounds(const Vector3f* points, const uint8_t* counts, int polygonCount,
                                     const Matrix4x4f& worldToClip, MinMaxAABB& outBox)
{
    outBox = MinMaxAABB();
    bool overflow = false;
    if (polygonCount > kClippedBoundsMaxPolygons)
    {
        overflow = true;
        polygonCount = kClippedBoundsMaxPolygons;
    }
    Vector4f transformed[kClippedBoundsMaxVertices];
    Vector4f behindEye[kClippedBoundsMaxVertices];
    Vector4f nearPlane[kClippedBoundsMaxVertices];
    int source = 0;
    int used = 0;
    int usedNear = 0;
    for (int polygon = 0; polygon < polygonCount; ++polygon)
    {
        const int count = counts[polygon];
        // Stops before the buffer would be overrun; polygons already handled still count towards
        // the box.
        if (source + count > kClippedBoundsMaxVertices)
        {
            overflow = true;
            break;
        }
        Vector4f* first = transformed + source;
        for (int k = 0; k < count; ++k)
        {
            const Vector3f& p = points[source + k];
            first[k] = worldToClip.MultiplyVector4(Vector4f(p.x, p.y, p.z, 1.0f));
        }
        source += count;
        if (count == 0)
            continue;
        Vector4f* clippedW = behindEye + used;
        const int countW = ClipHomogeneous(first, count, clippedW, kClippedBoundsMaxVertices - used, overflow,
                                           [](const Vector4f& v) { return v.w; });
        used += countW;
        if (countW == 0)
            continue;
        Vector4f* clippedZ = nearPlane + usedNear;
        // z + w >= 0 keeps what lies at or beyond the device near plane z = -1. A vertex with z =
        // -3 and w = 2 gives -1 and is cut off.
        const int countZ = ClipHomogeneous(clippedW, countW, clippedZ, kClippedBoundsMaxVertices - usedNear, overflow,
                                           [](const Vector4f& v) { return v.z + v.w; });
        usedNear += countZ;
        for (int k = 0; k < countZ; ++k)
        {
            const Vector4f& v = clippedZ[k];
            // A vertex left exactly on the eye plane projects nowhere.
            if (!(v.w > 0.0f))
                continue;
            outBox.Encapsulate(Vector3f(v.x / v.w, v.y / v.w, v.z / v.w));
        }
    }
    if (overflow)
        ReportClipOverflow();
    // An empty box has a minimum of +inf, so it also lands here and is reset to the same empty
    // box. The clamp below leaves it empty, as max(+inf, -1) stays +inf and min(-inf, 1) stays
    // -inf.
    for (int axis = 0; axis < 3; ++axis)
        if (outBox.m_Min[axis] > 1.0f || outBox.m_Max[axis] < -1.0f)
        {
            outBox = MinMaxAABB();
            break;
        }
    for (int axis = 0; axis < 3; ++axis)
    {
        outBox.m_Min[axis] = std::max(outBox.m_Min[axis], -1.0f);
        outBox.m_Max[axis] = std::min(outBox.m_Max[axis], 1.0f);
    }
}

// Emits the end of each edge that is inside, so the output may start at a different vertex from
// the input. outCount restarts at 0 but capCount carries on from the caller's value, which lets
// one cap list gather crossings from several polygons. The output must not be the input array,
// since the last edge reads vertex 0 again.
bool ClipPolygonByPlane(const Vector3f* polygon, int count, const Plane& plane, Vector3f* outPolygon, int& outCount,
                        int outCapacity, Vector3f* capPoints, int& capCount, int capCapacity)
{
    outCount = 0;
    if (count <= 2)
        return false;
    bool overflow = false;
    for (int k = 0; k < count; ++k)
    {
        const Vector3f& s = polygon[k];
        const Vector3f& e = polygon[(k + 1) % count];
        const bool sInside = plane.GetDistanceToPoint(s) >= 0.0f;
        const bool eInside = plane.GetDistanceToPoint(e) >= 0.0f;
        if (sInside && eInside)
        {
            overflow |= !AppendPoint(outPolygon, outCount, outCapacity, e);
            continue;
        }
        if (sInside == eInside)
            continue;
        Vector3f crossing;
        // The segment test can decline an edge almost parallel to the plane although its ends fall
        // on different sides. No crossing is added then, but an end that is inside is still kept
        // below.
        if (IntersectSegmentPlane(s, e, plane, crossing))
        {
            overflow |= !AppendPoint(outPolygon, outCount, outCapacity, crossing);
            overflow |= !AppendPoint(capPoints, capCount, capCapacity, crossing);
        }
        if (eInside)
            overflow |= !AppendPoint(outPolygon, outCount, outCapacity, e);
    }
    if (overflow)
        ReportClipOverflow();
    return outCount > 0;
}

namespace
{
    // Polygons stored back to back with their vertex counts.
    struct ClipPolygonList
    {
        Vector3f points[kFrustumClipMaxVertices];
        int counts[kFrustumClipMaxPolygons];
        int polygonCount = 0;
        int pointCount = 0;
    };

    bool AddPolygon(ClipPolygonList& list, const Vector3f* points, int count)
    {
        // A polygon goes in whole or not at all, so the counts add up to pointCount.
        if (list.polygonCount >= kFrustumClipMaxPolygons || list.pointCount + count > kFrustumClipMaxVertices)
            return false;
        std::copy(points, points + count, list.points + list.pointCount);
        list.counts[list.polygonCount++] = count;
        list.pointCount += count;
        return true;
    }

    // Parameter along r - t * direction where the ray leaves the box, the
    // entry when the exit lies behind; false when the line misses the box.
    bool ExtrudeThroughBox(const Vector3f& r, const Vector3f& direction, const MinMaxAABB& box, float& outT)
    {
        // Slab test: each axis narrows the range of t in which the line is inside the box. For a
        // box from 0 to 10 on y, r.y = 4 and direction (0, -1, 0), y gives -4 to 6, so the exit is
        // t = 6 and the point lands at y = 10.
        float entry = -1e30f;
        float exit = 1e30f;
        for (int axis = 0; axis < 3; ++axis)
        {
            const float d = -direction[axis];
            // Parallel to this slab there is no t to solve for: the line is inside it for every t
            // or for none.
            if (std::fabs(d) <= 1e-10f)
            {
                if (r[axis] < box.m_Min[axis] || r[axis] > box.m_Max[axis])
                    return false;
                continue;
            }
            float t0 = (box.m_Min[axis] - r[axis]) / d;
            float t1 = (box.m_Max[axis] - r[axis]) / d;
            if (t0 > t1)
                std::swap(t0, t1);
            entry = std::max(entry, t0);
            exit = std::min(exit, t1);
        }
        if (exit < entry)
            return false;
        outT = exit < 0.0f ? entry : exit;
        return true;
    }
}

int ClipFrustumByAABBAndExtrude(const Vector3f corners[8], const Vector3f& direction, const MinMaxAABB& box,
                                Vector3f* outPoints, int capacity)
{
    // Corner indices of the near, far, left, right, bottom and top faces, following
    // kDeviceCorners.
    static const int kFaces[6][4] = {{0, 1, 2, 3}, {7, 6, 5, 4}, {0, 3, 7, 4}, {1, 5, 6, 2}, {4, 5, 1, 0}, {6, 7, 3, 2}};
    // Normals point into the box, so inside is n.p + d >= 0: a minimum y of 2 gives y - 2.
    const Plane planes[6] = {
        Plane(Vector3f(0, 1, 0), -box.m_Min.y), Plane(Vector3f(0, -1, 0), box.m_Max.y),
        Plane(Vector3f(1, 0, 0), -box.m_Min.x), Plane(Vector3f(-1, 0, 0), box.m_Max.x),
        Plane(Vector3f(0, 0, 1), -box.m_Min.z), Plane(Vector3f(0, 0, -1), box.m_Max.z),
    };

    ClipPolygonList lists[2];
    ClipPolygonList* current = &lists[0];
    ClipPolygonList* next = &lists[1];
    for (const auto& face : kFaces)
    {
        const Vector3f quad[4] = {corners[face[0]], corners[face[1]], corners[face[2]], corners[face[3]]};
        AddPolygon(*current, quad, 4);
    }

    bool overflow = false;
    for (int p = 0; p < 6; ++p)
    {
        // The swap leaves the previous input in next, so both counts are cleared before it is
        // refilled.
        next->polygonCount = next->pointCount = 0;
        Vector3f cap[kFrustumClipMaxVertices];
        int capCount = 0;
        int offset = 0;
        for (int i = 0; i < current->polygonCount; ++i)
        {
            const int count = current->counts[i];
            // Clipping a polygon by one plane adds at most one vertex per edge.
            Vector3f clipped[kFrustumClipMaxVertices];
            int clippedCount = 0;
            if (ClipPolygonByPlane(current->points + offset, count, planes[p], clipped, clippedCount,
                                   std::min(kFrustumClipMaxVertices, 2 * count), cap, capCount, kFrustumClipMaxVertices))
                overflow |= !AddPolygon(*next, clipped, clippedCount);
            // Advances even when the polygon vanished, because offset follows the input list.
            offset += count;
        }
        if (next->polygonCount == 0)
        {
            if (overflow)
                ReportClipOverflow();
            return 0;
        }
        // The crossings stand for the new face where the plane cut the frustum open. Without caps
        // a box wholly inside the frustum would yield no points, as every original face lies
        // outside it. The last plane needs none: nothing cuts after it, and its crossings are
        // already vertices of the clipped polygons.
        if (p < 5 && capCount > 0)
            overflow |= !AddPolygon(*next, cap, capCount);
        std::swap(current, next);
    }

    int written = 0;
    // Corners shared by neighbouring faces are stored with each face, so a point can appear more
    // than once. A point whose line misses the box, which rounding at the border can cause, is
    // written alone, so callers cannot count on strict pairs.
    for (int i = 0; i < current->pointCount; ++i)
    {
        const Vector3f& r = current->points[i];
        overflow |= !AppendPoint(outPoints, written, capacity, r);
        float t;
        if (ExtrudeThroughBox(r, direction, box, t))
            overflow |= !AppendPoint(outPoints, written, capacity, r - direction * t);
    }
    if (overflow)
        ReportClipOverflow();
    return written;
}

bool CircumscribedSphere(const Vector3f& a, const Vector3f& b, const Vector3f& c, const Vector3f& d,
                         Vector3f& outCenter, float& outRadius)
{
    // Solves |p|^2 - 2 c.p + k = 0 for the four points by Cramer's rule, with s holding |p|^2 and
    // cTerm being k. For (0,0,0), (2,0,0), (0,2,0) and (0,0,2) the centre is (1,1,1), k is 0 and
    // the radius is sqrt(3). Doubles limit the precision lost when large squares cancel.
    const Vector3f p[4] = {a, b, c, d};
    double s[4];
    for (int i = 0; i < 4; ++i)
        s[i] = double(p[i].x) * p[i].x + double(p[i].y) * p[i].y + double(p[i].z) * p[i].z;
    double m[4][4];
    for (int i = 0; i < 4; ++i)
    {
        m[i][0] = p[i].x;
        m[i][1] = p[i].y;
        m[i][2] = p[i].z;
        m[i][3] = 1.0;
    }
    // Up to sign this is six times the volume of the tetrahedron, so zero means there is no unique
    // sphere. The outputs are then left untouched.
    const double main = Determinant4(m);
    if (main == 0.0)
        return false;
    double dx[4][4], dy[4][4], dz[4][4], dc[4][4];
    for (int i = 0; i < 4; ++i)
    {
        dx[i][0] = s[i], dx[i][1] = p[i].y, dx[i][2] = p[i].z, dx[i][3] = 1.0;
        dy[i][0] = s[i], dy[i][1] = p[i].x, dy[i][2] = p[i].z, dy[i][3] = 1.0;
        dz[i][0] = s[i], dz[i][1] = p[i].x, dz[i][2] = p[i].y, dz[i][3] = 1.0;
        dc[i][0] = s[i], dc[i][1] = p[i].x, dc[i][2] = p[i].y, dc[i][3] = p[i].z;
    }
    const double twice = 2.0 * main;
    const double cx = Determinant4(dx) / twice;
    // dy holds s one column swap away from the y column it replaces, which flips the sign; dz is
    // two swaps away and needs no minus.
    const double cy = -Determinant4(dy) / twice;
    const double cz = Determinant4(dz) / twice;
    const double cTerm = Determinant4(dc) / main;
    outCenter = Vector3f(float(cx), float(cy), float(cz));
    // The max keeps rounding from sending a slightly negative value into the root.
    outRadius = float(std::sqrt(std::max(0.0, cx * cx + cy * cy + cz * cz - cTerm)));
    return true;
}

void CalculateFrustumSliceBoundingSphere(const Vector3f slice[8], Vector3f& outCenter, float& outRadius)
{
    // Corners 0 and 3 are an edge of the near face, 5 and 7 a diagonal of the far face. When both
    // faces are rectangles centred on one axis, a sphere through these four passes through the
    // other four as well.
    const Vector3f& a = slice[0];
    const Vector3f& b = slice[3];
    const Vector3f& c = slice[5];
    const Vector3f& d = slice[7];

    // Tries the centre of the far face first. With far corners at (+-10, +-10, 10) and near ones
    // at (+-5, +-5, 5), r2 is 200 and the near corners are at 75, so the radius is 14.14.
    Vector3f center = (c + d) * 0.5f;
    float r2 = SqrMagnitude(c - center);
    if (SqrMagnitude(a - center) <= r2 && SqrMagnitude(b - center) <= r2)
    {
        outCenter = center;
        outRadius = std::sqrt(r2);
        return;
    }
    center = (a + b) * 0.5f;
    r2 = SqrMagnitude(a - center);
    if (SqrMagnitude(c - center) <= r2 && SqrMagnitude(d - center) <= r2)
    {
        outCenter = center;
        outRadius = std::sqrt(r2);
        return;
    }
    if (CircumscribedSphere(a, b, c, d, outCenter, outRadius))
        return;
    // A flat slice has no sphere through the four: the one around all
    // corners from their mean still encloses it.
    center = Vector3f(0, 0, 0);
    for (int i = 0; i < 8; ++i)
        center += slice[i];
    center = center * 0.125f;
    r2 = 0.0f;
    for (int i = 0; i < 8; ++i)
        r2 = std::max(r2, SqrMagnitude(slice[i] - center));
    outCenter = center;
    outRadius = std::sqrt(r2);
}

bool SphereCoversCapsuleEnds(const Vector3f& p0, const Vector3f& p1, float capsuleRadius, const Vector3f& center,
                             float radius)
{
    // Compares squares and needs no root. The test is strict: radius 5, capsule radius 3 and an
    // end 4 away give 25 > 9 + 16, which fails.
    const float R2 = radius * radius;
    const float r2 = capsuleRadius * capsuleRadius;
    return R2 > r2 + SqrMagnitude(center - p0) && R2 > r2 + SqrMagnitude(center - p1);
}
