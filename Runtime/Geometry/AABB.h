#pragma once
// Axis-aligned bounding boxes and their transforms.
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

#include <cstddef>
#include <limits>

class Matrix4x4f;
struct Quaternionf;

// Axis-aligned box: centre and half size per axis.
struct AABB
{
    Vector3f m_Center;
    Vector3f m_Extent;

    AABB() = default;
    AABB(const Vector3f& center, const Vector3f& extent) : m_Center(center), m_Extent(extent) {}

    Vector3f GetMin() const { return m_Center - m_Extent; }
    Vector3f GetMax() const { return m_Center + m_Extent; }

    static AABB zero() { return AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f)); }
};

// Axis-aligned box as its two corners. The empty box has min +inf and max
// -inf, so that the first point added sets both.
struct MinMaxAABB
{
    Vector3f m_Min = Vector3f(std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                              std::numeric_limits<float>::infinity());
    Vector3f m_Max = Vector3f(-std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity());

    MinMaxAABB() = default;
    MinMaxAABB(const Vector3f& min, const Vector3f& max) : m_Min(min), m_Max(max) {}
    explicit MinMaxAABB(const AABB& box) : m_Min(box.GetMin()), m_Max(box.GetMax()) {}

    void Encapsulate(const Vector3f& p)
    {
        for (int i = 0; i < 3; ++i)
        {
            if (p[i] < m_Min[i])
                m_Min[i] = p[i];
            if (p[i] > m_Max[i])
                m_Max[i] = p[i];
        }
    }
    Vector3f GetCenter() const { return (m_Min + m_Max) * 0.5f; }
    Vector3f GetExtent() const { return (m_Max - m_Min) * 0.5f; }
};

// Matrices are column-major with the translation in column 3; a point p
// transforms as M * (p, 1).

// Centre through the whole matrix, extent through the absolute 3x3 part: the
// result contains the transformed box and is exact for quarter turns.
AABB TransformAABB(const AABB& box, const Matrix4x4f& matrix);
// The exact box of the 8 transformed corners.
AABB TransformAABBByCorners(const AABB& box, const Matrix4x4f& matrix);
MinMaxAABB TransformMinMaxAABBCorners(const MinMaxAABB& box, const Matrix4x4f& matrix);
// Rotated, then moved.
AABB TransformAABBByPositionRotation(const AABB& box, const Vector3f& position, const Quaternionf& rotation);
// Moved back, then rotated back.
AABB InverseTransformAABBByPositionRotation(const AABB& box, const Vector3f& position, const Quaternionf& rotation);
// Corner k takes +extent on x, y, z where bits 0, 1, 2 of k are set.
void GetAABBCorners(const AABB& box, Vector3f corners[8]);
// Touching faces count as inside.
bool IsAABBInside(const AABB& inner, const AABB& outer);
// 0 inside or on the box.
float SqrDistanceToAABB(const Vector3f& point, const AABB& box);

// Four boxes held axis by axis, one lane per box.
struct AABB4
{
    Vector4f centerX, centerY, centerZ;
    Vector4f extentX, extentY, extentZ;
};

// True when any of the four boxes overlaps any box of `boxes` (touching
// counts); stops at the first array box that one of them overlaps.
bool AnyAABB4OverlapsAABBs(const Vector4f centers[3], const Vector4f extents[3], const AABB* boxes, std::size_t count);
inline bool AnyAABB4OverlapsAABBs(const AABB4& four, const AABB* boxes, std::size_t count)
{
    const Vector4f centers[3] = {four.centerX, four.centerY, four.centerZ};
    const Vector4f extents[3] = {four.extentX, four.extentY, four.extentZ};
    return AnyAABB4OverlapsAABBs(centers, extents, boxes, count);
}
