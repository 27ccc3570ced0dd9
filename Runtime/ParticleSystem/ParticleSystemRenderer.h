#pragma once

// The renderer of the particle system on its game object: how particles
// look (mode, alignment, sizes, pivot, flips, the vertex streams, meshes,
// mask interaction), the vertex layout derived from those settings, and the
// per-view render data its render nodes copy. Once per culled view the
// renderers are prepared together: one job per renderer writes billboards
// into one shared vertex range, all quads share one 16-bit index range.

#include <cstdint>
#include <vector>

#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/ParticleSystem/ParticleSystemGeometryJob.h"
#include "Runtime/ParticleSystem/ParticleVertexStreams.h"

class ComputeBuffer;
class ParticleSystem;
class VertexLayout;
struct CameraRenderParams;

// Where one renderer's geometry is this view; copied into its render nodes.
struct ParticleRenderData
{
    std::uint32_t vertexByteOffset = 0;
    std::uint32_t indexByteOffset = 0;
    std::uint32_t particleCount = 0;
    std::int32_t meshCount = 0;
    std::uint32_t meshIndexCount = 0;
    std::uint32_t meshVertexCount = 0;
    bool instanced = false;
    VertexLayout* layout = nullptr;
    std::uint32_t channelMask = 0;
    std::uint32_t stride = 0;
    std::uint32_t trailVertexCount = 0;
    std::uint32_t trailVertexByteOffset = 0;
    bool trailLighting = false;
    std::int32_t geometryJob = -1;
    std::int32_t trailJob = -1;
    GeometryBufferRef vertices;
    GeometryBufferRef indices;
    GeometryBufferRef trailVertices;
    InstanceID spriteTexture = 0;
    // Instanced mesh particles: the frame's mesh block (per-mesh counts, UV
    // shift, colours flag), the renderer's instance buffer and the job that
    // fills it.
    ParticleMeshBlock meshBlock;
    ComputeBuffer* instanceBuffer = nullptr;
    std::int32_t instancedJob = -1;
};

// The block a render node carries: the render data, the render mode and the
// sprite-mask interaction its draw sets the stencil for.
struct ParticleRenderNodeData
{
    ParticleRenderData data;
    std::int32_t renderMode;
    std::int32_t maskInteraction;
};

class ParticleSystemRenderer : public Renderer
{
    DECLARE_RUNTIME_TYPE(ParticleSystemRenderer, Renderer)
public:
    DECLARE_OBJECT_SERIALIZE()
    explicit ParticleSystemRenderer(MemLabelId label);
    ~ParticleSystemRenderer() override;

    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void ResetFromContext() override;
    uint32_t AddAsRenderNode(RenderNode* nodes, const RenderNodeArgs& args) override;
    void BecameVisible() override;
    void BecameInvisible() override;

    // The switch the system turns its rendering on and off with: off keeps
    // the renderer out of the scene; on lets it back in and makes the
    // system's transform interests active.
    void SetRendering(bool on);
    // While registered in the scene: the scene's copy of the renderer (its
    // world bounds from the system's) is brought up to date.
    void RefreshSceneData();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Material 0 draws particles, material 1 trails; a new particle
    // material needs the layout again.
    void SetMaterial(InstanceID material, int32_t index);

    const ParticleRendererSettings& GetSettings() const { return m_Settings; }
    void SetRenderMode(std::uint16_t mode);
    void SetEnableGPUInstancing(bool on);
    void SetUseCustomVertexStreams(bool on);
    // The custom list (at most 45 ids are kept).
    void SetVertexStreams(const std::uint8_t* ids, int count);
    int GetVertexStreamCount() const;
    const std::uint8_t* GetVertexStreams() const { return m_VertexStreams; }
    // Everything else of the settings, as a whole; the layout is kept.
    ParticleRendererSettings& EditSettings() { return m_Settings; }
    void SetMesh(int slot, Mesh* mesh);
    InstanceID GetMeshID(int slot) const { return m_Meshes[slot].GetInstanceID(); }
    // How many of the four mesh slots name a live mesh.
    int GetMeshCount() const;
    // The usable meshes of the four slots, packed to the front in slot
    // order: readable, with exactly one sub-mesh (a strip kept as a list).
    // An unreadable mesh's slot is cleared; run on awake after load.
    void RefreshParticleMeshes();
    int GetResolvedMeshCount() const { return m_ResolvedMeshCount; }
    Mesh* GetResolvedMesh(int k) const;
    const std::vector<std::uint32_t>& GetMeshTriangleList(int k) const { return m_MeshIndices[k]; }
    const Vector3f& GetMeshBoundsMin() const { return m_MeshBoundsMin; }
    const Vector3f& GetMeshBoundsMax() const { return m_MeshBoundsMax; }
    // Instancing on, supported by the device and by a pass of material
    // 0's shader.
    bool DrawsMeshParticlesInstanced() const;
    // The tests answer the instancing decision themselves (no shader of the
    // engine's has an instancing pass); null restores the renderer's own.
    using InstancingDecision = bool (*)(const ParticleSystemRenderer&);
    static void SetInstancingDecisionForTests(InstancingDecision decision);
    // The job's mesh block for this frame's particles; false when the
    // meshes need 32-bit indices that the device cannot draw. output16:
    // the copies go to 16-bit indices whatever the meshes hold (the totals
    // then stay below 65535 vertices).
    bool SetupMeshParticles(ParticleMeshBlock& block, const ParticleGeometrySnapshot& particles, bool instanced, bool supports32BitIndices,
                            bool output16 = false);
    // The instance buffer of the last instanced setup (null before).
    const ComputeBuffer* GetInstanceBuffer() const { return m_InstanceBuffer; }
    ComputeBuffer* GetInstanceBuffer() { return m_InstanceBuffer; }
    // Whether a slot was set since the last rebuild (cleared by asking).
    bool TakeMeshesChanged()
    {
        const bool changed = m_MeshesChanged;
        m_MeshesChanged = false;
        return changed;
    }
    void SetMaskInteraction(std::int32_t interaction);
    std::int32_t GetMaskInteraction() const { return m_MaskInteraction; }

