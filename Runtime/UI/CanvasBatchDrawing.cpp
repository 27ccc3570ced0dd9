/*
 * Turns the built batches of a canvas into draws along two paths. EmitCanvasBatches wraps ordinary
 * batches in pooled intermediate renderers, queued for a camera or the scene; these later fill
 * render nodes whose callbacks draw the batch and drop its references. DrawCanvasImmediate instead
 * sets matrices and material passes on the device at once. Both paths first finish pending batch
 * work, step into nested canvases where the batch list marks them, and end in DrawSubBatches. The
 * default UI materials and the renderer pool are also kept here, and the pool must outlive its
 * renderers.
 */
#include "Runtime/UI/CanvasBatchDrawing.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/GfxDevice/GfxBufferTypes.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/IntermediateRenderer.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasBatching.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/Utilities/FixedSizePool.h"

namespace
{
constexpr const char* kClipKeyword = "VEZOZ_UI_CLIP_RECT";
// Upper 32 bits of the sorting data that EmitBatch gives a renderer; the layering key fills the
// lower 32.
constexpr uint32_t kNoSortingGroupWord = 0xFFFFF000u;

CanvasDrawHooks s_DrawHooks;

// Null for id 0, for an id that resolves to nothing and for an object of another type, so the cast
// is reached for materials alone.
Material* MaterialOf(int32_t id)
{
    Object* object = id != 0 ? PPtrResolve(id) : nullptr;
    return object != nullptr && object->Is<Material>() ? static_cast<Material*>(object) : nullptr;
}

Transform* TransformOf(const UI::Canvas& canvas)
{
    GameObject* go = canvas.GetGameObjectPtr();
    return go != nullptr ? go->QueryTransform() : nullptr;
}

// A canvas without a game object counts as belonging to no scene, which lets DrawCanvasImmediate
// draw it.
uint64_t SceneValueOf(const UI::Canvas& canvas)
{
    const GameObject* go = canvas.GetGameObjectPtr();
    return go != nullptr ? go->GetSceneCullingMask() : kNoSceneHandle;
}

// Takes the transform of the root canvas, not of the canvas passed in, so a nested canvas is
// placed by the same matrix as its root. Identity stands in when the root has no transform.
Matrix4x4f RootLocalToWorld(UI::Canvas& canvas)
{
    Transform* transform = TransformOf(canvas.GetRootCanvas());
    return transform != nullptr ? transform->GetLocalToWorldMatrix() : Matrix4x4f::identity;
}

// Bounds that nothing was added to keep their inverted start values, min at +infinity or max at
// -infinity. One corner with all three axes in that state is enough to count as empty.
bool BoundsAreEmpty(const MinMaxAABB& b)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    return (b.m_Min.x == inf && b.m_Min.y == inf && b.m_Min.z == inf) ||
           (b.m_Max.x == -inf && b.m_Max.y == -inf && b.m_Max.z == -inf);
}

// A missing sheet, a sheet without the property and a stored 0 all mean no clipping.
bool SheetClips(const ShaderPropertySheet* sheet)
{
    if (sheet == nullptr)
        return false;
    const int32_t index = sheet->FindFloatIndex(GetCanvasBatchPropertyIds().useClipRect);
    return index >= 0 && sheet->GetFloat(index) != 0.0f;
}

int32_t ClipKeywordIndex()
{
    // Looked up on the first call and kept for the rest of the process.
    static const int32_t s_Index = GetShaderKeywordIndex(kClipKeyword, kShaderKeywordTypeUserDefined);
    return s_Index;
}

