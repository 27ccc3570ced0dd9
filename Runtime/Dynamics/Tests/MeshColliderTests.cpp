/*
 * Checks how a source mesh becomes physics-kit geometry: vertices are extracted and welded, cooked
 * to bytes or kit meshes, and then held by a collider's shape in the scene. The fixture hands out
 * tracked meshes and configured colliders. Tests then look at the shape, at whether its kit mesh
 * is shared or private, at the cooked data, or at the captured log. Sharing is judged by comparing
 * kit mesh pointers. Colliders refer to meshes, and both may hold kit objects, so the order in
 * which they are destroyed matters.
 */
#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/MeshCooking.h"
#include "Runtime/Dynamics/PhysicsKitGlue.h"
#include "Runtime/Dynamics/PhysicsQuery.h"
#include "Runtime/Dynamics/Tests/PhysicsWorldTestSupport.h"
#include "Runtime/File/FileFunctions.h"
#include "Runtime/File/PlayerData.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/serialize/ObjectSerialize.h"
#include "Runtime/serialize/SerializeUtility.h"
#include "Runtime/serialize/TypeTree.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"
#include "testing/FuzzSeedFile.h"

#include <cstdlib>

namespace MeshColliderTestsFile
{
// A unit cube centred on the origin: indices 0 to 3 lie on z = -0.5 and 4 to 7 on z = 0.5. Faces
// sit 0.5 from the centre, which the expected hit distances and closest points below rely on.
const Vector3f kCubePoints[8] = {{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, -0.5f}, {-0.5f, 0.5f, -0.5f},
                                 {-0.5f, -0.5f, 0.5f},  {0.5f, -0.5f, 0.5f},  {0.5f, 0.5f, 0.5f},  {-0.5f, 0.5f, 0.5f}};
// Two triangles per face, wound so that (b - a) x (c - a) points out of the cube. For 0, 2, 1 that
// is (1, 1, 0) x (1, 0, 0) = (0, 0, -1), outward on the z = -0.5 face. Reordering indices would
// turn a face inside out for raycasts.
const uint32_t kCubeTriangles[36] = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                                     3, 6, 2, 3, 7, 6, 1, 2, 6, 1, 6, 5, 0, 4, 7, 0, 7, 3};

class MeshColliderTest : public PhysicsWorldTest
{
protected:
    void TearDown() override
    {
        // Colliders let go of their meshes before the meshes and the kit go.
        for (auto it = objects.rbegin(); it != objects.rend(); ++it)
            DestroyObjectHighLevel(*it, true);
        // Both lists are emptied once their entries are destroyed, so no dangling pointer is left
        // for the base teardown or a later pass.
        objects.clear();
        for (Mesh* mesh : meshes)
            DestroySingleObject(mesh);
        meshes.clear();
        PhysicsWorldTest::TearDown();
    }

    // Records the mesh in the fixture's list, which owns it until TearDown. A test that destroys
    // such a mesh itself must also take it out of the list, or it would be destroyed twice.
    Mesh* MakeMesh(const char* name, const Vector3f* points, uint32_t pointCount, const uint32_t* triangles, uint32_t indexCount)
    {
        Mesh* mesh = CreateObjectOfType<Mesh>();
        meshes.push_back(mesh);
        mesh->SetName(name);
        mesh->SetVertices(points, pointCount);
        // An index count of 0 leaves the mesh without triangles, so callers may pass null for
        // them. The empty-mesh cases depend on this.
        if (indexCount > 0)
            mesh->SetIndices(triangles, indexCount, 0, kMeshTopologyTriangles, 0, 0);
        return mesh;
    }
    Mesh* Cube(const char* name = "Cube") { return MakeMesh(name, kCubePoints, 8, kCubeTriangles, 36); }
    MeshCollider* ColliderOn(GameObject* go, Mesh* mesh, bool convex, int32_t options = kCookingOptionsDefault)
    {
        // Options and convexity go in before the mesh, so the first shape built from the mesh
        // already has its final settings. The other order could cook once with the defaults and
        // again for each change. A null mesh becomes instance ID 0.
        MeshCollider* collider = Add<MeshCollider>(go);
        collider->SetCookingOptions(options);
        collider->SetConvex(convex);
        collider->SetSharedMesh(mesh != nullptr ? mesh->GetInstanceID() : 0);
        return collider;
    }
    // Gives the kit mesh as an untyped pointer, for identity checks only. The collider must have a
    // shape, and any geometry that is not convex is taken to be a triangle mesh.
    static const void* KitMeshOf(const Collider& collider)
    {
        const kit3d::Geometry& g = collider.GetShape()->getGeometry();
        return g.type == kit3d::GeometryType::kConvexMesh ? static_cast<const void*>(g.convex.convexMesh)
                                                         : static_cast<const void*>(g.triangles.triangleMesh);
    }

