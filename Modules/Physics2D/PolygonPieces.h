#pragma once

// Convex pieces of a triangulated region: triangles that share an edge are
// merged while the merged polygon stays convex and within the vertex limit,
// so a region becomes few solver polygons instead of one per triangle.

#include <cstddef>
#include <vector>

#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/DynamicArray.h"

namespace Physics2D
{
    // triangles: three corners per triangle, as the tessellator gives them
    // (neighbours share their corners exactly). Each piece comes out
    // counter-clockwise with 3 to maxVertices corners; triangles without
    // area are left out.
    std::vector<std::vector<Vector2f>> MergeIntoConvexPieces(const dynamic_array<Vector2f>& triangles, size_t maxVertices);
}
