#pragma once

// Meshes into kit collision meshes: the positions and triangles of a mesh
// (welded unless asked not to), made straight into the kit or cooked into
// bytes; the per-mesh cache of shared kit meshes cooked with the default
// options; the stream the kit writes cooked bytes to and reads them from;
// and the physics manager's second cooking object. Cooks change the kit's
// shared cooking parameters between save and restore, so they take one lock.

#include <cstdint>

#include "Platform/Physics3D/Kit3D.h"
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/DynamicArray.h"

class Mesh;

// Cooking option bits of a mesh collider.
enum MeshCookingOption : int32_t
{
    kCookingOptionFasterSimulation = 2,
    kCookingOptionMeshCleaning = 4,
    kCookingOptionSkipWeld = 8,
    kCookingOptionsDefault = 14,
};

// Over one buffer: writes grow an owned buffer, reads walk it.
class MemoryStream : public kit3d::OutputStream, public kit3d::InputStream
{
public:
    // Null: an owned buffer of the size; else the caller's bytes.
    MemoryStream(void* buffer, uint32_t size, MemLabelId label);
    ~MemoryStream() override;
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    uint32_t write(const void* data, uint32_t count) override;
    uint32_t read(void* destination, uint32_t count) override;

    const uint8_t* GetData() const { return m_Buffer; }
    uint32_t GetLength() const { return m_Length; }
    uint32_t GetCapacity() const { return m_Capacity; }

private:
    bool m_OwnsBuffer;
    MemLabelId m_Label;
    uint32_t m_Position = 0;
    uint32_t m_Length = 0;
    uint32_t m_Capacity;
    uint8_t* m_Buffer;
};

// The positions and the triangles of every sub-mesh; welded unless skipped.
// False without vertices (no message) or for a mesh whose vertex data is gone.
bool ExtractCollisionMeshData(const Mesh& mesh, dynamic_array<Vector3f>& vertices, dynamic_array<uint32_t>& triangles,
                              dynamic_array<int32_t>& remap, bool skipWeld);
// Null on failure, without a message.
void* CreateKitMeshFromMesh(const Mesh& mesh, bool convex, const Matrix4x4f& matrix, int32_t transformType, bool skipWeld);
void* CreateKitMeshWithOptions(const Mesh& mesh, bool convex, int32_t cookingOptions, const Matrix4x4f& matrix,
                               int32_t transformType);
bool CookMeshToStream(const Mesh& mesh, bool convex, const Matrix4x4f& matrix, int32_t transformType,
                      kit3d::OutputStream& stream);
// Fills the array with the cooked bytes, or empties it.
void CookMeshToBytes(const Mesh& mesh, bool convex, dynamic_array<uint8_t>& bytes);
// A kit mesh from cooked bytes; null for bytes that are not one.
void* CreateKitMeshFromCookedBytes(bool convex, const void* bytes, uint32_t size);

// The mesh's shared kit meshes, cooked with the default options on first
// use; a failed cook is tried again at the next call.
kit3d::ConvexMesh* GetSharedConvexMesh(Mesh& mesh);
kit3d::TriangleMesh* GetSharedTriangleMesh(Mesh& mesh);
// The shared meshes a mesh's flags ask to have made at load.
void PrebakeCollisionMesh(Mesh& mesh);
bool IsCollisionMeshModified(const Mesh& mesh);
// Releases the shared meshes (triangle mesh first) and forgets them.
void ReleaseCollisionMeshData(Mesh& mesh);

// "Mesh asset path \"\" Mesh name \"<name>\"" for messages about a mesh.
core::string MeshDetailsForMessages(const Mesh& mesh);

kit3d::Cooking* CreateFastCooker(kit3d::Foundation* foundation);
void ReleaseFastCooker(kit3d::Cooking*& cooker);