// Draws sub-batches from the canvas's two buffers under the applied pass.
void DrawSubBatches(GfxBuffer* vertexBuffer, GfxBuffer* indexBuffer, uint32_t channelMask, const CanvasSubBatch* subBatches,
                    int32_t count)
{
    if (vertexBuffer == nullptr || indexBuffer == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    VertexChannelsInfo channels;
    // Fills the channel layout for one interleaved stream and yields the byte size of a vertex;
    // the mask must be the one the vertex buffer was built with.
    const uint32_t stride = BuildSingleStreamChannels(channels, channelMask, 0);
    VertexDeclaration* declaration = device.GetVertexDeclaration(&channels, 2);
    GfxVertexStream stream;
    stream.buffer = vertexBuffer;
    stream.stride = stride;
    for (int32_t i = 0; i < count; ++i)
    {
        const CanvasSubBatch& sub = subBatches[i];
        if (sub.range.indexCount == 0)
            continue;
        // Set before the draw of the same sub-batch, since sub-batches share the material pass but
        // differ in their properties.
        device.SetShaderPropertySheet(sub.sheet);
        GfxDrawRange range;
        range.topology = kPrimitiveTriangles;
        range.firstIndexByte = sub.range.firstByte;
        range.indexCount = sub.range.indexCount;
        range.baseVertex = sub.range.baseVertex;
        range.firstVertex = 0;
        range.vertexCount = sub.range.vertexCount;
        device.DrawBuffers(indexBuffer, 2, &stream, 1, &range, 1, declaration);
    }
}

// What a node of a batch renderer draws; lives in the node scratch memory.
struct CanvasNodeDrawRecord
{
    GfxBuffer* vertexBuffer;
    GfxBuffer* indexBuffer;
    uint32_t channelMask;
    int32_t count;
    // Start of a variable-length array: AddAsRenderNode allocates room for count entries, so
    // indices past 0 are valid up to count - 1.
    CanvasSubBatch subBatches[1];
};

void DrawCanvasNode(const RenderNodeQueue& queue, uint32_t nodeIndex, int32_t, uint32_t)
{
    const RenderNode& node = queue.GetNodes()[nodeIndex];
    if (const CanvasNodeDrawRecord* record = static_cast<const CanvasNodeDrawRecord*>(node.perTypeData))
        DrawSubBatches(record->vertexBuffer, record->indexBuffer, record->channelMask, record->subBatches, record->count);
}

// Gives back the sheet references taken by AddAsRenderNode. The record itself is not freed, as it
// is scratch memory. Clearing perTypeData makes a second cleanup, or a late draw callback, do
// nothing.
void CleanupCanvasNode(RenderNode& node)
{
    CanvasNodeDrawRecord* record = static_cast<CanvasNodeDrawRecord*>(node.perTypeData);
    if (record == nullptr)
        return;
    for (int32_t i = 0; i < record->count; ++i)
        if (record->subBatches[i].sheet != nullptr)
            record->subBatches[i].sheet->Release();
    record->count = 0;
    node.perTypeData = nullptr;
}

FixedSizePool* s_Pool = nullptr;
// Blocks handed out and not yet returned; DestroyCanvasBatchRendererPool frees the pool only at
// zero.
int32_t s_LiveRenderers = 0;

FixedSizePool& RendererPool();
}

void SetCanvasDrawHooks(const CanvasDrawHooks& hooks) { s_DrawHooks = hooks; }
const CanvasDrawHooks& GetCanvasDrawHooks() { return s_DrawHooks; }

namespace
{
// Creates the pool on first use, with blocks sized for exactly this renderer class; a larger
// derived class would not fit.
FixedSizePool& RendererPool()
{
    if (s_Pool == nullptr)
    {
        s_Pool = new FixedSizePool();
        s_Pool->Init(kMemRenderer, uint32_t(sizeof(CanvasBatchIntermediateRenderer)), 64 * 1024, 16);
    }
    return *s_Pool;
}
}

CanvasBatchIntermediateRenderer::CanvasBatchIntermediateRenderer() : m_SubBatches(kMemRenderer) {}

CanvasBatchIntermediateRenderer::~CanvasBatchIntermediateRenderer()
{
    ReleaseSubBatches();
    if (m_Buffers != nullptr)
        m_Buffers->Release();
    Unlink();
}

// Drops the references taken in Setup. The list is emptied and the pointer nulled, so calling it
// again releases nothing twice.
void CanvasBatchIntermediateRenderer::ReleaseSubBatches()
{
    for (CanvasSubBatch& sub : m_SubBatches)
        if (sub.sheet != nullptr)
            sub.sheet->Release();
    m_SubBatches.clear_dealloc();
    if (m_MaterialData != nullptr)
        m_MaterialData->Release();
    m_MaterialData = nullptr;
}

