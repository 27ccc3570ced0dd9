#pragma once

// How the circle and polygon colliders turn their stored outline into solver
// shapes in the body's space. The components call these with their offset,
// the local-to-body transform (which carries the object's scale) and the
// polygon skin radius; degenerate outlines never fail loudly: paths and
// pieces that cannot make a valid shape are dropped one by one.

#include <vector>

#include "Modules/Physics2D/solver/b2Shapes.h"
#include "Runtime/2D/Common/Polygon2D.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

namespace Physics2D
{
    // The centre is the offset through the transform; the radius is scaled by
    // the larger of |x| and |y| of the lossy scale and kept in 0.0001 .. 1000000.
    b2::b2CircleShape BuildCircleShape(const Vector2f& offset, float radius, const Matrix4x4f& localToBody, const Vector3f& lossyScale);

    // The solver's test of a convex piece: 3 to 8 points, at least 3 left
    // once points within 0.0025 of an earlier one are dropped, a hull of at
    // least 3 points with no edge shorter than float rounding, and a finite
    // area above float epsilon.
    bool PassesSolverPolygonTest(const b2::b2Vec2* points, int count);

    // The polygon outline as convex pieces: nothing when the first path has
    // fewer than 3 points; each path moved by the offset and mapped into the
    // body (a path with a point that is not finite or lies beyond 1000000 is
    // dropped, tiny coordinates snap to 0, points within 0.0025 of the last
    // kept one go, paths left under 3 points go), the kept paths tessellated
    // under the odd rule (a path inside another is a hole) into pieces of at
    // most 8 corners, and each piece that passes the solver's test becomes a
    // polygon with the skin radius. True when at least one shape was added.
    bool BuildPolygonShapes(const Polygon2D& outline, const Vector2f& offset, const Matrix4x4f& localToBody, float skinRadius,
                            std::vector<b2::b2PolygonShape>& shapes);

    // The tiled outline's pieces overlap along the slice lines: their union
    // (non-zero rule, in fixed point of 1e-7 units, cleaned of points closer
    // than 1.415 units) is the outline. A path with a point beyond the fixed
    // point's reach is left out.
    void MergeTiledOutline(const Polygon2D& tiled, Polygon2D& merged);
}