    std::vector<Mesh*> meshes;
};

TEST_F(MeshColliderTest, ExtractionWeldsUnlessAskedNotTo)
{
    // The first two points coincide, so welding leaves two vertices and the triangle collapses to
    // a line.
    const Vector3f points[3] = {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}};
    const uint32_t triangle[3] = {0, 1, 2};
    Mesh* mesh = MakeMesh("Sliver", points, 3, triangle, 3);
    dynamic_array<Vector3f> vertices(kMemTempAlloc);
    dynamic_array<uint32_t> triangles(kMemTempAlloc);
    dynamic_array<int32_t> remap(kMemTempAlloc);
    ASSERT_TRUE(ExtractCollisionMeshData(*mesh, vertices, triangles, remap, false));
    EXPECT_EQ(vertices.size(), 2u);
    // The remap has one entry per source vertex and gives its welded index: source 0 and 1 both go
    // to 0, and source 2 goes to 1. Passing triangle 0, 1, 2 through it gives 0, 0, 1. Extraction
    // keeps this degenerate triangle; dropping it is left to the cooking step.
    EXPECT_EQ(std::vector<int32_t>(remap.begin(), remap.end()), (std::vector<int32_t>{0, 0, 1}));
    EXPECT_EQ(std::vector<uint32_t>(triangles.begin(), triangles.end()), (std::vector<uint32_t>{0, 0, 1}));
    ASSERT_TRUE(ExtractCollisionMeshData(*mesh, vertices, triangles, remap, true));
    EXPECT_EQ(vertices.size(), 3u);

    // Skip weld without cleaning: the duplicates reach the kit unchanged.
    auto* kept = static_cast<kit3d::TriangleMesh*>(CreateKitMeshWithOptions(*mesh, false, kCookingOptionSkipWeld, Matrix4x4f::identity, 0));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->getNbVertices(), 3u);
    EXPECT_EQ(kept->getNbTriangles(), 1u);
    kept->release();
    // Welded and cleaned, the sliver has no triangle left.
    EXPECT_EQ(CreateKitMeshWithOptions(*mesh, false, kCookingOptionsDefault, Matrix4x4f::identity, 0), nullptr);
    // The cooking object is shared, so preprocess flags set for one cook must not leak into the
    // next.
    EXPECT_EQ(GetKitCooking()->getParams().meshPreprocessParams, 0u) << "the parameters come back after each cook";

    Mesh* empty = MakeMesh("Empty", nullptr, 0, nullptr, 0);
    EXPECT_FALSE(ExtractCollisionMeshData(*empty, vertices, triangles, remap, false));
}

