#pragma once

// The renderer interface that culling, the renderer scene and the render
// loops see, the per-renderer data block they read, and the per-camera node a
// visible renderer fills. A node starts with a verbatim copy of the data block
// so that the loops (and jobs) never touch the renderer again.

#include <cstddef>
#include <cstdint>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/CallbackArray.h"

class BaseRenderer;
class LinearPageAllocator;
class ShaderPropertySheet;
class SharedMaterialData;
struct RenderNode;
class GfxDevice;
class Transform;

typedef int32_t InstanceID;

// Type codes kept in the low six bits of the flags word.
enum RendererType : uint32_t
{
    kRendererUnknown = 0,
    kRendererMesh = 1,
    kRendererSkinnedMesh = 2,
    kRendererSprite = 3,
    kRendererTilemap = 4,
    kRendererTrail = 5,
    kRendererLine = 6,
    kRendererParticleSystem = 7,
    kRendererBillboard = 8,
    kRendererVFX = 9,
    kRendererSpriteMask = 10,
    kRendererSpriteShape = 11,
    kRendererIntermediate = 12,
    kRendererQuadTreeBatchedNode = 13,
    kRendererTypeCount = 14,
};

// Bit fields of the flags word.
enum RendererFlagBits : uint32_t
{
    kRendererTypeMask = 0x3Fu,
    kRendererShadowCastingShift = 6,
    kRendererShadowCastingMask = 3u << 6,
    kRendererReceiveShadows = 1u << 8,
    kRendererSkinnedMotionVectors = 1u << 9,
    kRendererMotionVectorsShift = 10,
    kRendererMotionVectorsMask = 3u << 10,
    kRendererVisible = 1u << 12,
    kRendererReflectionProbeShift = 13,
    kRendererReflectionProbeMask = 3u << 13,
    kRendererLightProbeShift = 15,
    kRendererLightProbeMask = 7u << 15,
    kRendererDynamicOccludee = 1u << 18,
    // The bits the constructor sets (type code aside) and the ones it clears.
    kRendererDefaultFlags = 0x40540u,
    kRendererConstructedBits = 0x7FFFFu,
};

inline constexpr uint32_t kSortingGroupNone = 0xFFFFFu;
inline constexpr uint32_t kDefaultSortingKey = 0x80008000u;

// (layer + 0x8000) in the upper and (order + 0x8000) in the lower half, each
// modulo 0x10000: unsigned comparison orders by layer, then by order.
inline uint32_t MakeSortingKey(int32_t layerValue, int32_t order)
{
    return uint32_t(order) + uint32_t(layerValue) * 0x10000u - 0x7FFF8000u;
}

struct RendererData;
// The defaults of a fresh data block; bits 19-31 of the flags word keep
// their value.
void InitRendererLightingData(RendererData& data, uint32_t type);

struct RendererData
{
    Matrix4x4f localToWorld;
    Matrix4x4f previousLocalToWorld;
    AABB worldAABB;
    AABB localAABB;
    uint32_t transformType;
    uint32_t updateFrame;
    uint16_t firstSubMesh;
    uint16_t subMeshCount;
    uint32_t sortingKey;
    uint32_t sortingGroupWord;
    Vector4f lightmapST;
    Vector4f dynamicLightmapST;
    uint16_t lightmapIndex;
    uint16_t dynamicLightmapIndex;
    uint32_t flags;
    uint32_t renderingLayerMask;
    int32_t rendererPriority;

    explicit RendererData(uint32_t type) : transformType(0), flags(0) { InitRendererLightingData(*this, type); }

    uint32_t GetType() const { return flags & kRendererTypeMask; }
    uint32_t GetLightProbeUsage() const { return (flags & kRendererLightProbeMask) >> kRendererLightProbeShift; }
    uint32_t GetShadowCastingMode() const { return (flags & kRendererShadowCastingMask) >> kRendererShadowCastingShift; }
};

// What the probe lookup leaves in a node: interpolated coefficients and the
// tetrahedron the search ended in.
struct LightProbeSample
{
    float sh[27];
    float occlusion[4];
    uint32_t tetrahedron;
};

// Light probes, their tetrahedralisation, proxy volumes and anchors as the
// node fillers see them. Without one, lookups use the world bounds and no
// probes are interpolated.
class RenderNodeProbeContext
{
public:
    virtual ~RenderNodeProbeContext() {}
    // Bit 0: custom probe data, bit 1: light probes in use.
    uint32_t flags = 0;
    // The lookup bounds, the two anchor-supplied indices and the sample
    // position for an anchor (null: none).
    virtual void GetAnchorData(const Transform* anchor, const AABB& worldBounds, AABB& lookupBounds, int16_t& first,
                               int16_t& second, Vector3f& samplePosition) const;
    // Interpolates at the position starting from the cached tetrahedron,
    // which is updated.
    virtual void Interpolate(const Vector3f& position, uint32_t& tetrahedron, LightProbeSample& out) const;
    virtual void SampleFromIndex(uint32_t index, LightProbeSample& out) const;
    // The index of the proxy volume on the game object (by id) this frame,
    // -1 when it has none or the volumes are not in use.
    virtual int16_t GetProxyVolumeIndex(int32_t /*gameObjectID*/) const { return -1; }
};

