#pragma once

#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

#include <cstddef>

// Axis-aligned box: centre and half size per axis.
struct AABB
{
    Vector3f m_Center;
    Vector3f m_Extent;

    AABB() = default;
    AABB(const Vector3f& center, const Vector3f& extent) : m_Center(center), m_Extent(extent) {}

    Vector3f GetMin() const { return m_Center - m_Extent; }
    Vector3f GetMax() const { return m_Center + m_Extent; }
};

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