TEST_F(MeshColliderTest, ConvexCookFailuresNameTheMesh)
{
    // Points on a sphere: a hull of far more than 255 faces.
    std::vector<Vector3f> sphere;
    // Spreads the points in a spiral from top to bottom. The half step keeps them off the poles: y
    // runs from 0.9975 to -0.9975, so r stays above zero and no two points coincide. If each hull
    // face is a triangle, 400 points give 2 * 400 - 4 = 796 faces.
    for (int i = 0; i < 400; ++i)
    {
        const float y = 1.0f - 2.0f * (static_cast<float>(i) + 0.5f) / 400.0f;
        const float r = std::sqrt(1.0f - y * y);
        const float a = 2.3999632f * static_cast<float>(i);
        sphere.push_back(Vector3f(r * std::cos(a), y, r * std::sin(a)));
    }
    const uint32_t triangle[3] = {0, 1, 2};
    Mesh* ball = MakeMesh("Ball", sphere.data(), static_cast<uint32_t>(sphere.size()), triangle, 3);
    // Four points in the plane z = 0 enclose no volume, so no starting tetrahedron can be found
    // for a hull.
    const Vector3f flat[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    Mesh* tile = MakeMesh("Tile", flat, 4, triangle, 3);
    PhysicsLog log;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    CookMeshToBytes(*ball, true, bytes);
    // A failed cook is reported through empty output as well as the log, so callers can test the
    // byte array.
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(log.Count("Failed to create Convex Mesh from source mesh \"Ball\". Reached the maximum polygons limit (256). "
                        "Consider simplifying your mesh."),
              1u);
    CookMeshToBytes(*tile, true, bytes);
    EXPECT_EQ(log.Count("Failed to create Convex Mesh from source mesh \"Tile\". Couldn't pick 4 vertices that don't form a "
                        "single zero-area triangle."),
              1u);
    // Read after two failed cooks: the error path, too, must leave this target in the shared
    // cooking parameters.
    EXPECT_EQ(GetKitCooking()->getParams().runtimeTarget, 1u);
}

TEST_F(MeshColliderTest, CookedBytesReadBackAsTheSameMeshAndEmptyMeshesCookNothing)
{
    Mesh* cube = Cube();
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    CookMeshToBytes(*cube, false, bytes);
    ASSERT_FALSE(bytes.empty());
    auto* mesh = static_cast<kit3d::TriangleMesh*>(CreateKitMeshFromCookedBytes(false, bytes.data(), static_cast<uint32_t>(bytes.size())));
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->getNbTriangles(), 12u);
    EXPECT_EQ(mesh->getNbVertices(), 8u);
    mesh->release();
    // The caller states which kind of mesh the bytes hold. Triangle mesh bytes read as convex give
    // null rather than a mesh of the wrong type, which matters because the result is an untyped
    // pointer that callers cast.
    EXPECT_EQ(CreateKitMeshFromCookedBytes(true, bytes.data(), static_cast<uint32_t>(bytes.size())), nullptr);
    CookMeshToBytes(*cube, true, bytes);
    auto* hull = static_cast<kit3d::ConvexMesh*>(CreateKitMeshFromCookedBytes(true, bytes.data(), static_cast<uint32_t>(bytes.size())));
    ASSERT_NE(hull, nullptr);
    // A hull joins coplanar triangles into one polygon, so the cube's 12 triangles become 6 quads.
    EXPECT_EQ(hull->getNbPolygons(), 6u);
    hull->release();

    // The array is sure to hold something before the call, so finding it empty afterwards shows
    // that cooking clears old content even when there is nothing to cook.
    bytes.push_back(1);
    CookMeshToBytes(*MakeMesh("Empty", nullptr, 0, nullptr, 0), false, bytes);
    EXPECT_TRUE(bytes.empty());
    // Freeing nothing does nothing.
    GetIPhysics()->FreeCookedBytes(nullptr);
}

TEST_F(MeshColliderTest, AStreamWrittenPastItsCapacityGrowsAndKeepsItsBytes)
{
    // With a null buffer and a capacity, the stream owns storage that can grow; the reader below
    // wraps the caller's bytes instead.
    MemoryStream stream(nullptr, 8, kMemPhysics);
    const char first[6] = "abcde";
    stream.write(first, 6);
    EXPECT_EQ(stream.GetCapacity(), 8u);
    // Brings the length to 12, past the capacity of 8. Growth here is 4096 bytes, giving 4104. The
    // next write needs 5012 bytes and grows the stream by 10000, twice the size of that write,
    // giving 14104.
    stream.write(first, 6);
    EXPECT_EQ(stream.GetCapacity(), 8u + 4096u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(stream.GetData()), 5), "abcde");
    std::vector<char> big(5000, 'x');
    stream.write(big.data(), 5000);
    EXPECT_EQ(stream.GetCapacity(), 8u + 4096u + 10000u);
    EXPECT_EQ(stream.GetLength(), 5012u);
    // Each short write is six bytes, counting the terminator, so index 6 is where the second one
    // starts. It must survive both reallocations.
    EXPECT_EQ(stream.GetData()[6], 'a');

    char source[4] = {1, 2, 3, 4};
    MemoryStream reader(source, 4, kMemPhysics);
    char out[8] = {};
    // Asking for more than is left gives a short read, here 4 of 8 bytes, and a read at the end
    // gives 0. Callers must go by the returned count.
    EXPECT_EQ(reader.read(out, 8), 4u);
    EXPECT_EQ(out[3], 4);
    EXPECT_EQ(reader.read(out, 8), 0u);
    EXPECT_EQ(reader.write(out, 1), 0u) << "caller bytes are not written";
}

