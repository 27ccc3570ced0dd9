#pragma once

// The component base of every renderer on a game object. It keeps itself in
// the renderer scene exactly while it is enabled and its game object is
// active, keeps its scene entry in step with its settings, follows its
// transform through the transform update table and fills a render node when
// a camera draws it.

#include <cstdint>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
// Materials are referenced by id (MaterialPPtr); the class lives with the shaders.
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Graphics/RenderNode.h"
#include "Runtime/Graphics/StreamingRenderer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/DynamicArray.h"

class LODGroup;
class Material;
class Mesh;

struct StaticBatchInfo
{
    uint16_t firstSubMesh = 0;
    uint16_t subMeshCount = 0;

    static const char* GetTypeString() { return "StaticBatchInfo"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(firstSubMesh, "firstSubMesh");
        transfer.Transfer(subMeshCount, "subMeshCount");
    }
};

class Renderer : public Vezoz::Component, public BaseRenderer, public IStreamingRenderer
{
    DECLARE_RUNTIME_TYPE(Renderer, Vezoz::Component)
public:
    DECLARE_OBJECT_SERIALIZE()
    Renderer(MemLabelId label, uint32_t type);
    ~Renderer() override;

    // Object / Component -----------------------------------------------------
    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override;
    // The defaults of a new renderer: one material slot.
    void Reset() override;
    void SupportedMessagesDidChange(uint32_t messages) override;
    void Deactivate(int mode) override;
    bool HasEnabledState() const override { return true; }
    bool GetEnabled() const override { return m_Enabled != 0; }
    void SetEnabled(bool enabled) override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Visibility, called by the renderer scene ------------------------------
    virtual void BecameVisible();
    virtual void BecameInvisible();
    // Hooks at the end of entering and leaving the scene.
    virtual void AddToScene() {}
    virtual void RemoveFromScene() {}

    // BaseRenderer ------------------------------------------------------------
    uint32_t AddAsRenderNode(RenderNode* nodes, const RenderNodeArgs& args) override;
    // The node fill; off the main thread only materials already loaded are
    // taken (nothing is loaded from a job).
    uint32_t FillRenderNode(RenderNode* nodes, const RenderNodeArgs& args, bool onMainThread);
    uint32_t GetLayer() const override;
    int32_t GetMaterialCount() const override { return int32_t(m_Materials.size()); }
    InstanceID GetMaterialID(int32_t index) const override { return m_Materials[index]; }
    InstanceID GetMaterial(int32_t index) const { return m_Materials[index]; }
    void SetMaterial(InstanceID material, int32_t index) { m_Materials[index] = material; }
    void SetMaterialCount(int32_t count);
    // The slot's material as an instance this renderer owns, made from the
    // shared one (or the default material) on first use and put in the slot;
    // null for a slot the renderer does not have.
    Material* GetInstantiatedMaterial(int32_t index);
    void SetOwnerGate(bool open);
    virtual void UpdateSortingData();

    // Scene registration -----------------------------------------------------
    void UpdateSceneRegistration();
    void UpdateAll();
    bool IsInScene() const { return m_SceneIndex != -1; }
    int32_t GetSceneIndex() const { return m_SceneIndex; }
    // The scene writes the handle when it moves the node.
    void SetSceneIndex(int32_t index) { m_SceneIndex = index; }
    void UpdateSceneLOD();
    void UpdateSceneHandle();
    void BoundsChanged();

    // Transform data ------------------------------------------------------------
    const AABB& GetWorldAABB();
    const Matrix4x4f& GetLocalToWorldMatrix();
    const AABB& GetLocalAABB();
    void SetLocalAABB(const AABB& box) { m_RendererData.localAABB = box; }
    int32_t GetTransformFrameIndex() const { return m_TransformFrameIndex; }
    void SetTransformFrameIndex(int32_t frame) { m_TransformFrameIndex = frame; }

    // Settings -----------------------------------------------------------------
    void SetShadowCastingMode(uint32_t mode);
    void SetSortingLayerID(int32_t id);
    int32_t GetSortingLayerID() const;
    core::string GetSortingLayerName() const;
    void SetSortingLayerName(const core::string& name);
    void SetSortingOrder(int32_t order);
    int16_t GetSortingOrder() const { return m_SortingOrder; }
    int16_t GetSortingLayer() const { return m_SortingLayer; }
    bool IsVisibleInScene() const { return (m_RendererData.flags & kRendererVisible) != 0 && IsInScene(); }

