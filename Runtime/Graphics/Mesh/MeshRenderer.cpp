/*
 * Keeps a mesh renderer's bounds, matrices and render nodes in step with its mesh and transform,
 * and issues the draws for those nodes. Transform updates run in three stages that share one
 * allocated context: a prepare call allocates it, the update pass writes matrices and world bounds
 * and sets some static-batch members aside, and the finish call handles those and frees it. For
 * drawing, FillMeshNode puts a MeshRenderData into a node, the node's callbacks turn that into
 * buffers and an index range, and its cleanup callback drops the references taken. Cached mesh
 * pointers link the two halves, so a change of mesh has to pass through UpdateCachedMesh.
 */
#include "Runtime/Graphics/Mesh/MeshRenderer.h"

#include <atomic>
#include <limits>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/SerializedSubProgram.h"
#include "Runtime/Graphics/Mesh/MeshNodeBatching.h"
#include "Runtime/Graphics/RendererTransformUpdateTable.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"

RUNTIME_TYPE_RECORD(MeshRenderer, &Renderer::s_TypeRecord, "MeshRenderer", "", 23, kRuntimeTypeConcrete, kRuntimeTypeNotSealed);
IMPLEMENT_OBJECT_SERIALIZE(MeshRenderer)

namespace
{
    // Changed from AddToScene and RemoveFromScene and read when an update context is sized, hence
    // atomic. The two calls must stay paired, or the deferred list gets the wrong capacity.
    std::atomic<int32_t> s_SceneCount{0};

    // Yields null for id 0, for an object that does not resolve and for one that is not a Mesh;
    // the type test is what makes the static_cast valid.
    Mesh* ResolveMesh(InstanceID id)
    {
        if (id == 0)
            return nullptr;
        Object* object = PPtrResolve(id);
        return object != nullptr && object->Is<Mesh>() ? static_cast<Mesh*>(object) : nullptr;
    }

    // The pointer is read as an Object first and only then downcast, so the compiler can adjust
    // the address if MeshRenderer has further bases. This relies on receivers being passed as
    // Object pointers.
    MeshRenderer* ReceiverOf(void* receiver) { return static_cast<MeshRenderer*>(static_cast<Object*>(receiver)); }
    void OnMeshChanged(void* receiver, int, MessageData&) { ReceiverOf(receiver)->UpdateLocalAABB(); }
    void OnMeshDelete(void* receiver, int, MessageData&) { ReceiverOf(receiver)->OnMeshDeleted(); }

    void MeshRendererStaticInitialize()
    {
        MessageHandler& handler = GetMessageHandler();
        handler.RegisterMessageCallback(MeshRenderer::GetTypeStatic(), kMsgOnDidModifyMeshBounds, OnMeshChanged, nullptr);
        handler.RegisterMessageCallback(MeshRenderer::GetTypeStatic(), kMsgOnDidModifyMesh, OnMeshChanged, nullptr);
        handler.RegisterMessageCallback(MeshRenderer::GetTypeStatic(), kMsgOnDidModifyMeshDelete, OnMeshDelete, nullptr);
        RegisterMeshRendererTransformUpdate();
        RegisterMeshRendererNodePreparation();
    }

    // The mesh renderer's update context: the shared header, then the
    // renderers whose static-batch root lives in another hierarchy.
    struct MeshUpdateContext
    {
        // Must stay the first member: the prepare calls hand out its address, and the update and
        // finish calls cast that address back to the whole context.
        RendererUpdateContext header;
        // Counts attempts to defer, not entries stored, so it can pass deferredCapacity; readers
        // have to clamp it.
        std::atomic<int32_t> deferredCount;
        int32_t deferredCapacity;
        // Tail array whose real length is deferredCapacity; the allocation is enlarged to match.
        MeshRenderer* deferred[1];
    };