TEST_F(MeshColliderTest, ASharedConvexMeshIsTriedAgainAfterAFailedCook)
{
    const Vector3f flat[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    const uint32_t triangle[3] = {0, 1, 2};
    Mesh* mesh = MakeMesh("Flat", flat, 4, triangle, 3);
    // The flat points cannot form a hull. This failure must not stick to the mesh as a final
    // answer, or the retry below would also give null.
    EXPECT_EQ(GetSharedConvexMesh(*mesh), nullptr);
    // Only the vertices are replaced; the single triangle 0, 1, 2 stays. A hull still comes out
    // because it is built from the points, not from the triangles.
    mesh->SetVertices(kCubePoints, 8);
    kit3d::ConvexMesh* hull = GetSharedConvexMesh(*mesh);
    ASSERT_NE(hull, nullptr);
    // Once a cook succeeds, the mesh keeps the hull, and later calls hand out the same pointer.
    EXPECT_EQ(GetSharedConvexMesh(*mesh), hull);
}

TEST_F(MeshColliderTest, ALoadedMeshBakesTheKitMeshesItsUsageFlagsAskFor)
{
    const struct
    {
        int32_t flags;
        bool triangles, convex;
    } cases[] = {{0, false, false},
                 {Mesh::kMeshUsageBakeTriangles, true, false},
                 {Mesh::kMeshUsageBakeConvex, false, true},
                 {Mesh::kMeshUsageBakeTriangles | Mesh::kMeshUsageBakeConvex, true, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.flags);
        Mesh* cube = Cube();
        // The flags must be set before AwakeAfterLoad, since that call reads them and does the
        // baking.
        cube->SetMeshUsageFlags(c.flags);
        cube->AwakeAfterLoad(0);
        const CollisionMeshData& data = cube->GetCollisionMeshData();
        EXPECT_EQ(data.triangleMesh != nullptr, c.triangles);
        EXPECT_EQ(data.convexMesh != nullptr, c.convex);
        if (c.triangles)
        {
            EXPECT_EQ(GetSharedTriangleMesh(*cube), data.triangleMesh) << "a collider later shares the baked mesh";
        }
    }
}

// A mesh whose vertex bytes stream from a resource file keeps none of them
// after its upload: the kit meshes its usage flags ask for are cooked from
// the loaded bytes on the upload's worker.
TEST_F(MeshColliderTest, AStreamedMeshBakesFromTheBytesOfItsUpload)
{
    // The device reads the streamed bytes in for the upload.
    RecordingGfxDevice device;
    // Keeps the device that was in place, so it can be put back at the end of the test.
    GfxDevice* previousDevice = SetGfxDevice(&device);
    Mesh* cube = Cube();
    const VertexData& stored = cube->GetVertexData();
    const uint32_t size = uint32_t(stored.GetDataSize());
    const core::string folder = GetApplicationDataPath();
    CreateDirectoryRecursive(folder);
    ASSERT_TRUE(WriteBytesToFile(stored.GetDataPtr(), size, AppendPathName(folder, "collider-streaming.resS")));
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    // Taken while the cube still has its vertex bytes. Each pass reads a new mesh from this copy
    // and then moves its vertices to the streamed file.
    WriteObjectToVector(*cube, bytes);
    // The pass with flags 0 is the control: the same upload takes place, but no kit mesh may
    // appear.
    for (const int32_t flags : {Mesh::kMeshUsageBakeTriangles | Mesh::kMeshUsageBakeConvex, 0})
    {
        SCOPED_TRACE(flags);
        Mesh* mesh = CreateObjectOfType<Mesh>();
        meshes.push_back(mesh);
        ASSERT_TRUE(ReadObjectFromVector(*mesh, bytes));
        mesh->SetMeshUsageFlags(flags);
        // Drops the vertex bytes that came with the object, so the file is the sole source. A bake
        // that yields 12 triangles must therefore have used the streamed data.
        mesh->GetGeometryForWriting().vertexData.FreeData();
        mesh->GetStreamData().path = "collider-streaming.resS";
        mesh->GetStreamData().offset = 0;
        mesh->GetStreamData().size = size;
        mesh->SetIsReadable(false);
        // Starts the asynchronous upload, so the stream path, offset, size and flags must be
        // complete by now. AwakeAfterLoad then follows, after which the baked meshes are expected
        // to be in place.
        mesh->PostLoadAssetWork();
        ASSERT_NE(mesh->GetAsyncUpload(), nullptr);
        mesh->AwakeAfterLoad(0);
        EXPECT_EQ(mesh->GetVertexData().GetDataPtr(), nullptr) << "the upload leaves no bytes on the mesh";
        const CollisionMeshData& data = mesh->GetCollisionMeshData();
        EXPECT_EQ(data.convexMesh != nullptr, flags != 0);
        ASSERT_EQ(data.triangleMesh != nullptr, flags != 0);
        if (flags != 0)
        {
            EXPECT_EQ(static_cast<kit3d::TriangleMesh*>(data.triangleMesh)->getNbTriangles(), 12u);
            EXPECT_EQ(GetSharedTriangleMesh(*mesh), data.triangleMesh) << "a collider shares the baked mesh";
        }
    }
    DeleteFileOrDirectory(AppendPathName(folder, "collider-streaming.resS").c_str(), false);
    SetGfxDevice(previousDevice);
}

TEST_F(MeshColliderTest, CollidersOfOneMeshShareItsKitMeshUnlessTheirOptionsDiffer)
{
    Mesh* cube = Cube();
    MeshCollider* a = ColliderOn(MakeObject("A"), cube, true);
    GameObject* scaled = MakeObject("B", nullptr, Vector3f(5, 0, 0));
    // The scale is set before the collider is added, so the first shape is already built with it.
    TransformOf(scaled).SetLocalScale(Vector3f(2, 2, 2));
    MeshCollider* b = ColliderOn(scaled, cube, true);
    MeshCollider* c = ColliderOn(MakeObject("C", nullptr, Vector3f(10, 0, 0)), cube, true, 0);
    ASSERT_NE(a->GetShape(), nullptr);
    ASSERT_NE(b->GetShape(), nullptr);
    ASSERT_NE(c->GetShape(), nullptr);
    EXPECT_TRUE(a->UsesSharedKitMesh());
    EXPECT_TRUE(b->UsesSharedKitMesh());
    EXPECT_EQ(KitMeshOf(*a), KitMeshOf(*b));
    // Scale is held in the shape's geometry rather than in the cooked vertices. That is why a
    // collider at scale 2 can use the same kit mesh as one at scale 1.
    EXPECT_EQ(b->GetShape()->getGeometry().convex.scale.scale.x, 2.0f);
    EXPECT_FALSE(c->UsesSharedKitMesh());
    // Cooking options change the cooked result, so a collider with other options than the default
    // gets its own mesh, which it then holds as its private one.
    EXPECT_NE(KitMeshOf(*c), KitMeshOf(*a));
    EXPECT_EQ(c->GetPrivateKitMesh(), KitMeshOf(*c));
}

TEST_F(MeshColliderTest, NegativeScaleBakesAPrivateMeshAndFlippedTrianglesStillFaceOut)
{
    Mesh* cube = Cube();
    GameObject* mirrored = MakeObject("Mirror");
    TransformOf(mirrored).SetLocalScale(Vector3f(-1, 1, 1));
    MeshCollider* convex = ColliderOn(mirrored, cube, true);
    ASSERT_NE(convex->GetShape(), nullptr);
    EXPECT_FALSE(convex->UsesSharedKitMesh());
    // The mirroring is baked into the private mesh's vertices, so the geometry's scale is back to
    // 1. Leaving -1 here would mirror the hull twice.
    EXPECT_EQ(convex->GetShape()->getGeometry().convex.scale.scale.x, 1.0f);

    GameObject* floor = MakeObject("Floor", nullptr, Vector3f(0, 0, 10));
    // Negating one axis reverses the winding of each triangle. Unless the cook flips them back,
    // the outside of the box would count as its back faces.
    TransformOf(floor).SetLocalScale(Vector3f(-2, 1, 1));
    MeshCollider* concave = ColliderOn(floor, cube, false, 0);
    ASSERT_NE(concave->GetShape(), nullptr);
    EXPECT_FALSE(concave->UsesSharedKitMesh());
    RaycastHit hit;
    // The floor is centred at z = 10 and is not scaled along z, so its near face is at 9.5, which
    // is 4.5 from the ray's start at z = 5. The mirrored hull ends at z = 0.5, behind the ray.
    ASSERT_TRUE(PhysicsQuery::Raycast(manager->GetDefaultPhysicsSceneHandle(), Ray(Vector3f(0, 0, 5), Vector3f(0, 0, 1)), hit, -1, 0, 100));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-5f) << "the outside face of the mirrored box is its front";
    EXPECT_GE(hit.faceIndex, 0);
}