// Copies what the batch needs and takes its own references to buffers and sheets, so the renderer
// does not depend on the canvas keeping its arrays unchanged. When no material data can be
// acquired, m_MaterialData stays null and the node keeps the materials the base class gave it.
void CanvasBatchIntermediateRenderer::Setup(CanvasBatchData& data, const CanvasBatch& batch, uint16_t number, const Matrix4x4f& matrix, const AABB& local,
           uint32_t layer)
{
    Initialize(matrix, local, batch.material, layer, 0, false);
    m_Buffers = data.buffers;
    if (m_Buffers != nullptr)
        m_Buffers->AddRef();
    m_ChannelMask = data.channelMask;
    m_BatchNumber = number;
    // A batch names a run in the canvas's shared sub-batch array: first 4 and count 3 copy entries
    // 4, 5 and 6.
    for (int32_t i = 0; i < batch.subBatchCount; ++i)
    {
        CanvasSubBatch sub = data.subBatches[size_t(batch.firstSubBatch + i)];
        if (sub.sheet != nullptr)
            sub.sheet->AddRef();
        // One clipping sub-batch turns the keyword on for the whole batch, because its sub-batches
        // are drawn under one material state.
        m_UsesClipping = m_UsesClipping || SheetClips(sub.sheet);
        m_SubBatches.push_back(sub);
    }
    // Linked before the early returns below, so a renderer without a material is tied to the batch
    // data as well.
    Link(data);
    Material* material = MaterialOf(batch.material);
    if (material == nullptr || m_SubBatches.empty())
        return;
    SharedMaterialData* shared = material->AcquireSharedMaterialData();
    if (shared == nullptr)
        return;
    const int32_t keyword = ClipKeywordIndex();
    // The material's shared data may be in use elsewhere, so a differing keyword state goes into a
    // private copy. If the state already matches, the shared data is used as it is.
    if (shared->keywords.IsEnabled(keyword) != m_UsesClipping)
    {
        SharedMaterialData* variant = new SharedMaterialData(*shared);
        if (m_UsesClipping)
            variant->keywords.Enable(keyword);
        else
            variant->keywords.Disable(keyword);
        // The acquired reference is given back only after the copy has been made from it; the
        // member then owns the variant.
        shared->Release();
        shared = variant;
    }
    m_MaterialData = shared;
}

uint32_t CanvasBatchIntermediateRenderer::AddAsRenderNode(RenderNode* nodes, const RenderNodeArgs& args)
{
    // Both refusals come before the base class fills a node, so 0xFFFFFFFF means that no node was
    // written.
    if (m_SubBatches.empty() || GetMaterialID(0) == 0)
        return 0xFFFFFFFFu;
    // The record already holds one sub-batch, hence the minus one: three sub-batches need the
    // record plus two more. The emptiness check above keeps the subtraction from wrapping.
    const size_t bytes = sizeof(CanvasNodeDrawRecord) + sizeof(CanvasSubBatch) * (m_SubBatches.size() - 1);
    CanvasNodeDrawRecord* record = static_cast<CanvasNodeDrawRecord*>(AllocateRenderNodeScratch(args, bytes));
    if (record == nullptr)
        return 0xFFFFFFFFu;
    const uint32_t index = IntermediateRenderer::AddAsRenderNode(nodes, args);
    RenderNode& node = nodes[index];
    if (m_MaterialData != nullptr && node.materials != nullptr && node.materialCount > 0)
    {
        // The node draws with the keyword state chosen for this batch.
        m_MaterialData->AddRef();
        // The new reference is taken before the old one is dropped, so the data survives even if
        // both are the same object.
        if (node.materials[0].sharedMaterial != nullptr)
            node.materials[0].sharedMaterial->Release();
        node.materials[0].sharedMaterial = m_MaterialData;
    }
    node.reserved1 = int16_t(m_BatchNumber);
    // Null buffers are allowed here; DrawSubBatches then returns without drawing.
    record->vertexBuffer = m_Buffers != nullptr ? m_Buffers->vertexBuffer : nullptr;
    record->indexBuffer = m_Buffers != nullptr ? m_Buffers->indexBuffer : nullptr;
    record->channelMask = m_ChannelMask;
    record->count = int32_t(m_SubBatches.size());
    for (size_t i = 0; i < m_SubBatches.size(); ++i)
    {
        // The scratch block is raw memory, so entries are constructed in place. The sheet
        // reference added for the copy is the one CleanupCanvasNode releases.
        new (&record->subBatches[i]) CanvasSubBatch(m_SubBatches[i]);
        if (m_SubBatches[i].sheet != nullptr)
            m_SubBatches[i].sheet->AddRef();
    }
    node.perTypeData = record;
    node.drawCallback = &DrawCanvasNode;
    node.drawRunCallback = nullptr;
    node.cleanupCallback = &CleanupCanvasNode;
    return index;
}