// A linear scratch of the thread that prepares nodes.
struct RenderNodeScratch
{
    uint8_t* page = nullptr;
    uint32_t used = 0;
    uint32_t capacity = 0;
    LinearPageAllocator* pageAllocator = nullptr;
};

struct RenderNodeArgs
{
    float lodFade = 0.0f;
    uint32_t index = 0;
    RenderNodeScratch* scratch = nullptr;
    const RenderNodeProbeContext* probeContext = nullptr;
};

struct RenderNodeMaterial
{
    SharedMaterialData* sharedMaterial;
    int32_t customRenderQueue;
};
static_assert(sizeof(RenderNodeMaterial) == 16, "16 bytes per material entry");

struct RenderNodeCustomProperties
{
    ShaderPropertySheet* sheet;
    uint32_t hash;
    uint32_t layoutHash;
};
static_assert(sizeof(RenderNodeCustomProperties) == 16, "16 bytes per sheet entry");

class RenderNodeQueue;
struct RenderNodeBatch;

// What the batch renderer reads of one sub-mesh: the geometry key word (the
// key is the word shifted right by one) and the size of its per-instance data.
struct SubMeshRenderData
{
    uint32_t keyWord = 0;
    uint32_t instanceDataSize = 0;
};

// Draws one node's sub-mesh under the applied pass (programFlags is what the
// pass application answered).
typedef void (*RenderNodeDrawCallback)(const RenderNodeQueue& queue, uint32_t nodeIndex, int32_t programFlags, uint32_t subMesh);
// Draws a batch of draw records (dynamically batched or instanced).
typedef void (*RenderNodeDrawRunCallback)(const RenderNodeQueue& queue, const RenderNodeBatch& batch, int32_t programFlags);
// Releases what the renderer kind put into the node.
typedef void (*RenderNodeCleanupCallback)(RenderNode& node);

struct RenderNode
{
    RendererData rendererData{0};
    uint32_t reserved0 = 0;
    uint32_t layer = 0;
    int32_t materialCount = 0;
    uint32_t meshBatchingID = 0;
    float lodFade = 0.0f;
    uint8_t lodMask = 0;
    float sortingFudge = 0.0f;
    void* customProperties = nullptr;
    uint32_t customPropertiesWord = 0;
    uint32_t customPropertiesLayoutHash = 0;
    int16_t lightProbeProxyVolumeIndex = -1;
    int16_t reserved1 = 0;
    int16_t anchorIndex0 = -1;
    int16_t anchorIndex1 = -1;
    AABB probeLookupBounds;
    LightProbeSample lightProbeSample;
    RenderNodeMaterial* materials = nullptr;
    void* perTypeData = nullptr;
    RenderNodeDrawCallback drawCallback = nullptr;
    RenderNodeDrawCallback drawWithPreviousPositionsCallback = nullptr;
    RenderNodeDrawRunCallback drawRunCallback = nullptr;
    RenderNodeCleanupCallback cleanupCallback = nullptr;
    uint32_t perKindValue0 = 0;
    uint32_t perKindValue1 = 0;
    // The mesh renderer's draw flags (bit 0 always, bit 1 not statically batched).
    // The batch renderer reads them as the node's batch flags: bit 0 may batch,
    // bit 1 may instance, bit 2 may instance procedurally, bit 3 instanced
    // per-light draws.
    uint32_t meshDrawFlags = 0;
    // The batch renderer's second flags word (draws with different words never
    // share a batch) and the sub-mesh records: one per sub-mesh of the static
    // batch range, else one per sub-mesh; none reads as key 0 and size 0.
    uint32_t meshDrawFlags2 = 0;
    const SubMeshRenderData* subMeshRenderData = nullptr;
    uint32_t subMeshRenderDataCount = 0;
    InstanceID instanceID = 0;
    BaseRenderer* renderer = nullptr;
};

// The camera that is rendering, as the will-render callbacks receive it.
struct CameraRenderParams
{
    InstanceID cameraID = 0;
    // What the view culled from (null: not given): the camera's, or a
    // light's for its shadow casters.
    const struct CameraCullingSnapshot* view = nullptr;
};

typedef CallbackArray<BaseRenderer**, int, const CameraRenderParams*> WillRenderCallbackList;
// One list per renderer type code.
WillRenderCallbackList& GetWillRenderCallbacks(uint32_t rendererType);
// The camera that renders now (null: none); the render manager sets it.
void SetCurrentRenderParams(const CameraRenderParams* params);
const CameraRenderParams* GetCurrentRenderParams();

class BaseRenderer
{
public:
    explicit BaseRenderer(uint32_t type) : m_RendererData(type), m_CustomProperties(nullptr) {}
    BaseRenderer(const BaseRenderer&) = delete;
    BaseRenderer& operator=(const BaseRenderer&) = delete;
    // Releases nothing: derived classes drop the custom sheet.
    virtual ~BaseRenderer() {}

