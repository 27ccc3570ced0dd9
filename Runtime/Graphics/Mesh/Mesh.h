#pragma once

// The geometry asset: vertex channels in streams, one index buffer cut into
// sub-meshes, blend shapes, bind poses and bone weights, bounds and two
// texture-density metrics. The geometry lives in a reference-counted block
// that readers on other threads hold while the main thread edits a private
// copy; device buffers are rebuilt from it lazily when a dirty bit is set.

#include <atomic>
#include <cstdint>

#include "Runtime/BaseClasses/GameObjectListNode.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/GfxDevice/GfxBufferTypes.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/serialize/StreamingInfo.h"

class GfxDevice;
class VertexLayout;
struct MeshAsyncUpload;
class ResourceIDFreeList;
struct MessageIdentifier;

enum MeshTopology : int32_t
{
    kMeshTopologyTriangles = 0,
    kMeshTopologyTriangleStrip = 1,
    kMeshTopologyQuads = 2,
    kMeshTopologyLines = 3,
    kMeshTopologyLineStrip = 4,
    kMeshTopologyPoints = 5,
};

enum MeshIndexFormat : int32_t
{
    kMeshIndexFormat16 = 0,
    kMeshIndexFormat32 = 1,
};

enum MeshDirtyFlags : uint8_t
{
    kMeshDirtyVertices = 1u << 0,
    kMeshDirtyIndices = 1u << 1,
    kMeshDynamic = 1u << 2,
    kMeshSecondUsage = 1u << 3,
};

// Mesh::SetIndices flags.
enum MeshSetIndicesFlags : uint32_t
{
    kMeshIndicesSource16 = 1,
    kMeshIndicesRebakeCollision = 4,
    kMeshIndicesOnlyResize = 8,
    kMeshIndicesWholeMesh = 16,
    kMeshIndicesDontRecalculateBounds = 32,
    kMeshIndicesDontCheckRange = 64,
};

struct SubMesh
{
    // The triangle-list form of a strip or quad sub-mesh in the uploaded
    // index buffer; set by the upload, never stored.
    uint32_t convertedFirstByte = 0;
    uint32_t convertedIndexCount = 0;
    AABB localAABB = AABB::zero();
    uint32_t firstByte = 0;
    uint32_t indexCount = 0;
    int32_t topology = kMeshTopologyTriangles;
    uint32_t baseVertex = 0;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;

