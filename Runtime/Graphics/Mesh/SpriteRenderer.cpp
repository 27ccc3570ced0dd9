/*
 * Turns sprites into render nodes and draws those nodes singly or in batches. On the main thread a
 * renderer resolves its sprite, fills its property sheet and, when sliced or tiled, prepares a
 * mesh of its own that a tiling job fills behind a fence. Filling a node copies colour and flips
 * and takes references to mesh and buffers, so the draw callbacks work from the node alone until
 * the cleanup callback drops those references. Batched drawing joins neighbouring compatible nodes
 * into runs, cuts away hidden parts where the view and material allow it, and can replace an
 * unchanged run by a stored picture. Stencil states, property ids and the list of sliced meshes
 * are shared by the renderers and reset through device events and static cleanup.
 */
#include "Runtime/Graphics/Mesh/SpriteRenderer.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/2D/Common/SpriteTiling.h"
#include "Runtime/2D/Common/SpriteUtility.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceStates.h"
#include "Runtime/GfxDevice/GfxGeometryTypes.h"
#include "Runtime/GfxDevice/RenderPasses.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Graphics/Mesh/SpriteOcclusion.h"
#include "Runtime/Graphics/Mesh/TransformVertices.h"
#include "Runtime/Graphics/Mesh/VertexLayout.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/RendererTransformUpdateTable.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/PlayerFacts.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/VezozPropertySheet.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Utilities/StringFormat.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"

RUNTIME_TYPE_RECORD(SpriteRenderer, &Renderer::s_TypeRecord, "SpriteRenderer", "", 212, kRuntimeTypeConcrete,
                    kRuntimeTypeNotSealed);
IMPLEMENT_OBJECT_SERIALIZE(SpriteRenderer)

struct SpriteTilingResult
{
    // The mesh in here is a counted reference held for the tiling job. UpdateRenderData releases
    // it before preparing the next mesh, and the destructor releases the last one.
    SpriteTilingJobData data;
};

// All fields but the threshold must match exactly. Thresholds of 0.5 and 0.5000005 compare equal,
// while a NaN threshold is unequal even to itself. Because of the tolerance the relation is not
// transitive, so it does not suit grouping or hashing.
bool operator==(const SpriteTilingProperty& a, const SpriteTilingProperty& b)
{
    // Thresholds within 1e-6 are the same: a threshold that went through a
    // float round trip does not make a collider rebuild its outline.
    return a.border.x == b.border.x && a.border.y == b.border.y && a.border.z == b.border.z && a.border.w == b.border.w &&
           a.pivot.x == b.pivot.x && a.pivot.y == b.pivot.y && a.oldSize.x == b.oldSize.x && a.oldSize.y == b.oldSize.y &&
           a.newSize.x == b.newSize.x && a.newSize.y == b.newSize.y && a.drawMode == b.drawMode &&
           a.adaptiveTiling == b.adaptiveTiling && std::fabs(a.adaptiveTilingThreshold - b.adaptiveTilingThreshold) <= 0.000001f;
}


namespace
{
// Bone channels are taken out of the mask before a dynamic layout is built, since that layout has
// room for position, colour and one texture coordinate only.
constexpr uint32_t kBoneChannelMask = (1u << kVertexChannelBlendWeights) | (1u << kVertexChannelBlendIndices);

// The sliced render data of every renderer, for device loss and restore.
dynamic_array<SpriteRenderData*>& SlicedRenderDataList()
{
    // Built on the first call, so a renderer made early does not depend on the order in which
    // static objects are constructed.
    static dynamic_array<SpriteRenderData*> s_List(kMemSprites);
    return s_List;
}

// The scan keeps entries unique. RemoveSlicedRenderData drops one entry only, so a duplicate would
// stay behind as a pointer to freed memory.
void InsertSlicedRenderData(SpriteRenderData* data)
{
    dynamic_array<SpriteRenderData*>& list = SlicedRenderDataList();
    for (SpriteRenderData* entry : list)
        if (entry == data)
        {
            WarningString("Attempt to insert 9Slice RenderData twice");
            return;
        }
    list.push_back(data);
}

// Data that is not in the list is ignored.
void RemoveSlicedRenderData(SpriteRenderData* data)
{
    dynamic_array<SpriteRenderData*>& list = SlicedRenderDataList();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == data)
        {
            // The last entry fills the gap, so removal does not keep the order. Nothing here
            // relies on it: the device event visits the whole list.
            list[i] = list.back();
            list.pop_back();
            return;
        }
}

// The caller owns the result and must give it back through DeleteSlicedRenderData, which takes it
// off the list and matches the labelled allocation. A plain delete would do neither.
SpriteRenderData* NewSlicedRenderData()
{
    void* memory = AllocateWithLabel(sizeof(SpriteRenderData), kMemSprites, alignof(SpriteRenderData));
    SpriteRenderData* data = new (memory) SpriteRenderData();
    InsertSlicedRenderData(data);
    return data;
}

// Undoes NewSlicedRenderData and accepts null. The entry leaves the list before the memory goes,
// so a device event cannot reach freed data.
void DeleteSlicedRenderData(SpriteRenderData* data)
{
    if (data == nullptr)
        return;
    RemoveSlicedRenderData(data);
    data->~SpriteRenderData();
    FreeWithLabel(data, kMemSprites);
}

// Looks a name up once and keeps the id in the caller's slot, where -1 stands for not asked yet.
int32_t PropertyId(int32_t& slot, const char* name)
{
    if (slot == -1)
        slot = GetPropertyNameId(name);
    return slot;
}
int32_t s_RendererColorId = -1;
int32_t s_FlipId = -1;
int32_t s_MainTexId = -1;
int32_t s_MainTexTexelSizeId = -1;
int32_t s_MaskInteractionEnabledId = -1;

// Made by the device they were asked of: another device makes its own.
DeviceStencilState* s_MaskStencilStates[3] = {nullptr, nullptr, nullptr};
// The device that the cached states belong to. GetSpriteMaskStencilState compares it with the
// current one and drops the cache when they differ.
GfxDevice* s_MaskStencilDevice = nullptr;

// Id 0, an id that no longer resolves and an object of another type all give null, so callers have
// a single case for having no sprite.
Sprite* ResolveSprite(InstanceID id)
{
    if (id == 0)
        return nullptr;
    Object* object = PPtrResolve(id);
    return object != nullptr && object->Is<Sprite>() ? static_cast<Sprite*>(object) : nullptr;
}

// Sets the per-draw values of colour and flips.
void SetColorAndFlip(GfxDevice& device, const Vector4f& color, const Vector4f& flip)
{
    // Draws that write colour and mirroring into the vertices pass white and flips of 1 here, or
    // both would be applied twice. DrawSpriteNodeFromBuffers uses the mesh unchanged and passes
    // the real values.
    ShaderPropertySheet sheet(kMemTempAlloc);
    sheet.SetVector(PropertyId(s_RendererColorId, "_RendererColor"), color, 0);
    sheet.SetVector(PropertyId(s_FlipId, "_Flip"), flip, 0);
    device.SetExtraShaderProperties(&sheet);
}

void ApplyNodeProperties(GfxDevice& device, const RenderNode& node)
{
    // A node of one material holds the renderer's sheet itself (word bit 0 clear).
    if (node.customProperties != nullptr && (node.customPropertiesWord & 1u) == 0)
        device.SetExtraShaderProperties(static_cast<const ShaderPropertySheet*>(node.customProperties));
}

// Whether two nodes draw with the same per-renderer values (the sprite's
// texture among them): the same sheet, or single sheets of equal hash.
bool SameNodeProperties(const RenderNode& a, const RenderNode& b)
{
    // Also covers two nodes that both have no properties.
    if (a.customProperties == b.customProperties)
        return true;
    if (a.customProperties == nullptr || b.customProperties == nullptr)
        return false;
    // Equal words have an equal bit 0, so testing it on one node answers for both.
    return (a.customPropertiesWord & 1u) == 0 && a.customPropertiesWord == b.customPropertiesWord;
}

// Interaction 0 leaves the current stencil state alone. A value without a state, such as one out
// of range, does the same.
void ApplyMaskStencil(GfxDevice& device, int32_t maskInteraction)
{
    if (maskInteraction == 0)
        return;
    if (const DeviceStencilState* state = GetSpriteMaskStencilState(maskInteraction))
        SetSpriteMaskStencilState(device, state);
}

// The layout of sprite vertices in the dynamic buffer: position, colour, then
// the first texture coordinate when the mesh has one.
struct DynamicSpriteLayout
{
    // Stays null when the layout is built with internLayout false, so only a layout built with the
    // default may be asked for a vertex declaration.
    VertexLayout* layout = nullptr;
    // Bytes of one written vertex: 16 for position and colour, plus the size of the texture
    // coordinate.
    uint32_t stride = 0;
    uint32_t channelMask = 0;
    uint32_t extraBytes = 0;
    // The two source pointers look into the mesh's own vertex data. They hold only as long as that
    // mesh does, which the node's reference ensures while drawing.
    const uint8_t* positions = nullptr;
    uint32_t positionStride = 0;
    // Null, with extraBytes 0, when the mesh has no usable first texture coordinate.
    const uint8_t* extra = nullptr;
    uint32_t extraStride = 0;
};

// Works out where the source channels lie and what one output vertex looks like. With three-float
// positions and a two-float texture coordinate the stride is 12 + 4 + 8 = 24 bytes. False means
// the mesh cannot be streamed this way, or that no layout could be had.
bool BuildDynamicLayout(const SpriteMeshData& mesh, DynamicSpriteLayout& out, bool internLayout = true)
{
    const VertexData& vd = mesh.vertexData;
    const uint32_t mask = vd.GetChannelMask() & ~kBoneChannelMask;
    // The output declares three 32-bit floats for the position, so a source with fewer components
    // or another format is refused rather than misread.
    if (vd.GetDataPtr() == nullptr || (mask & 1u) == 0 || vd.GetChannel(kVertexChannelPosition).format != kVertexFormatFloat32 ||
        vd.GetChannel(kVertexChannelPosition).GetDimension() < 3)
        return false;
    const ChannelInfo& pc = vd.GetChannel(kVertexChannelPosition);
    // Stream offset plus channel offset finds the first position, and the stream's stride leads to
    // the next one. This holds for interleaved and for separate streams.
    out.positions = vd.GetDataPtr() + vd.GetStream(pc.stream).offset + pc.offset;
    out.positionStride = vd.GetStream(pc.stream).stride;
    VertexChannelsInfo channels = {};
    // The position takes bytes 0 to 11, so the colour starts at 12 and ends at 16, where the
    // texture coordinate follows.
    channels.channels[kVertexChannelPosition] = {0, 0, kVertexFormatFloat32, 3};
    channels.channels[kVertexChannelColor] = {0, 12, kVertexFormatColorUNorm8, 4};
    out.stride = 16;
    out.channelMask = (1u << kVertexChannelPosition) | (1u << kVertexChannelColor);
    const ChannelInfo& tc = vd.GetChannel(kVertexChannelTexCoord0);
    // Sizes that are not a multiple of 4 are left out, which keeps the stride a multiple of 4.
    // Three half floats, 6 bytes, would be dropped, and the sprite is then laid out without a
    // texture coordinate.
    if ((mask & (1u << kVertexChannelTexCoord0)) != 0 && tc.GetSize() % 4 == 0 && tc.GetSize() != 0)
    {
        channels.channels[kVertexChannelTexCoord0] = {0, 16, tc.format, uint8_t(tc.GetDimension())};
        out.extra = vd.GetDataPtr() + vd.GetStream(tc.stream).offset + tc.offset;
        out.extraStride = vd.GetStream(tc.stream).stride;
        out.extraBytes = tc.GetSize();
        out.stride += tc.GetSize();
        out.channelMask |= 1u << kVertexChannelTexCoord0;
    }
    // The later sprites of a run need just the pointers and strides, since the run draws with its
    // first sprite's declaration. This spares them the lookup.
    if (!internLayout)
        return true;
    MeshVertexFormatManager* manager = GetMeshVertexFormatManager();
    out.layout = manager != nullptr ? manager->GetVertexLayout(channels) : nullptr;
    return out.layout != nullptr;
}

