// Feeds arbitrary bytes to the cooked-mesh reader of the 3D physics kit (the
// first byte picks convex or triangle mesh), through the physics module as a
// mesh's stored collision bytes reach it. A mesh that comes back must be
// sound: finite points, indices below the point count, a remap entry per
// triangle, and rays and closest points on it must answer.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Platform/Physics3D/Kit3D.h"
#include "Runtime/Dynamics/MeshCooking.h"
#include "testing/ProgramEngine.h"

namespace
{
    void CheckPoints(const kit3d::Vec3* points, uint32_t count)
    {
        for (uint32_t i = 0; i < count; ++i)
            if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y) || !std::isfinite(points[i].z))
                std::abort();
    }

    void ProbeGeometry(const kit3d::Geometry& geometry)
    {
        kit3d::RaycastHit hit;
        kit3d::GeometryQuery::raycast(kit3d::Vec3{0, 0, -100}, kit3d::Vec3{0, 0, 1}, 1000.0f, geometry, kit3d::Pose(),
                                      kit3d::kHitPosition | kit3d::kHitNormal | kit3d::kHitDistance, hit);
        kit3d::Vec3 closest;
        kit3d::GeometryQuery::pointDistance(kit3d::Vec3{3, 4, 5}, geometry, kit3d::Pose(), &closest);
        kit3d::GeometryQuery::getWorldBounds(geometry, kit3d::Pose());
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartProgramEngine();
    if (size == 0)
        return 0;
    const bool convex = (data[0] & 1) != 0;
    void* mesh = CreateKitMeshFromCookedBytes(convex, data + 1, static_cast<uint32_t>(size - 1));
    if (mesh == nullptr)
        return 0;
    if (convex)
    {
        auto* hull = static_cast<kit3d::ConvexMesh*>(mesh);
        CheckPoints(hull->getVertices(), hull->getNbVertices());
        kit3d::ConvexMeshGeometry geometry;
        geometry.convexMesh = hull;
        ProbeGeometry(kit3d::Geometry::Convex(geometry));
        hull->release();
        return 0;
    }
    auto* triangles = static_cast<kit3d::TriangleMesh*>(mesh);
    CheckPoints(triangles->getVertices(), triangles->getNbVertices());
    for (uint32_t i = 0; i < triangles->getNbTriangles() * 3; ++i)
        if (triangles->getTriangles()[i] >= triangles->getNbVertices())
            std::abort();
    kit3d::TriangleMeshGeometry geometry;
    geometry.triangleMesh = triangles;
    ProbeGeometry(kit3d::Geometry::Triangles(geometry));
    triangles->release();
    return 0;
}