// Packs layer and order so that a plain unsigned comparison sorts by layer first, then order. The
// offset of 32768 moves signed values into 0 to 65535: layer 0 with order 0 gives 0x80008000, and
// layer -1 with order 5 gives the smaller 0x7FFF8005. Both inputs must fit 16 signed bits, or the
// order would spill into the layer half.
uint32_t MakeCanvasLayeringKey(int32_t layerValue, int32_t order)
{
    return (uint32_t(layerValue + 32768) << 16) | uint32_t(order + 32768);
}

// Being noexcept, a null result makes the new expression skip the constructor and yield null,
// which EmitBatch checks for.
void* CanvasBatchIntermediateRenderer::operator new(size_t size) noexcept
{
    void* block = RendererPool().Allocate(size);
    if (block != nullptr)
        ++s_LiveRenderers;
    return block;
}

void CanvasBatchIntermediateRenderer::operator delete(void* block) noexcept
{
    if (block == nullptr)
        return;
    --s_LiveRenderers;
    RendererPool().Deallocate(block);
}

namespace
{
// Geometry and sub-batches come from the canvas itself, while bounds, sorting layer and order come
// from its sorting root, so canvases under one sorting root share a key and are told apart by the
// batch number.
void EmitBatch(UI::Canvas& canvas, const CanvasBatch& batch, uint16_t number, Camera* camera, const Matrix4x4f& matrix,
               uint32_t layer)
{
    UI::Canvas& root = canvas.GetSortingRoot();
    const MinMaxAABB& bounds = root.GetCanvasBounds();
    // With infinite corners the centre below would be +infinity plus -infinity, which is not a
    // number.
    if (BoundsAreEmpty(bounds))
        return;
    // Corners become centre and half size: (0, 0, 0) to (100, 50, 0) gives centre (50, 25, 0) and
    // extent (50, 25, 0).
    const AABB local((bounds.m_Min + bounds.m_Max) * 0.5f, (bounds.m_Max - bounds.m_Min) * 0.5f);
    CanvasBatchIntermediateRenderer* renderer = new CanvasBatchIntermediateRenderer();
    if (renderer == nullptr)
        return;
    renderer->Setup(canvas.GetBatchData(), batch, number, matrix, local, layer);
    const uint32_t key = MakeCanvasLayeringKey(root.GetSortingLayerValue(), root.GetSortingOrder());
    renderer->SetSortingData(uint64_t(key) | (uint64_t(kNoSortingGroupWord) << 32));
    // Without a camera the renderer goes to the scene's own list instead of a per-camera one.
    IntermediateRenderers& list = camera != nullptr ? GetPerCameraIntermediateRenderers().GetOrCreate(camera->GetInstanceID())
                                                    : GetRendererScene().GetIntermediateRenderers();
    const GameObject* go = canvas.GetGameObjectPtr();
    const uint64_t scene = go != nullptr ? go->GetSceneCullingMask() : kNoSceneHandle;
    // Ownership passes to the list when Add succeeds; on refusal the renderer is still ours and
    // goes back to the pool.
    if (!list.Add(renderer, scene))
        delete renderer;
}

// Unlike the queued path, this switches the clip keyword on the material itself, since the draw
// happens before the function returns, and then puts it back.
void DrawBatchImmediate(UI::Canvas& canvas, const CanvasBatch& batch)
{
    Material* material = MaterialOf(batch.material);
    if (material == nullptr)
        return;
    CanvasBatchData& data = canvas.GetBatchData();
    // Remembered before any change, because the restore at the end depends on the state found
    // here.
    const bool enabled = material->IsKeywordEnabled(kClipKeyword);
    bool clips = false;
    for (int32_t i = 0; i < batch.subBatchCount; ++i)
        clips = clips || SheetClips(data.subBatches[size_t(batch.firstSubBatch + i)].sheet);
    if (clips && !enabled)
        material->EnableKeyword(kClipKeyword);
    else if (enabled && !clips)
        material->DisableKeyword(kClipKeyword);
    GlobalShaderState* globals = GlobalShaderState::Get();
    // The passes counted are those of the shader's first usable subshader.
    Shader* shader = material->GetShader();
    const int32_t subShader = shader != nullptr ? shader->GetFirstUsableSubShaderIndex() : 0;
    const int32_t passes = material->GetPassCount();
    // Without global shader state the loop runs no pass, yet the keyword restore below is still
    // reached.
    for (int32_t pass = 0; globals != nullptr && pass < passes; ++pass)
    {
        if (material->SetPass(pass, *globals, subShader, false) < 0)
            continue;
        if (data.buffers != nullptr)
            DrawSubBatches(data.buffers->vertexBuffer, data.buffers->indexBuffer, data.channelMask,
                           data.subBatches.data() + batch.firstSubBatch, batch.subBatchCount);
    }
    // Exact reverse of the switch above: a keyword found off and turned on for clipping is turned
    // off again, and the other way round.
    if (clips && !enabled)
        material->DisableKeyword(kClipKeyword);
    else if (enabled && !clips)
        material->EnableKeyword(kClipKeyword);
}

// The cache is held by reference, not by pointer: the engine's own stop
// destroys the material with every other object, and a restarted engine
// must make a new one rather than hand out the destroyed one.
Material* DefaultMaterial(PPtr<Material>& cache, const char* kind, const char* shaderName, const char* name)
{
    // Asked on each call and never cached, so a pipeline can change its answer; a null answer
    // falls through to the built-in material.
    if (s_DrawHooks.pipelineMaterial != nullptr)
        if (Material* pipeline = s_DrawHooks.pipelineMaterial(kind))
            return pipeline;
    if (Material* material = cache.Resolve())
        return material;
    ScriptMapper* mapper = GetScriptMapperIfLoaded();
    Shader* shader = mapper != nullptr ? mapper->FindShader(shaderName) : nullptr;
    if (shader == nullptr)
        shader = Shader::GetErrorShader();
    Material* material = Material::CreateMaterial(shader, 61);
    if (material != nullptr)
        material->SetName(name);
    // If creation failed, this stores a null reference and the next call tries again.
    cache = PPtr<Material>(material);
    return material;
}

PPtr<Material> s_DefaultMaterial;
PPtr<Material> s_ETC1Material;
}