// The constant is the sprite's colour, written into each vertex. Mirroring happens in the same
// pass, so the shader's own flip must stay at 1 for these vertices.
uint32_t TransformFlagsOf(const SpriteRenderNodeData& data)
{
    return kTransformWriteConstant | (data.flipX ? kTransformMirrorX : 0u) | (data.flipY ? kTransformMirrorY : 0u);
}

// Null before a node is filled and again after CleanupSpriteRenderNode.
const SpriteRenderNodeData* NodeDataOf(const RenderNode& node)
{
    return static_cast<const SpriteRenderNodeData*>(node.perTypeData);
}

// The transform update of sprite renderers: no static batching, and bit 2
// of the transform type cleared.
void UpdateSpriteRenderers(RendererUpdateContext* header, void*, const TransformAccess* accesses, const uint64_t*, int count)
{
    RendererScene* scene = GetRendererScenePtr();
    for (int i = 0; i < count; ++i)
    {
        Renderer* renderer = GetRendererOfTransform(accesses[i], SpriteRenderer::GetTypeStatic());
        if (renderer == nullptr)
            continue;
        Matrix4x4f matrix;
        accesses[i].hierarchy->GetLocalToWorldMatrix(int32_t(accesses[i].index), matrix);
        RendererData& data = renderer->GetRendererData();
        data.transformType = uint32_t(accesses[i].hierarchy->GetWorldTransformType(int32_t(accesses[i].index))) & ~4u;
        // The previous matrix moves on once per frame. A second update in the same frame must not
        // touch it, or the previous position would become one from the current frame.
        if (uint32_t(renderer->GetTransformFrameIndex()) != header->frameIndex)
        {
            // A frame index of -1 means no earlier update, so previous equals current and the
            // first frame shows no movement. The old matrix is read here because it is overwritten
            // further down.
            data.previousLocalToWorld = renderer->GetTransformFrameIndex() == -1 ? matrix : data.localToWorld;
            renderer->SetTransformFrameIndex(int32_t(header->frameIndex));
            data.updateFrame = header->frameIndex;
        }
        // Elements 3, 7, 11 and 15 are the bottom row of the column-major matrix. Setting them to
        // 0, 0, 0, 1 keeps the stored matrix affine.
        matrix.m_Data[3] = matrix.m_Data[7] = matrix.m_Data[11] = 0.0f;
        matrix.m_Data[15] = 1.0f;
        data.localToWorld = matrix;
        data.worldAABB = TransformAABB(data.localAABB, matrix);
        // The scene keeps its own array of bounds by node index, which would go stale if only the
        // renderer's copy changed. The index is checked against the node count before the write.
        if (renderer->IsInScene() && scene != nullptr && renderer->GetSceneIndex() < scene->GetNodeCount())
            scene->GetBounds()[renderer->GetSceneIndex()] = data.worldAABB;
    }
}

// Drops the pointers without destroying anything, as the states belong to the device.
void ForgetMaskStencilStates()
{
    for (DeviceStencilState*& state : s_MaskStencilStates)
        state = nullptr;
    s_MaskStencilDevice = nullptr;
}

// A device that goes takes its buffers and states with it: the sliced meshes
// are rebuilt on the next device, and its states made again.
void OnGraphicsDeviceEvent(int32_t event)
{
    if (event == kGfxDeviceEventInitialize)
    {
        // Asks for the three states as soon as the device is there. The results are cached, so the
        // return value is not needed.
        for (int32_t interaction = 0; interaction < 3; ++interaction)
            GetSpriteMaskStencilState(interaction);
    }
    else if (event == kGfxDeviceEventShutdown)
    {
        // Buffers of the ending device are given up here, and ApplyTilingResult uploads them again
        // once a renderer finds its data dirty.
        for (SpriteRenderData* data : SlicedRenderDataList())
            if (data->GetBuffers() != nullptr)
                data->InvalidateBuffers();
        ForgetMaskStencilStates();
    }
}

void SpriteRendererStaticInitialize()
{
    if (RendererTransformUpdateTable* table = GetRendererTransformUpdateTable())
        table->RegisterType(kRendererSprite, 0, &UpdateSpriteRenderers, &DefaultRendererUpdatePrepare,
                            &DefaultRendererUpdatePrepareSingle, &DefaultRendererUpdateFinish);
    RegisterRenderNodeCallbacks(kRendererSprite, &PrepareSpriteRenderNodes, &PrepareSpriteRenderNodesJob, nullptr, nullptr);
    auto& events = GetGlobalCallbacks().Get<kGlobalCallbackGraphicsDeviceEvent>();
    // Unregistering first keeps a repeated initialisation from having the handler called twice for
    // one event.
    events.Unregister(&OnGraphicsDeviceEvent);
    events.Register(&OnGraphicsDeviceEvent);
}

void SpriteRendererStaticCleanup()
{
    // Takes back what SpriteRendererStaticInitialize registered for device events and node
    // preparation, so neither can call into this code afterwards.
    GetGlobalCallbacks().Get<kGlobalCallbackGraphicsDeviceEvent>().Unregister(&OnGraphicsDeviceEvent);
    ClearRenderNodeCallbacks(kRendererSprite);
    ForgetMaskStencilStates();
    // The property-name table goes with the engine: a later start numbers
    // the names afresh, so the cached ids are asked for again.
    for (int32_t* id : {&s_RendererColorId, &s_FlipId, &s_MainTexId, &s_MainTexTexelSizeId, &s_MaskInteractionEnabledId})
        *id = -1;
}

// The snapping unit may be read by preparation jobs while the main thread sets it. No other data
// depends on it, so relaxed access is enough: a reader gets the old value or the new one. 0 turns
// snapping off.
std::atomic<float> s_PositionSnappingUnit{0.0f};
}

void SetSpritePositionSnappingUnit(float unit)
{
    s_PositionSnappingUnit.store(unit, std::memory_order_relaxed);
}

float GetSpritePositionSnappingUnit()
{
    return s_PositionSnappingUnit.load(std::memory_order_relaxed);
}

// Rounds the translation to multiples of the unit and moves the world bounds along. With a unit of
// 0.25, x = 1.3 gives 5.2, rounds to 5 and becomes 1.25, a shift of -0.05. The unit must not be 0,
// since the division would spoil the matrix; FillSpriteRenderNode checks that first.
void SnapRenderNodePosition(RenderNode& node, float unit)
{
    Matrix4x4f& m = node.rendererData.localToWorld;
    Vector3f delta;
    for (int axis = 0; axis < 3; ++axis)
    {
        // Elements 12 to 14 hold the translation of the column-major matrix.
        float& value = m.m_Data[12 + axis];
        // Halfway cases go to the even multiple.
        const float snapped = std::nearbyint(value / unit) * unit;
        delta[axis] = snapped - value;
        value = snapped;
    }
    // A shift leaves the extents as they are, so moving the centre is enough.
    node.rendererData.worldAABB.m_Center += delta;
}

// ---------------------------------------------------------------------------
// Stencil states

const DeviceStencilState* GetSpriteMaskStencilState(int32_t maskInteraction)
{
    // Keeps the value inside the three-entry cache below.
    if (maskInteraction < 0 || maskInteraction > 2)
        return nullptr;
    GfxDevice* device = GetGfxDevicePtr();
    if (device == nullptr)
        return nullptr;
    // States of another device are useless on this one. Checking here as well as in the device
    // event covers a device that changed between two calls.
    if (device != s_MaskStencilDevice)
    {
        for (DeviceStencilState*& state : s_MaskStencilStates)
            state = nullptr;
        s_MaskStencilDevice = device;
    }
    // A state that could not be made stays null and is asked for again on the next call.
    if (s_MaskStencilStates[maskInteraction] == nullptr)
        s_MaskStencilStates[maskInteraction] = CreateSpriteMaskStencilState(*device, maskInteraction);
    return s_MaskStencilStates[maskInteraction];
}

// ---------------------------------------------------------------------------
// Node bounds

void SetRenderNodeLocalBounds(RenderNode& node, const AABB& local)
{
    // Both boxes are set together so they cannot disagree. The world box uses the node's current
    // matrix, so position snapping has to come before this call.
    node.rendererData.localAABB = local;
    node.rendererData.worldAABB = TransformAABB(local, node.rendererData.localToWorld);
}

void SetRenderNodeBoundsAtPivot(const Sprite& sprite, RenderNode& node, bool flipX, bool flipY)
{
    SetRenderNodeLocalBounds(node, sprite.GetBounds({.flipX = flipX, .flipY = flipY, .pivotIndependent = true}));
}

// Moves the centre of the bounds to the pivot, so that the node is sorted by its pivot.
void SetRenderNodeBoundsAtPivotForSize(RenderNode& node, const AABB& bounds, const Vector2f& pivot, bool flipX, bool flipY)
{
    // A flip mirrors the pivot inside the box: 0.25 from the left becomes 0.75.
    const float gx = flipX ? 1.0f - pivot.x : pivot.x;
    const float gy = flipY ? 1.0f - pivot.y : pivot.y;
    const Vector3f& c = bounds.m_Center;
    const Vector3f& e = bounds.m_Extent;
    // Local bounds of a sized sprite have the pivot at the origin, so the new centre comes out at
    // 0. For width 4 and pivot 0.25 the box runs from -1 to 3, with centre 1 and extent 2, and 1 +
    // (0.5 - 1) * 2 = 0.
    const AABB local(Vector3f(c.x + (2.0f * gx - 1.0f) * e.x, c.y + (2.0f * gy - 1.0f) * e.y, c.z),
                     Vector3f((std::fabs(gx - 0.5f) + 0.5f) * e.x, (std::fabs(gy - 0.5f) + 0.5f) * e.y, e.z));
    SetRenderNodeLocalBounds(node, local);
}

// ---------------------------------------------------------------------------
// Drawing

void CleanupSpriteRenderNode(RenderNode& node)
{
    // Gives back the two references FillSpriteRenderNode took. The pointers are cleared so a
    // second call finds nothing to release. The data block itself is not freed here, as it came
    // from the scratch memory of the preparation.
    SpriteRenderNodeData* data = static_cast<SpriteRenderNodeData*>(node.perTypeData);
    if (data != nullptr)
    {
        if (data->buffers != nullptr)
            ReleaseSpriteMeshBuffers(data->buffers);
        if (data->mesh != nullptr)
            data->mesh->Release();
        data->buffers = nullptr;
        data->mesh = nullptr;
    }
    node.perTypeData = nullptr;
}

