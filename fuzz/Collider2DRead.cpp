// Reads arbitrary bytes as a stored circle or polygon collider (the first
// byte: bit 0 the type tree, bit 1 with it the other byte order, bit 2 the
// polygon), runs the consistency check a load runs, and builds the solver
// shapes from what was read under a plain, a scaled and a degenerate
// transform (a polygon with automatic tiling through its tiled outline).
// Damaged radii, offsets, points and tiling states must be repaired or
// dropped, never handed to the solver as shapes it cannot hold.

#include <cmath>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "Modules/Physics2D/ColliderShapes.h"
#include "Modules/Physics2D/Public/Collider2D.h"
#include "Runtime/2D/Common/ColliderTiling.h"
#include "fuzz/StoredObjectRead.h"
#include "testing/ProgramEngine.h"

namespace
{
    void CheckPieces(const std::vector<b2::b2PolygonShape>& pieces)
    {
        for (const b2::b2PolygonShape& piece : pieces)
        {
            if (piece.m_count < 3 || piece.m_count > b2::b2_maxPolygonVertices)
                std::abort();
            for (int i = 0; i < piece.m_count; ++i)
                if (!std::isfinite(piece.m_vertices[i].x) || !std::isfinite(piece.m_vertices[i].y))
                    std::abort();
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartProgramEngine();
    if (size == 0)
        return 0;
    Matrix4x4f transforms[3];
    transforms[0].SetIdentity();
    transforms[1].SetIdentity();
    transforms[1].Get(0, 0) = 3.0f;
    transforms[1].Get(1, 1) = -0.5f;
    transforms[1].Get(0, 3) = 100.0f;
    transforms[2].SetIdentity();
    transforms[2].Get(1, 1) = 0.0f;

    if ((data[0] & 4) != 0)
    {
        PolygonCollider2D* polygon = CreateObjectOfType<PolygonCollider2D>();
        ReadStoredObject(*polygon, data, size);
        polygon->CheckConsistency();
        for (const Polygon2D::Path& path : polygon->GetPoints().GetPaths())
            for (const Vector2f& p : path)
                if (!std::isfinite(p.x) || !std::isfinite(p.y))
                    std::abort();
        // Very large outlines are refused by the reader's limits; a few
        // thousand points are as far as a shape build goes here.
        if (polygon->GetPoints().GetTotalPointCount() <= 4096)
        {
            // With automatic tiling on and a tiled or sliced state read, the
            // outline is the tiled one, as the collider builds it.
            // The tiled outline as the collider builds it, on this thread
            // (the job queue's own bookkeeping is tested elsewhere). Tile
            // counts stay small here: a state asking for thousands of tiles
            // is only slow, and the tiling's own limit covers it.
            const SpriteTilingProperty& tiling = polygon->GetSpriteTilingProperty();
            const float ratio = std::fabs(tiling.newSize.x * tiling.newSize.y) /
                                std::max(std::fabs(tiling.oldSize.x * tiling.oldSize.y), 1e-3f);
            Polygon2D outline(kMemTempAlloc);
            if (!polygon->IsTilingActive())
                outline = polygon->GetPoints();
            else if (ratio <= 64.0f)
            {
                Polygon2D tiled(kMemTempAlloc);
                BuildColliderTiledPaths(tiling, 3, polygon->GetPoints().GetPaths(), tiled, 0.0025f);
                Physics2D::MergeTiledOutline(tiled, outline);
            }
            for (const Matrix4x4f& m : transforms)
            {
                std::vector<b2::b2PolygonShape> pieces;
                Physics2D::BuildPolygonShapes(outline, polygon->GetOffset(), m, 0.01f, pieces);
                CheckPieces(pieces);
            }
        }
        DestroySingleObject(polygon);
        return 0;
    }
    CircleCollider2D* circle = CreateObjectOfType<CircleCollider2D>();
    ReadStoredObject(*circle, data, size);
    circle->CheckConsistency();
    if (!(circle->GetRadius() >= 0.0001f && circle->GetRadius() <= 1000000.0f) || !std::isfinite(circle->GetOffset().x) ||
        !std::isfinite(circle->GetOffset().y) || !(circle->GetDensity() >= 0.0f && circle->GetDensity() <= 1000000.0f))
        std::abort();
    for (const Matrix4x4f& m : transforms)
    {
        const b2::b2CircleShape shape = Physics2D::BuildCircleShape(circle->GetOffset(), circle->GetRadius(), m, Vector3f(m.Get(0, 0), m.Get(1, 1), 1));
        if (!(shape.m_radius >= 0.0001f && shape.m_radius <= 1000000.0f))
            std::abort();
    }
    DestroySingleObject(circle);
    return 0;
}