    MeshUpdateContext* AllocateMeshContext(const RendererUpdateJobData& jobData, int32_t capacity)
    {
        // One slot is already part of the struct, so a capacity of 0 would make the size below
        // wrap around. With a capacity of 5, room for 4 more pointers is added.
        if (capacity < 1)
            capacity = 1;
        const size_t bytes = sizeof(MeshUpdateContext) + sizeof(MeshRenderer*) * size_t(capacity - 1);
        MeshUpdateContext* context = static_cast<MeshUpdateContext*>(AllocateWithLabel(bytes, jobData.label, 8));
        InitRendererUpdateContextHeader(context->header, jobData, nullptr);
        // The allocation is raw memory, so the atomic has to be constructed in place before any
        // fetch_add touches it.
        new (&context->deferredCount) std::atomic<int32_t>(0);
        context->deferredCapacity = capacity;
        return context;
    }

    // Sized by the number of mesh renderers in the scene, so each of them can be deferred once.
    RendererUpdateContext* PrepareMeshUpdate(const RendererUpdateJobData& jobData, int, uint32_t)
    {
        return &AllocateMeshContext(jobData, MeshRenderer::GetSceneCount())->header;
    }

    RendererUpdateContext* PrepareSingleMeshUpdate(const RendererUpdateJobData& jobData, Renderer*, int)
    {
        return &AllocateMeshContext(jobData, 1)->header;
    }

    // Writes the transform-derived state of one renderer from the given access, which for a
    // static-batch member is the batch root's and not its own.
    void UpdateOne(MeshRenderer& renderer, const TransformAccess& access, uint32_t frameIndex, bool allowUpdateOfScene)
    {
        Matrix4x4f matrix;
        access.hierarchy->GetLocalToWorldMatrix(int32_t(access.index), matrix);
        RendererData& data = renderer.GetRendererData();
        data.transformType = uint32_t(access.hierarchy->GetWorldTransformType(int32_t(access.index)));
        // History moves on only at the first update in a frame. If a renderer is updated twice in
        // frame 10, the second pass replaces localToWorld but leaves previousLocalToWorld at the
        // matrix from before frame 10.
        if (uint32_t(renderer.GetTransformFrameIndex()) != frameIndex)
        {
            // An index of -1 means no earlier update, so the current matrix doubles as the
            // previous one and the first frame shows no movement from a stale pose.
            data.previousLocalToWorld = renderer.GetTransformFrameIndex() == -1 ? matrix : data.localToWorld;
            renderer.SetTransformFrameIndex(int32_t(frameIndex));
            data.updateFrame = frameIndex;
        }
        // Elements 3, 7, 11 and 15 form the bottom row of the column-major matrix; setting them to
        // 0, 0, 0, 1 keeps it affine whatever the hierarchy left there.
        matrix.m_Data[3] = matrix.m_Data[7] = matrix.m_Data[11] = 0.0f;
        matrix.m_Data[15] = 1.0f;
        data.localToWorld = matrix;
        data.worldAABB = TransformAABB(data.localAABB, matrix);
        // The scene holds its own copy of the world bounds, which has to follow this one. The
        // index is checked against the node count so that the write stays inside the bounds array.
        RendererScene* scene = GetRendererScenePtr();
        if (allowUpdateOfScene && renderer.IsInScene() && scene != nullptr && renderer.GetSceneIndex() < scene->GetNodeCount())
            scene->GetBounds()[renderer.GetSceneIndex()] = data.worldAABB;
    }

    // Gives the transform a static-batch member is drawn with, without syncing. Returns false if
    // there is no such transform or it has no hierarchy, and the caller then leaves the renderer
    // as it was.
    bool DrawTransformOf(MeshRenderer& renderer, TransformAccess& out)
    {
        Transform* transform = renderer.GetStaticBatchTransform();
        if (transform == nullptr)
            return false;
        out = transform->GetTransformAccessNoSync();
        return out.hierarchy != nullptr;
    }

