#include "Runtime/Geometry/AABB.h"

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
            for (int lane = 0; lane < 4; ++lane)
                overlap[lane] &= std::fabs(centers[axis][lane] - c) <= extents[axis][lane] + e;
        }
        if (overlap[0] | overlap[1] | overlap[2] | overlap[3])
            return true;
    }
    return false;
}
