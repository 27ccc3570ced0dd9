/*
 * Cooks mesh geometry into kit collision meshes, either directly or by way of a byte stream.
 * Extraction copies positions and triangle indices into temporary arrays, a transform is applied
 * if there is one, and a descriptor pointing at those arrays goes to the kit's cooking object. One
 * recursive lock guards that object's calls and the cached kit meshes on each mesh, because
 * option-driven cooks change its parameters for a while and then put them back. Outer functions
 * take the lock before changing parameters, and the inner ones take it again.
 */
#include "Runtime/Dynamics/MeshCooking.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Dynamics/PhysicsKitGlue.h"
#include "Runtime/Geometry/WeldVertices.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Transform/TransformHierarchy.h"

namespace
{
    // Cooks change the cooking object's parameters around each call.
    std::recursive_mutex s_CookingMutex;

    // Restores the cooking parameters on every path.
    class CookingParamsScope
    {
    public:
        // Must be built with the cooking lock held. Otherwise it could save another cook's
        // temporary parameters and later restore those as if they were the normal ones.
        explicit CookingParamsScope(kit3d::Cooking& cooking) : m_Cooking(cooking), m_Saved(cooking.getParams()) {}
        ~CookingParamsScope() { m_Cooking.setParams(m_Saved); }
        const kit3d::CookingParams& Saved() const { return m_Saved; }

    private:
        kit3d::Cooking& m_Cooking;
        kit3d::CookingParams m_Saved;
    };

    void TransformVertices(dynamic_array<Vector3f>& vertices, const Matrix4x4f& matrix, int32_t transformType)
    {
        // Type 0 stands for no transform, so the matrix is ignored; callers passing the identity
        // also pass 0 and skip the loop.
        if (transformType == 0)
            return;
        for (Vector3f& v : vertices)
            v = matrix.MultiplyPoint3(v);
    }

    // The descriptor points into the vertex array and copies nothing, so the array must stay alive
    // and unresized until the cook returns. No triangles are passed, because the flag below has
    // the kit compute the hull from the points.
    kit3d::ConvexMeshDesc ConvexDesc(const dynamic_array<Vector3f>& vertices)
    {
        kit3d::ConvexMeshDesc desc;
        desc.points = vertices.data();
        desc.pointCount = static_cast<uint32_t>(vertices.size());
        // Three 4-byte floats, tightly packed.
        desc.pointStride = 12;
        desc.flags = kit3d::kConvexComputeConvex;
        desc.vertexLimit = 255;
        desc.quantizedCount = 255;
        return desc;
    }

    kit3d::TriangleMeshDesc TriangleDesc(const dynamic_array<Vector3f>& vertices, const dynamic_array<uint32_t>& triangles,
                                         int32_t transformType)
    {
        kit3d::TriangleMeshDesc desc;
        desc.points = vertices.data();
        desc.pointCount = static_cast<uint32_t>(vertices.size());
        desc.pointStride = 12;
        desc.triangles = triangles.data();
        // Three indices make a triangle, so 36 indices give a count of 12.
        desc.triangleCount = static_cast<uint32_t>(triangles.size() / 3);
        desc.triangleStride = 12;
        // A mirroring transform reverses the winding of every triangle once its vertices are
        // baked; the flag makes the kit turn the normals back.
        desc.flags = (transformType & kOddNegativeScaleTransformType) != 0 ? kit3d::kMeshFlipNormals : 0u;
        return desc;
    }

    // Each text is used as a format string with the mesh name as its one argument, so a new text
    // must hold exactly one %s.
    const char* ConvexFailureText(kit3d::ConvexCookingResult result)
    {
        switch (result)
        {
            case kit3d::ConvexCookingResult::kZeroAreaTestFailed:
                return "Failed to create Convex Mesh from source mesh \"%s\". Couldn't pick 4 vertices that don't form a single zero-area triangle.";
            case kit3d::ConvexCookingResult::kPolygonsLimitReached:
                return "Failed to create Convex Mesh from source mesh \"%s\". Reached the maximum polygons limit (256). Consider simplifying your mesh.";
            case kit3d::ConvexCookingResult::kFailure:
                return "Failed to create Convex Mesh from source mesh \"%s\". An internal unspecified error has occured that could mean the Quickhull algorithm found the input mesh topologically challenging. ";
            // Also reached when a cook fails but leaves the result at its initial success value.
            default:
                return "Failed to create Convex Mesh from source mesh \"%s\". Unexpected error happened.";
        }
    }