    // Walks the changed transforms and updates their mesh renderers. A static-batch member is
    // updated here only if its root lies in the same hierarchy as the member or in the identity
    // transform's; other roots wait for FinishMeshUpdate.
    void UpdateMeshRenderers(RendererUpdateContext* header, void*, const TransformAccess* accesses, const uint64_t*, int count)
    {
        MeshUpdateContext* context = reinterpret_cast<MeshUpdateContext*>(header);
        Transform* identity = GetInternalIdentityTransform();
        const TransformHierarchy* identityHierarchy =
            identity != nullptr ? identity->GetTransformAccessNoSync().hierarchy : nullptr;
        for (int i = 0; i < count; ++i)
        {
            MeshRenderer* renderer =
                static_cast<MeshRenderer*>(GetRendererOfTransform(accesses[i], MeshRenderer::GetTypeStatic()));
            if (renderer == nullptr)
                continue;
            TransformAccess draw = accesses[i];
            if (renderer->IsPartOfStaticBatch())
            {
                if (!DrawTransformOf(*renderer, draw))
                    continue;
                if (draw.hierarchy != accesses[i].hierarchy && draw.hierarchy != identityHierarchy)
                {
                    // fetch_add gives each caller its own slot, so concurrent passes over one
                    // context never write the same entry.
                    const int32_t slot = context->deferredCount.fetch_add(1);
                    if (slot < context->deferredCapacity)
                        context->deferred[slot] = renderer;
                    continue;
                }
            }
            UpdateOne(*renderer, draw, header->frameIndex, true);
        }
    }

    // Completes the deferred renderers and frees the context, which must not be used afterwards.
    void FinishMeshUpdate(RendererUpdateContext* header, int)
    {
        MeshUpdateContext* context = reinterpret_cast<MeshUpdateContext*>(header);
        // The counter also includes attempts that found no slot, so the smaller value is the
        // number of valid entries. A count of 7 with a capacity of 5 gives 5.
        const int32_t n = std::min(context->deferredCount.load(), context->deferredCapacity);
        for (int32_t i = 0; i < n; ++i)
        {
            TransformAccess draw;
            Transform* transform = context->deferred[i]->GetStaticBatchTransform();
            if (transform == nullptr)
                continue;
            // Uses the syncing accessor, unlike the update pass, because this root belongs to a
            // hierarchy other than the one being processed there.
            draw = transform->GetTransformAccess();
            UpdateOne(*context->deferred[i], draw, header->frameIndex, true);
        }
        FreeWithLabel(context, header->label);
    }
}

void RegisterMeshRendererTransformUpdate()
{
    if (RendererTransformUpdateTable* table = GetRendererTransformUpdateTable())
        table->RegisterType(kRendererMesh, 0, &UpdateMeshRenderers, &PrepareMeshUpdate, &PrepareSingleMeshUpdate,
                            &FinishMeshUpdate);
}

// ---------------------------------------------------------------------------
// Render data

void MeshRenderData::Init(Mesh& mesh, Mesh* additional)
{
    // Takes a reference on the geometry and one on the GPU buffers, so a node can still be drawn
    // if the mesh swaps them before the draw. Each Init needs one Release.
    geometry = mesh.AcquireGeometry();
    buffers = const_cast<MeshGpuBuffers*>(&mesh.GetGpuBuffers());
    buffers->AddRef();
    additionalGeometry = additional != nullptr ? additional->AcquireGeometry() : nullptr;
    additionalBuffers = additional != nullptr ? const_cast<MeshGpuBuffers*>(&additional->GetGpuBuffers()) : nullptr;
    if (additionalBuffers != nullptr)
        additionalBuffers->AddRef();
    // These two pointers are borrowed: Release takes no count off them, so whoever sets them must
    // keep the targets alive until the draw is done.
    replacementVertexBuffer = nullptr;
    extraVertexStream = nullptr;
}

void MeshRenderData::Release()
{
    if (geometry != nullptr)
        geometry->Release();
    if (additionalGeometry != nullptr)
        additionalGeometry->Release();
    if (buffers != nullptr)
        buffers->Release();
    if (additionalBuffers != nullptr)
        additionalBuffers->Release();
    // Clearing the pointers makes a second Release do nothing instead of dropping the counts
    // twice.
    geometry = additionalGeometry = nullptr;
    buffers = additionalBuffers = nullptr;
}