TEST_F(MeshColliderTest, ARayThroughATriangleMeshReportsTheSourceTriangle)
{
    // A degenerate first triangle that cleaning drops: the hit's face index
    // still names the source triangle.
    const Vector3f points[4] = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}};
    const uint32_t triangles[9] = {0, 0, 1, 0, 1, 2, 0, 2, 3};
    Mesh* quad = MakeMesh("Quad", points, 4, triangles, 9);
    MeshCollider* collider = ColliderOn(MakeObject("Quad"), quad, false);
    ASSERT_NE(collider->GetShape(), nullptr);
    RaycastHit hit;
    // At x = 0.8, y = 0.2 the ray passes below the diagonal y = x, so it hits triangle 0, 2, 3.
    // That is source index 2, but index 1 once the degenerate triangle is dropped. The hit must be
    // mapped back through the cook's remapping.
    ASSERT_TRUE(PhysicsQuery::Raycast(manager->GetDefaultPhysicsSceneHandle(), Ray(Vector3f(0.8f, 0.2f, -5), Vector3f(0, 0, 1)), hit, -1, 0,
                                      100));
    EXPECT_EQ(hit.faceIndex, 2);
    EXPECT_EQ(hit.collider, collider->GetInstanceID());
    EXPECT_GT(hit.u + hit.v, 0.0f);
}