// Streams one sprite through the dynamic buffer. The vertices stay in the sprite's own space, so
// the caller must have set the world matrix, as drawOne does.
void DrawSpriteNode(const RenderNodeQueue& queue, uint32_t nodeIndex, int32_t, uint32_t)
{
    const RenderNode& node = queue.GetNodes()[nodeIndex];
    const SpriteRenderNodeData* data = NodeDataOf(node);
    if (data == nullptr || data->mesh == nullptr)
        return;
    const SpriteMeshData& mesh = *data->mesh;
    DynamicSpriteLayout layout;
    if (!BuildDynamicLayout(mesh, layout))
        return;
    GfxDevice& device = GetGfxDevice();
    const uint32_t vertexCount = mesh.vertexData.GetVertexCount();
    const uint32_t indexCount = mesh.GetIndexCount();
    VertexDeclaration* declaration = layout.layout->GetVertexDeclaration(device, layout.channelMask);
    DynamicVBO& vbo = device.GetDynamicVBO();
    DynamicVBOChunk chunk;
    // Without room in the dynamic buffer the sprite is left out of this draw.
    if (!vbo.GetChunk(layout.stride, vertexCount, indexCount, kPrimitiveTriangles, chunk) || chunk.vertexPointer == nullptr)
        return;
    // Indices are 16 bits wide, hence two bytes each.
    std::memcpy(chunk.indexPointer, mesh.indexBuffer.data(), size_t(indexCount) * 2);
    TransformVertices(chunk.vertexPointer, Matrix4x4f::identity, vertexCount, layout.positions, layout.positionStride, layout.extra,
                      layout.extraStride, layout.extraBytes, TransformFlagsOf(*data),
                      SpriteColorToVertexColor(data->color).GetUInt32());
    // The chunk has to be handed back with its final counts before DrawChunk can draw from it.
    vbo.ReleaseChunk(vertexCount, indexCount);
    ApplyNodeProperties(device, node);
    ApplyMaskStencil(device, data->maskInteraction);
    SetColorAndFlip(device, Vector4f(1, 1, 1, 1), Vector4f(1, 1, 0, 0));
    vbo.DrawChunk(declaration);
}

// Draws from the mesh's GPU buffers instead of copying vertices. Colour and flips therefore reach
// the shader as values, and the world matrix is again left to the caller.
void DrawSpriteNodeFromBuffers(const RenderNodeQueue& queue, uint32_t nodeIndex, int32_t channels, uint32_t)
{
    const RenderNode& node = queue.GetNodes()[nodeIndex];
    const SpriteRenderNodeData* data = NodeDataOf(node);
    if (data == nullptr || data->mesh == nullptr || data->buffers == nullptr)
        return;
    MeshDrawBuffers buffers;
    if (!FillMeshDrawBuffers(buffers, *data->mesh, nullptr, *data->buffers, nullptr, uint32_t(channels), nullptr, 0))
        return;
    // A deformation buffer takes the place of stream 0, which then has to count as in use even if
    // the mesh filled no stream.
    if (data->deformationBuffer != nullptr)
    {
        buffers.streams[0].buffer = data->deformationBuffer;
        if (buffers.streamCount < 1)
            buffers.streamCount = 1;
    }
    if (buffers.streamCount == 0 && buffers.indexBuffer == nullptr)
        return;
    if (data->mesh->subMeshes.empty())
        return;
    GfxDevice& device = GetGfxDevice();
    ApplyNodeProperties(device, node);
    // The colour passes through 8 bits a channel and is then spread over 0 to 1 again. The flip
    // value is a sign: 1 - 2 * 0 = 1 leaves an axis as it is, 1 - 2 * 1 = -1 mirrors it.
    const ColorRGBA32 c = ToColorRGBA32(data->color);
    SetColorAndFlip(device, Vector4f(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f),
                    Vector4f(1.0f - 2.0f * float(data->flipX), 1.0f - 2.0f * float(data->flipY), 0.0f, 0.0f));
    ApplyMaskStencil(device, data->maskInteraction);
    const SubMesh& sm = data->mesh->subMeshes[0];
    GfxDrawRange draw;
    // A quad submesh is drawn as triangles from its converted index range, so topology, first byte
    // and index count must be chosen together. Other topologies use their own range.
    draw.topology = sm.topology == kMeshTopologyQuads ? kMeshTopologyTriangles : sm.topology;
    draw.firstIndexByte = sm.topology == kMeshTopologyQuads ? sm.convertedFirstByte : sm.firstByte;
    draw.indexCount = sm.topology == kMeshTopologyQuads ? sm.convertedIndexCount : sm.indexCount;
    draw.baseVertex = sm.baseVertex;
    draw.firstVertex = sm.firstVertex;
    draw.vertexCount = sm.vertexCount;
    device.DrawBuffers(buffers.indexBuffer, draw.topology, buffers.streams, int32_t(buffers.streamCount), &draw, 1,
                       buffers.vertexDeclaration);
}

namespace
{
// Covers channels 3 to 11, the same range as the 0xFF8 mask in DrawSpriteNodesBatched. It compares
// formats and dimensions; whether both meshes have the same channels is a separate test made by
// the caller.
bool SameChannelFormats(const SpriteMeshData& a, const SpriteMeshData& b, uint32_t requested)
{
    for (uint32_t c = 3; c <= 11; ++c)
    {
        if ((requested & (1u << c)) == 0)
            continue;
        const ChannelInfo& x = a.vertexData.GetChannel(c);
        const ChannelInfo& y = b.vertexData.GetChannel(c);
        if (x.format != y.format || x.GetDimension() != y.GetDimension())
            return false;
    }
    return true;
}

int32_t s_ColorId = -1;
int32_t s_PixelSnapId = -1;

// The vertices of the cut run are already in the batch's space.
void CopyRunVertices(uint8_t* destination, const Matrix4x4f&, uint32_t vertexCount, const uint8_t* source, uint32_t sourceStride,
                     const uint8_t*, uint32_t, uint32_t, uint32_t, uint32_t)
{
    // One stride serves source and destination, because DrawSpriteRunCut accepts only layouts
    // whose stride equals the size of SpriteRunVertex. The unused parameters are there to match
    // the device's transform callback.
    std::memcpy(destination, source, size_t(vertexCount) * sourceStride);
}

constexpr int32_t kWrapClamp = 1;

// What the texels a quad's texture coordinates reach are: those a bilinear
// sample reads (a point sample reads fewer).
uint32_t SpriteTexels(const void* context, float u0, float v0, float u1, float v1)
{
    // The context is the texture stored in texelsContext when the run's meshes were gathered.
    const Texture2D& texture = *static_cast<const Texture2D*>(context);
    const int32_t width = texture.GetDataWidth(), height = texture.GetDataHeight();
    const GLTextureSettings& settings = texture.GetSettings();
    auto range = [](float a, float b, int32_t size, int32_t wrap, int32_t& first, int32_t& last) {
        // A bilinear sample reads the two texels around u * size - 0.5. For size 4 and u from 0.25
        // to 0.5 the positions are 0.5 and 1.5, so the range starts at texel 0 and ends at texel 1
        // + 1 = 2.
        const double from = std::floor(double(a) * size - 0.5), to = std::floor(double(b) * size - 0.5) + 1.0;
        // Written as a negated test so that NaN fails too. It also keeps the casts below inside
        // the range of a 32-bit integer.
        if (!(from > -1e9 && to < 1e9))
            return false;
        first = int32_t(from);
        last = int32_t(to);
        // Clamped addressing reads the edge texels past the edge; the other
        // modes read texels from elsewhere in the texture, so the whole of it
        // answers for them.
        if (wrap == kWrapClamp)
        {
            first = std::max(std::min(first, size - 1), 0);
            last = std::max(std::min(last, size - 1), 0);
        }
        else if (first < 0 || last >= size)
        {
            first = 0;
            last = size - 1;
        }
        return true;
    };
    int32_t x0, x1, y0, y1;
    // 0 claims neither opaque nor uniform texels, the cautious answer when the range is unknown.
    if (!range(u0, u1, width, settings.m_WrapU, x0, x1) || !range(v0, v1, height, settings.m_WrapV, y0, y1))
        return 0;
    // The two answers are independent: a fully transparent area of one colour is uniform without
    // being opaque.
    return (texture.AreUploadedTexelsOpaque(x0, y0, x1, y1) ? kSpriteTexelsOpaque : 0u) |
           (texture.AreUploadedTexelsUniform(x0, y0, x1, y1) ? kSpriteTexelsUniform : 0u);
}

// Whether the run's material draws a texel of alpha 1 as an opaque pixel:
// the built-in sprite shader (premultiplied, blended one over one minus
// source alpha, no pixel snapping) with a tint of alpha 1.
bool RunMaterialKeepsOpacity(const RenderNode& node)
{
    // A run draws with its first node's material, so one check answers for the whole run. A
    // missing material counts as not keeping opacity.
    if (node.materialCount < 1 || node.materials == nullptr || node.materials[0].sharedMaterial == nullptr)
        return false;
    const SharedMaterialData& material = *node.materials[0].sharedMaterial;
    Object* shader = PPtrResolve(material.shader);
    // The shader is recognised by its exact name, so renaming it turns the cutting off and the run
    // is drawn whole.
    if (shader == nullptr || !shader->Is<Shader>() || std::strcmp(static_cast<Shader*>(shader)->GetName(), "Vezoz/Sprite") != 0)
        return false;
    // A material without its own tint would take a global one.
    const int32_t color = material.properties.FindVectorIndex(PropertyId(s_ColorId, "_Color"));
    // The comparison is exact, because a tint alpha even slightly below 1 lets what lies behind
    // show through.
    if (color < 0 || material.properties.GetVector(color).w != 1.0f)
        return false;
    const int32_t snap = material.properties.FindFloatIndex(PropertyId(s_PixelSnapId, "PixelSnap"));
    // A material without the snapping value counts as having it off.
    return snap < 0 || material.properties.GetFloat(snap) == 0.0f;
}

// The renderer's sheet, or null when the node has none or when bit 0 of the word says the pointer
// is not a single sheet.
const ShaderPropertySheet* NodeSheet(const RenderNode& node)
{
    if (node.customProperties == nullptr || (node.customPropertiesWord & 1u) != 0)
        return nullptr;
    return static_cast<const ShaderPropertySheet*>(node.customProperties);
}

// A renderer's own values may tint it too.
bool NodeSheetKeepsOpacity(const RenderNode& node)
{
    const ShaderPropertySheet* sheet = NodeSheet(node);
    // A node without a sheet yields -1, so the sheet is not read below when it is null.
    const int32_t color = sheet != nullptr ? sheet->FindVectorIndex(PropertyId(s_ColorId, "_Color")) : -1;
    return color < 0 || sheet->GetVector(color).w == 1.0f;
}

const Texture2D* NodeTexture(const RenderNode& node)
{
    if (NodeSheet(node) == nullptr)
        return nullptr;
    // Null comes back when the sheet has no main texture, when the texture is gone or when it is
    // not a 2D texture. The cut then knows nothing about the texels, and CoveredRunSignature
    // refuses the run.
    const ShaderPropertySheet& sheet = *NodeSheet(node);
    const int32_t offset = sheet.FindProperty(PropertyId(s_MainTexId, "_MainTex"));
    if (offset < 0)
        return nullptr;
    Texture* texture = Texture::FindTextureByID(TextureID(uint32_t(sheet.GetTextureValue(offset).textureId)));
    return texture != nullptr && texture->Is<Texture2D>() ? static_cast<const Texture2D*>(texture) : nullptr;
}

// Whether x and y of the batch's space land on the screen's x and y alone.
bool ViewSeenStraightOn(GfxDevice& device)
{
    // The tests are for exact zeros. A turned camera fails on the mixed x and y terms, and a
    // perspective projection on the bottom row. Then depth or the other axis would affect where a
    // vertex lands, and comparing sprites in x and y alone would cut the wrong parts.
    const Matrix4x4f m = device.GetProjectionMatrix() * device.GetViewMatrix();
    return m.Get(0, 1) == 0.0f && m.Get(0, 2) == 0.0f && m.Get(1, 0) == 0.0f && m.Get(1, 2) == 0.0f && m.Get(3, 0) == 0.0f &&
           m.Get(3, 1) == 0.0f && m.Get(3, 2) == 0.0f && m.Get(3, 3) != 0.0f && m.Get(0, 0) != 0.0f && m.Get(1, 1) != 0.0f;
}

// A run drawn straight onto a cleared target draws the same pixels whenever
// the clear and the run are the same, so a picture of it taken once serves
// every frame the run is unchanged: a 2D room redrawn each frame costs one
// copy of texels instead of its stacked layers (on a software rasteriser
// most of the frame). The picture is copied out of the target once the same
// run came twice in a row (a scene that changes every frame pays nothing for
// it).
// The picture is the device's (a holder in its render context): it goes
// back to the device's pool before the pool ends with the device. The
// texture is an object that can go while the picture holds it (every object
// is deleted before the device ends at exit): it is held by its id and
// looked up, never read after it went.
class CoveredRunPicture : public RenderContextPart
{
public:
    static constexpr RenderContextEndOrder kEndOrder = RenderContextEndOrder::kHolders;
    ~CoveredRunPicture() override { Release(); }
    void Release()
    {
        // Inside this statement the name held is the texture and hides the member. The assignment
        // further down is to the member again.
        if (RenderTexture* held = Texture())
            GetRenderBufferManager().textures.ReleaseTempBuffer(held);
        textureID = 0;
        held = last = refused = 0;
    }
    RenderTexture* Texture() const
    {
        // An id whose object is gone gives null, and so does one that now belongs to another type.
        return textureID != 0 ? dynamic_cast<RenderTexture*>(FindObjectInRegistry(textureID)) : nullptr;
    }