// Fills the buffers for a draw and returns false if there is nothing to draw from, in which case
// the output must not be used.
bool MeshRenderData::PrepareDraw(MeshDrawBuffers& out, uint32_t channelMask, uint32_t extraFlags, bool useExtraStream) const
{
    if (geometry == nullptr || buffers == nullptr)
        return false;
    if (!FillMeshDrawBuffers(out, *geometry, additionalGeometry, *buffers, additionalBuffers, channelMask,
                             useExtraStream ? extraVertexStream : nullptr, extraFlags))
        return false;
    // A replacement takes over stream 0 only; the other streams, and the vertex declaration, stay
    // as filled above. The count is raised to 1 so that the stream is bound even if none was
    // filled.
    if (replacementVertexBuffer != nullptr)
    {
        out.streams[0].buffer = replacementVertexBuffer;
        if (out.streamCount < 1)
            out.streamCount = 1;
    }
    return true;
}

bool GetSubMeshDrawRange(MeshDrawRange& range, MeshDrawBuffers& buffers, bool tessellationActive, const MeshRenderData& data,
                         uint32_t channelMask, uint32_t subMesh, uint32_t extraFlags, bool useExtraStream)
{
    if (!data.PrepareDraw(buffers, channelMask, extraFlags, useExtraStream) || data.geometry->subMeshes.empty())
        return false;
    // An index past the end falls back to the last submesh: with 3 submeshes, a request for 5
    // draws submesh 2. The empty check above keeps the subtraction from wrapping.
    const uint32_t last = uint32_t(data.geometry->subMeshes.size() - 1);
    const SubMesh& sm = data.geometry->subMeshes[subMesh < last ? subMesh : last];
    range = MeshDrawRange();
    range.topology = sm.topology;
    range.firstByte = sm.firstByte;
    range.indexCount = sm.indexCount;
    range.baseVertex = sm.baseVertex;
    range.firstVertex = sm.firstVertex;
    range.vertexCount = sm.vertexCount;
    // One topology per mode is drawn from a converted triangle list: strips while tessellation is
    // active, quads otherwise. Only the topology and index range change, since the converted
    // indices address the same vertices. For example, a quad submesh without tessellation is drawn
    // as triangles from convertedFirstByte, while a strip keeps its own indices.
    const int32_t replaced = tessellationActive ? kMeshTopologyTriangleStrip : kMeshTopologyQuads;
    if (sm.topology == replaced)
    {
        range.topology = kMeshTopologyTriangles;
        range.firstByte = sm.convertedFirstByte;
        range.indexCount = sm.convertedIndexCount;
    }
    return true;
}

bool PrepareSubMeshDraw(GfxDevice& device, const MeshRenderData& data, uint32_t channelMask, uint32_t subMesh, MeshDrawBuffers& buffers,
                        GfxDrawRange& draw, bool useExtraStream)
{
    // Either stage being bound counts as tessellation, so the shaders must be set on the device
    // before this is called.
    const bool tessellation = device.IsShaderActive(kShaderStageHull) || device.IsShaderActive(kShaderStageDomain);
    MeshDrawRange range;
    if (!GetSubMeshDrawRange(range, buffers, tessellation, data, channelMask, subMesh, 0, useExtraStream))
        return false;
    draw = GfxDrawRange();
    draw.topology = range.topology;
    draw.firstIndexByte = range.firstByte;
    draw.indexCount = range.indexCount;
    draw.baseVertex = range.baseVertex;
    draw.firstVertex = range.firstVertex;
    draw.vertexCount = range.vertexCount;
    return true;
}

