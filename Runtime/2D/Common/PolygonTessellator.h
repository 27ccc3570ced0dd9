#pragma once

// Triangulation of polygon contours under the non-zero winding rule: holes
// wound against their outer contour stay empty, overlapping outer contours
// merge. Contours in, a triangle list (three points per triangle) or failure
// out; needs no graphics context.

#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/DynamicArray.h"

class PolygonTessellator
{
public:
    PolygonTessellator();
    ~PolygonTessellator();
    PolygonTessellator(const PolygonTessellator&) = delete;
    PolygonTessellator& operator=(const PolygonTessellator&) = delete;

    void AddContour(const Vector2f* points, size_t count);
    // Fills triangles (corner positions, three per triangle); false on failure
    // (then triangles is empty).
    bool Tessellate(dynamic_array<Vector2f>& triangles);

private:
    dynamic_array<dynamic_array<Vector2f>> m_Contours;
};
