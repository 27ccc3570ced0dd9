/*
 * Answers overlap and hit questions between boxes, spheres, planes, rays, segments and triangles,
 * keeping no state between calls. Plane-set tests take normals that point inside and reject a
 * shape only when it is entirely behind one plane, so a shape near a corner of the set can pass
 * while outside. The four-wide tests expect groups filled by PreparePlanesFourWide and the padded
 * count it returns. Ray and segment functions that return bool hand back their result through a
 * reference that is meaningful only on true.
 */
#include "Runtime/Geometry/Intersection.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Math/Matrix4x4.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
    constexpr float kParallelEpsilon = 1e-6f;

    float Excess(float distance, float extent)
    {
        // 0 while the distance is within the extent, otherwise how far it goes beyond: -3 with
        // extent 1 gives 2.
        return std::max(std::fabs(distance), extent) - extent;
    }

    // n.c + d + |n.x| e.x + |n.y| e.y + |n.z| e.z, left to right; the four-wide
    // test keeps the same order so both answer alike.
    float BoxPlaneDistance(const AABB& box, const Plane& p)
    {
        // Adding the absolute terms picks the corner farthest along the normal, so a negative
        // result means the whole box is behind the plane.
        const Vector3f& n = p.normal;
        const Vector3f& c = box.m_Center;
        const Vector3f& e = box.m_Extent;
        return n.x * c.x + n.y * c.y + n.z * c.z + p.distance + std::fabs(n.x) * e.x + std::fabs(n.y) * e.y + std::fabs(n.z) * e.z;
    }

    float Cross2D(const Vector2f& a, const Vector2f& b) { return a.x * b.y - a.y * b.x; }

    Vector3f Column(const Matrix4x4f& m, int c) { return Vector3f(m.Get(0, c), m.Get(1, c), m.Get(2, c)); }

    // Rows of the inverse of the 3x3 part; all zero when the determinant
    // squared is below 1e-25.
    void InverseRows3x3(const Matrix4x4f& m, Vector3f rows[3])
    {
        // Each row is perpendicular to the two columns with other indices, so the rows give the
        // face normals of a sheared box. The limit on det * det is about 3.2e-13 for det itself.
        const float a = m.Get(0, 0), b = m.Get(0, 1), c = m.Get(0, 2);
        const float d = m.Get(1, 0), e = m.Get(1, 1), f = m.Get(1, 2);
        const float g = m.Get(2, 0), h = m.Get(2, 1), i = m.Get(2, 2);
        const float c00 = e * i - f * h, c01 = f * g - d * i, c02 = d * h - e * g;
        const float det = a * c00 + b * c01 + c * c02;
        if (det * det < 1e-25f)
        {
            rows[0] = rows[1] = rows[2] = Vector3f(0.0f, 0.0f, 0.0f);
            return;
        }
        const float inv = 1.0f / det;
        rows[0] = Vector3f(c00 * inv, (c * h - b * i) * inv, (b * f - c * e) * inv);
        rows[1] = Vector3f(c01 * inv, (a * i - c * g) * inv, (c * d - a * f) * inv);
        rows[2] = Vector3f(c02 * inv, (b * g - a * h) * inv, (a * e - b * d) * inv);
    }

    Vector3f NormalizeOrZero(const Vector3f& v)
    {
        const float length = Magnitude(v);
        return length > 0.0f ? v / length : Vector3f(0.0f, 0.0f, 0.0f);
    }
}

bool IntersectAABBAABB(const AABB& a, const AABB& b)
{
    // Strict, so touching boxes do not overlap: centres 2 apart with extents 1 and 1 ask 2 < 2.
    // The negated form also turns NaN into no overlap.
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(a.m_Center[i] - b.m_Center[i]) < a.m_Extent[i] + b.m_Extent[i]))
            return false;
    return true;
}

bool IntersectAABBAABBInclusive(const AABB& a, const AABB& b)
{
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(a.m_Center[i] - b.m_Center[i]) <= a.m_Extent[i] + b.m_Extent[i]))
            return false;
    return true;
}

bool IntersectMinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b)
{
    for (int i = 0; i < 3; ++i)
        if (a.m_Min[i] > b.m_Max[i] || a.m_Max[i] < b.m_Min[i])
            return false;
    return true;
}

bool IntersectionMinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b, MinMaxAABB& out)
{
    // Leaves out as it was when the boxes are apart. Boxes that only touch give zero thickness on
    // that axis.
    if (!IntersectMinMaxAABB(a, b))
        return false;
    for (int i = 0; i < 3; ++i)
    {
        out.m_Min[i] = std::max(a.m_Min[i], b.m_Min[i]);
        out.m_Max[i] = std::min(a.m_Max[i], b.m_Max[i]);
    }
    return true;
}