void DrawMeshRenderData(const MeshRenderData& data, uint32_t channelMask, uint32_t subMesh, bool useExtraStream)
{
    GfxDevice& device = GetGfxDevice();
    MeshDrawBuffers buffers;
    GfxDrawRange draw;
    if (!PrepareSubMeshDraw(device, data, channelMask, subMesh, buffers, draw, useExtraStream))
        return;
    device.DrawBuffers(buffers.indexBuffer, draw.topology, buffers.streams, int32_t(buffers.streamCount), &draw, 1,
                       buffers.vertexDeclaration);
}

// Gives back the references only; the MeshRenderData itself lives in the scratch memory of the
// node and is not freed here. A node whose scratch allocation failed has a null pointer and is
// passed over.
void CleanupMeshNode(RenderNode& node)
{
    if (MeshRenderData* data = static_cast<MeshRenderData*>(node.perTypeData))
        data->Release();
    node.perTypeData = nullptr;
}

void DrawMeshNode(const RenderNodeQueue& queue, uint32_t nodeIndex, int32_t channels, uint32_t subMesh)
{
    if (const MeshRenderData* data = static_cast<const MeshRenderData*>(queue.GetNodes()[nodeIndex].perTypeData))
        DrawMeshRenderData(*data, uint32_t(channels), subMesh);
}

namespace
{
    void DrawMeshNodeBatch(const RenderNodeQueue& queue, const RenderNodeBatch& batch, int32_t channels)
    {
        DrawMeshNodeRun(queue, batch, channels);
    }
}

// ---------------------------------------------------------------------------
// MeshRenderer

MeshRenderer::MeshRenderer(MemLabelId label)
    : Renderer(label, kRendererMesh),
      m_CachedMesh(nullptr),
      m_CachedAdditionalMesh(nullptr),
      m_MeshNode(this),
      m_AdditionalNode(this)
{
}

// The nodes are members, so one still linked into a mesh's user list would leave that list
// pointing at freed memory.
MeshRenderer::~MeshRenderer()
{
    m_MeshNode.RemoveFromList();
    m_AdditionalNode.RemoveFromList();
}

int32_t MeshRenderer::GetSceneCount() { return s_SceneCount.load(); }

void MeshRenderer::CleanupBeforeDestroy()
{
    m_MeshNode.RemoveFromList();
    m_AdditionalNode.RemoveFromList();
    Super::CleanupBeforeDestroy();
}

void MeshRenderer::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    UpdateCachedMesh();
}

void MeshRenderer::AddToScene()
{
    Super::AddToScene();
    s_SceneCount.fetch_add(1);
}

void MeshRenderer::RemoveFromScene()
{
    Super::RemoveFromScene();
    s_SceneCount.fetch_sub(1);
}

void MeshRenderer::SetSharedMesh(InstanceID mesh)
{
    m_SharedMesh.SetInstanceID(mesh);
    UpdateCachedMesh();
}

void MeshRenderer::UpdateCachedMesh()
{
    Mesh* mesh = ResolveMesh(m_SharedMesh.GetInstanceID());
    if (mesh != m_CachedMesh)
    {
        // Static-batch info describes the mesh it was built for, so replacing or clearing a mesh
        // resets it. Going from no cached mesh to one, as on the first resolve after loading,
        // keeps the info that was loaded.
        if (m_CachedMesh != nullptr)
            ResetStaticBatchInfo();
        m_CachedMesh = mesh;
        // A node can sit in one list at a time, so it leaves the old mesh's users before it joins
        // the new one's.
        m_MeshNode.RemoveFromList();
        if (mesh != nullptr)
            mesh->GetUsers().push_back(m_MeshNode);
    }
    Mesh* additional = ResolveMesh(m_AdditionalVertexStreams.GetInstanceID());
    if (additional != m_CachedAdditionalMesh)
    {
        m_CachedAdditionalMesh = additional;
        m_AdditionalNode.RemoveFromList();
        if (additional != nullptr)
            additional->GetUsers().push_back(m_AdditionalNode);
    }
    // Runs even if neither mesh changed, so that loading always leaves the bounds valid.
    UpdateLocalAABB();
}