    // The caller must hold the cooking lock, since the parameters set here are visible to every
    // user of the shared cooking object. With the default options, 14 = 2 + 4 + 8, the hint
    // becomes 0, mesh cleaning is on and welding is skipped.
    void* CreateKitMeshUnlocked(const Mesh& mesh, bool convex, int32_t options, const Matrix4x4f& matrix, int32_t transformType)
    {
        kit3d::Cooking* cooking = GetKitCooking();
        if (cooking == nullptr)
            return nullptr;
        // Lives until after the return expression has been evaluated, so the cook runs with the
        // changed parameters and the old ones come back even when it fails.
        CookingParamsScope scope(*cooking);
        kit3d::CookingParams params = scope.Saved();
        params.meshCookingHint = (options & kCookingOptionFasterSimulation) != 0 ? 0 : 1;
        // The kit's bit means the opposite of the option: asking for cleaning clears the disable
        // bit.
        if ((options & kCookingOptionMeshCleaning) != 0)
            params.meshPreprocessParams &= ~static_cast<uint32_t>(kit3d::kMeshDisableCleanMesh);
        else
            params.meshPreprocessParams |= kit3d::kMeshDisableCleanMesh;
        cooking->setParams(params);
        return CreateKitMeshFromMesh(mesh, convex, matrix, transformType, (options & kCookingOptionSkipWeld) != 0);
    }
}

// MemoryStream ----------------------------------------------------------------

MemoryStream::MemoryStream(void* buffer, uint32_t size, MemLabelId label)
    : m_OwnsBuffer(buffer == nullptr), m_Label(label), m_Capacity(size)
{
    // A size of 0 still allocates one byte, so an owned stream has a real buffer to free, while
    // the capacity stays 0 and the first write grows it.
    m_Buffer = buffer != nullptr ? static_cast<uint8_t*>(buffer)
                                 : static_cast<uint8_t*>(AllocateWithLabel(size > 0 ? size : 1, label, 16));
}

MemoryStream::~MemoryStream()
{
    if (m_OwnsBuffer)
        FreeWithLabel(m_Buffer, m_Label);
}

// Appends at the length and returns the count written. A return of 0 for a non-empty write means
// refusal, with the buffer and its contents unchanged.
uint32_t MemoryStream::write(const void* data, uint32_t count)
{
    // Caller bytes are only read.
    if (!m_OwnsBuffer)
        return 0;
    // The sum is taken in 64 bits so that it can't wrap. A write that would exactly fill the
    // buffer also grows it.
    if (static_cast<uint64_t>(m_Length) + count >= m_Capacity)
    {
        // Growth is always at least the count, so one step is enough. From capacity 0, a write of
        // 100 bytes gives 4096, and a write of 10000 bytes gives 20000.
        const uint64_t growth = count <= 4096 ? 4096u : 2ull * count;
        // Capacity is a 32-bit value, so growth past that range is refused before anything is
        // allocated.
        if (m_Capacity + growth > 0xFFFFFFFFull)
            return 0;
        const uint32_t capacity = static_cast<uint32_t>(m_Capacity + growth);
        auto* grown = static_cast<uint8_t*>(AllocateWithLabel(capacity, m_Label, 16));
        if (m_Length > 0)
            std::memcpy(grown, m_Buffer, m_Length);
        // The old buffer can go only after its bytes have been copied.
        FreeWithLabel(m_Buffer, m_Label);
        m_Buffer = grown;
        m_Capacity = capacity;
    }
    if (count > 0)
        std::memcpy(m_Buffer + m_Length, data, count);
    m_Length += count;
    return count;
}