    // Id of the pooled texture, 0 for none. It stays set while the picture's content is out of
    // date, so the texture can be used again.
    InstanceID textureID = 0;
    // What the picture holds (0: nothing) and the picturable run drawn last.
    uint64_t held = 0;
    // Written when a run's picture is copied and when a run is drawn, which is how a run that
    // comes twice in a row is noticed.
    uint64_t last = 0;
    // A run whose picture the device would not copy onto its target: it is
    // drawn as it is, not pictured again every frame.
    uint64_t refused = 0;
};

// A running 64-bit hash. Results depend on the order of the Add calls, and since addresses go in
// too, they mean something within one process only.
struct RunHash
{
    uint64_t h = 0x9E3779B97F4A7C15ull;
    void Add(const void* data, size_t bytes)
    {
        const uint8_t* b = static_cast<const uint8_t*>(data);
        size_t i = 0;
        for (; i + 8 <= bytes; i += 8)
        {
            uint64_t w;
            // Copied rather than read through a cast pointer, since the data need not be aligned
            // for 64 bits.
            std::memcpy(&w, b + i, 8);
            h = (h ^ w) * 0x100000001B3ull;
            // A multiplication carries changes towards the high bits only; the shift brings them
            // back down.
            h ^= h >> 29;
        }
        // The bytes left after the last full word go in one by one: 12 bytes make one word and
        // four single steps.
        for (; i < bytes; ++i)
            h = (h ^ b[i]) * 0x100000001B3ull;
    }
    // Hashes the raw bytes of the value. A pointer goes in as its address, and a type with padding
    // could give different results for equal values.
    template <typename T>
    void Add(const T& value)
    {
        Add(&value, sizeof(value));
    }
};

// What a run drawn onto an untouched clear of the viewport draws, as one
// number; 0 when it is not drawn onto one.
uint64_t CoveredRunSignature(GfxDevice& device, const RenderNode& firstNode, const SpriteRunMesh* meshes, uint32_t count)
{
    // The first material's shared data is read further down without a null test.
    // RunMaterialKeepsOpacity has to have passed beforehand, as it does in DrawSpriteRunCut.
    if (device.GetRenderer() == kGfxRendererNull || firstNode.materialCount < 1 || firstNode.materials == nullptr ||
        device.GetActiveRenderTargetCount() != 1)
        return 0;
    ColorRGBAf clear;
    // Without an untouched clear the target holds earlier drawing that the signature knows nothing
    // about.
    if (!device.GetUntouchedColorClear(clear))
        return 0;
    const SpriteRenderNodeData* data = NodeDataOf(firstNode);
    const Texture2D* texture = NodeTexture(firstNode);
    // Masked sprites depend on the stencil buffer, which is not part of the signature either.
    if (data == nullptr || data->maskInteraction != 0 || texture == nullptr)
        return 0;
    // A depth buffer could hold what keeps a sprite out.
    const RenderSurfaceBase* depth = device.GetActiveRenderDepthSurface();
    if (depth != nullptr && depth->textureID.m_ID != 0)
        return 0;
    // The picture covers the viewport: a scissor would leave part of it
    // undrawn.
    const RectInt viewport = device.GetActiveViewport();
    if (viewport.x != 0 || viewport.y != 0 || viewport.width <= 0 || viewport.height <= 0 || device.IsScissorEnabled())
        return 0;
    // The copy goes to one sample a pixel.
    const RenderSurfaceBase* surface = device.GetActiveRenderColorSurface(0);
    if (surface != nullptr && surface->samples > 1)
        return 0;
    // The sprite shader reads the material's tint besides the texture (the
    // renderer's own values are in its sheet's hash).
    const SharedMaterialData& material = *firstNode.materials[0].sharedMaterial;
    const int32_t color = material.properties.FindVectorIndex(PropertyId(s_ColorId, "_Color"));
    const Vector4f tint = color >= 0 ? material.properties.GetVector(color) : Vector4f(1, 1, 1, 1);
    const Matrix4x4f m = device.GetProjectionMatrix() * device.GetViewMatrix();
    RunHash hash;
    hash.Add(viewport);
    hash.Add(clear);
    // The display itself (no surface) or a render texture.
    hash.Add(surface != nullptr);
    hash.Add(m.GetPtr(), 16 * sizeof(float));
    hash.Add(firstNode.materials[0].sharedMaterial);
    // The shader, its keywords' and states' and values' digests: a material
    // changed in place keeps its data's address.
    hash.Add(material.shader);
    hash.Add(material.parameterHash);
    hash.Add(material.stateHash);
    hash.Add(tint);
    hash.Add(firstNode.customPropertiesWord);
    hash.Add(texture->GetInstanceID());
    // New texels uploaded into the same texture keep its id, so the version is what makes an old
    // picture invalid.
    hash.Add(texture->GetUploadedTexelsVersion());
    // The vertices have already been moved to the batch's space and carry colour and flips, so a
    // sprite that moves, fades or flips changes the signature without its matrix being hashed.
    for (uint32_t i = 0; i < count; ++i)
    {
        hash.Add(meshes[i].opaqueTint);
        // Counts go in ahead of the contents, so the same bytes divided differently between two
        // meshes do not look alike.
        hash.Add(uint32_t(meshes[i].vertices.size()));
        hash.Add(meshes[i].vertices.data(), meshes[i].vertices.size() * sizeof(SpriteRunVertex));
        hash.Add(uint32_t(meshes[i].indices.size()));
        hash.Add(meshes[i].indices.data(), meshes[i].indices.size() * sizeof(uint16_t));
    }
    // 0 is kept for a run that cannot be pictured, so a hash that happens to be 0 becomes 1.
    return hash.h != 0 ? hash.h : 1;
}

// Copies the held picture into the viewport when it is the run's.
bool DrawCoveredRunPicture(GfxDevice& device, uint64_t signature)
{
    // False means that nothing was copied and the run still has to be drawn.
    if (signature == 0)
        return false;
    CoveredRunPicture& picture = device.GetRenderContext().Get<CoveredRunPicture>();
    if (picture.held != signature)
        return false;
    RenderTexture* texture = picture.Texture();
    if (texture == nullptr || !texture->IsCreated())
    {
        // Gone, or released with the device's resources: the picture is
        // taken again.
        picture.held = 0;
        return false;
    }
    // CoveredRunPictureToTake is not reached when the copy succeeds, so the run is noted as the
    // latest one here.
    picture.last = signature;
    // A device that cannot copy surfaces gives null, and the run is then drawn in the usual way.
    GfxThreadableDevice* copier = dynamic_cast<GfxThreadableDevice*>(&device);
    return copier != nullptr && copier->CopySurfaceToActiveTarget(texture->GetColorSurface(), device.GetActiveViewport());
}

// The picture's texture, made ready, when the run's picture is to be taken
// now: the same run came the frame before too. Null otherwise.
RenderTexture* CoveredRunPictureToTake(GfxDevice& device, uint64_t signature)
{
    if (signature == 0)
        return nullptr;
    CoveredRunPicture& picture = device.GetRenderContext().Get<CoveredRunPicture>();
    // Read before it is overwritten, since the comparison needs the run drawn before this one. For
    // a run A, the first frame only notes A, the second takes the picture and the third copies it.
    // Two qualifying runs that take turns keep replacing each other here, so neither is pictured.
    const uint64_t before = picture.last;
    picture.last = signature;
    // The run came once only, or is pictured already, or could not be copied earlier.
    if (signature != before || signature == picture.held || signature == picture.refused)
        return nullptr;
    const RectInt viewport = device.GetActiveViewport();
    const int32_t width = viewport.width, height = viewport.height;
    RenderTexture* texture = picture.Texture();
    // The copy covers the whole viewport, so a texture of another size goes back to the pool.
    // Release clears the other fields as well.
    if (texture != nullptr && (texture->GetDesc().width != width || texture->GetDesc().height != height))
    {
        picture.Release();
        texture = nullptr;
    }
    if (texture == nullptr)
    {
        RenderTextureDesc desc;
        desc.width = width;
        desc.height = height;
        desc.depthFormat = 0;
        desc.colorFormat = 0;
        desc.flags = 0;
        texture = GetRenderBufferManager().textures.GetTempBuffer(desc);
        if (texture == nullptr)
            return nullptr;
        texture->SetName("Covered Sprite Run");
        // Stored before Create is tried, so a texture that could not be created yet stays with the
        // picture and is released with it.
        picture.textureID = texture->GetInstanceID();
    }
    // The texture's old content is about to be replaced. Clearing this first keeps a failed copy
    // from passing off the old picture as valid.
    picture.held = 0;
    if (!texture->Create() || texture->GetColorSurface() == nullptr)
        return nullptr;
    return texture;
}

// Makes one colour and one depth surface the target and sets the viewport for it. DrawSpriteRunCut
// uses it to return to the target that was active before the picture's texture was made.
void MakeTargetActive(GfxDevice& device, RenderSurfaceBase* color, RenderSurfaceBase* depth, const RectInt& viewport)
{
    RenderTargetSetup setup;
    setup.colorCount = 1;
    setup.color[0] = color;
    setup.depth = depth;
    ValidateSetRenderTargets(device, setup);
    device.SetViewport(viewport);
}

// The run with what later opaque sprites hide cut away (SpriteOcclusion.h),
// drawn as one batch; false when the run does not qualify (the material may
// let the background through an opaque texel, or the view is turned), and
// nothing was drawn.
bool DrawSpriteRunCut(const RenderNodeQueue& queue, const BatchRecord* records, uint32_t count, const DynamicSpriteLayout& first)
{
    // One sprite has no later one in the run to hide it. The stride must match SpriteRunVertex,
    // because the vertices are written straight into arrays of that type.
    if (count < 2 || first.stride != sizeof(SpriteRunVertex) || (first.channelMask & (1u << kVertexChannelTexCoord0)) == 0)
        return false;
    const RenderNode* nodes = queue.GetNodes();
    GfxDevice& device = GetGfxDevice();
    if (!RunMaterialKeepsOpacity(nodes[records[0].NodeIndex()]) || !ViewSeenStraightOn(device))
        return false;
    dynamic_array<SpriteRunMesh> meshes(kMemTempAlloc);
    meshes.resize_initialized(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        const RenderNode& node = nodes[records[i].NodeIndex()];
        const SpriteRenderNodeData& data = *NodeDataOf(node);
        DynamicSpriteLayout layout;
        // SpriteRunVertex holds a texture coordinate of two floats, so 8 bytes of another format
        // are refused too. Giving up is still possible here: nothing has been drawn, and the
        // caller goes on with the plain run.
        if (!BuildDynamicLayout(*data.mesh, layout, false) || layout.stride != first.stride || layout.extraBytes != 8 ||
            data.mesh->vertexData.GetChannel(kVertexChannelTexCoord0).format != kVertexFormatFloat32)
            return false;
        SpriteRunMesh& mesh = meshes[i];
        const uint32_t vertices = data.mesh->vertexData.GetVertexCount();
        // Left uninitialised because TransformVertices writes each vertex in full.
        mesh.vertices.resize_uninitialized(vertices);
        const ColorRGBA32 color = SpriteColorToVertexColor(data.color);
        // The node's world matrix is applied here, so sprites with different transforms can be
        // compared and cut in one space.
        TransformVertices(reinterpret_cast<uint8_t*>(mesh.vertices.data()), node.rendererData.localToWorld, vertices, layout.positions,
                          layout.positionStride, layout.extra, layout.extraStride, layout.extraBytes, TransformFlagsOf(data),
                          color.GetUInt32());
        const uint32_t indexCount = data.mesh->GetIndexCount();
        mesh.indices.resize_uninitialized(indexCount);
        std::memcpy(mesh.indices.data(), data.mesh->indexBuffer.data(), size_t(indexCount) * 2);
        const Texture2D* texture = NodeTexture(node);
        // Only a sprite that covers its pixels completely may hide others. A mask can keep pixels
        // from being drawn, and a vertex alpha below 255 or a tint in the sheet lets the
        // background through.
        mesh.opaqueTint = color.a == 255 && data.maskInteraction == 0 && NodeSheetKeepsOpacity(node);
        // Without a texture to ask about, the cut gets no callback and so no claim about the
        // texels.
        mesh.texels = texture != nullptr ? &SpriteTexels : nullptr;
        mesh.texelsContext = texture;
    }
    // Taken before the cut, which rewrites the meshes. When the picture matches, the cut is saved
    // as well as the drawing.
    const uint64_t covered = CoveredRunSignature(device, nodes[records[0].NodeIndex()], meshes.data(), count);
    if (DrawCoveredRunPicture(device, covered))
        return true;
    // Drawn from these vertices even when nothing was cut: they are the ones
    // the plain run would write.
    CutHiddenSpriteParts(meshes.data(), count);
    // The cut changes the number of vertices and indices, so the totals counted when the run was
    // formed no longer apply.
    uint64_t totalVertices = 0, totalIndices = 0;
    for (const SpriteRunMesh& mesh : meshes)
    {
        totalVertices += mesh.vertices.size();
        totalIndices += mesh.indices.size();
    }
    // Both totals must fit in 16 bits. Nothing has been drawn yet, so the caller can still draw
    // the uncut sprites.
    if (totalVertices > 0xFFFFu || totalIndices > 0xFFFFu)
        return false;
    GfxDynamicBatchSetup setup;
    setup.stride = first.stride;
    setup.declaration = first.layout->GetVertexDeclaration(device, first.channelMask);
    setup.vertexCapacity = uint32_t(totalVertices);
    setup.indexCapacity = uint32_t(totalIndices);
    setup.topology = kPrimitiveTriangles;
    device.BeginDynamicBatching(&setup);
    for (const SpriteRunMesh& mesh : meshes)
    {
        GfxDynamicBatchMesh batch;
        // The vertices already are in world space. Transforming them again would move them twice,
        // hence the plain copy and the identity matrix.
        batch.transform = &CopyRunVertices;
        batch.matrix = &Matrix4x4f::identity;
        batch.vertices = reinterpret_cast<const uint8_t*>(mesh.vertices.data());
        batch.sourceStride = first.stride;
        batch.vertexCount = uint32_t(mesh.vertices.size());
        batch.indices = mesh.indices.data();
        batch.indexCount = uint32_t(mesh.indices.size());
        device.DynamicBatchMesh(&batch);
    }
    GfxDynamicBatchEnd end;
    device.EndDynamicBatching(&end);
    // The second frame running with the same run: its pixels are copied into
    // the picture, which the frames after copy back instead of drawing.
    RenderSurfaceBase* target = device.GetActiveRenderColorSurface(0);
    // Noted before the picture's texture is made, since making it may change the active targets.
    RenderSurfaceBase* targetDepth = device.GetActiveRenderDepthSurface();
    const RectInt viewport = device.GetActiveViewport();
    RenderTexture* picture = CoveredRunPictureToTake(device, covered);
    if (picture == nullptr)
        return true;
    // Making the picture's texture leaves the target as it was on a device
    // that keeps its targets; put back otherwise.
    if (device.GetActiveRenderColorSurface(0) != target || device.GetActiveRenderDepthSurface() != targetDepth)
        MakeTargetActive(device, target != nullptr ? target : device.GetBackBufferColorSurface(),
                         targetDepth != nullptr ? targetDepth : device.GetBackBufferDepthSurface(), viewport);
    GfxThreadableDevice* copier = dynamic_cast<GfxThreadableDevice*>(&device);
    CoveredRunPicture& kept = device.GetRenderContext().Get<CoveredRunPicture>();
    // On success the signature marks the picture as valid. On failure it is remembered as refused,
    // so the texture is not prepared again each time this run comes back.
    if (copier != nullptr && copier->CopyActiveTargetToSurface(picture->GetColorSurface(), viewport))
        kept.held = covered;
    else
        kept.refused = covered;
    // The run itself has been drawn by now, so a failed copy is no reason for the caller to draw
    // it again.
    return true;
}

// Draws neighbouring nodes as one batch, cut if possible and whole otherwise. False means nothing
// was drawn and the caller has to draw the nodes one by one. The totals are those of the uncut
// meshes.
bool DrawSpriteRun(const RenderNodeQueue& queue, const BatchRecord* records, uint32_t count, uint32_t totalVertices,
                   uint32_t totalIndices)
{
    if (count == 0)
        return false;
    const RenderNode* nodes = queue.GetNodes();
    DynamicSpriteLayout first;
    // The mesh is read without a null test, because DrawSpriteNodesBatched puts only nodes with a
    // mesh into a run.
    if (!BuildDynamicLayout(*NodeDataOf(nodes[records[0].NodeIndex()])->mesh, first))
        return false;
    if (DrawSpriteRunCut(queue, records, count, first))
        return true;
    GfxDevice& device = GetGfxDevice();
    GfxDynamicBatchSetup setup;
    setup.stride = first.stride;
    setup.declaration = first.layout->GetVertexDeclaration(device, first.channelMask);
    setup.vertexCapacity = totalVertices;
    setup.indexCapacity = totalIndices;
    setup.topology = kPrimitiveTriangles;
    device.BeginDynamicBatching(&setup);
    // The run shares one channel layout (checked when it was formed).
    for (uint32_t i = 0; i < count; ++i)
    {
        const RenderNode& node = nodes[records[i].NodeIndex()];
        const SpriteRenderNodeData& data = *NodeDataOf(node);
        DynamicSpriteLayout layout;
        if (!BuildDynamicLayout(*data.mesh, layout, false) || layout.stride != first.stride)
            continue;
        GfxDynamicBatchMesh mesh;
        // The device calls this for each mesh and writes the result into its own buffer. Each
        // sprite brings its own matrix, flips and colour, so sprites that differ in these can
        // still share the draw.
        mesh.transform = &TransformVertices;
        mesh.matrix = &node.rendererData.localToWorld;
        mesh.vertices = layout.positions;
        mesh.sourceStride = layout.positionStride;
        mesh.extraSource = layout.extra;
        mesh.extraStride = layout.extraStride;
        mesh.extraBytes = layout.extraBytes;
        mesh.transformFlags = TransformFlagsOf(data);
        mesh.constant = SpriteColorToVertexColor(data.color).GetUInt32();
        mesh.vertexCount = data.mesh->vertexData.GetVertexCount();
        // The index buffer is stored as bytes but holds 16-bit indices.
        mesh.indices = reinterpret_cast<const uint16_t*>(data.mesh->indexBuffer.data());
        mesh.indexCount = data.mesh->GetIndexCount();
        device.DynamicBatchMesh(&mesh);
    }
    GfxDynamicBatchEnd end;
    device.EndDynamicBatching(&end);
    return true;
}

// Each step clears the lowest set bit, so binary 1011 takes three rounds and gives 3.
uint32_t ChannelCount(uint32_t mask)
{
    uint32_t n = 0;
    for (; mask != 0; mask &= mask - 1)
        ++n;
    return n;
}
}