// Bounds of the submesh range the renderer draws: a count of 0 stands for the whole mesh, 1 takes
// that submesh's box, and more take the union. With firstSubMesh 2, a count of 3 and a mesh of 4
// submeshes, the union covers submeshes 2 and 3.
AABB GetMeshLocalAABB(const RendererData& data, const Mesh& mesh)
{
    const uint32_t count = data.subMeshCount;
    const uint32_t subMeshes = mesh.GetSubMeshCount();
    if (count == 0)
        return mesh.GetBounds();
    if (count == 1)
        return data.firstSubMesh < subMeshes ? mesh.GetSubMesh(data.firstSubMesh).localAABB : mesh.GetBounds();
    // An inverted box is the neutral start for a union: the first box replaces both corners.
    const float inf = std::numeric_limits<float>::infinity();
    Vector3f mn(inf, inf, inf), mx(-inf, -inf, -inf);
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t index = uint32_t(data.firstSubMesh) + i;
        if (index >= subMeshes)
            break;
        const AABB& box = mesh.GetSubMesh(index).localAABB;
        MinMaxAABB widened(mn, mx);
        widened.Encapsulate(box.GetMin());
        widened.Encapsulate(box.GetMax());
        mn = widened.m_Min;
        mx = widened.m_Max;
    }
    // Still inverted if no submesh was in range. The negated comparison also catches NaN, which a
    // plain greater-than test would let through.
    if (!(mn.x <= mx.x))
        return mesh.GetBounds();
    // Converts corners to centre and half size: a minimum of 0 and a maximum of 4 on an axis
    // become centre 2 and extent 2.
    return AABB((mn + mx) * 0.5f, (mx - mn) * 0.5f);
}

void MeshRenderer::UpdateLocalAABB()
{
    SetLocalAABB(m_CachedMesh != nullptr ? GetMeshLocalAABB(m_RendererData, *m_CachedMesh) : AABB::zero());
    BoundsChanged();
}

void MeshRenderer::OnMeshDeleted()
{
    // Cleared before the bounds are updated, so that UpdateLocalAABB sets the zero box and does
    // not read the mesh being deleted.
    m_CachedMesh = nullptr;
    m_CachedAdditionalMesh = nullptr;
    UpdateLocalAABB();
}

// Returns 0 unless the renderer has a mesh and belongs to a static batch, so 0 means no
// static-batch mesh.
uint32_t MeshRenderer::GetStaticBatchMeshID() const
{
    return m_CachedMesh != nullptr && IsPartOfStaticBatch() ? uint32_t(m_CachedMesh->GetInstanceID()) : 0;
}

uint32_t MeshRenderer::AddAsRenderNode(RenderNode* nodes, const RenderNodeArgs& args)
{
    return FillMeshNode(nodes, args, true);
}

namespace
{
    bool MeshHasPendingChanges(const Mesh* mesh)
    {
        return mesh != nullptr && (mesh->GetDirtyFlags() & (kMeshDirtyVertices | kMeshDirtyIndices)) != 0;
    }
}

bool MeshRenderer::HasPendingMeshChanges() const
{
    return MeshHasPendingChanges(m_CachedMesh) || MeshHasPendingChanges(m_CachedAdditionalMesh);
}

