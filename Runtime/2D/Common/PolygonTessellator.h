#pragma once

// Triangulation of polygon contours. Under the non-zero winding rule (the
// sprite outlines') holes wound against their outer contour stay empty and
// overlapping outer contours merge; under the odd rule (the polygon
// colliders') overlapping contours cancel by parity, so a contour inside
// another is a hole whichever way it winds. Contours in, a triangle list
// (three points per triangle) or failure out; needs no graphics context.

#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/DynamicArray.h"

class PolygonTessellator
{
public:
    enum class WindingRule
    {
        kNonZero,
        kOdd,
    };

    explicit PolygonTessellator(WindingRule rule = WindingRule::kNonZero);
    ~PolygonTessellator();
    PolygonTessellator(const PolygonTessellator&) = delete;
    PolygonTessellator& operator=(const PolygonTessellator&) = delete;

    void AddContour(const Vector2f* points, size_t count);
    // Fills triangles (corner positions, three per triangle); false on failure
    // (then triangles is empty).
    bool Tessellate(dynamic_array<Vector2f>& triangles);

private:
    WindingRule m_Rule;
    dynamic_array<dynamic_array<Vector2f>> m_Contours;
};