    static const char* GetTypeString() { return "SubMesh"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct BoneWeights4
{
    float weight[4] = {0, 0, 0, 0};
    int32_t boneIndex[4] = {0, 0, 0, 0};

    static const char* GetTypeString() { return "BoneWeights4"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};
static_assert(sizeof(BoneWeights4) == 32, "the skin stream format");

struct BlendShapeVertex
{
    uint32_t index = 0;
    Vector3f vertex = Vector3f(0, 0, 0);
    Vector3f normal = Vector3f(0, 0, 0);
    Vector3f tangent = Vector3f(0, 0, 0);

    static const char* GetTypeString() { return "BlendShapeVertex"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};
static_assert(sizeof(BlendShapeVertex) == 40, "uploaded as they are");

struct MeshBlendShape
{
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    bool hasNormals = false;
    bool hasTangents = false;

    static const char* GetTypeString() { return "MeshBlendShape"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct MeshBlendShapeChannel
{
    core::string name;
    uint32_t nameHash = 0;
    int32_t frameIndex = 0;
    int32_t frameCount = 0;

    static const char* GetTypeString() { return "MeshBlendShapeChannel"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct BlendShapeData
{
    dynamic_array<BlendShapeVertex> vertices{kMemDynamicArray};
    dynamic_array<MeshBlendShape> shapes{kMemDynamicArray};
    dynamic_array<MeshBlendShapeChannel> channels{kMemDynamicArray};
    dynamic_array<float> fullWeights{kMemDynamicArray};

    bool IsPresent() const { return !channels.empty() && !vertices.empty(); }
    void Clear()
    {
        vertices.clear_dealloc();
        shapes.clear_dealloc();
        channels.clear_dealloc();
        fullWeights.clear_dealloc();
    }

    static const char* GetTypeString() { return "BlendShapeData"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct BoneWeights2
{
    float weight[2];
    int32_t boneIndex[2];
};

// The copy-on-write geometry block.
struct MeshGeometryData
{
    explicit MeshGeometryData(MemLabelId label);
    MeshGeometryData(const MeshGeometryData&) = delete;
    MeshGeometryData& operator=(const MeshGeometryData&) = delete;

    static MeshGeometryData* Create(MemLabelId label);
    static MeshGeometryData* CopyConstruct(const MeshGeometryData& source, MemLabelId label);
    void AddRef() { refCount.fetch_add(1, std::memory_order_relaxed); }
    // Destroys the block when that was the last reference.
    void Release();

    uint32_t GetIndexSize() const { return indexFormat == kMeshIndexFormat32 ? 4 : 2; }
    uint32_t GetIndexCount() const { return uint32_t(indexBuffer.size() / GetIndexSize()); }
    bool HasBoneWeights() const;
    // Channel 13 has components.
    bool HasBoneIndices() const { return vertexData.GetChannel(13).GetDimension() != 0; }
    // The influence array for 1, 2 or 4 bones per vertex (int index; two
    // weights and indices; BoneWeights4), built on first use and kept in the
    // skin caches; null without bone indices or for other counts. Main
    // thread: it fills the caches.
    const void* GetBoneInfluences(int32_t bonesPerVertex);

    MemLabelId label;
    std::atomic<int32_t> refCount{1};
    VertexData vertexData;
    dynamic_array<uint8_t> indexBuffer;
    dynamic_array<SubMesh> subMeshes;
    dynamic_array<Matrix4x4f> bindPoses;
    dynamic_array<int32_t> skinOneBone;
    dynamic_array<BoneWeights2> skinTwoBones;
    dynamic_array<BoneWeights4> skinFourBones;
    int32_t indexFormat = kMeshIndexFormat16;
};

// A device buffer with the description it was made from.
struct MeshBufferEntry
{
    GfxBuffer* buffer = nullptr;
    uint32_t stride = 0;
    GfxBufferDesc desc;
};

// The device buffers, shared with the render nodes that draw the mesh.
struct MeshGpuBuffers
{
    explicit MeshGpuBuffers(MemLabelId l) : label(l) {}
    MemLabelId label;
    std::atomic<int32_t> refCount{1};
    MeshBufferEntry indexBuffer;
    MeshBufferEntry streams[kVertexStreamCount];
    VertexLayout* vertexFormat = nullptr;

    void AddRef() { refCount.fetch_add(1, std::memory_order_relaxed); }
    void Release();
};

struct MeshDrawBuffers
{
    GfxBuffer* indexBuffer = nullptr;
    uint32_t streamCount = 0;
    GfxVertexStream streams[kVertexStreamCount];
    VertexDeclaration* vertexDeclaration = nullptr;
};

// The draw range of one sub-mesh; the last word is always 0.
struct MeshDrawRange
{
    int32_t topology = 0;
    uint32_t firstByte = 0;
    uint32_t indexCount = 0;
    uint32_t baseVertex = 0;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    uint32_t reserved = 0;
};

class Mesh;

// Told when a mesh goes away and when its bounds change.
class MeshBoundsListener
{
public:
    virtual ~MeshBoundsListener() {}
    virtual void OnMeshGoesAway(Mesh& mesh) = 0;
    virtual void OnMeshBoundsChanged(Mesh& mesh) = 0;
};

// Physics meshes come from the physics module; with none registered they
// stay null and nothing is cooked.
struct CollisionMeshData
{
    uint32_t state[2] = {0, 0};
    void* convexMesh = nullptr;
    void* triangleMesh = nullptr;
    bool needsRebake = false;

    void MarkForRebake()
    {
        if (convexMesh != nullptr || triangleMesh != nullptr)
            needsRebake = true;
    }
};

class Mesh : public NamedObject
{
    DECLARE_RUNTIME_TYPE(Mesh, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit Mesh(MemLabelId label);
    ~Mesh() override;

    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int mode) override;
    void PostLoadAssetWork() override;
    bool HasClassFlag() const override { return true; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Geometry block ------------------------------------------------------
    void UnshareGeometry();
    // One more reference for the caller, who drops it with Release.
    MeshGeometryData* AcquireGeometry();
    // Holds a reference to a block made elsewhere as the whole geometry, with
    // its bounds: afterwards the mesh reads as if cleared and refilled with
    // it. The block is shared, so the next edit copies it first.
    void ShareGeometry(MeshGeometryData* geometry, const AABB& bounds);
    const MeshGeometryData& GetGeometry() const { return *m_Geometry; }
    MeshGeometryData& GetGeometryForWriting() { UnshareGeometry(); return *m_Geometry; }
    const MeshGpuBuffers& GetGpuBuffers() const { return *m_GpuBuffers; }
    const VertexData& GetVertexData() const { return m_Geometry->vertexData; }
    uint32_t GetVertexCount() const { return m_Geometry->vertexData.GetVertexCount(); }
    uint32_t GetAvailableChannels() const { return m_Geometry->vertexData.GetChannelMask(); }
    uint32_t GetSubMeshCount() const { return uint32_t(m_Geometry->subMeshes.size()); }
    const SubMesh& GetSubMesh(uint32_t index) const { return m_Geometry->subMeshes[index]; }
    bool CanAccessFromScript() const { return m_IsReadable; }

    // Change tracking -----------------------------------------------------
    void SetChannelsDirty(uint32_t changedChannels, bool indicesChanged);
    void NotifyUsers(const MessageIdentifier& message);
    void MarkDynamic();
    void Clear(bool keepVertexLayout);
    uint8_t GetDirtyFlags() const { return m_DirtyFlags; }
    void SetDirtyFlags(uint8_t flags) { m_DirtyFlags = flags; }

    List<Object>& GetUsers() { return m_ObjectUsers; }
    // The physics module's shared collision meshes of this mesh.
    CollisionMeshData& GetCollisionMeshData() { return m_CollisionMesh; }
    List<MeshBoundsListener>& GetBoundsListeners() { return m_BoundsListeners; }

    // Device side ---------------------------------------------------------
    void UploadToDevice();
    bool GetDrawBuffers(MeshDrawBuffers& out, uint32_t requiredChannels, Mesh* additionalStreams, uint32_t flags);
    void ReleaseGpuResources();
    void UnshareGpuBuffers();

    // Loading -------------------------------------------------------------
    void FinishLoad();
    void FormatVertexDataForDevice();
    void FillAsyncUpload(MeshAsyncUpload& upload);
    // On the upload's worker: the kit meshes the usage flags ask for, cooked
    // from the loaded vertex bytes in the device layout, which the mesh does
    // not keep.
    void PrebakeCollisionMeshFromBytes(uint8_t* vertexBytes);
    void FinishAsyncUpload();
    // Reads the stream range into the vertex data on the calling thread and
    // forgets the range; false (reported) when it cannot be read.
    bool ReadStreamedDataNow();
    MeshAsyncUpload* GetAsyncUpload() const { return m_AsyncUpload; }

    // Channels ------------------------------------------------------------
    VertexStreamsLayout GetVertexStreamLayout(uint32_t channelMask) const;
    void ResizeVertexData(uint32_t vertexCount, uint32_t channelMask, uint32_t extraChannels, const VertexChannelFormats& formats,
                          const VertexStreamsLayout& layout);
    void ResizeVertices(uint32_t vertexCount, uint32_t channelMask);
    void ResizeVerticesWithFormats(uint32_t vertexCount, uint32_t channelMask, uint32_t extraChannels,
                                   const VertexChannelFormats& formats);
    void AddChannels(uint32_t mask);
    void SetChannelFormat(uint32_t channel, uint32_t format, uint32_t dimension);
    void RemoveChannels(uint32_t mask);

    void GetPositions(Vector3f* out) const;
    void GetUVs(uint32_t set, float* out, uint32_t dimension) const;
    void GetColors32(uint8_t* out) const;
    void GetColors(float* out) const;

    bool SetVertices(const Vector3f* positions, uint32_t count);
    bool SetNormals(const Vector3f* normals, uint32_t count);
    bool SetTangents(const float* tangents, uint32_t count);
    bool SetUVs(uint32_t set, const float* values, uint32_t dimension, uint32_t count);
    bool SetColors32(const uint8_t* colors, uint32_t count);
    bool SetColors(const float* colors, uint32_t count);

    // Sub-meshes and indices ----------------------------------------------
    int32_t GetIndexFormat() const { return m_Geometry->indexFormat; }
    const uint8_t* GetSubMeshIndexData(uint32_t subMesh) const;
    void GetTriangles(dynamic_array<uint32_t>& out, uint32_t subMesh, bool applyBaseVertex) const;
    void GetAllTriangles(dynamic_array<uint32_t>& out) const;
    void GetIndices(dynamic_array<uint32_t>& out, uint32_t subMesh, bool applyBaseVertex) const;
    bool SetIndices(const void* indices, uint32_t count, uint32_t subMesh, int32_t topology, uint32_t flags, uint32_t baseVertex);
    // Converts the stored indices to the format, sub-meshes kept; false (with
    // an error, nothing changed) when an index does not fit 16 bits.
    bool SetIndexFormat(int32_t format);
    void SetIndexCount(uint32_t count);
    void SetSubMeshCount(uint32_t count, bool recalculateBounds);
    void UpdateSubMeshVertexRange(uint32_t subMesh);
    bool AreIndicesBelow(uint32_t vertexCount) const;
    uint32_t GetPrimitiveCount() const;
    MeshDrawRange GetSubMeshDrawRange(uint32_t subMesh, bool replaceStrips) const;
    void SwapIndexBytes();
    // Every sub-mesh's range within the index bytes, its topology and its
    // indices below the vertex count.
    bool AreSubMeshesSound() const;

    // Bounds, normals, metrics --------------------------------------------
    void RecalculateBounds();
    void ComputeBounds();
    void RecalculateSubMeshBounds(uint32_t subMesh);
    void ComputeSubMeshBounds(uint32_t subMesh);
    void SetBounds(const AABB& box);
    const AABB& GetBounds() const { return m_LocalAABB; }
    void RecalculateNormals();
    float GetMeshMetric(int32_t uvSet) const;
    void SetMeshMetric(int32_t uvSet, float value) { if (uvSet == 0 || uvSet == 1) m_MeshMetrics[uvSet] = value; }

    // Skin ----------------------------------------------------------------
    bool HasBoneWeights() const { return m_Geometry->HasBoneWeights(); }
    // Replaces the four-bone weights without a message (the readers' setter).
    void SetBoneWeightsInternal(const BoneWeights4* weights, uint32_t count);
    void GetBoneWeights(BoneWeights4* out) const;
    const dynamic_array<Matrix4x4f>& GetBindPoses() const { return m_Geometry->bindPoses; }
    void SetBindPoses(const Matrix4x4f* poses, uint32_t count);
    // Count 0 or the vertex count; otherwise logs and changes nothing.
    bool SetBoneWeights(const BoneWeights4* weights, uint32_t count);
    // Every bone index is non-negative and below the bone count.
    bool VerifyBoneIndices(int32_t boneCount);
    int32_t GetCachedMaxBoneIndex() const { return m_MaxBoneIndex; }
    // One box per bind pose in bind-pose space; empty when the bone indices
    // do not fit the bind poses. A box no weighted vertex reaches stays
    // inverted (min above max).
    const dynamic_array<MinMaxAABB>& GetCachedBonesBounds();
    const dynamic_array<uint32_t>& GetBoneNameHashes() const { return m_BoneNameHashes; }
    uint32_t GetRootBoneNameHash() const { return m_RootBoneNameHash; }
    void SetBoneNameHashes(const uint32_t* hashes, uint32_t count) { m_BoneNameHashes.assign(hashes, hashes + count); }
    void SetRootBoneNameHash(uint32_t hash) { m_RootBoneNameHash = hash; }

    BlendShapeData& GetBlendShapeData() { return m_Shapes; }
    const BlendShapeData& GetBlendShapeData() const { return m_Shapes; }

    // Stored fields -------------------------------------------------------
    uint8_t GetMeshCompression() const { return m_MeshCompression; }
    void SetMeshCompression(uint8_t level) { m_MeshCompression = level; }
    bool GetIsReadable() const { return m_IsReadable; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    bool GetKeepVertices() const { return m_KeepVertices; }
    void SetKeepVertices(bool keep) { m_KeepVertices = keep; }
    void SetKeepIndices(bool keep) { m_KeepIndices = keep; }
    StreamingInfo& GetStreamData() { return m_StreamData; }
    // 0x10: a baked triangle mesh is made at load; 0x08: a convex one.
    enum
    {
        kMeshUsageBakeConvex = 0x08,
        kMeshUsageBakeTriangles = 0x10,
    };
    int32_t GetMeshUsageFlags() const { return m_MeshUsageFlags; }
    void SetMeshUsageFlags(int32_t flags) { m_MeshUsageFlags = flags; }
    uint32_t GetMeshID() const { return m_MeshID; }

    GfxBuffer* GetBlendShapeBuffer() const { return m_BlendShapeBuffer; }
    GfxBuffer* const* GetSkinInfluenceBuffers() const { return m_SkinBuffers; }
    // Made on first use; null without blend-shape vertices.
    GfxBuffer* CreateBlendShapeBuffer();
    // The influences of 1, 2 or 4 bones per vertex on the device, made on
    // first use; null without bone weights.
    GfxBuffer* GetSkinInfluenceBuffer(int32_t bonesPerVertex);

private:
    void ClearSkinCaches();
    void ReleaseSkinBuffers();
    void NotifyBoundsChanged();
    bool CheckSubMeshIndex(uint32_t subMesh) const { return subMesh < GetSubMeshCount(); }
    bool RefuseChannelSize(uint32_t channel, const void* values, uint32_t count) const;
    void FinishChannelRemoval(uint32_t channel);
    // streamChannels: the channel mask of a vertex stream, 0 for indices.
    void UploadStream(GfxDevice& device, MeshBufferEntry& entry, GfxBufferDesc desc, const void* data, bool staysValid,
                      uint32_t streamChannels);
    void TransferCompressed(class CompressedMesh& compressed, bool reading);

    MeshGeometryData* m_Geometry;
    MeshGpuBuffers* m_GpuBuffers;
    GfxBuffer* m_BlendShapeBuffer = nullptr;
    GfxBuffer* m_SkinBuffers[3] = {nullptr, nullptr, nullptr};
    uint8_t m_MeshCompression = 0;
    bool m_IsReadable = true;
    bool m_KeepVertices = false;
    bool m_KeepIndices = false;
    uint8_t m_DirtyFlags = kMeshDirtyVertices | kMeshDirtyIndices;
    AABB m_LocalAABB = AABB::zero();
    BlendShapeData m_Shapes;
    dynamic_array<uint32_t> m_BoneNameHashes;
    dynamic_array<MinMaxAABB> m_CachedBonesBounds;
    uint32_t m_RootBoneNameHash = 0;
    int32_t m_MaxBoneIndex = -1;
    CollisionMeshData m_CollisionMesh;
    int32_t m_MeshUsageFlags = 0;
    uint32_t m_MeshID = 0;
    List<Object> m_ObjectUsers;
    List<MeshBoundsListener> m_BoundsListeners;
    MeshAsyncUpload* m_AsyncUpload = nullptr;
    StreamingInfo m_StreamData;
    float m_MeshMetrics[2] = {1.0f, 1.0f};
};

// Fills the per-draw record; false with everything zero when there is
// nothing to draw.
bool FillMeshDrawBuffers(MeshDrawBuffers& out, const MeshGeometryData& geometry, const MeshGeometryData* extraGeometry,
                         const MeshGpuBuffers& buffers, const MeshGpuBuffers* extraBuffers, uint32_t requiredChannels,
                         GfxBuffer* instanceStream, uint32_t flags);

// Mesh ids; created on first use.
ResourceIDFreeList& GetMeshIDGenerator();
void DestroyMeshIDGenerator();

void RegisterMeshTypes();