bool IntersectSphereAABB(const Sphere& sphere, const AABB& box)
{
    // Sums the squared distance from the sphere's centre to the box and compares it with the
    // squared radius, without a root. Touching does not count.
    float sum = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        const float excess = Excess(sphere.center[i] - box.m_Center[i], box.m_Extent[i]);
        sum += excess * excess;
    }
    return sphere.radius * sphere.radius > sum;
}

// Under non-uniform scale a sphere would not stay a sphere in box space, so that case is tested in
// world space. Otherwise the sphere is taken into box space and handed to IntersectSphereAABB.
bool IntersectSphereTransformedAABB(const AABB& box, const Matrix4x4f& matrix, int matrixKind, const Sphere& sphere)
{
    const float r = sphere.radius;
    if (matrixKind & kNonUniformScaleTransform)
    {
        const Vector3f D = sphere.center - matrix.MultiplyPoint3(box.m_Center);
        if (SqrMagnitude(D) < r * r)
            return true;

        Vector3f columns[3], axes[3];
        float lengths[3];
        for (int j = 0; j < 3; ++j)
        {
            columns[j] = Column(matrix, j);
            lengths[j] = Magnitude(columns[j]);
            axes[j] = lengths[j] > 0.0f ? columns[j] / lengths[j] : Vector3f(0.0f, 0.0f, 0.0f);
        }
        const float largestCosine =
            std::max(std::fabs(Dot(axes[0], axes[1])), std::max(std::fabs(Dot(axes[0], axes[2])), std::fabs(Dot(axes[1], axes[2]))));
        // Axes at right angles to within 1e-4 still form a box, so the distance is summed over its
        // own axes. An extent of 1 on a column of length 2 reaches 2 each way, and D reaching 5
        // along it leaves an excess of 3.
        if (!(largestCosine > 1e-4f))
        {
            float sum = 0.0f;
            for (int j = 0; j < 3; ++j)
            {
                const float halfThickness = box.m_Extent[j] * lengths[j];
                const float excess = std::max(std::fabs(Dot(D, axes[j])) - std::fabs(halfThickness), 0.0f);
                sum += excess * excess;
            }
            return sum < r * r;
        }

        // For sheared axes each pair of faces is tested along its normal, and the largest gap is
        // compared with the radius. That gap does not exceed the true distance, so overlaps are
        // kept, but a sphere near an edge or corner can be accepted without touching. A
        // near-singular matrix gives zero normals, hence no gap and true for any positive radius.
        Vector3f normals[3];
        InverseRows3x3(matrix, normals);
        float largest = 0.0f;
        for (int j = 0; j < 3; ++j)
        {
            normals[j] = NormalizeOrZero(normals[j]);
            const float halfThickness = box.m_Extent[j] * Dot(columns[j], normals[j]);
            const float excess = std::max(std::fabs(Dot(D, normals[j])) - std::fabs(halfThickness), 0.0f);
            largest = std::max(largest, excess);
        }
        return largest < r;
    }

    // s is one over the scale. In s * s one factor makes the column a unit axis and the other
    // undoes the scale: with scale 2, column (2, 0, 0) and offset (6, 0, 0), 0.25 * 12 = 3. The
    // radius shrinks by s as well.
    const float s = matrixKind != kNoScaleTransform ? 1.0f / Magnitude(Column(matrix, 0)) : 1.0f;
    const Vector3f offset = sphere.center - Column(matrix, 3);
    Vector3f local;
    for (int j = 0; j < 3; ++j)
        local[j] = s * s * Dot(Column(matrix, j), offset);
    return IntersectSphereAABB(Sphere(local, s * r), box);
}

bool IntersectAABBPlanes(const AABB& box, const Plane* planes, int count)
{
    for (int i = 0; i < count; ++i)
        if (BoxPlaneDistance(box, planes[i]) < 0.0f)
            return false;
    return true;
}

bool IntersectAABBPlaneMask(const AABB& box, const Plane* planes, uint32_t mask)
{
    // Plane k is read only when bit k is set, so the array need reach no further than the highest
    // set bit. An empty mask returns true.
    for (int k = 0; k < 32; ++k)
        if ((mask & (1u << k)) != 0 && BoxPlaneDistance(box, planes[k]) < 0.0f)
            return false;
    return true;
}