    // The layout: recomputed when the hash is 0 or force is set.
    void ComputeParticleVertexLayout(bool force = false);
    std::uint32_t GetLayoutHash() const { return m_LayoutHash; }
    void ResetLayoutHash() { m_LayoutHash = 0; }
    const std::uint8_t* GetEffectiveStreams() const { return m_EffectiveStreams; }
    const ParticleVertexLayoutResult& GetLayout() const { return m_Layout; }
    VertexLayout* GetVertexLayout() const { return m_VertexLayout; }

    ParticleRenderData& GetRenderData() { return m_RenderData; }
    const ParticleRenderData& GetRenderData() const { return m_RenderData; }
    std::int32_t GetTrailFlag() const { return m_TrailFlag; }
    void SetTrailFlag(std::int32_t flag) { m_TrailFlag = flag; }
    // (((hash * 33) ^ trail flag) * 33 ^ sprite texture) * 33.
    std::uint32_t GetBatchingKey() const;

private:
    void ResetDefaults();
    void BuildEffectiveStreams(std::uint8_t (&list)[kParticleStreamListBytes], std::uint32_t& extraBytes) const;
    void RefreshMaskProperty();

    ParticleRendererSettings m_Settings;
    std::uint8_t m_VertexStreams[kParticleStreamListBytes];
    PPtr<Mesh> m_Meshes[4];
    std::int32_t m_MaskInteraction;

    std::uint8_t m_EffectiveStreams[kParticleStreamListBytes];
    ParticleVertexLayoutResult m_Layout;
    VertexLayout* m_VertexLayout;
    std::uint32_t m_LayoutHash;
    std::int32_t m_TrailFlag;
    ParticleRenderData m_RenderData;

    PPtr<Mesh> m_ResolvedMeshes[4];
    int m_ResolvedMeshCount = 0;
    std::vector<std::uint32_t> m_MeshIndices[4];
    Vector3f m_MeshBoundsMin = Vector3f(0, 0, 0);
    Vector3f m_MeshBoundsMax = Vector3f(0, 0, 0);
    ComputeBuffer* m_InstanceBuffer = nullptr;
    bool m_MeshesChanged = false;
};

// The legacy 32-bit stream mask as a stream list (45-terminated).
void ConvertLegacyStreamMask(std::uint32_t mask, std::uint8_t (&list)[kParticleStreamListBytes]);