TEST_F(MeshColliderTest, AConcaveColliderNeedsAKinematicBody)
{
    Mesh* cube = Cube();
    GameObject* go = MakeObject("Concave");
    Rigidbody* body = Add<Rigidbody>(go);
    // Made kinematic before the collider is added; a moving body would refuse the concave shape
    // from the start.
    body->SetIsKinematic(true);
    MeshCollider* collider = ColliderOn(go, cube, false);
    ASSERT_NE(collider->GetShape(), nullptr);
    EXPECT_EQ(collider->GetAttachedRigidbody(), body);

    body->SetIsKinematic(false);
    // The change on the body reaches its colliders at once: the shape goes, and a warning is
    // queued on the collider. Nothing is logged until the next step.
    EXPECT_EQ(collider->GetShape(), nullptr);
    ASSERT_TRUE(collider->GetConcaveWarning().linked);
    EXPECT_EQ(std::string(collider->GetConcaveWarning().message),
              "Non-convex MeshCollider with non-kinematic Rigidbody is no longer supported since Vezoz 5.\nIf you want to use a "
              "non-convex mesh either make the Rigidbody kinematic or remove the Rigidbody component.");
    PhysicsLog log;
    Step();
    bool logged = false;
    for (const PhysicsLogLine& line : log.Lines())
        logged = logged || line.message.find("Mesh name \"Cube\"") != std::string::npos;
    EXPECT_TRUE(logged) << "the step logs it with the mesh's details";

    body->SetIsKinematic(true);
    EXPECT_NE(collider->GetShape(), nullptr) << "a kinematic body takes it again";
    // Getting a valid shape again also takes the queued warning off the list, so a later step does
    // not report a problem that is gone.
    EXPECT_FALSE(collider->GetConcaveWarning().linked);
}

TEST_F(MeshColliderTest, ConcaveTriggersAreRefused)
{
    Mesh* cube = Cube();
    MeshCollider* collider = ColliderOn(MakeObject("Solid"), cube, false);
    PhysicsLog log;
    collider->SetIsTrigger(true);
    // Repeated on purpose: each refused call logs, so the count is 2, and the flag stays off while
    // the solid shape remains.
    collider->SetIsTrigger(true);
    EXPECT_EQ(log.Count("Triggers on concave MeshColliders are not supported"), 2u);
    EXPECT_FALSE(collider->GetIsTrigger());
    ASSERT_NE(collider->GetShape(), nullptr);

    MeshCollider* trigger = ColliderOn(MakeObject("Trigger"), cube, true);
    trigger->SetIsTrigger(true);
    ASSERT_TRUE(trigger->GetIsTrigger());
    // The same rule from the other side: a trigger that is already set keeps the collider convex,
    // whichever setter is called second.
    trigger->SetConvex(false);
    EXPECT_TRUE(trigger->GetConvex()) << "turning a trigger concave is refused";
    EXPECT_EQ(log.Count("Triggers on concave MeshColliders are not supported"), 3u);
}