// Adds the renderer's node and returns its index, or 0xFFFFFFFF if there is no mesh and no node
// was added. Off the main thread nothing is uploaded, so callers there must first check
// HasPendingMeshChanges, as PrepareMeshNodes does.
uint32_t MeshRenderer::FillMeshNode(RenderNode* nodes, const RenderNodeArgs& args, bool onMainThread)
{
    if (m_CachedMesh == nullptr)
        return 0xFFFFFFFFu;
    if (onMainThread)
    {
        // Has to come before MeshRenderData::Init, which takes references to the geometry and
        // buffers as they are at that moment.
        if (MeshHasPendingChanges(m_CachedMesh))
            m_CachedMesh->UploadToDevice();
        if (MeshHasPendingChanges(m_CachedAdditionalMesh))
            m_CachedAdditionalMesh->UploadToDevice();
    }
    if (m_CachedMesh == nullptr)
        return 0xFFFFFFFFu;
    const uint32_t index = Renderer::FillRenderNode(nodes, args, onMainThread);
    RenderNode& node = nodes[index];
    node.meshBatchingID = m_CachedMesh->GetMeshID();
    MeshRenderData* data = static_cast<MeshRenderData*>(AllocateRenderNodeScratch(args, sizeof(MeshRenderData)));
    if (data != nullptr)
        data->Init(*m_CachedMesh, m_CachedAdditionalMesh);
    // May be null if scratch memory ran out; the node is still added, and DrawMeshNode and
    // CleanupMeshNode both accept that.
    node.perTypeData = data;
    // Gives 1 for a static-batch member and 3 for any other renderer.
    node.meshDrawFlags = 1u | (IsPartOfStaticBatch() ? 0u : 2u);
    node.drawCallback = &DrawMeshNode;
    node.drawRunCallback = &DrawMeshNodeBatch;
    node.cleanupCallback = &CleanupMeshNode;
    return index;
}

// ---------------------------------------------------------------------------
// Node preparation from culling results

namespace
{
    // Both variants walk their run of type-1 positions; a renderer of that
    // type that is not a mesh renderer adds its node as any other type does.
    // In a job, a renderer whose meshes wait for an upload or whose materials
    // are not ready goes to the main thread.
    void PrepareMeshNodes(RenderNodePrepareRun& run, bool onMainThread)
    {
        for (; run.position < run.end; ++run.position)
        {
            const RendererSceneNode& entry = run.list->nodes[run.visible[run.position]];
            // Tested before the type, so empty entries and those awaiting removal are skipped
            // without ending the run.
            if (entry.renderer == nullptr || (entry.bits & kSceneNodeRemovalPending) != 0)
                continue;
            // Ends the run with run.position still on this entry, so the caller can carry on from
            // it with the handler for its type.
            if (entry.renderer->GetRendererType() != kRendererMesh)
                break;
            MeshRenderer* renderer = dynamic_cast<MeshRenderer*>(entry.renderer);
            // The order matters: the null test guards the two calls after it. A renderer that
            // failed the cast is deferred too, since nothing here tells whether its
            // AddAsRenderNode may run in a job.
            if (!onMainThread &&
                (renderer == nullptr || renderer->HasPendingMeshChanges() || !BaseRenderer::AllMaterialsReady(*renderer)))
            {
                DeferRenderNodeToMainThread(run);
                continue;
            }
            const RenderNodeArgs args = MakeRenderNodeArgs(run, entry);
            const uint32_t index = renderer != nullptr ? renderer->FillMeshNode(run.nodes, args, onMainThread)
                                                       : entry.renderer->AddAsRenderNode(run.nodes, args);
            // outputIndex is one past the last node written, so node 7 makes it 8. The failure
            // value must be kept out, as adding 1 to it would wrap to 0 and the nodes already
            // written would be overwritten.
            if (index != 0xFFFFFFFFu)
                run.outputIndex = index + 1;
        }
    }

    void PrepareMeshNodesOnMainThread(RenderNodePrepareRun& run) { PrepareMeshNodes(run, true); }
    void PrepareMeshNodesInJob(RenderNodePrepareRun& run) { PrepareMeshNodes(run, false); }
}

void RegisterMeshRendererNodePreparation()
{
    RegisterRenderNodeCallbacks(kRendererMesh, &PrepareMeshNodesOnMainThread, &PrepareMeshNodesInJob, nullptr, nullptr);
}

void RegisterMeshRendererType()
{
    // Passes the static initializer along with the type; the message, transform and node callbacks
    // are registered only once that initializer runs.
    RegisterTypeWithModule(MeshRenderer::s_TypeRecord, "Core", ProduceHelper<MeshRenderer>, &MeshRendererStaticInitialize);
}