// Maps root canvas space straight to clip space: the root's local-to-world is applied first, then
// the orthographic projection. On a 1920 by 1080 display, world x from 0 to 1920 spans the width,
// so x = 960 lands in the middle.
Matrix4x4f GetCanvasOverlayProjection(UI::Canvas& canvas)
{
    const Vector2f size = UI::GetTargetDisplaySize(canvas.GetRootCanvas().GetTargetDisplay());
    Matrix4x4f ortho;
    ortho.SetOrtho(0.0f, size.x, 0.0f, size.y, -1000.0f, 1000.0f);
    Matrix4x4f out;
    MultiplyMatrices4x4(ortho, RootLocalToWorld(canvas), out);
    return out;
}

// Numbers batches in draw order across the whole canvas tree; the counter is passed by reference
// so nested canvases continue the same sequence. With a counter of 0 and batches A, a nested
// marker and B, where the nested canvas has two batches, A gets 1, the nested ones 2 and 3, and B
// gets 4.
void EmitCanvasBatches(UI::Canvas& canvas, Camera* camera, uint16_t& counter, bool force)
{
    // Pending batches must be built and then waited for before the batch array is read.
    canvas.BuildPendingBatches();
    CanvasBatchData& data = canvas.GetBatchData();
    WaitForCanvasBatches(data);
    // Tested after the build and wait, so a disabled camera still leaves the batches up to date;
    // force emits regardless.
    if (camera != nullptr && !force && !camera->GetEnabled())
        return;
    const GameObject* go = canvas.GetGameObjectPtr();
    const uint32_t layer = go != nullptr ? go->GetLayer() : 0;
    const Matrix4x4f matrix = RootLocalToWorld(canvas);
    const dynamic_array<UI::Canvas*>& nested = canvas.GetNestedCanvases();
    // With no batches there are no markers to follow, so the nested canvases are visited in list
    // order.
    if (data.batches.empty())
    {
        for (UI::Canvas* child : nested)
            EmitCanvasBatches(*child, camera, counter, force);
        return;
    }
    // Batches without valid geometry stop the walk here, nested canvases included.
    if (!data.geometryValid)
        return;
    size_t next = 0;
    for (size_t i = 0; i < data.batches.size(); ++i)
    {
        const CanvasBatch batch = data.batches[i];
        // A marker stands for the next canvas of the nested list, so that list must be in the same
        // order as the markers.
        if (batch.nestedCanvas && next < nested.size())
        {
            EmitCanvasBatches(*nested[next++], camera, counter, force);
            continue;
        }
        // Counted even when EmitBatch then queues nothing, so numbers may have gaps but stay in
        // order.
        ++counter;
        EmitBatch(canvas, batch, counter, camera, matrix, layer);
    }
}