TEST_F(MeshColliderTest, AChangedMeshRebuildsOnlyWhenItChanged)
{
    Mesh* cube = Cube();
    MeshCollider* collider = ColliderOn(MakeObject("Follower"), cube, true);
    const kit3d::Shape* before = collider->GetShape();
    ASSERT_NE(before, nullptr);
    collider->SetSharedMesh(cube->GetInstanceID());
    EXPECT_EQ(collider->GetShape(), before) << "nothing changed";
    // Writing vertices marks the collider dirty even though the values are the same; the contents
    // are not compared. Setting the same mesh again then rebuilds, while the earlier call with a
    // clean collider kept its shape.
    cube->SetVertices(kCubePoints, 8);
    EXPECT_TRUE(collider->IsDirty());
    collider->SetSharedMesh(cube->GetInstanceID());
    EXPECT_NE(collider->GetShape(), nullptr);
    EXPECT_FALSE(collider->IsDirty());
    EXPECT_FALSE(collider->UsesSharedKitMesh()) << "a modified mesh cooks privately";

    DestroySingleObject(cube);
    // The list held just this mesh, now destroyed, so it is emptied to keep TearDown from
    // destroying it again.
    meshes.clear();
    EXPECT_EQ(collider->GetShape(), nullptr) << "the mesh's delete message releases the shape";
}

TEST_F(MeshColliderTest, EmptyOrUnreadableMeshesGiveNoShape)
{
    PhysicsLog log;
    Mesh* empty = MakeMesh("Empty", nullptr, 0, nullptr, 0);
    MeshCollider* none = ColliderOn(MakeObject("None"), empty, true);
    EXPECT_EQ(none->GetShape(), nullptr);
    // An empty mesh is an ordinary state, not an error, so it gives no shape and no message.
    EXPECT_TRUE(log.Lines().empty());

    Mesh* locked = Cube("Locked");
    locked->SetIsReadable(false);
    GameObject* parent = MakeObject("Stretched");
    TransformOf(parent).SetLocalScale(Vector3f(3, 1, 1));
    GameObject* child = MakeObject("Turned", parent);
    // A turn of 45 degrees about z, as sin(22.5) = 0.3827 and cos(22.5) = 0.9239. Under a parent
    // stretched to 3 along x, it shears the child. Shear has to be baked into the vertices, which
    // a mesh that is not readable does not allow.
    TransformOf(child).SetLocalRotation(Quaternionf(0, 0, 0.38268343f, 0.92387953f));
    MeshCollider* sheared = ColliderOn(child, locked, true);
    EXPECT_EQ(sheared->GetShape(), nullptr);
    EXPECT_EQ(log.Count("This MeshCollider (GameObject: 'Turned' Mesh: 'Locked') requires the mesh to be marked as readable in "
                        "order to be usable with the given transform."),
              1u);
}

TEST_F(MeshColliderTest, AScaleWithAZeroAxisKeepsTheOldGeometry)
{
    Mesh* cube = Cube();
    GameObject* go = MakeObject("Squashed");
    MeshCollider* collider = ColliderOn(go, cube, true, 0);
    ASSERT_NE(collider->GetShape(), nullptr);
    const void* before = KitMeshOf(*collider);
    PhysicsLog log;
    TransformOf(go).SetLocalScale(Vector3f(1, 0, 1));
    collider->ScaleChanged();
    EXPECT_GE(log.Count("Setting scale failed, ignoring request. Please check all scaling axes are non-zero."), 1u);
    // The refused scale leaves the old kit mesh in use, so the collider goes on colliding with its
    // last valid size.
    EXPECT_EQ(KitMeshOf(*collider), before);
}