    // Static batching ------------------------------------------------------------
    void SetStaticBatchInfo(uint16_t firstSubMesh, uint16_t subMeshCount)
    {
        m_RendererData.firstSubMesh = firstSubMesh;
        m_RendererData.subMeshCount = subMeshCount;
    }
    bool IsPartOfStaticBatch() const { return m_RendererData.subMeshCount != 0; }
    void ResetStaticBatchInfo();
    Transform* GetStaticBatchTransform();
    Matrix4x4f GetStaticBatchWorldMatrix();
    void SetStaticBatchRoot(InstanceID root) { m_StaticBatchRoot.SetInstanceID(root); }

    // Custom properties --------------------------------------------------------
    ShaderPropertySheet* GetCustomPropertiesForWrite();
    void ClearCustomProperties();
    // Per-material sheets; entries may be null. Sizes the array to the
    // material count on first use; the renderer takes a reference.
    void SetPerMaterialProperties(int32_t index, ShaderPropertySheet* sheet);
    void ReleasePerMaterialSheets();
    void FillPerMaterialProperties(RenderNodeScratch& scratch, RenderNode& node) const;

    // LOD ----------------------------------------------------------------------------
    void SetLODGroup(LODGroup* group) { m_LODGroup = group; }
    LODGroup* GetLODGroup() const { return m_LODGroup; }

    // Texture streaming -----------------------------------------------------------
    // A renderer in the scene is registered with the mip streaming; it is
    // seen while its game object is active and it is enabled, and it names
    // its materials' 2D textures (and its lightmaps) with their UV densities.
    bool IsStreamingVisible() const override;
    AABB GetStreamingBounds() const override;
    void GetStreamingTextures(std::vector<TextureUse>& out) const override;
    // The mesh whose texture coordinates the streaming measures; none here.
    virtual Mesh* GetStreamingMesh() const { return nullptr; }

    // Probes ----------------------------------------------------------------------
    InstanceID GetProbeAnchorID() const { return m_ProbeAnchor.GetInstanceID(); }
    InstanceID GetLightProbeVolumeOverrideID() const { return m_LightProbeVolumeOverride.GetInstanceID(); }
    // A renderer in the scene keeps its anchor registered with the anchor
    // service; changing it moves the registration.
    void SetProbeAnchor(InstanceID transform);
    void SetLightProbeVolumeOverride(InstanceID gameObject) { m_LightProbeVolumeOverride.SetInstanceID(gameObject); }
    uint32_t& GetCachedTetrahedron() { return m_CachedTetrahedron; }

    const dynamic_array<InstanceID>& GetMaterialIDs() const { return m_Materials; }
    const dynamic_array<ShaderPropertySheet*>& GetPerMaterialSheets() const { return m_PerMaterialSheets; }
    uint8_t GetOwnerGate() const { return m_OwnerGate; }
    int32_t GetSortingLayerIDField() const { return m_SortingLayerID; }

    // Renderers whose game objects are registered for parent changes, by id.
    static uint32_t GetParentHierarchyCount(InstanceID gameObject);

private:
    void EnterScene();
    void LeaveScene();

    dynamic_array<InstanceID> m_Materials;
    int32_t m_SceneIndex;
    dynamic_array<ShaderPropertySheet*> m_PerMaterialSheets;
    PPtr<Transform> m_StaticBatchRoot;
    uint32_t m_CachedTetrahedron;
    PPtr<Transform> m_ProbeAnchor;
    InstanceID m_PreviousProbeAnchor;
    PPtr<GameObject> m_LightProbeVolumeOverride;
    LODGroup* m_LODGroup;
    uint8_t m_Enabled;
    uint8_t m_OwnerGate;
    int32_t m_TransformFrameIndex;
    int32_t m_SortingLayerID;
    int16_t m_SortingOrder;
    int16_t m_SortingLayer;
};