uint32_t MemoryStream::read(void* destination, uint32_t count)
{
    // The end is the capacity, not the length, because a stream over caller bytes never raises its
    // length. With 10 bytes and the position at 8, a read of 4 returns 2, and the next one returns
    // 0.
    const uint32_t left = m_Position < m_Capacity ? m_Capacity - m_Position : 0;
    const uint32_t n = count < left ? count : left;
    if (n > 0)
        std::memcpy(destination, m_Buffer + m_Position, n);
    m_Position += n;
    return n;
}

// Extraction and cooking -------------------------------------------------------

core::string MeshDetailsForMessages(const Mesh& mesh)
{
    core::string text("Mesh asset path \"\" Mesh name \"");
    text += mesh.GetName();
    text += "\"";
    return text;
}

// Fills all three arrays from the mesh and reports whether there is geometry to cook. A mesh with
// vertices but no triangles still succeeds, with an empty triangle list.
bool ExtractCollisionMeshData(const Mesh& mesh, dynamic_array<Vector3f>& vertices, dynamic_array<uint32_t>& triangles,
                              dynamic_array<int32_t>& remap, bool skipWeld)
{
    const uint32_t count = mesh.GetVertexCount();
    if (count == 0)
        return false;
    // Vertices are counted but their positions can't be read, so unlike the empty mesh this case
    // is logged.
    if ((mesh.GetAvailableChannels() & (1u << kVertexChannelPosition)) == 0)
    {
        core::string text("CollisionMeshData couldn't be created because the mesh has been marked as non-accessible. ");
        text += MeshDetailsForMessages(mesh);
        ErrorStringWithInstanceID(text.c_str(), mesh.GetInstanceID());
        return false;
    }
    vertices.resize_uninitialized(count);
    mesh.GetPositions(vertices.data());
    triangles.clear();
    for (uint32_t s = 0; s < mesh.GetSubMeshCount(); ++s)
    {
        dynamic_array<uint32_t> subMesh(kMemTempAlloc);
        mesh.GetTriangles(subMesh, s, true);
        // Indices are appended unchanged, so all sub-meshes end up in one list that refers to the
        // one shared vertex array.
        for (uint32_t index : subMesh)
            triangles.push_back(index);
    }
    remap.resize_uninitialized(count);
    // Starts as the identity, where vertex 5 maps to 5, and stays so when welding is skipped.
    for (uint32_t i = 0; i < count; ++i)
        remap[i] = static_cast<int32_t>(i);
    if (!skipWeld)
        WeldVertices(vertices, triangles, remap);
    return true;
}

// The result is a convex or a triangle mesh behind an untyped pointer, so the caller must remember
// which kind it asked for and cast back to that type.
void* CreateKitMeshFromMesh(const Mesh& mesh, bool convex, const Matrix4x4f& matrix, int32_t transformType, bool skipWeld)
{
    kit3d::Physics* physics = GetKitPhysics();
    kit3d::Cooking* cooking = GetKitCooking();
    if (physics == nullptr || cooking == nullptr)
        return nullptr;
    dynamic_array<Vector3f> vertices(kMemTempAlloc);
    dynamic_array<uint32_t> triangles(kMemTempAlloc);
    dynamic_array<int32_t> remap(kMemTempAlloc);
    if (!ExtractCollisionMeshData(mesh, vertices, triangles, remap, skipWeld))
        return nullptr;
    // Comes after welding, so vertices are compared in mesh space and the transform has no
    // influence on which ones merge.
    TransformVertices(vertices, matrix, transformType);
    // The steps above work on local arrays, so a direct caller needs the lock only from here.
    // CreateKitMeshUnlocked arrives with it already held, which is why the mutex is recursive.
    std::lock_guard<std::recursive_mutex> lock(s_CookingMutex);
    if (convex)
        return cooking->createConvexMesh(ConvexDesc(vertices), *physics, nullptr);
    return cooking->createTriangleMesh(TriangleDesc(vertices, triangles, transformType), *physics);
}