// Walks the batch in order and gathers neighbours into runs as long as they can share one draw.
// Nodes are never reordered, so overlapping sprites still blend in the order they were sorted.
// Sprites that cannot join a run are drawn alone in their place.
void DrawSpriteNodesBatched(const RenderNodeQueue& queue, const RenderNodeBatch& batch, int32_t channels)
{
    if (batch.count == 0)
        return;
    const RenderNode* nodes = queue.GetNodes();
    GfxDevice& device = GetGfxDevice();
    ApplyNodeProperties(device, nodes[batch.records[0].NodeIndex()]);
    SetColorAndFlip(device, Vector4f(1, 1, 1, 1), Vector4f(1, 1, 0, 0));

    // Requested channels, with every texture-coordinate and colour channel
    // between the lowest and the highest requested one.
    uint32_t w = uint32_t(channels) & kVertexChannelMaskAll;
    // Bits 3 to 11, the channels between which gaps are filled.
    const uint32_t middle = w & 0xFF8u;
    if (middle != 0)
    {
        // Both builtins are undefined for 0, hence the test above. If channels 3 and 5 are
        // requested, low is 3 and high is 5, and channel 4 joins them: 0x28 becomes 0x38.
        const uint32_t low = uint32_t(__builtin_ctz(middle)), high = 31u - uint32_t(__builtin_clz(middle));
        for (uint32_t c = low; c <= high; ++c)
            w |= 1u << c;
    }
    // At least 1, so that the product of vertices and channels in canStart still limits a mesh
    // when no channel is requested.
    const uint32_t k = ChannelCount(w) != 0 ? ChannelCount(w) : 1;
    // Missing flags count as batching switched off.
    const bool dynamicBatching = batch.flags != nullptr && batch.flags[kBatchFlagDynamicBatching] != 0;

    // Sets the world matrix first, because the single-node callbacks leave their vertices in the
    // sprite's own space.
    auto drawOne = [&](uint32_t i) {
        const RenderNode& node = nodes[batch.records[i].NodeIndex()];
        device.SetWorldMatrixAndType(node.rendererData.localToWorld, node.rendererData.transformType);
        if (node.drawCallback != nullptr)
            node.drawCallback(queue, batch.records[i].NodeIndex(), channels, batch.records[i].SubMesh());
    };
    // Limits what may be copied by the CPU. With 3 channels up to 300 vertices pass, as 300 * 3 =
    // 900; with 4 channels it is 225, and with 1 channel the limit stays at 300. A mesh without
    // indices is drawn alone.
    auto canStart = [&](const SpriteMeshData& mesh) {
        const uint32_t v = mesh.vertexData.GetVertexCount();
        const uint32_t n = mesh.GetIndexCount();
        return v < 301 && n >= 1 && uint64_t(v) * k <= 900 && n < 32000;
    };

    uint32_t i = 0;
    while (i < batch.count)
    {
        const SpriteRenderNodeData* first = NodeDataOf(nodes[batch.records[i].NodeIndex()]);
        if (!dynamicBatching || first == nullptr || first->mesh == nullptr || !canStart(*first->mesh))
        {
            drawOne(i);
            ++i;
            continue;
        }
        // The requested channels the first mesh really has. Later meshes must have exactly these,
        // because the run shares one vertex declaration.
        const uint32_t firstMask = first->mesh->vertexData.GetChannelMask() & w;
        uint32_t totalVertices = first->mesh->vertexData.GetVertexCount();
        uint32_t totalIndices = first->mesh->GetIndexCount();
        const RenderNode& firstNode = nodes[batch.records[i].NodeIndex()];
        uint32_t end = i + 1;
        while (end < batch.count)
        {
            const RenderNode& nextNode = nodes[batch.records[end].NodeIndex()];
            const SpriteRenderNodeData* next = NodeDataOf(nextNode);
            // The stencil state is set once for the whole run, so each of its sprites needs the
            // same mask interaction.
            if (next == nullptr || next->mesh == nullptr || next->maskInteraction != first->maskInteraction)
                break;
            // A run draws with its first node's sheet: a sprite of another
            // texture would sample the first one's.
            if (!SameNodeProperties(firstNode, nextNode))
                break;
            const uint32_t v = next->mesh->vertexData.GetVertexCount(), n = next->mesh->GetIndexCount();
            // The vertex total has to stay within 16-bit indices. Sprites of 300 vertices could go
            // up to 218 in a run, 65400 vertices, if the index limit did not stop them earlier.
            if (!canStart(*next->mesh) || totalVertices + v > 0xFFFFu || totalIndices + n > 32000u)
                break;
            if (!SameChannelFormats(*first->mesh, *next->mesh, w) || (next->mesh->vertexData.GetChannelMask() & w) != firstMask)
                break;
            totalVertices += v;
            totalIndices += n;
            ++end;
        }
        // The nodes drawn alone before this run applied their own sheets.
        ApplyNodeProperties(device, firstNode);
        SetColorAndFlip(device, Vector4f(1, 1, 1, 1), Vector4f(1, 1, 0, 0));
        ApplyMaskStencil(device, first->maskInteraction);
        // A false result means that nothing was drawn, so drawing the nodes singly cannot show a
        // sprite twice.
        if (!DrawSpriteRun(queue, batch.records + i, end - i, totalVertices, totalIndices))
            for (uint32_t j = i; j < end; ++j)
                drawOne(j);
        // The node that ended the run was not part of it and starts the next round.
        i = end;
    }
}