// Serialized form: the component's field, then the renderer settings; the six
// flag fields are one byte each, read back masked to their bit widths.
template<class TransferFunction>
void Renderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    RendererData& data = m_RendererData;
    bool enabled = m_Enabled != 0;
    if (transfer.Transfer(enabled, "m_Enabled", 1) && transfer.IsReading())
        m_Enabled = enabled ? 1 : 0;

    struct FlagField
    {
        const char* name;
        uint32_t shift;
        uint32_t width;
        uint32_t metaFlags;
    };
    static constexpr FlagField kFlagFields[] = {
        {"m_CastShadows", kRendererShadowCastingShift, 2, 0},
        {"m_ReceiveShadows", 8, 1, 0x100},
        {"m_DynamicOccludee", 18, 1, 0x100},
        {"m_MotionVectors", kRendererMotionVectorsShift, 2, 0},
        {"m_LightProbeUsage", kRendererLightProbeShift, 3, 0},
        {"m_ReflectionProbeUsage", kRendererReflectionProbeShift, 2, 0},
    };
    for (const FlagField& field : kFlagFields)
    {
        const uint32_t mask = ((1u << field.width) - 1u) << field.shift;
        uint8_t value = uint8_t((data.flags & mask) >> field.shift);
        if (transfer.Transfer(value, field.name, field.metaFlags) && transfer.IsReading())
            data.flags = (data.flags & ~mask) | ((uint32_t(value) << field.shift) & mask);
    }
    transfer.Align();
    transfer.Transfer(data.renderingLayerMask, "m_RenderingLayerMask");
    transfer.Transfer(data.rendererPriority, "m_RendererPriority");
    transfer.Transfer(data.lightmapIndex, "m_LightmapIndex", 0x800001);
    transfer.Transfer(data.dynamicLightmapIndex, "m_LightmapIndexDynamic", 0x800001);
    transfer.Transfer(data.lightmapST, "m_LightmapTilingOffset", 0x800001);
    transfer.Transfer(data.dynamicLightmapST, "m_LightmapTilingOffsetDynamic", 0x800001);

    dynamic_array<MaterialPPtr> materials(kMemTempAlloc);
    if (!transfer.IsReading())
    {
        materials.resize_initialized(m_Materials.size());
        for (size_t i = 0; i < m_Materials.size(); ++i)
            materials[i].SetInstanceID(m_Materials[i]);
    }
    const bool hasMaterials = transfer.Transfer(materials, "m_Materials");
    if ((transfer.IsReading() && hasMaterials) || TransferFunction::IsRemapPPtrTransfer())
    {
        m_Materials.resize_initialized(materials.size(), 0);
        for (size_t i = 0; i < materials.size(); ++i)
            m_Materials[i] = materials[i].GetInstanceID();
    }
    transfer.Align();

    StaticBatchInfo batch;
    batch.firstSubMesh = data.firstSubMesh;
    batch.subMeshCount = data.subMeshCount;
    if (transfer.Transfer(batch, "m_StaticBatchInfo", 1) && transfer.IsReading())
    {
        data.firstSubMesh = batch.firstSubMesh;
        data.subMeshCount = batch.subMeshCount;
    }
    transfer.Transfer(m_StaticBatchRoot, "m_StaticBatchRoot", 1);
    if (transfer.IsReading())
        m_PreviousProbeAnchor = m_ProbeAnchor.GetInstanceID();
    transfer.Transfer(m_ProbeAnchor, "m_ProbeAnchor");
    transfer.Transfer(m_LightProbeVolumeOverride, "m_LightProbeVolumeOverride");
    transfer.Align();
    transfer.Transfer(m_SortingLayerID, "m_SortingLayerID", 0x800001);
    transfer.Transfer(m_SortingLayer, "m_SortingLayer", 1);
    transfer.Transfer(m_SortingOrder, "m_SortingOrder", 1);
    transfer.Align();
}

// The hidden stand-in transform of statically batched renderers whose root
// does not resolve; made on the main thread before the first renderer enters
// the scene (jobs only read it).
Transform* GetInternalIdentityTransform();
void CreateInternalIdentityTransform();
void DestroyInternalIdentityTransform();

// The renderer module's start and stop: the parent-hierarchy system.
void InitializeRendererModule();
void CleanupRendererModule();

void RegisterRendererType();

// The index of the proxy volume the renderer uses this frame: that of its
// game object, else that of its override object, when its light-probe usage
// is 2 and the context has volumes in use; else -1.
int16_t GetRendererProbeProxyVolumeId(const RenderNodeProbeContext* context, const Renderer& renderer);
