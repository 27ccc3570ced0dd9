#pragma once

// The renderer component that draws its game object's mesh, one sub-mesh per
// material. It caches the resolved mesh, listens to it as one of its users,
// takes its local bounds from it and fills one render node per camera with a
// counted snapshot of the mesh's geometry and device buffers.

#include <cstdint>

#include "Runtime/BaseClasses/GameObjectListNode.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Renderer.h"

// The per-node record of a mesh draw; lives in the node scratch.
struct MeshRenderData
{
    MeshGeometryData* geometry;
    MeshGeometryData* additionalGeometry;
    MeshGpuBuffers* buffers;
    MeshGpuBuffers* additionalBuffers;
    GfxBuffer* replacementVertexBuffer;
    GfxBuffer* extraVertexStream;

    // Takes one reference to each non-null block.
    void Init(Mesh& mesh, Mesh* additional);
    void Release();
    bool PrepareDraw(MeshDrawBuffers& out, uint32_t channelMask, uint32_t extraFlags, bool useExtraStream) const;
};
static_assert(sizeof(MeshRenderData) == 48, "48 bytes of node scratch");

// False when there is nothing to draw. With a hull or domain program active a
// strip sub-mesh, else a quad sub-mesh, is drawn as its triangle list.
// The extra stream (a skinned renderer's previous positions) is bound when asked.
bool GetSubMeshDrawRange(MeshDrawRange& range, MeshDrawBuffers& buffers, bool tessellationActive,
                         const MeshRenderData& data, uint32_t channelMask, uint32_t subMesh, uint32_t extraFlags,
                         bool useExtraStream = false);
// GetSubMeshDrawRange with the device's tessellation state, the range as
// the device draws it.
bool PrepareSubMeshDraw(GfxDevice& device, const MeshRenderData& data, uint32_t channelMask, uint32_t subMesh, MeshDrawBuffers& buffers,
                        GfxDrawRange& range, bool useExtraStream = false);
// Draws one sub-mesh (the last for one beyond) with the bound program's input
// channels.
void DrawMeshRenderData(const MeshRenderData& data, uint32_t channelMask, uint32_t subMesh, bool useExtraStream = false);
// The render-node callbacks of nodes whose scratch is a MeshRenderData: the
// mesh renderer's and the command buffers' own draws.
void DrawMeshNode(const RenderNodeQueue& queue, uint32_t nodeIndex, int32_t channels, uint32_t subMesh);
void CleanupMeshNode(RenderNode& node);

class MeshRenderer : public Renderer
{
    DECLARE_RUNTIME_TYPE(MeshRenderer, Renderer)
public:
    DECLARE_OBJECT_SERIALIZE()
    explicit MeshRenderer(MemLabelId label);
    ~MeshRenderer() override;

    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int mode) override;
    void AddToScene() override;
    void RemoveFromScene() override;
    uint32_t AddAsRenderNode(RenderNode* nodes, const RenderNodeArgs& args) override;
    // The node of a visible renderer (0xFFFFFFFF without a mesh); the main
    // thread first uploads the meshes' pending changes.
    uint32_t FillMeshNode(RenderNode* nodes, const RenderNodeArgs& args, bool onMainThread);
    // Either mesh has changes not yet on the device.
    bool HasPendingMeshChanges() const;
    uint32_t GetStaticBatchMeshID() const override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_AdditionalVertexStreams, "m_AdditionalVertexStreams", 1);
    }

    void SetSharedMesh(InstanceID mesh);
    InstanceID GetSharedMesh() const { return m_SharedMesh.GetInstanceID(); }
    void SetAdditionalVertexStreams(InstanceID mesh) { m_AdditionalVertexStreams.SetInstanceID(mesh); UpdateCachedMesh(); }
    InstanceID GetAdditionalVertexStreams() const { return m_AdditionalVertexStreams.GetInstanceID(); }
    Mesh* GetCachedMesh() const { return m_CachedMesh; }
    // The streaming measures the mesh filter's mesh.
    Mesh* GetStreamingMesh() const override { return m_CachedMesh; }
    Mesh* GetCachedAdditionalMesh() const { return m_CachedAdditionalMesh; }
    bool IsMeshUser() const { return m_MeshNode.IsInList(); }

    void UpdateCachedMesh();
    void UpdateLocalAABB();
    // Forgets both meshes (the mesh is going away).
    void OnMeshDeleted();

    // Mesh renderers in the renderer scene.
    static int32_t GetSceneCount();

private:
    Mesh* m_CachedMesh;
    Mesh* m_CachedAdditionalMesh;
    ListNode<Object> m_MeshNode;
    ListNode<Object> m_AdditionalNode;
    PPtr<Mesh> m_SharedMesh;
    PPtr<Mesh> m_AdditionalVertexStreams;
};

// The local bounds of a renderer's mesh for its static-batch range.
AABB GetMeshLocalAABB(const RendererData& data, const Mesh& mesh);

void RegisterMeshRendererType();
// The two node fillers of type 1 (a job's and the main thread's), registered
// with the class.
void RegisterMeshRendererNodePreparation();
// Registers the mesh renderer's transform update with the table.
void RegisterMeshRendererTransformUpdate();