// Returns the picture's texture to the pool early. Without a device, or without a picture on it,
// there is nothing to do.
void ReleaseCoveredRunPicture()
{
    if (GfxDevice* device = GetGfxDevicePtr())
        if (CoveredRunPicture* picture = device->GetRenderContext().Find<CoveredRunPicture>())
            picture->Release();
}

// ---------------------------------------------------------------------------
// SpriteRenderer

SpriteRenderer::SpriteRenderer(MemLabelId label)
    : Renderer(label, kRendererSprite),
      m_CachedSprite(nullptr),
      m_Color(1.0f, 1.0f, 1.0f, 1.0f),
      m_FlipX(false),
      m_FlipY(false),
      m_MaskInteraction(kSpriteMaskInteractionNone),
      m_SpriteSortPoint(kSpriteSortPointCenter),
      m_SlicedRenderData(NewSlicedRenderData()),
      m_Size(1.0f, 1.0f),
      m_DrawMode(kSpriteDrawModeSimple),
      m_AdaptiveModeThreshold(0.5f),
      m_SpriteTileMode(kSpriteTileModeContinuous),
      m_PreviousDrawMode(kSpriteDrawModeSimple),
      m_WasSpriteAssigned(false),
      m_GeometryPending(false),
      m_TilingScheduled(false),
      m_TilingResult(nullptr)
{
}

// The fence comes first: a running job may still be working on the tiling data released below.
SpriteRenderer::~SpriteRenderer()
{
    CompleteTilingFence();
    DetachFromSprite();
    if (m_TilingResult != nullptr)
    {
        if (m_TilingResult->data.mesh != nullptr)
            m_TilingResult->data.mesh->Release();
        delete m_TilingResult;
        m_TilingResult = nullptr;
    }
    DeleteSlicedRenderData(m_SlicedRenderData);
    m_SlicedRenderData = nullptr;
}

void SpriteRenderer::CleanupBeforeDestroy()
{
    DetachFromSprite();
    Super::CleanupBeforeDestroy();
    CompleteTilingFence();
}

void SpriteRenderer::CompleteTilingFence() { SyncFence(m_TilingFence); }

void SpriteRenderer::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    SetupMaterialProperties();
    RefreshSprite(true);
    // With one of the low three bits set, the stored size and scale are kept as they are.
    // Otherwise the values were changed in place: a renderer that had no usable sprite takes the
    // new sprite's size, and a changed draw mode adjusts the transform's scale.
    if ((mode & 7) != 0)
    {
        m_PreviousDrawMode = m_DrawMode;
        CompleteTilingFence();
    }
    else
    {
        // Size in units is pixels divided by pixels per unit: a sprite 200 pixels wide at 100
        // pixels per unit gives 2.
        if (!m_WasSpriteAssigned && m_CachedSprite != nullptr)
            m_Size = Vector2f(m_CachedSprite->GetRect().width / m_CachedSprite->GetPixelsToUnits(),
                              m_CachedSprite->GetRect().height / m_CachedSprite->GetPixelsToUnits());
        // Kept aside because the member is overwritten before the comparison.
        const int32_t previous = m_PreviousDrawMode;
        m_PreviousDrawMode = m_DrawMode;
        CompleteTilingFence();
        if (previous != m_DrawMode)
            PreserveScaleOnDrawModeChange();
    }
    // Has to come last. It replaces the local bounds, and PreserveScaleOnDrawModeChange needs
    // those of the old mode.
    UpdateRenderData();
}

void SpriteRenderer::CheckConsistency()
{
    Super::CheckConsistency();
    // A sprite is drawn with exactly one material, and AddAsRenderNode refuses a renderer with two
    // or more.
    if (GetMaterialCount() != 1)
        SetMaterialCount(1);
}

void SpriteRenderer::Reset()
{
    Super::Reset();
    m_DrawMode = kSpriteDrawModeSimple;
    // Set along with the draw mode, so the next AwakeAfterLoad does not see a change of mode and
    // rescale the transform.
    m_PreviousDrawMode = kSpriteDrawModeSimple;
    m_SpriteTileMode = kSpriteTileModeContinuous;
    m_AdaptiveModeThreshold = 0.5f;
    m_Size = Vector2f(1.0f, 1.0f);
    m_MaskInteraction = kSpriteMaskInteractionNone;
}

void SpriteRenderer::ResetDefaults()
{
    SetMaterialCount(1);
    // Without graphics settings the material slot is left as it is.
    if (GraphicsSettings* settings = GetGraphicsSettingsOrNull())
        SetMaterial(settings->GetDefaultSpriteMaterialID(0), 0);
    SetDrawMode(kSpriteDrawModeSimple);
    if (m_CachedSprite != nullptr)
        m_Size = Vector2f(m_CachedSprite->GetRect().width / m_CachedSprite->GetPixelsToUnits(),
                          m_CachedSprite->GetRect().height / m_CachedSprite->GetPixelsToUnits());
    m_SpriteSortPoint = kSpriteSortPointCenter;
}

void SpriteRenderer::ReleaseSprite()
{
    // A running job must end before the sprite goes. The sprite's id is kept, so RefreshSprite can
    // pick the sprite up again if it resolves later.
    CompleteTilingFence();
    DetachFromSprite();
    m_CachedSprite = nullptr;
}

void SpriteRenderer::SpriteChanged()
{
    SetupMaterialProperties();
    RefreshSprite(true);
    UpdateRenderData();
}

// Brings the cached pointer in line with the stored id, which may start or stop resolving as
// sprites are loaded and deleted. Nothing happens when the pointer is already right.
void SpriteRenderer::RefreshSprite(bool updateBounds)
{
    Sprite* sprite = ResolveSprite(m_Sprite.GetInstanceID());
    if (sprite == m_CachedSprite)
        return;
    // Set before the bounds are computed, since GetSpriteLocalAABB reads the cached sprite. A null
    // sprite gives an empty box.
    m_CachedSprite = sprite;
    DetachFromSprite();
    if (updateBounds)
    {
        SetLocalAABB(GetSpriteLocalAABB(m_DrawMode));
        BoundsChanged();
    }
    AttachToSprite(sprite);
}

void SpriteRenderer::SetSprite(InstanceID spriteID)
{
    if (spriteID == m_Sprite.GetInstanceID())
        return;
    Sprite* current = ResolveSprite(m_Sprite.GetInstanceID());
    Sprite* next = ResolveSprite(spriteID);
    // The size follows the sprite only when there was none before. Replacing one sprite by another
    // keeps the size the renderer has.
    if (current == nullptr && next != nullptr)
        m_Size = Vector2f(next->GetRect().width / next->GetPixelsToUnits(), next->GetRect().height / next->GetPixelsToUnits());
    m_Sprite.SetInstanceID(spriteID);
    SpriteChanged();
}

void SpriteRenderer::SetDrawMode(int32_t mode)
{
    if (mode == m_DrawMode)
        return;
    m_DrawMode = mode;
    if (mode != kSpriteDrawModeSimple && m_CachedSprite != nullptr && m_CachedSprite->GetRenderData().IsTight())
        WarningString("Sprite Tiling might not appear correctly because the Sprite used is not generated with Full Rect. To fix "
                      "this, change the Mesh Type in the Sprite's import setting to Full Rect");
    // Must run before UpdateRenderData, while the renderer still holds the bounds of the old mode.
    PreserveScaleOnDrawModeChange();
    m_PreviousDrawMode = m_DrawMode;
    UpdateRenderData();
}