TEST_F(MeshColliderTest, ClosestPointWorksOnConvexMeshesOnly)
{
    Mesh* cube = Cube();
    MeshCollider* convex = ColliderOn(MakeObject("Hull"), cube, true);
    // A point inside the hull is its own closest point; one outside, at x = 3, lands on the face
    // at x = 0.5.
    ExpectVectorNear(convex->ClosestPoint(Vector3f(0.1f, 0.2f, 0)), Vector3f(0.1f, 0.2f, 0));
    ExpectVectorNear(convex->ClosestPoint(Vector3f(3, 0, 0)), Vector3f(0.5f, 0, 0));
    MeshCollider* concave = ColliderOn(MakeObject("Shell", nullptr, Vector3f(5, 0, 0)), cube, false);
    PhysicsLog log;
    // The concave case gives the query point back unchanged together with an error, so the result
    // alone cannot tell a caller that the query failed.
    ExpectVectorNear(concave->ClosestPoint(Vector3f(9, 0, 0)), Vector3f(9, 0, 0));
    EXPECT_EQ(log.Count("Physics.ClosestPoint can only be used with a BoxCollider, SphereCollider, CapsuleCollider and a convex "
                        "MeshCollider."),
              1u);
}

TEST_F(MeshColliderTest, TheStoredFormRoundTripsThroughBothReaders)
{
    // Made directly, not through the fixture, so it is not in a tracked list and the test destroys
    // it at the end.
    MeshCollider* source = CreateObjectOfType<MeshCollider>();
    source->Reset();
    source->SetConvex(true);
    source->SetCookingOptions(6);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBuffer(*source, bytes);
    TypeTree tree;
    GenerateTypeTree(*source, tree);
    EXPECT_EQ(tree.Root().GetNode().m_Version, 3);
    // The same bytes go through the plain reader first and the type-tree reader second; both must
    // restore the same values.
    for (bool typed : {false, true})
    {
        MeshCollider* copy = CreateObjectOfType<MeshCollider>();
        if (typed)
        {
            EXPECT_TRUE(ReadValueWithTypeTree(*copy, "MeshCollider", tree, bytes));
        }
        else
            ReadObjectFromBuffer(*copy, bytes);
        EXPECT_TRUE(copy->GetConvex());
        EXPECT_EQ(copy->GetCookingOptions(), 6);
        DestroySingleObject(copy);
    }
    // The fuzz target's seeds: VZ_WRITE_MESH_COLLIDER_SEEDS=<dir> writes them
    // (fuzz/corpus/MeshColliderRead is made this way).
    if (const char* dir = std::getenv("VZ_WRITE_MESH_COLLIDER_SEEDS"))
    {
        EXPECT_TRUE(WriteFuzzSeed(dir, "mesh_collider_binary", 0, bytes.data(), bytes.size()));
        EXPECT_TRUE(WriteFuzzSeed(dir, "mesh_collider_typetree", 1, bytes.data(), bytes.size()));
        // Half of the bytes, so that reading runs out partway through the object.
        EXPECT_TRUE(WriteFuzzSeed(dir, "mesh_collider_truncated", 0, bytes.data(), bytes.size() / 2));
    }
    DestroySingleObject(source);
}

TEST_F(MeshColliderTest, ConcaveTriggerDataGivesTheDeferredErrorAndNoShape)
{
    Mesh* cube = Cube();
    // Stored data may hold a concave trigger (the setters refuse to make one).
    MeshCollider* source = CreateObjectOfType<MeshCollider>();
    source->Reset();
    // The qualified call runs the base class setter and so passes by the mesh collider's own
    // check, which would refuse a concave trigger.
    source->Collider::SetIsTrigger(true);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBuffer(*source, bytes);
    DestroySingleObject(source);

    GameObject* go = MakeObject("Loaded");
    // Inactive while it is read, so the stored flags are in place before the collider can build a
    // shape.
    go->SetActive(false);
    MeshCollider* collider = Add<MeshCollider>(go);
    ReadObjectFromBuffer(*collider, bytes);
    ASSERT_TRUE(collider->GetIsTrigger());
    ASSERT_FALSE(collider->GetConvex());
    collider->SetSharedMesh(cube->GetInstanceID());
    go->SetActive(true);
    collider->SetSharedMesh(cube->GetInstanceID());
    EXPECT_EQ(collider->GetShape(), nullptr);
    ASSERT_TRUE(collider->GetConcaveWarning().linked);
    EXPECT_EQ(std::string(collider->GetConcaveWarning().message),
              "Non-convex MeshCollider cannot be used as a trigger since Vezoz 5.\nIf you want to use this mesh as a trigger you "
              "have to make the MeshCollider convex.");
}
}