void* CreateKitMeshWithOptions(const Mesh& mesh, bool convex, int32_t cookingOptions, const Matrix4x4f& matrix,
                               int32_t transformType)
{
    // Taken before the parameters are saved and held until they are restored.
    std::lock_guard<std::recursive_mutex> lock(s_CookingMutex);
    return CreateKitMeshUnlocked(mesh, convex, cookingOptions, matrix, transformType);
}

// Cooks with whatever parameters are set at the moment, and always welds. A failed convex cook is
// logged with its reason, while a failed triangle cook only returns false.
bool CookMeshToStream(const Mesh& mesh, bool convex, const Matrix4x4f& matrix, int32_t transformType,
                      kit3d::OutputStream& stream)
{
    kit3d::Cooking* cooking = GetKitCooking();
    if (cooking == nullptr)
        return false;
    dynamic_array<Vector3f> vertices(kMemTempAlloc);
    dynamic_array<uint32_t> triangles(kMemTempAlloc);
    dynamic_array<int32_t> remap(kMemTempAlloc);
    if (!ExtractCollisionMeshData(mesh, vertices, triangles, remap, false))
        return false;
    TransformVertices(vertices, matrix, transformType);
    std::lock_guard<std::recursive_mutex> lock(s_CookingMutex);
    if (!convex)
        return cooking->cookTriangleMesh(TriangleDesc(vertices, triangles, transformType), stream);
    kit3d::ConvexCookingResult result = kit3d::ConvexCookingResult::kSuccess;
    if (cooking->cookConvexMesh(ConvexDesc(vertices), stream, &result))
        return true;
    // A long mesh name is cut to fit, and the text stays terminated.
    char text[512];
    std::snprintf(text, sizeof(text), ConvexFailureText(result), mesh.GetName());
    ErrorStringWithInstanceID(static_cast<const char*>(text), mesh.GetInstanceID());
    return false;
}

void CookMeshToBytes(const Mesh& mesh, bool convex, dynamic_array<uint8_t>& bytes)
{
    kit3d::Cooking* cooking = GetKitCooking();
    // Emptied before the first early return, so a failure never leaves old bytes behind.
    bytes.clear();
    if (cooking == nullptr)
        return;
    std::lock_guard<std::recursive_mutex> lock(s_CookingMutex);
    // Declared after the lock, so it is destroyed first and the parameters are restored while the
    // lock is still held.
    CookingParamsScope scope(*cooking);
    kit3d::CookingParams params = scope.Saved();
    params.runtimeTarget = 0;
    cooking->setParams(params);
    MemoryStream stream(nullptr, 0, kMemPhysics);
    // The bytes are copied out only after a successful cook; a partly written stream is dropped.
    if (CookMeshToStream(mesh, convex, Matrix4x4f::identity, 0, stream))
        bytes.assign(stream.GetData(), stream.GetData() + stream.GetLength());
}

void* CreateKitMeshFromCookedBytes(bool convex, const void* bytes, uint32_t size)
{
    kit3d::Physics* physics = GetKitPhysics();
    if (physics == nullptr || bytes == nullptr || size == 0)
        return nullptr;
    // The cast is harmless because a stream over caller bytes refuses writes and doesn't free its
    // buffer. The size becomes the limit for reads.
    MemoryStream stream(const_cast<void*>(bytes), size, kMemPhysics);
    if (convex)
        return physics->createConvexMesh(stream);
    return physics->createTriangleMesh(stream);
}

// The per-mesh cache ----------------------------------------------------------

