/*
 * Tests four boxes at once against an array, moves boxes between spaces, and answers containment
 * and distance queries, with no state kept between calls. Transforms take two routes. The centre
 * and extent route moves one point and widens the extent through absolute matrix entries, while
 * the corner route sends all eight corners through the matrix and gathers them in a MinMaxAABB.
 * The position and rotation variants first turn the quaternion into a 3x3 matrix and then follow
 * the centre and extent route.
 */
#include "Runtime/Geometry/AABB.h"

#include <algorithm>
#include <cmath>

bool AnyAABB4OverlapsAABBs(const Vector4f centers[3], const Vector4f extents[3], const AABB* boxes, std::size_t count)
{
    for (std::size_t b = 0; b < count; ++b)
    {
        const AABB& box = boxes[b];
        // Four lanes at once; lanes are combined only after all three axes.
        int overlap[4] = {1, 1, 1, 1};
        for (int axis = 0; axis < 3; ++axis)
        {
            const float c = box.m_Center[axis];
            const float e = box.m_Extent[axis];
            // With centres 0 and 3 and extents 1 and 2 the test is 3 <= 3, so the lane stays set.
            // NaN compares false and clears it.
            for (int lane = 0; lane < 4; ++lane)
                overlap[lane] &= std::fabs(centers[axis][lane] - c) <= extents[axis][lane] + e;
        }
        if (overlap[0] | overlap[1] | overlap[2] | overlap[3])
            return true;
    }
    return false;
}

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"

namespace
{
    // |R_i0 e.x| + |R_i1 e.y| + |R_i2 e.z| per row of the 3x3 part.
    template<class M>
    Vector3f AbsoluteExtent(const M& m, const Vector3f& e)
    {
        // Absolute values make every term push outwards, whatever the signs in the row. A 45
        // degree turn about z of extent (1, 1, 1) gives 0.707 + 0.707 = 1.414 on x and y, and 1 on
        // z.
        Vector3f r;
        for (int i = 0; i < 3; ++i)
            r[i] = std::fabs(m.Get(i, 0) * e.x) + std::fabs(m.Get(i, 1) * e.y) + std::fabs(m.Get(i, 2) * e.z);
        return r;
    }

    Vector3f Multiply3x3(const Matrix3x3f& m, const Vector3f& v)
    {
        return Vector3f(m.Get(0, 0) * v.x + m.Get(0, 1) * v.y + m.Get(0, 2) * v.z,
                        m.Get(1, 0) * v.x + m.Get(1, 1) * v.y + m.Get(1, 2) * v.z,
                        m.Get(2, 0) * v.x + m.Get(2, 1) * v.y + m.Get(2, 2) * v.z);
    }
}

AABB TransformAABB(const AABB& box, const Matrix4x4f& matrix)
{
    return AABB(matrix.MultiplyPoint3(box.m_Center), AbsoluteExtent(matrix, box.m_Extent));
}

AABB TransformAABBByCorners(const AABB& box, const Matrix4x4f& matrix)
{
    Vector3f corners[8];
    GetAABBCorners(box, corners);
    MinMaxAABB result;
    for (const Vector3f& corner : corners)
        result.Encapsulate(matrix.MultiplyPoint3(corner));
    return AABB(result.GetCenter(), result.GetExtent());
}

MinMaxAABB TransformMinMaxAABBCorners(const MinMaxAABB& box, const Matrix4x4f& matrix)
{
    MinMaxAABB result;
    for (int k = 0; k < 8; ++k)
    {
        const Vector3f corner((k & 1) ? box.m_Max.x : box.m_Min.x, (k & 2) ? box.m_Max.y : box.m_Min.y,
                              (k & 4) ? box.m_Max.z : box.m_Min.z);
        result.Encapsulate(matrix.MultiplyPoint3(corner));
    }
    return result;
}

AABB TransformAABBByPositionRotation(const AABB& box, const Vector3f& position, const Quaternionf& rotation)
{
    Matrix3x3f r;
    QuaternionToMatrix3x3(rotation, r);
    return AABB(Multiply3x3(r, box.m_Center) + position, AbsoluteExtent(r, box.m_Extent));
}

AABB InverseTransformAABBByPositionRotation(const AABB& box, const Vector3f& position, const Quaternionf& rotation)
{
    Matrix3x3f r;
    // The conjugate undoes a rotation only for a unit quaternion, so the caller must pass a
    // normalised one.
    QuaternionToMatrix3x3(Conjugate(rotation), r);
    return AABB(Multiply3x3(r, box.m_Center - position), AbsoluteExtent(r, box.m_Extent));
}

void GetAABBCorners(const AABB& box, Vector3f corners[8])
{
    const Vector3f& c = box.m_Center;
    const Vector3f& e = box.m_Extent;
    // k = 5 is binary 101 and so gives +x, -y, +z.
    for (int k = 0; k < 8; ++k)
        corners[k] = Vector3f((k & 1) ? c.x + e.x : c.x - e.x, (k & 2) ? c.y + e.y : c.y - e.y, (k & 4) ? c.z + e.z : c.z - e.z);
}

bool IsAABBInside(const AABB& inner, const AABB& outer)
{
    const Vector3f innerMin = inner.GetMin(), innerMax = inner.GetMax();
    const Vector3f outerMin = outer.GetMin(), outerMax = outer.GetMax();
    for (int i = 0; i < 3; ++i)
        if (innerMin[i] < outerMin[i] || innerMax[i] > outerMax[i])
            return false;
    return true;
}

float SqrDistanceToAABB(const Vector3f& point, const AABB& box)
{
    float sum = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        const float e = box.m_Extent[i];
        // Raising the distance to at least e makes the excess 0 within the slab. For centre 0,
        // extent 1 and a point at 3 it is max(3, 1) - 1 = 2, adding 4 to the sum.
        const float excess = std::max(std::fabs(point[i] - box.m_Center[i]), e) - e;
        sum += excess * excess;
    }
    return sum;
}