    // Fills node args.index and returns it, or 0xFFFFFFFF when no node is added.
    virtual uint32_t AddAsRenderNode(RenderNode* nodes, const RenderNodeArgs& args) = 0;
    virtual void InvokeWillRenderCallbacks();
    virtual uint32_t GetLayer() const = 0;
    virtual int32_t GetMaterialCount() const = 0;
    virtual InstanceID GetMaterialID(int32_t index) const = 0;
    virtual uint32_t GetStaticBatchMeshID() const { return 0; }
    virtual uint32_t GetSortingGroupSlotCount() const { return 1; }
    virtual uint32_t GetSortingGroupIndex(uint32_t /*slot*/) const { return m_RendererData.sortingGroupWord >> 12; }
    virtual void SetSortingGroupIndex(uint32_t value, uint32_t /*slot*/)
    {
        m_RendererData.sortingGroupWord = (m_RendererData.sortingGroupWord & 0xFFFu) | ((value & 0xFFFFFu) << 12);
    }
    virtual uint32_t GetSortingGroupLowBits() const { return m_RendererData.sortingGroupWord & 0xFFFu; }
    virtual void SetSortingGroupLowBits(uint32_t value)
    {
        m_RendererData.sortingGroupWord = (m_RendererData.sortingGroupWord & ~0xFFFu) | (value & 0xFFFu);
    }
    virtual uint64_t GetSortingData() const
    {
        return uint64_t(m_RendererData.sortingKey) | (uint64_t(m_RendererData.sortingGroupWord) << 32);
    }
    virtual void SetSortingData(uint64_t data)
    {
        m_RendererData.sortingKey = uint32_t(data);
        m_RendererData.sortingGroupWord = uint32_t(data >> 32);
    }

    RendererData& GetRendererData() { return m_RendererData; }
    const RendererData& GetRendererData() const { return m_RendererData; }
    uint32_t GetRendererType() const { return m_RendererData.GetType(); }
    ShaderPropertySheet* GetCustomProperties() const { return m_CustomProperties; }

    static void FillRenderNodeCommon(const BaseRenderer& renderer, RenderNode& node, float lodFade);
    // Every material loaded and current (an id of 0 counts as ready).
    static bool AllMaterialsReady(const BaseRenderer& renderer);

protected:
    RendererData m_RendererData;
    ShaderPropertySheet* m_CustomProperties;
};

// Scratch of at least size bytes (raised to a multiple of 8), 8-aligned; a new
// page holds max(raised size, 32768) bytes.
void* AllocateRenderNodeScratch(const RenderNodeArgs& args, size_t size);
void* AllocateRenderNodeScratch(RenderNodeScratch& scratch, size_t size);

void FillRenderNodeMaterials(ShaderPropertySheet* const* sheets, int32_t count, RenderNodeScratch& scratch, RenderNode& node);
// The node's own property sheet for a material index (null when it has
// none); layoutHash, when given, receives the sheet's layout hash.
const ShaderPropertySheet* GetRenderNodePropertySheet(const RenderNode& node, uint32_t materialIndex, uint32_t* layoutHash = nullptr);
// Passes that sheet, when there is one, to the device.
void ApplyRenderNodePropertySheet(GfxDevice& device, const RenderNode& node, uint32_t materialIndex);
// The loading form (main thread) resolves and rebuilds; the other takes the
// shared data only when it is current.
void FillRenderNodeMaterialList(const BaseRenderer& renderer, RenderNodeScratch& scratch, RenderNode& node,
                                bool loadingForm = true);
void FillRenderNodeProbeData(const Transform* probeAnchor, uint32_t& cachedTetrahedron, int16_t proxyVolumeIndex,
                             const RenderNodeProbeContext* probeContext, RenderNode& node);
void DisableRenderNodeProbes(RenderNode& node);
// What emptying the node queue does per node: the node's clean-up callback,
// then one reference dropped from each sheet and material entry.
void ReleaseRenderNode(RenderNode& node);

// A gate the renderer kinds ask before preparing a node; always open.
inline bool RendererCanPrepareNode(const BaseRenderer&) { return true; }

// How a node gets its light probes (flags of the render context: bit 0 custom
// data, bit 1 light probes).
int SelectRenderNodeProbeMode(uint32_t contextFlags, const RenderNode& node, bool allowProxy);
// 31 floats: the per-renderer coefficients when the node uses probes, else
// the context's ambient ones.
void GetRendererAmbientSH(const float* contextAmbient, const RenderNode& node, float* destination);

// Materials are owned by the shader layer: it lends the renderers these
// operations. Without them every material slot holds a null entry.
struct RendererMaterialAccess
{
    // One reference to the material's shared data (null when the id names no
    // material; with rebuild false, also when the data is not current).
    SharedMaterialData* (*acquire)(InstanceID material, bool load, bool rebuild, int32_t& customRenderQueue);
    // One reference to the default material's shared data.
    SharedMaterialData* (*acquireDefault)();
    void (*release)(SharedMaterialData* data);
    // 0: no loaded material of this id, 1: loaded, not current, 2: ready.
    int (*getState)(InstanceID material);
};
void SetRendererMaterialAccess(const RendererMaterialAccess* access);
const RendererMaterialAccess* GetRendererMaterialAccess();