void SpriteRenderer::SetSize(const Vector2f& size)
{
    // In simple mode the size is stored but has no effect on the bounds, which then come from the
    // sprite.
    m_Size = size;
    UpdateRenderData();
}

void SpriteRenderer::SetFlipX(bool flip)
{
    // With a pivot off the centre a flip moves the bounds, so a new colour or flip value alone
    // would not do: the render data is updated too.
    m_FlipX = flip;
    UpdateRenderData();
}

void SpriteRenderer::SetFlipY(bool flip)
{
    m_FlipY = flip;
    UpdateRenderData();
}

void SpriteRenderer::SetMaskInteraction(int32_t interaction)
{
    // Geometry and bounds do not depend on the mask, so only the sheet is written. The stencil
    // state follows when the next node is filled.
    m_MaskInteraction = interaction;
    SetupMaterialProperties();
}

void SpriteRenderer::SetTileMode(int32_t mode)
{
    m_SpriteTileMode = mode;
    UpdateRenderData();
}

void SpriteRenderer::SetAdaptiveModeThreshold(float threshold)
{
    m_AdaptiveModeThreshold = threshold;
    UpdateRenderData();
}

// Simple mode takes the sprite's own bounds. The other modes span m_Size around the pivot at the
// origin, and no sprite gives an empty box.
AABB SpriteRenderer::GetSpriteLocalAABB(int32_t drawMode) const
{
    if (m_CachedSprite == nullptr)
        return AABB::zero();
    if (drawMode == kSpriteDrawModeSimple)
        return m_CachedSprite->GetBounds({.flipX = m_FlipX, .flipY = m_FlipY});
    const Vector2f& p = m_CachedSprite->GetPivot();
    const float sx = m_FlipX ? -1.0f : 1.0f, sy = m_FlipY ? -1.0f : 1.0f;
    // For width 4 and pivot 0.25 the edges are -1 and 3. Flipped in x they become 1 and -3, which
    // is why the smaller and larger one are sorted out afterwards. This also copes with a negative
    // size.
    const float x0 = -sx * p.x * m_Size.x, x1 = sx * (1.0f - p.x) * m_Size.x;
    const float y0 = -sy * p.y * m_Size.y, y1 = sy * (1.0f - p.y) * m_Size.y;
    const float xmin = std::min(x0, x1), xmax = std::max(x0, x1), ymin = std::min(y0, y1), ymax = std::max(y0, y1);
    // The small fixed extent in z keeps the box of a flat sprite from having no depth.
    return AABB(Vector3f((xmin + xmax) * 0.5f, (ymin + ymax) * 0.5f, 0.0f),
                Vector3f((xmax - xmin) * 0.5f, (ymax - ymin) * 0.5f, 0.1f));
}

void SpriteRenderer::SetupMaterialProperties()
{
    // With no sprite to describe, the sheet keeps the values it has.
    if (m_CachedSprite == nullptr && ResolveSprite(m_Sprite.GetInstanceID()) == nullptr)
        return;
    Sprite* sprite = m_CachedSprite != nullptr ? m_CachedSprite : ResolveSprite(m_Sprite.GetInstanceID());
    ShaderPropertySheet* sheet = GetCustomPropertiesForWrite();
    sheet->ReserveProperties(3);
    Texture2D* texture = sprite->GetRenderData().ResolveTexture();
    const int32_t textureID = texture != nullptr ? int32_t(texture->GetTextureID().m_ID) : 0;
    sheet->SetTextureWithDimension(PropertyId(s_MainTexId, "_MainTex"), textureID, 2, 0);
    // Without a texture the id and the texel size are 0, so no values of an earlier texture are
    // left behind.
    Vector4f texel(0, 0, 0, 0);
    if (texture != nullptr)
        texel = Vector4f(texture->GetTexelSize().x, texture->GetTexelSize().y, float(texture->GetDataWidth()),
                         float(texture->GetDataHeight()));
    sheet->SetVector(PropertyId(s_MainTexTexelSizeId, "_MainTex_TexelSize"), texel, 0);
    sheet->SetFloat(PropertyId(s_MaskInteractionEnabledId, "_MaskInteractionEnabled"), 0,
                    m_MaskInteraction != kSpriteMaskInteractionNone ? 1.0f : 0.0f);
    // Has to follow the last write. Batching compares nodes by their properties word, and a stale
    // hash could join sprites with different textures.
    sheet->ComputeHash();
}

// Changes the transform's scale so that the sprite looks as large in the new mode as in the old
// one. The renderer's local bounds must still be those of the old mode when this is called.
void SpriteRenderer::PreserveScaleOnDrawModeChange()
{
    if (m_CachedSprite == nullptr || GetGameObjectPtr() == nullptr)
        return;
    const AABB& old = GetRendererData().localAABB;
    // Bounds that are infinite or NaN would pass straight into the transform's scale.
    if (!std::isfinite(old.m_Extent.x) || !std::isfinite(old.m_Extent.y) || !std::isfinite(old.m_Center.x) ||
        !std::isfinite(old.m_Center.y))
        return;
    Transform* transform = GetGameObject().QueryTransform();
    if (transform == nullptr)
        return;
    const Vector3f scale = transform->GetLocalScale();
    const AABB next = GetSpriteLocalAABB(m_DrawMode);
    // A flat new box would mean dividing by zero, so the scale stays as it is.
    if (next.m_Extent.x == 0.0f || next.m_Extent.y == 0.0f)
        return;
    // Extent times scale stays the same. An old extent of 1 at scale 2 and a new extent of 4 give
    // 1 * 2 / 4 = 0.5, and both come to 2. The scale in z is not touched.
    const Vector3f updated(old.m_Extent.x * scale.x / next.m_Extent.x, old.m_Extent.y * scale.y / next.m_Extent.y, scale.z);
    transform->SetLocalScaleNotify(updated);
}

// Returns false, with the property untouched, when there is no sprite. Lengths are in units: a
// border of 16 pixels at 100 pixels per unit becomes 0.16.
bool SpriteRenderer::GetSpriteTilingProperty(SpriteTilingProperty& property) const
{
    const Sprite* sprite = m_CachedSprite != nullptr ? m_CachedSprite : ResolveSprite(m_Sprite.GetInstanceID());
    if (sprite == nullptr)
        return false;
    const float k = 1.0f / sprite->GetPixelsToUnits();
    const Vector4f& b = sprite->GetBorder();
    property.border = Vector4f(b.x * k, b.y * k, b.z * k, b.w * k);
    property.pivot = sprite->GetPivot();
    property.oldSize = Vector2f(sprite->GetRect().width * k, sprite->GetRect().height * k);
    property.newSize = m_Size;
    property.drawMode = m_DrawMode;
    property.adaptiveTiling = m_SpriteTileMode == kSpriteTileModeAdaptive;
    property.adaptiveTilingThreshold = m_AdaptiveModeThreshold;
    return true;
}

// Prepares sliced or tiled geometry, renews the bounds and tells the game object's components
// about the tiling values. The tiling job is not started here but by ScheduleTilingJob, so several
// changes in a row lead to one job for the last of them.
void SpriteRenderer::UpdateRenderData()
{
    Sprite* sprite = m_CachedSprite;
    // A sprite without a texture is usable only if its settings allow drawing it that way.
    const bool usable = sprite != nullptr && (sprite->GetRenderData().ResolveTexture() != nullptr ||
                                              (sprite->GetRenderData().settingsRaw & kSpriteSettingDrawWithoutTexture) != 0);
    const bool slicedMode = m_DrawMode == kSpriteDrawModeSliced || m_DrawMode == kSpriteDrawModeTiled;
    if (usable)
    {
        m_WasSpriteAssigned = true;
        if (slicedMode)
        {
            // An earlier job may still be working on the mesh that is about to be replaced.
            CompleteTilingFence();
            SpriteRenderData& sliced = *m_SlicedRenderData;
            sliced.texture = sprite->GetRenderData().texture;
            sliced.alphaTexture = sprite->GetRenderData().alphaTexture;
            if (m_TilingResult == nullptr)
                m_TilingResult = new SpriteTilingResult();
            if (m_TilingResult->data.mesh != nullptr)
            {
                m_TilingResult->data.mesh->Release();
                m_TilingResult->data.mesh = nullptr;
            }
            // The result says whether geometry is left for the job to make. ScheduleTilingJob
            // looks at it later.
            m_GeometryPending = PrepareSpriteTilingMesh(sliced.AcquireUniqueMeshData(), m_Size, m_DrawMode,
                                                        m_SpriteTileMode == kSpriteTileModeAdaptive, *sprite, m_TilingResult->data,
                                                        m_AdaptiveModeThreshold);
            sliced.InvalidateBuffers();
        }
        SetLocalAABB(GetSpriteLocalAABB(m_DrawMode));
        BoundsChanged();
        if (GetGameObjectPtr() != nullptr)
        {
            SpriteTilingProperty property;
            GetSpriteTilingProperty(property);
            MessageData message;
            message.type = &kMessageParameterTagSpriteTiling;
            // Points to a local variable, so receivers may use it during the call only and have to
            // copy what they want to keep.
            message.value.pointerValue = &property;
            GetGameObject().SendMessageAny(kMsgOnSpriteTilingPropertyChange, message);
        }
        return;
    }
    // Makes the next assigned sprite count as a first one, whose size AwakeAfterLoad takes over.
    m_WasSpriteAssigned = false;
    if (m_SlicedRenderData->GetVertexCount() != 0)
    {
        // The old sliced mesh is replaced by an empty one. The job has to be finished first, and
        // data without vertices needs no replacing.
        CompleteTilingFence();
        DeleteSlicedRenderData(m_SlicedRenderData);
        m_SlicedRenderData = NewSlicedRenderData();
    }
}

// Does nothing unless geometry is pending, so it can be called freely. The state then moves from
// pending to scheduled, and ApplyTilingResult ends it.
void SpriteRenderer::ScheduleTilingJob()
{
    if (!m_GeometryPending || m_TilingResult == nullptr || m_TilingResult->data.mesh == nullptr)
        return;
    // One fence serves one job at a time, so the one before has to finish.
    CompleteTilingFence();
    ScheduleSpriteTilingJob(m_TilingFence, m_DrawMode, m_TilingResult->data);
    m_GeometryPending = false;
    m_TilingScheduled = true;
}

// Waits for the job and uploads its mesh.
void SpriteRenderer::ApplyTilingResult()
{
    CompleteTilingFence();
    if (m_TilingScheduled)
    {
        // The job fills the mesh after the buffers were invalidated, so the data is marked once
        // more. Clearing the flag keeps an unchanged mesh from being uploaded each frame.
        m_SlicedRenderData->SetDirty();
        m_TilingScheduled = false;
    }
    if (m_SlicedRenderData->IsGpuDirty())
        m_SlicedRenderData->UpdateBuffers();
}

