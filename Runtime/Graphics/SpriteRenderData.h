#pragma once

// What a sprite draws with: the texture references, where its pixels lie in
// the texture, how positions map to texel coordinates, and the mesh. The mesh
// lives in a counted block that copies share until one of them changes it;
// its device buffers live in a second counted block built lazily from it.

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

class Texture2D;

// A sprite's mesh block is the mesh asset's geometry block (vertex data,
// 16-bit index bytes, sub-meshes, bind poses and three skin arrays sprites
// never fill), and its buffer block the mesh's device-buffer block.
typedef MeshGeometryData SpriteMeshData;
typedef MeshGpuBuffers SpriteMeshBuffers;

// Bits of settingsRaw.
enum SpriteSettingsBits : uint32_t
{
    kSpriteSettingPacked = 1u << 0,
    kSpriteSettingPackingMode = 1u << 1,
    kSpriteSettingRotationShift = 2,
    kSpriteSettingRotationMask = 0xFu << 2,
    kSpriteSettingMeshTight = 1u << 6,
    kSpriteSettingKeepUVs = 1u << 7,
    kSpriteSettingDrawWithoutTexture = 1u << 8,
};

enum SpriteMeshType : int32_t
{
    kSpriteMeshTypeFullRect = 0,
    kSpriteMeshTypeTight = 1,
};

// One vertex of the oldest stored sprite meshes.
struct SpriteVertex
{
    Vector3f pos = Vector3f(0, 0, 0);
    Vector2f uv = Vector2f(0, 0);

    static const char* GetTypeString() { return "SpriteVertex"; }
    // "uv" was stored by the first version only.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(pos, "pos");
        if (!transfer.IsReading() || transfer.IsVersion(1))
            transfer.Transfer(uv, "uv");
    }
};

// The serialized texture and rectangle part that an atlas supplies per sprite.
struct SpriteAtlasData;

class SpriteRenderData
{
public:
    SpriteRenderData();
    // Shares both blocks with the other data.
    SpriteRenderData(const SpriteRenderData& other);
    SpriteRenderData& operator=(const SpriteRenderData& other);
    ~SpriteRenderData();

    // Releases the device buffers and drops both block references.
    void Release();

    void MakeMeshDataUnique();
    // One reference for the caller, who drops it with Release.
    SpriteMeshData* AcquireMeshData() const;
    SpriteMeshData* AcquireUniqueMeshData();
    const SpriteMeshData& GetMeshData() const { return *m_MeshData; }
    // The caller made the block unique first.
    SpriteMeshData& GetMeshDataForWriting() { return *m_MeshData; }
    SpriteMeshBuffers* GetBuffers() const { return m_Buffers; }
    void MakeBuffersUnique();
    void InvalidateBuffers();
    // Rebuilds the device buffers when they are dirty.
    void UpdateBuffers();
    bool HasGpuBuffers() const { return m_Buffers != nullptr && m_Buffers->vertexFormat != nullptr; }

    void GenerateQuad(const Rectf& rect, const Vector2f& offset, float pixelsToUnits);
    void GenerateTightMesh(const Rectf& rect, const Vector2f& offset, uint32_t extrude, Rectf& outRect, bool isPolygon,
                           float pixelsToUnits, float detail);
    void GenerateUVs(bool force, const Vector2f& pivot, const Rectf& rect);
    void SetSourceSkin(const BoneWeights4* weights, int32_t count);
    Texture2D* ResolveTexture() const;

    // Copies the atlas-side fields and marks both dirty.
    void ApplyAtlasData(const SpriteAtlasData& data);

    bool AreUVsDirty() const { return m_UVsDirty; }
    bool IsGpuDirty() const { return m_GpuDirty; }
    void SetDirty()
    {
        m_UVsDirty = true;
        m_GpuDirty = true;
    }
    uint32_t GetIndexCount() const { return m_MeshData->GetIndexCount(); }
    uint32_t GetVertexCount() const { return m_MeshData->vertexData.GetVertexCount(); }
    uint32_t GetPackingRotation() const { return (settingsRaw & kSpriteSettingRotationMask) >> kSpriteSettingRotationShift; }
    bool IsTight() const { return (settingsRaw & kSpriteSettingMeshTight) != 0; }

    static const char* GetTypeString() { return "SpriteRenderData"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    PPtr<Texture2D> texture;
    PPtr<Texture2D> alphaTexture;
    Rectf textureRect;
    Vector2f textureRectOffset;
    Vector2f atlasRectOffset;
    Vector4f uvTransform;
    float downscaleMultiplier;
    uint32_t settingsRaw;

private:
    SpriteMeshData* m_MeshData;
    SpriteMeshBuffers* m_Buffers;
    bool m_UVsDirty;
    bool m_GpuDirty;
};

// Drops one reference on a buffer block; the last one deletes its device buffers.
void ReleaseSpriteMeshBuffers(SpriteMeshBuffers* buffers);

// Mesh block helpers: the vertex count with exactly the given channels (default
// formats, one stream), and the 16-bit index count.
void SpriteMeshSetVertexCount(SpriteMeshData& mesh, uint32_t vertexCount, uint32_t channelMask);
void SpriteMeshSetIndexCount(SpriteMeshData& mesh, uint32_t indexCount);
// True when the mesh has one sub-mesh lying inside its index bytes and every
// index is below the vertex count.
bool IsSpriteMeshSound(const SpriteMeshData& mesh);
// Empties vertices, indices and sub-meshes.
void ClearSpriteMesh(SpriteMeshData& mesh);