// Draws only canvases that belong to no particular scene; the test is repeated for each nested
// canvas by the recursion.
void DrawCanvasImmediate(UI::Canvas& canvas)
{
    if (SceneValueOf(canvas) != kNoSceneHandle)
        return;
    canvas.BuildPendingBatches();
    CanvasBatchData& data = canvas.GetBatchData();
    WaitForCanvasBatches(data);
    const dynamic_array<UI::Canvas*>& nested = canvas.GetNestedCanvases();
    if (data.batches.empty())
    {
        for (UI::Canvas* child : nested)
            DrawCanvasImmediate(*child);
        return;
    }
    if (!data.geometryValid)
        return;
    GfxDevice& device = GetGfxDevice();
    size_t next = 0;
    for (size_t i = 0; i < data.batches.size(); ++i)
    {
        const CanvasBatch batch = data.batches[i];
        if (batch.nestedCanvas && next < nested.size())
        {
            DrawCanvasImmediate(*nested[next++]);
            continue;
        }
        // Set again for each batch, because a nested canvas drawn in between sets matrices too.
        // The projection already contains the root's local-to-world, so view and world stay
        // identity.
        device.SetProjectionMatrix(GetCanvasOverlayProjection(canvas));
        device.SetViewMatrix(Matrix4x4f::identity);
        device.SetWorldMatrix(Matrix4x4f::identity);
        DrawBatchImmediate(canvas, batch);
    }
}

Material* UI::GetDefaultUIMaterial()
{
    return DefaultMaterial(s_DefaultMaterial, "GetDefaultUIMaterial", "UI/Default", "Default UI Material");
}

Material* UI::GetETC1SupportedCanvasMaterial()
{
    return DefaultMaterial(s_ETC1Material, "GetDefaultUIETC1SupportedMaterial", "UI/DefaultETC1", "ETC1 Supported UI Material");
}

// Affects the cached built-in materials only, as those from the pipeline hook are never stored.
// Resolving first copes with a material that is already gone, and the emptied references let a
// later request create new ones.
void UI::DestroyDefaultCanvasMaterials()
{
    for (PPtr<Material>* cache : {&s_DefaultMaterial, &s_ETC1Material})
    {
        if (Material* material = cache->Resolve())
            DestroySingleObject(material);
        *cache = PPtr<Material>();
    }
}

// Makes the pool at start-up rather than at the first emitted batch.
void CreateCanvasBatchRendererPool()
{
    RendererPool();
}

void DestroyCanvasBatchRendererPool()
{
    // Renderers still listed somewhere would return to a freed pool: the
    // pages then stay for the rest of the process.
    if (s_Pool == nullptr || s_LiveRenderers != 0)
        return;
    // The pointer is nulled after the delete so that a later request builds a fresh pool.
    delete s_Pool;
    s_Pool = nullptr;
}