bool TestPlanesAABB(const Plane* planes, int count, const AABB& box)
{
    // Shifting a 32-bit value by 32 is undefined, so counts from 32 up have their own branch.
    // Below that, count 5 gives 32 - 1 = 31, the five low bits.
    uint32_t mask;
    if (count == 6)
        mask = 63u;
    else if (count <= 0)
        mask = 0u;
    else if (count >= 32)
        mask = 0xFFFFFFFFu; // A 32-bit mask selects no plane beyond the 32nd.
    else
        mask = (1u << count) - 1u;
    return IntersectAABBPlaneMask(box, planes, mask);
}

int PreparePlanesFourWide(const Plane* planes, int count, PlanesFourWide* out)
{
    if (count <= 0)
        return 0;
    // Rounds up to a multiple of 4: 6 planes become 8 in two groups, with the last two lanes
    // repeating plane 5. A repeat cannot change a test that all planes must pass. out needs room
    // for padded / 4 groups.
    const int padded = (count + 3) & ~3;
    for (int i = 0; i < padded; ++i)
    {
        const Plane& p = planes[std::min(i, count - 1)];
        PlanesFourWide& group = out[i / 4];
        const int lane = i % 4;
        group.normalX[lane] = p.normal.x;
        group.normalY[lane] = p.normal.y;
        group.normalZ[lane] = p.normal.z;
        group.distance[lane] = p.distance;
    }
    return padded;
}

bool IntersectAABBPlanesFourWide(const AABB& box, const PlanesFourWide* groups, int paddedCount)
{
#if defined(__SSE2__)
    const __m128 cx = _mm_set1_ps(box.m_Center.x), cy = _mm_set1_ps(box.m_Center.y), cz = _mm_set1_ps(box.m_Center.z);
    const __m128 ex = _mm_set1_ps(box.m_Extent.x), ey = _mm_set1_ps(box.m_Extent.y), ez = _mm_set1_ps(box.m_Extent.z);
    // Masks off the sign bit, which gives the absolute value of four floats at once.
    const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    const __m128 zero = _mm_setzero_ps();
    for (int g = 0; g < paddedCount / 4; ++g)
    {
        const __m128 nx = _mm_loadu_ps(&groups[g].normalX.x);
        const __m128 ny = _mm_loadu_ps(&groups[g].normalY.x);
        const __m128 nz = _mm_loadu_ps(&groups[g].normalZ.x);
        const __m128 d = _mm_loadu_ps(&groups[g].distance.x);
        __m128 v = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(nx, cx), _mm_mul_ps(ny, cy)), _mm_mul_ps(nz, cz)), d);
        v = _mm_add_ps(v, _mm_mul_ps(_mm_and_ps(nx, absMask), ex));
        v = _mm_add_ps(v, _mm_mul_ps(_mm_and_ps(ny, absMask), ey));
        v = _mm_add_ps(v, _mm_mul_ps(_mm_and_ps(nz, absMask), ez));
        if (_mm_movemask_ps(_mm_cmplt_ps(v, zero)) != 0)
            return false;
    }
    return true;
#else
    for (int g = 0; g < paddedCount / 4; ++g)
        for (int lane = 0; lane < 4; ++lane)
        {
            const Plane p(Vector3f(groups[g].normalX[lane], groups[g].normalY[lane], groups[g].normalZ[lane]), groups[g].distance[lane]);
            if (BoxPlaneDistance(box, p) < 0.0f)
                return false;
        }
    return true;
#endif
}

bool IntersectSpherePlanesFourWide(const Sphere& sphere, const PlanesFourWide* groups, int paddedCount)
{
    const Vector3f& c = sphere.center;
    for (int g = 0; g < paddedCount / 4; ++g)
        for (int lane = 0; lane < 4; ++lane)
        {
            const float v = groups[g].normalX[lane] * c.x + groups[g].normalY[lane] * c.y + groups[g].normalZ[lane] * c.z +
                            groups[g].distance[lane];
            // This is a true distance only for normals of unit length. A sphere touching the plane
            // from behind has v equal to -radius and passes.
            if (v < -sphere.radius)
                return false;
        }
    return true;
}

bool IntersectRayPlaneFacing(const Ray& ray, const Plane& plane, float& t)
{
    // Only a ray running against the normal counts. t is measured in lengths of the direction:
    // from y = 4 along (0, -2, 0) to the plane y = 0 facing up, t = -4 / -2 = 2. An origin on the
    // plane gives 0 and no hit.
    const float dn = Dot(plane.normal, ray.direction);
    if (dn > 0.0f || std::fabs(dn) <= kParallelEpsilon)
        return false;
    t = (-Dot(plane.normal, ray.origin) - plane.distance) / dn;
    return t > 0.0f;
}