// As a query it starts the job if needed and reports whether all is ready, without waiting.
// Otherwise it waits for the job and uploads the buffers, so the node can be filled directly
// afterwards.
bool SpriteRenderer::PrepareRenderData(bool queryOnly)
{
    if (m_CachedSprite == nullptr)
        return false;
    const bool slicedMode = m_DrawMode == kSpriteDrawModeSliced || m_DrawMode == kSpriteDrawModeTiled;
    if (queryOnly)
    {
        if (!slicedMode)
            return m_CachedSprite->IsRenderMeshReady();
        ScheduleTilingJob();
        return m_SlicedRenderData->HasGpuBuffers() && !m_SlicedRenderData->IsGpuDirty() && IsFenceDone(m_TilingFence);
    }
    if (slicedMode)
    {
        ScheduleTilingJob();
        ApplyTilingResult();
        // ScheduleTilingJob leaves the flag set when there is no mesh to fill. Clearing it here
        // keeps the renderer from being taken as pending for ever.
        m_GeometryPending = false;
        return m_CachedSprite->PrepareRenderData(false);
    }
    return m_CachedSprite->PrepareRenderData(true);
}

SpriteRenderData* SpriteRenderer::GetRenderData()
{
    if (m_CachedSprite == nullptr)
        return nullptr;
    // RenderDataForNode looks at the mesh's submeshes and indices, which must not be judged while
    // the job writes them.
    if (m_DrawMode == kSpriteDrawModeSliced || m_DrawMode == kSpriteDrawModeTiled)
        CompleteTilingFence();
    return RenderDataForNode();
}

// The main-thread way to a node. It may resolve the sprite, wait for the tiling job and upload
// buffers, and it returns 0xFFFFFFFF when no node is added.
uint32_t SpriteRenderer::AddAsRenderNode(RenderNode* nodes, const RenderNodeArgs& args)
{
    if (GetMaterialCount() >= 2)
    {
        WarningString(FormatString("%s has more than 1 material attached to its SpriteRenderer. Use Debug Inspector to reset the "
                                   "SpriteRenderer's material list.",
                                   GetGameObjectPtr() != nullptr ? GetGameObject().GetName() : ""));
        return 0xFFFFFFFFu;
    }
    // Catches a sprite that was loaded or deleted since the last frame.
    RefreshSprite(true);
    if (m_CachedSprite == nullptr)
        return 0xFFFFFFFFu;
    if (m_GeometryPending)
        ScheduleTilingJob();
    if (!PrepareRenderData(false))
        return 0xFFFFFFFFu;
    CompleteTilingFence();
    return FillSpriteRenderNode(nodes, args, true);
}

// Only looks and changes nothing, so a job may call it. False is no error:
// PrepareSpriteRenderNodesJob then leaves the renderer to the main thread.
bool SpriteRenderer::IsReadyForJobPreparation() const
{
    // Anything that resolves, builds or warns is the main thread's.
    if (m_CachedSprite == nullptr || m_CachedSprite->GetInstanceID() != m_Sprite.GetInstanceID() || GetMaterialCount() >= 2)
        return false;
    for (int32_t i = 0; i < GetMaterialCount(); ++i)
        if (GetMaterialID(i) == 0)
            return false;
    if (!BaseRenderer::AllMaterialsReady(*this))
        return false;
    const SpriteRenderData* rd = nullptr;
    if (m_DrawMode == kSpriteDrawModeSliced || m_DrawMode == kSpriteDrawModeTiled)
    {
        // Each of these means that tiling or an upload is still outstanding, and finishing either
        // is left to PrepareRenderData.
        if (m_GeometryPending || m_TilingScheduled || !IsFenceDone(m_TilingFence) || !m_SlicedRenderData->HasGpuBuffers() ||
            m_SlicedRenderData->IsGpuDirty())
            return false;
        rd = RenderDataForNode();
    }
    else
    {
        if (!m_CachedSprite->IsRenderMeshReady())
            return false;
        rd = &m_CachedSprite->GetRenderData();
    }
    // An incomplete mesh is reported from the main thread.
    const SpriteMeshData& mesh = rd->GetMeshData();
    // The same condition as in FillSpriteRenderNode, tested beforehand so that its warning is not
    // given from a job.
    return mesh.subMeshes.size() == 1 && mesh.GetIndexCount() != 0;
}

// Picks the sliced mesh when it holds geometry and falls back to the sprite's own mesh otherwise.
// The cached sprite must not be null, and the tiling job must be finished.
SpriteRenderData* SpriteRenderer::RenderDataForNode() const
{
    if (m_DrawMode == kSpriteDrawModeSliced || m_DrawMode == kSpriteDrawModeTiled)
    {
        const SpriteMeshData& mesh = m_SlicedRenderData->GetMeshData();
        if (mesh.subMeshes.size() == 1 && mesh.GetIndexCount() != 0)
            return m_SlicedRenderData;
    }
    return &m_CachedSprite->GetRenderData();
}

uint32_t SpriteRenderer::FillSpriteRenderNode(RenderNode* nodes, const RenderNodeArgs& args, bool onMainThread)
{
    SpriteRenderData* rd = RenderDataForNode();
    // Takes a reference on the mesh. Each early exit below has to release it; on success it passes
    // to the node, and CleanupSpriteRenderNode gives it back.
    SpriteMeshData* mesh = rd->AcquireMeshData();
    if (mesh->subMeshes.size() != 1 || mesh->GetIndexCount() == 0)
    {
        mesh->Release();
        WarningString("Incomplete mesh data in Sprite. Please reimport or recreate the Sprite.");
        return 0xFFFFFFFFu;
    }
    if (mesh->vertexData.GetVertexCount() == 0)
    {
        mesh->Release();
        return 0xFFFFFFFFu;
    }
    // Allocated before the base class fills the node, so running out of scratch memory does not
    // leave a half-filled node behind.
    SpriteRenderNodeData* data = static_cast<SpriteRenderNodeData*>(AllocateRenderNodeScratch(args, sizeof(SpriteRenderNodeData)));
    if (data == nullptr)
    {
        mesh->Release();
        return 0xFFFFFFFFu;
    }
    const uint32_t index = Renderer::FillRenderNode(nodes, args, onMainThread);
    RenderNode& node = nodes[index];
    const float snap = GetSpritePositionSnappingUnit();
    // Snapping comes before the pivot bounds below, since those are computed from the node's
    // matrix and would otherwise miss the shift.
    if (snap != 0.0f)
        SnapRenderNodePosition(node, snap);
    // Sprite nodes use no reflection or light probes, so the flags and both anchor indices are
    // cleared together.
    node.rendererData.flags &= ~(kRendererReflectionProbeMask | kRendererLightProbeMask);
    node.anchorIndex0 = -1;
    node.anchorIndex1 = -1;
    if (m_SpriteSortPoint == kSpriteSortPointPivot)
    {
        if (m_DrawMode != kSpriteDrawModeSimple)
            SetRenderNodeBoundsAtPivotForSize(node, GetSpriteLocalAABB(m_DrawMode), m_CachedSprite->GetPivot(), m_FlipX, m_FlipY);
        else
            SetRenderNodeBoundsAtPivot(*m_CachedSprite, node, m_FlipX, m_FlipY);
    }
    // The extra reference keeps the buffers alive until the node is cleaned up, even if the
    // renderer rebuilds its mesh meanwhile. Null is allowed, since DrawSpriteNode streams from the
    // mesh and does not need them.
    data->buffers = rd->GetBuffers();
    if (data->buffers != nullptr)
        data->buffers->AddRef();
    data->mesh = mesh;
    // Copied by value, so later changes to the renderer do not reach a node that is already
    // queued.
    data->color = m_Color;
    data->flipX = m_FlipX ? 1 : 0;
    data->flipY = m_FlipY ? 1 : 0;
    data->maskInteraction = m_MaskInteraction;
    data->deformationBuffer = nullptr;
    node.perTypeData = data;
    node.meshBatchingID = m_CachedSprite->GetSpriteID();
    node.meshDrawFlags = 1;
    node.drawCallback = &DrawSpriteNode;
    node.drawRunCallback = &DrawSpriteNodesBatched;
    // Must be set on a filled node, as this callback is what releases the mesh and buffer
    // references.
    node.cleanupCallback = &CleanupSpriteRenderNode;
    return index;
}

// ---------------------------------------------------------------------------
// Node preparation by renderer type

void PrepareSpriteRenderNodes(RenderNodePrepareRun& run)
{
    DefaultPrepareRenderNodesOnMainThread(run);
}

// Fills nodes for the visible sprites of one run from a job. Renderers that are not ready are
// passed on to the main thread, and nodes of the others are written without gaps.
void PrepareSpriteRenderNodesJob(RenderNodePrepareRun& run)
{
    for (; run.position < run.end; ++run.position)
    {
        // The visible list holds indices into the scene's node list, so there are two steps to a
        // record.
        const RendererSceneNode& record = run.list->nodes[run.visible[run.position]];
        if ((record.bits & kSceneNodeRemovalPending) != 0 || record.renderer == nullptr)
            continue;
        // The cast relies on this callback being registered for sprite renderers alone.
        SpriteRenderer& renderer = static_cast<SpriteRenderer&>(*record.renderer);
        // A job has no level-of-detail fades: such renderers go to the main thread too.
        if ((record.lodMask != 0 && run.lodFades == nullptr) || !renderer.IsReadyForJobPreparation())
        {
            DeferRenderNodeToMainThread(run);
            continue;
        }
        RenderNodeArgs args;
        // The fade is looked up by the group number in the low bits of the record. The null case
        // was deferred above, so the table is there whenever a mask is set.
        args.lodFade = record.lodMask != 0 ? run.lodFades[record.bits & kSceneNodeLODGroupMask] : 0.0f;
        args.index = run.outputIndex;
        args.scratch = run.scratch;
        const uint32_t index = renderer.FillSpriteRenderNode(run.nodes, args, false);
        // A renderer that gave no node leaves the output position where it was, and the next one
        // uses that slot.
        if (index != 0xFFFFFFFFu)
            run.outputIndex = index + 1;
    }
}

void RegisterSpriteRendererType()
{
    // Ties the static setup and cleanup of this renderer to its type, so callbacks and cached ids
    // live as long as the type is initialised.
    RegisterTypeWithModule(SpriteRenderer::s_TypeRecord, "Core", ProduceHelper<SpriteRenderer>, &SpriteRendererStaticInitialize,
                           nullptr, &SpriteRendererStaticCleanup);
}

// False means the object has no sprite renderer. True with hasSprite false means a renderer
// without a sprite, and the remaining fields are then left as the caller had them.
bool QuerySpriteForRectTransform(GameObject& gameObject, RectTransformSpriteInfo& info)
{
    const SpriteRenderer* renderer = gameObject.QueryComponent<SpriteRenderer>();
    if (renderer == nullptr)
        return false;
    const Sprite* sprite = ResolveSprite(renderer->GetSpriteID());
    info.hasSprite = sprite != nullptr;
    if (sprite == nullptr)
        return true;
    info.widthPixels = sprite->GetRect().width;
    info.heightPixels = sprite->GetRect().height;
    info.pixelsPerUnit = sprite->GetPixelsToUnits();
    // Asked for without flips, so the result describes the sprite itself and not how this renderer
    // mirrors it.
    const AABB bounds = sprite->GetBounds();
    info.boundsCenter = Vector2f(bounds.m_Center.x, bounds.m_Center.y);
    info.boundsExtent = Vector2f(bounds.m_Extent.x, bounds.m_Extent.y);
    return true;
}