template<class TransferFunction>
void ParticleSystemRenderer::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(6);
    const std::uint16_t modeBefore = m_Settings.m_RenderMode;
    const bool instancingBefore = m_Settings.m_EnableGPUInstancing;
    Super::Transfer(transfer);
    ParticleRendererSettings& s = m_Settings;
    transfer.Transfer(s.m_RenderMode, "m_RenderMode");
    transfer.Transfer(s.m_SortMode, "m_SortMode");
    transfer.Transfer(s.m_MinParticleSize, "m_MinParticleSize");
    transfer.Transfer(s.m_MaxParticleSize, "m_MaxParticleSize");
    transfer.Transfer(s.m_CameraVelocityScale, "m_CameraVelocityScale");
    transfer.Transfer(s.m_VelocityScale, "m_VelocityScale");
    transfer.Transfer(s.m_LengthScale, "m_LengthScale");
    transfer.Transfer(s.m_SortingFudge, "m_SortingFudge");
    transfer.Transfer(s.m_NormalDirection, "m_NormalDirection");
    transfer.Transfer(s.m_ShadowBias, "m_ShadowBias");
    transfer.Transfer(s.m_RenderAlignment, "m_RenderAlignment", 0x800000);
    transfer.Transfer(s.m_Pivot, "m_Pivot");
    transfer.Transfer(s.m_Flip, "m_Flip");
    transfer.Transfer(s.m_UseCustomVertexStreams, "m_UseCustomVertexStreams", 0x800000);
    transfer.Transfer(s.m_EnableGPUInstancing, "m_EnableGPUInstancing", 0x800000);
    transfer.Transfer(s.m_ApplyActiveColorSpace, "m_ApplyActiveColorSpace", 0x800000);
    transfer.Transfer(s.m_AllowRoll, "m_AllowRoll", 0x800000);
    transfer.Align();
    dynamic_array<std::uint8_t> streams(kMemTempAlloc);
    if (!transfer.IsReading())
        streams.assign(m_VertexStreams, m_VertexStreams + GetVertexStreamCount());
    const bool hasStreams = transfer.Transfer(streams, "m_VertexStreams");
    if (transfer.IsReading() && hasStreams)
        SetVertexStreams(streams.data(), int(streams.size()));
    transfer.Align();
    transfer.Transfer(m_Meshes[0], "m_Mesh");
    transfer.Transfer(m_Meshes[1], "m_Mesh1");
    transfer.Transfer(m_Meshes[2], "m_Mesh2");
    transfer.Transfer(m_Meshes[3], "m_Mesh3");
    transfer.Transfer(m_MaskInteraction, "m_MaskInteraction");
    if (transfer.IsReading())
    {
        if (transfer.IsVersionAtMost(5))
            s.m_ApplyActiveColorSpace = false;
        if (transfer.IsVersionAtMost(4))
            s.m_EnableGPUInstancing = false;
        if (transfer.IsVersionAtMost(3))
        {
            if (s.m_RenderMode == kParticleRenderMesh)
                s.m_RenderAlignment = kParticleAlignLocal;
            if (s.m_RenderMode == kParticleRenderStretched)
                s.m_Pivot = Vector3f(s.m_Pivot.x * 0.5f, s.m_Pivot.y * 0.5f, s.m_Pivot.z * 0.5f);
        }
        if (transfer.IsVersionAtMost(2))
        {
            std::uint32_t mask = 27;
            transfer.Transfer(mask, "m_VertexStreamMask");
            ConvertLegacyStreamMask(mask, m_VertexStreams);
            if (transfer.IsVersionAtMost(1) && mask != 27)
                s.m_UseCustomVertexStreams = true;
        }
        m_LayoutHash = 0;
    }
    if (s.m_RenderMode != modeBefore || s.m_EnableGPUInstancing != instancingBefore)
        m_LayoutHash = 0;
}

// The type-7 callback of each culled view.
void PrepareParticleRenderers(BaseRenderer** renderers, int count, const CameraRenderParams* params);

// What the last preparation asked of the device, for the tests.
struct ParticlePreparationRequest
{
    std::uint32_t vertexCount;
    std::uint32_t indexCount;
    std::uint32_t stride;
    std::uint32_t indexSize;
};
struct ParticlePreparationStats
{
    dynamic_array<ParticlePreparationRequest> requests{kMemTempAlloc};
    int trailRequests = 0;
    int instancedJobs = 0;
};
const ParticlePreparationStats& GetLastParticlePreparationStats();

// The node draws: single and batched, by mask interaction.
void DrawBillboardParticlesSingle(const RenderNodeQueue& queue, uint32_t nodeIndex, int32_t channels, uint32_t materialIndex);
void DrawBillboardParticles(const RenderNodeQueue& queue, const RenderNodeBatch& batch, int32_t channels);
void DrawMeshParticlesSingle(const RenderNodeQueue& queue, uint32_t nodeIndex, int32_t channels, uint32_t materialIndex);
void DrawMeshParticles(const RenderNodeQueue& queue, const RenderNodeBatch& batch, int32_t channels);
// The UV shift of instanced mesh particles: (uv, tiles x, 1 / tiles x,
// 1 / tiles y) with the sheet in use, uv 1 when the mesh has a UV set and
// the sheet animates UV channel 0; (0, 1, 1, 1) otherwise.
Vector4f ComputeParticleMeshUVShift(std::uint32_t geometryFlags, std::int32_t tilesX, std::int32_t tilesY, std::int32_t uvChannelMask,
                                    bool meshHasUVs);
// The draw ranges of one renderer's billboards: at most 16384 quads each,
// all from the shared index range.
int BuildBillboardDrawRanges(const ParticleRenderData& data, GfxDrawRange* ranges, int capacity);

// A renderer's world and local bounds from its system's particles (its
// transform's position without one), also into the renderer scene.
class RendererScene;
void RefreshParticleRendererBounds(Renderer& renderer, const Matrix4x4f& localToWorld, RendererScene* scene);
// The renderers' matrices and bounds after their transforms changed.
struct RendererUpdateContext;
struct TransformAccess;
void UpdateParticleRendererTransforms(RendererUpdateContext* header, void* unused, const TransformAccess* accesses,
                                      const uint64_t* changeBits, int count);

void RegisterParticleSystemRendererType();