bool IntersectRayPlane(const Ray& ray, const Plane& plane, float& t)
{
    // Accepts a ray from either side, unlike IntersectRayPlaneFacing.
    const float dn = Dot(plane.normal, ray.direction);
    if (std::fabs(dn) <= kParallelEpsilon)
        return false;
    t = (-Dot(plane.normal, ray.origin) - plane.distance) / dn;
    return t > 0.0f;
}

float RaycastPlanesNearest(const Ray& ray, const Plane* planes, int count, int& index)
{
    float nearest = -1.0f;
    index = -1;
    for (int i = 0; i < count; ++i)
    {
        float t;
        // The index check lets the first hit replace the start value of -1, which no positive t is
        // below. On equal t the earlier plane stays.
        if (IntersectRayPlaneFacing(ray, planes[i], t) && (index == -1 || t < nearest))
        {
            nearest = t;
            index = i;
        }
    }
    return nearest;
}

float DistanceBehindNearestPlane(const Vector3f& point, const Plane* planes, int count)
{
    bool behind = false;
    float closest = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        const float v = planes[i].GetDistanceToPoint(point);
        // Keeps the negative distance nearest to zero: -5, 2 and -1 leave -1, and the function
        // returns 1.
        if (v < 0.0f && (!behind || v > closest))
        {
            closest = v;
            behind = true;
        }
    }
    return behind ? -closest : 0.0f;
}

bool IntersectSegmentPlane(const Vector3f& a, const Vector3f& b, const Plane& plane, Vector3f& point)
{
    const Vector3f ab = b - a;
    const float dn = Dot(plane.normal, ab);
    // ab is not normalised, so the limit applies to the difference in plane distance between the
    // two ends. Failing here or in the range check leaves point untouched.
    if (std::fabs(dn) <= kParallelEpsilon)
        return false;
    const float t = (-Dot(plane.normal, a) - plane.distance) / dn;
    if (!(t >= 0.0f && t <= 1.0f))
        return false;
    point = a + ab * t;
    return true;
}

bool IntersectSegmentLine2D(const Vector2f& p1, const Vector2f& p2, const Vector2f& q1, const Vector2f& q2, Vector2f& point)
{
    const Vector2f p(p2.x - p1.x, p2.y - p1.y);
    const Vector2f q(q2.x - q1.x, q2.y - q1.y);
    const float det = Cross2D(p, q);
    if (std::fabs(det) <= kParallelEpsilon)
        return false;
    // p is a bounded segment and q an endless line, so only t is checked. The slack keeps hits at
    // the segment's ends despite rounding, and point can lie slightly past an end. From (0, 0) to
    // (4, 0) against the line x = 1, t = 1 / 4.
    const float t = Cross2D(Vector2f(q1.x - p1.x, q1.y - p1.y), q) / det;
    if (!(t >= -1e-5f && t <= 1.0f + 1e-5f))
        return false;
    point = Vector2f(p1.x + p.x * t, p1.y + p.y * t);
    return true;
}

bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c, float& t)
{
    // Möller-Trumbore test: u and v are the weights of b and c, and the hit is inside when neither
    // is negative and their sum is at most 1. The magnitude of the determinant is checked, so
    // either side of the triangle can be hit.
    const Vector3f e1 = b - a;
    const Vector3f e2 = c - a;
    const Vector3f p = Cross(ray.direction, e2);
    const float det = Dot(e1, p);
    if (!(std::fabs(det) >= kParallelEpsilon))
        return false;
    const Vector3f s = ray.origin - a;
    const float u = Dot(s, p) / det;
    if (!(u >= 0.0f && u <= 1.0f))
        return false;
    const Vector3f q = Cross(s, e1);
    const float v = Dot(ray.direction, q) / det;
    if (v < 0.0f || u + v > 1.0f)
        return false;
    const float hit = Dot(e2, q) / det;
    if (hit < 0.0f)
        return false;
    // Written only after the last check, so a miss leaves t alone.
    t = hit;
    return true;
}

bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    float t;
    return IntersectRayTriangle(ray, a, b, c, t);
}

float TriangleArea(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    // The cross product's length is the area of the parallelogram: legs 3 and 4 at a right angle
    // give 12, halved to 6.
    return 0.5f * Magnitude(Cross(b - a, c - a));
}