kit3d::ConvexMesh* GetSharedConvexMesh(Mesh& mesh)
{
    // Covers both the check and the cook, so two threads asking at once can't each make a mesh and
    // lose one.
    std::lock_guard<std::recursive_mutex> lock(s_CookingMutex);
    CollisionMeshData& data = mesh.GetCollisionMeshData();
    if (data.convexMesh == nullptr)
        data.convexMesh = CreateKitMeshUnlocked(mesh, true, kCookingOptionsDefault, Matrix4x4f::identity, 0);
    return static_cast<kit3d::ConvexMesh*>(data.convexMesh);
}

kit3d::TriangleMesh* GetSharedTriangleMesh(Mesh& mesh)
{
    std::lock_guard<std::recursive_mutex> lock(s_CookingMutex);
    CollisionMeshData& data = mesh.GetCollisionMeshData();
    // Kept apart from the convex mesh: a mesh used both ways holds two kit meshes, each cooked on
    // its own first request.
    if (data.triangleMesh == nullptr)
        data.triangleMesh = CreateKitMeshUnlocked(mesh, false, kCookingOptionsDefault, Matrix4x4f::identity, 0);
    return static_cast<kit3d::TriangleMesh*>(data.triangleMesh);
}

void PrebakeCollisionMesh(Mesh& mesh)
{
    // The two bits are independent, so a mesh may get both, one or neither. Results are ignored,
    // since a failed bake leaves the cache entry null for a later request to retry.
    const int32_t flags = mesh.GetMeshUsageFlags();
    if ((flags & Mesh::kMeshUsageBakeTriangles) != 0)
        GetSharedTriangleMesh(mesh);
    if ((flags & Mesh::kMeshUsageBakeConvex) != 0)
        GetSharedConvexMesh(mesh);
}

bool IsCollisionMeshModified(const Mesh& mesh)
{
    // The cast is needed only because the accessor is non-const; nothing is changed here.
    return const_cast<Mesh&>(mesh).GetCollisionMeshData().needsRebake;
}

void ReleaseCollisionMeshData(Mesh& mesh)
{
    std::lock_guard<std::recursive_mutex> lock(s_CookingMutex);
    CollisionMeshData& data = mesh.GetCollisionMeshData();
    if (data.triangleMesh != nullptr)
        static_cast<kit3d::TriangleMesh*>(data.triangleMesh)->release();
    if (data.convexMesh != nullptr)
        static_cast<kit3d::ConvexMesh*>(data.convexMesh)->release();
    // Clearing the pointers makes a second call harmless and lets the next request cook afresh.
    data.triangleMesh = nullptr;
    data.convexMesh = nullptr;
}

// The fast cooker -------------------------------------------------------------

kit3d::Cooking* CreateFastCooker(kit3d::Foundation* foundation)
{
    if (foundation == nullptr)
    {
        WarningString("Could not initialize FastCooker because PxFoundation is null.");
        return nullptr;
    }
    // These settings belong to the new cooking object alone; the save and restore scopes above act
    // on the one from GetKitCooking.
    kit3d::CookingParams params;
    params.runtimeTarget = 1;
    params.skinWidth = 0.025f;
    params.areaTestEpsilon = 0.06f;
    params.planeTolerance = 0.0007f;
    params.convexMeshCookingType = 1;
    params.suppressTriangleMeshRemapTable = false;
    params.buildTriangleAdjacencies = false;
    params.buildGpuData = false;
    params.scale = kit3d::ToleranceScale();
    // No bits set, so the disable-cleaning bit is clear and meshes are cleaned.
    params.meshPreprocessParams = 0;
    params.meshCookingHint = 1;
    params.meshSizePerformanceTradeOff = 0.55f;
    params.meshWeldTolerance = 0.0f;
    params.midphaseType = 2;
    params.gaussMapLimit = 32;
    kit3d::Kit* kit = GetPhysicsSDKState().kit;
    return kit != nullptr ? kit->createCooking(kit3d::kPhysicsVersion, *foundation, params) : nullptr;
}

// Takes the pointer by reference to null it, so calling again does nothing.
void ReleaseFastCooker(kit3d::Cooking*& cooker)
{
    if (cooker != nullptr)
        cooker->release();
    cooker = nullptr;
}
