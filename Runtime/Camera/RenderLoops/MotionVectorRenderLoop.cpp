/*
 * Draws a camera's motion vectors into a temporary texture: first the camera's own motion as a
 * full-screen quad, then the objects that need their own draw. RenderCameraMotionVectors computes
 * the matrices, collects one entry per such object and passes a loop object to
 * RunMotionVectorJobs. That sorts the entries in one job and draws slices of them in device jobs,
 * each with its own scratch. The loop and the scratches are reference counted and hold the
 * entries, material data and context the jobs use. At the end the current matrix is stored as the
 * previous one for the next render.
 */
#include "Runtime/Camera/RenderLoops/MotionVectorRenderLoop.h"

#include <cmath>
#include <cstring>

#include <algorithm>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderLoops/DeferredLightingSupport.h"
#include "Runtime/Camera/RenderLoops/DeferredShadingPasses.h"
#include "Runtime/Camera/RenderLoops/PerObjectLighting.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/DeviceMatrixHelpers.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/RendererTransformUpdateTable.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/PendingPropertySheet.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Graphics/RenderNode.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKit.h"

// Both bits must be set: motion vectors without the depth texture give false.
bool CameraRendersMotionVectors(uint32_t depthTextureMode)
{
    const uint32_t both = kDepthTextureModeDepth | kDepthTextureModeMotionVectors;
    return (depthTextureMode & both) == both;
}

uint32_t GetRendererMotionVectorMode(const RendererData& data)
{
    return (data.flags & kRendererMotionVectorsMask) >> kRendererMotionVectorsShift;
}

// The negated comparison makes NaN count as different, as a less-than test with NaN is false; a
// gap of exactly epsilon is different too.
bool MatricesNearlyEqual(const Matrix4x4f& a, const Matrix4x4f& b, float epsilon)
{
    for (int i = 0; i < 16; ++i)
        if (!(std::fabs(a.m_Data[i] - b.m_Data[i]) < epsilon))
            return false;
    return true;
}

// Decides whether the full-screen camera motion is enough for an object. In camera mode it is,
// even for a shader with its own pass; a moving or skinned object is drawn otherwise.
bool ShouldDrawObjectMotion(const RendererData& data, uint32_t frameIndex, bool shaderHasOwnPass)
{
    const uint32_t mode = GetRendererMotionVectorMode(data);
    if (mode == kMotionVectorsCamera)
        return false;
    const bool hasLastPositions = (data.flags & kRendererSkinnedMotionVectors) != 0;
    // A transform not updated in this frame counts as still without comparing matrices. Skinned
    // objects with last positions don't count as still, because their vertices can move under a
    // fixed matrix.
    const bool still = !hasLastPositions && (data.updateFrame != frameIndex ||
                                             MatricesNearlyEqual(data.localToWorld, data.previousLocalToWorld, 1e-5f));
    // A still object is drawn only if its shader has a pass of its own or its mode forces zero
    // motion, since the quad has already written camera motion there.
    if (still)
        return shaderHasOwnPass || mode == kMotionVectorsForceNoMotion;
    return true;
}

int32_t CameraMotionPassIndex(bool textureHasOwnDepth)
{
    return textureHasOwnDepth ? 2 : 1;
}

// Subshader -1 means the first usable one. A null shader, an index out of range or a missing pass
// all return -1 with pass set to null, so callers can test either.
int32_t FindMotionVectorPass(const Shader* shader, int32_t subShader, ShaderKitPass*& pass)
{
    pass = nullptr;
    const ShaderKitShader* kit = shader != nullptr ? shader->GetShaderKitShader() : nullptr;
    const int32_t index = subShader != -1 ? subShader : (shader != nullptr ? shader->GetFirstUsableSubShaderIndex() : -1);
    if (kit == nullptr || index < 0 || index >= kit->GetSubShaderCount())
        return -1;
    const ShaderKitSubShader& sub = kit->GetSubShader(index);
    for (int32_t p = 0; p < sub.GetPassCount(); ++p)
        if (sub.GetPass(p)->lightMode == kLightModeMotionVectors)
        {
            pass = sub.GetPass(p);
            return p;
        }
    return -1;
}

// Appends to entries without clearing them. Each entry starts as a copy of matrices, which carries
// the shared camera matrices, and then gets its object's index, previous transform and pass. The
// index refers to this objects array, so the array must keep its order while the entries are in
// use.
void CollectMotionVectorEntries(const RenderObjectData* objects, int32_t count, const RenderNode* nodes, uint32_t frameIndex,
                                const MotionVectorEntry& matrices, const MotionVectorMaterialPass& fallback,
                                dynamic_array<MotionVectorEntry>& entries)
{
    entries.reserve(entries.size() + size_t(count));
    for (int32_t i = 0; i < count; ++i)
    {
        const RenderObjectData& object = objects[i];
        const RenderNode& node = nodes[object.nodeIndex];
        ShaderKitPass* ownPass = nullptr;
        const int32_t ownIndex = FindMotionVectorPass(object.shader, object.subshader, ownPass);
        if (!ShouldDrawObjectMotion(node.rendererData, frameIndex, ownIndex != -1))
            continue;
        MotionVectorEntry entry = matrices;
        entry.objectIndex = i;
        entry.previousModel = node.rendererData.previousLocalToWorld;
        if (ownIndex != -1)
        {
            entry.materialData = object.material;
            Object* owner = object.material != nullptr ? PPtrResolve(object.material->owner) : nullptr;
            // An owner that can't be resolved or is not a Material gives null, and
            // MotionVectorRenderJob skips that entry.
            entry.material = owner != nullptr && owner->Is<Material>() ? static_cast<const Material*>(owner) : nullptr;
            entry.pass = ownPass;
            entry.passIndex = ownIndex;
        }
        else
        {
            entry.materialData = fallback.materialData;
            entry.material = fallback.material;
            entry.pass = fallback.pass;
            entry.passIndex = fallback.passIndex;
        }
        entries.push_back(entry);
    }
}

// Orders entries through their objects. Sorting key, queue and coarse distance rise, while mesh
// key, exact distance and batch order fall.
bool CompareMotionVectorEntries(const RenderObjectData* objects, const RenderNode* nodes, const MotionVectorEntry& a,
                                const MotionVectorEntry& b)
{
    const RenderObjectData& oa = objects[a.objectIndex];
    const RenderObjectData& ob = objects[b.objectIndex];
    if (oa.sortingKey != ob.sortingKey)
        return oa.sortingKey < ob.sortingKey;
    if (oa.queue != ob.queue)
        return oa.queue < ob.queue;
    // The top byte of the float holds the sign and the upper seven exponent bits, so distances
    // fall into coarse bands: 2.0 (0x40000000) and 7.0 (0x40E00000) share 0x40, while 8.0
    // (0x41000000) starts 0x41. Within one band, equal meshes are grouped before exact distance
    // counts.
    uint32_t da, db;
    std::memcpy(&da, &oa.sortDistance, sizeof(da));
    std::memcpy(&db, &ob.sortDistance, sizeof(db));
    if ((da >> 24) != (db >> 24))
        return (da >> 24) < (db >> 24);
    if (oa.meshKey != ob.meshKey)
        return oa.meshKey > ob.meshKey;
    if (oa.sortDistance != ob.sortDistance)
        return oa.sortDistance > ob.sortDistance;
    // Kinds that order their batches keep it in the node's reserved half-word.
    const uint16_t ba = uint16_t(nodes[oa.nodeIndex].reserved1);
    const uint16_t bb = uint16_t(nodes[ob.nodeIndex].reserved1);
    if (ba != bb)
        return ba > bb;
    // Object indices are unique within a collected list, so no two entries compare equal and
    // std::sort, which is not stable, still gives a repeatable order.
    return a.objectIndex < b.objectIndex;
}

// Has to read the previous matrix before StoreMotionMatrices replaces it. The current one uses the
// projection without jitter, so jitter does not show up as motion.
void CalculateMotionMatrices(const Camera& camera, MotionVectorEntry& entry)
{
    entry.previousViewProjection = camera.GetPreviousViewProjection();
    entry.nonJitteredViewProjection = camera.GetNonJitteredProjectionMatrix() * camera.GetWorldToCameraMatrix();
}

void StoreMotionMatrices(Camera& camera, const MotionVectorEntry& entry)
{
    camera.SetPreviousViewProjection(entry.nonJitteredViewProjection);
}

void SplitMotionVectorJobs(int32_t entryCount, int32_t workerCount, dynamic_array<int32_t>& starts)
{
    SplitForwardJobs(entryCount, workerCount, 128, false, starts);
}

// Flags are passed to the shader as 1.0 or 0.0. The depth bias follows the batching argument
// alone, not the object's data.
MotionVectorDrawValues GetMotionVectorDrawValues(const RendererData& data, bool dynamicBatching)
{
    MotionVectorDrawValues values;
    values.hasLastPositionData = (data.flags & kRendererSkinnedMotionVectors) != 0 ? 1.0f : 0.0f;
    values.forceNoMotion = GetRendererMotionVectorMode(data) == kMotionVectorsForceNoMotion ? 1.0f : 0.0f;
    values.depthBias = dynamicBatching ? -0.001f : 0.0f;
    return values;
}

namespace
{
    Object* s_MotionVectorMaterial = nullptr;
    // The texture format of half-float RG targets.
    constexpr int32_t kRenderTextureFormatRGHalf = 13;

    void SetMotionMatrices(GlobalShaderState& passContext, const MotionVectorEntry& entry)
    {
        static const int32_t s_NonJitteredVP = GetPropertyNameId("_NonJitteredVP");
        static const int32_t s_PreviousVP = GetPropertyNameId("_PreviousVP");
        passContext.properties.SetMatrix(s_NonJitteredVP, entry.nonJitteredViewProjection, 0);
        passContext.properties.SetMatrix(s_PreviousVP, entry.previousViewProjection, 0);
    }
}

Object* GetMotionVectorMaterial()
{
    if (GraphicsSettings* settings = GetGraphicsSettingsOrNull())
        PrepareBuiltinShaderMaterial(settings->GetBuiltinShaderSettings(kBuiltinShaderMotionVectors), s_MotionVectorMaterial, 3);
    return s_MotionVectorMaterial;
}

void CleanupMotionVectorMaterial()
{
    DestroyBuiltinShaderMaterial(s_MotionVectorMaterial);
}

// Drops the reference taken by AcquireSharedMaterialData in RenderCameraMotionVectors, once the
// loop itself is destroyed.
MotionVectorRenderLoop::~MotionVectorRenderLoop()
{
    if (materialData != nullptr)
        materialData->Release();
}

// Each scratch holds its own reference on the context, so the context stays alive until the last
// scratch has let go of it.
MotionVectorRenderLoopScratch::MotionVectorRenderLoopScratch(MemLabelId memLabel, RenderLoopContext& loopContext)
    : GfxDeviceAsyncCommandArg(memLabel), context(&loopContext)
{
    context->AddRef();
}

void MotionVectorRenderLoopScratch::ThreadedCleanup()
{
    // The member is cleared before the context is released, and Release comes last because it may
    // delete this object.
    RenderLoopContext* held = context;
    context = nullptr;
    ReleaseRenderLoopContext(held);
    Release();
}

// Draws the entries from start up to but not including end. The loop is read only, since several
// jobs share it; the state that changes per entry lives in the scratch and on the device.
void MotionVectorRenderJob(MotionVectorRenderLoopScratch& scratch, const MotionVectorRenderLoop& loop)
{
    static const int32_t s_HasLastPositionData = GetPropertyNameId("_HasLastPositionData");
    static const int32_t s_ForceNoMotion = GetPropertyNameId("_ForceNoMotion");
    static const int32_t s_DepthBias = GetPropertyNameId("_MotionVectorDepthBias");
    static const int32_t s_PreviousM = GetPropertyNameId("_PreviousM");
    const RenderLoopContext* context = loop.context;
    if (context == nullptr || context->nodeQueue == nullptr)
        return;
    GfxDevice& device = scratch.device != nullptr ? *scratch.device : GetGfxDevice();
    GlobalShaderState& passContext = scratch.passContext;
    const RenderNode* nodes = context->nodeQueue->GetNodes();
    const BuildSettings* build = GetBuildSettingsIfLoaded();
    const bool dynamicBatching = build != nullptr && build->enableDynamicBatching;
    BatchRenderer batch(device, scratch.properties, nullptr, *context->nodeQueue, kBatchDisabled);
    LODFadeCache lodFade(batch);
    for (int32_t i = scratch.start; i < scratch.end; ++i)
    {
        const MotionVectorEntry& entry = loop.entries[size_t(i)];
        // Flushes before any per-entry state changes, so that draws still pending use the values
        // they were queued with.
        batch.Flush(kBatchBreakDrawState);
        if (entry.materialData == nullptr || entry.material == nullptr || entry.pass == nullptr)
            continue;
        const RenderObjectData& object = loop.objects[size_t(entry.objectIndex)];
        const RenderNode& node = nodes[object.nodeIndex];
        lodFade.Apply(node.lodFade);
        SetLODFadeKeyword(passContext, node.lodFade > 0.0f);
        // An odd number of negative scale axes mirrors the mesh and reverses its winding, so the
        // flip has to follow each object.
        SetWorldTransformFlip(device, (node.rendererData.transformType & kOddNegativeScaleTransformType) != 0);
        const MotionVectorDrawValues values = GetMotionVectorDrawValues(node.rendererData, dynamicBatching);
        ShaderPropertySheet& properties = passContext.properties;
        properties.SetFloat(s_HasLastPositionData, 0, values.hasLastPositionData);
        properties.SetFloat(s_ForceNoMotion, 0, values.forceNoMotion);
        properties.SetFloat(s_DepthBias, 0, values.depthBias);
        SetMotionMatrices(passContext, entry);
        properties.SetMatrix(s_PreviousM, entry.previousModel, 0);
        batch.RenderSingle(passContext, *entry.materialData, *entry.material, *entry.pass, entry.passIndex, object.nodeIndex,
                           object.subMesh, nullptr, false);
    }
    // Ends the batch while the last entry's flip is still set, then resets the flip for later
    // draws on this device.
    batch.End();
    SetWorldTransformFlip(device, false);
}

namespace
{
    void SortMotionVectorEntriesJob(void* userData)
    {
        MotionVectorRenderLoop& loop = *static_cast<MotionVectorRenderLoop*>(userData);
        const RenderNode* nodes = loop.context->nodeQueue->GetNodes();
        const RenderObjectData* objects = loop.objects.data();
        // Sorts the entries and leaves the objects in place, which keeps each objectIndex valid.
        std::sort(loop.entries.begin(), loop.entries.end(), [&](const MotionVectorEntry& a, const MotionVectorEntry& b) {
            return CompareMotionVectorEntries(objects, nodes, a, b);
        });
    }

    void MotionVectorRenderJobFunc(GfxDeviceAsyncCommandArg* argument, void* userData)
    {
        MotionVectorRenderJob(*static_cast<MotionVectorRenderLoopScratch*>(argument),
                              *static_cast<const MotionVectorRenderLoop*>(userData));
    }
}

// Takes over the caller's reference on the loop: it is released at the end, so the caller must not
// use the loop afterwards.
void RunMotionVectorJobs(MotionVectorRenderLoop& loop, const GlobalShaderState& passContext)
{
    JobFence sorted;
    ScheduleJob(sorted, &SortMotionVectorEntriesJob, &loop);
    dynamic_array<int32_t> starts(kMemTempAlloc);
    // Needs the number of entries, not their order, so it can run while the sort is still going.
    // At least one worker is assumed.
    SplitMotionVectorJobs(int32_t(loop.entries.size()), std::max(1, JobQueue::GetWorkerThreadCount()), starts);
    dynamic_array<GfxDeviceAsyncCommandArg*> scratches(kMemTempAlloc);
    // Neighbouring starts bound one job: 0, 100 and 180 give the slices 0 to 99 and 100 to 179.
    for (size_t k = 0; k + 1 < starts.size(); ++k)
    {
        MotionVectorRenderLoopScratch* scratch =
            GfxDeviceAsyncCommand::NewArg<MotionVectorRenderLoopScratch>(kMemTempJobAlloc, *loop.context);
        // Each job gets its own copy of the shader state, as jobs write per-object values into it
        // and may run at the same time.
        scratch->passContext.CopyFrom(passContext);
        scratch->start = starts[k];
        scratch->end = starts[k + 1];
        scratches.push_back(scratch);
    }
    // The sort's fence is passed as a dependency, so that no slice is drawn from entries that are
    // still moving.
    GetGfxDevice().ExecuteAsync(int32_t(scratches.size()), &MotionVectorRenderJobFunc, scratches.data(), &loop, &sorted);
    SyncFence(sorted);
    loop.Release();
}

RenderTexture* RenderCameraMotionVectors(RenderLoopContext& context)
{
    Camera* camera = context.camera;
    GlobalShaderState* global = GlobalShaderState::Get();
    if (camera == nullptr || global == nullptr || !CameraRendersMotionVectors(camera->GetWantedDepthTextures()))
        return nullptr;
    Material* material = dynamic_cast<Material*>(GetMotionVectorMaterial());
    const Shader* shader = material != nullptr ? material->GetShader() : nullptr;
    if (shader == nullptr)
        return nullptr;
    MotionVectorEntry matrices{};
    CalculateMotionMatrices(*camera, matrices);
    MotionVectorMaterialPass fallback;
    fallback.passIndex = FindMotionVectorPass(shader, -1, fallback.pass);
    if (fallback.passIndex == -1)
        return nullptr;

    // The camera's target keeps its depth: the texture takes none of its own.
    RenderTexture* cameraTarget = RenderTexture::FindByColorSurface(0);
    // Without a render texture to lend its depth, the motion texture gets a depth buffer of its
    // own, which also selects the other full-screen pass below.
    const bool ownDepth = cameraTarget == nullptr;
    const Rectf size = camera->GetCameraTargetSize(false, true);
    RenderTexture* texture = GetRenderBufferManager().textures.GetTempBufferFromParams(
        int32_t(size.width), int32_t(size.height), 1, ownDepth ? 2 : 0, kRenderTextureFormatRGHalf, 1, 0, 1, 0);
    if (texture == nullptr)
        return nullptr;
    texture->SetName("_CameraMotionVectorsTexture");
    if (!texture->IsCreated())
        texture->Create();
    RenderSurfaceBase* color = texture->GetColorSurface();
    RenderSurfaceBase* depth = ownDepth ? texture->GetDepthSurface() : cameraTarget->GetDepthSurface();
    GfxDevice& device = GetGfxDevice();
    const RectInt viewport = device.GetViewport();
    RenderTexture::SetActiveMRT(1, &color, depth, texture, 0, -1, 0, 0);
    device.Clear(1, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);

    // The camera's motion over every pixel.
    LoadOrthoProjection(device, 0.0f, camera->GetProjectionFar());
    device.SetWorldMatrix(Matrix4x4f().SetIdentity());
    device.UpdateViewProjectionMatrix();
    SetMotionMatrices(*global, matrices);
    const Shader* kitOwner = material->GetShader();
    const int32_t subShader = kitOwner->GetFirstUsableSubShaderIndex();
    // With a negative result the quad is skipped. Otherwise it is drawn just beyond the near
    // plane, at 0.3003 for a near of 0.3, so that it is not clipped.
    const int32_t channels = material->SetPass(CameraMotionPassIndex(ownDepth), *global, subShader, false);
    if (channels >= 0)
        DrawFullScreenQuad(device, *camera, uint32_t(channels), Rectf(0, 0, 1, 1), camera->GetProjectionNear() * 1.001f);
    // Replaces the orthographic matrices of the quad; the object draws need the camera's own.
    SetCameraMatrices(*camera, true);

    // The objects that moved, drawn over it in the entries' order by the
    // device's jobs.
    SharedMaterialData* shared = material->AcquireSharedMaterialData();
    fallback.materialData = shared;
    fallback.material = material;
    const RendererTransformUpdateTable* table = GetRendererTransformUpdateTable();
    const uint32_t frameIndex = table != nullptr ? table->GetFrameIndex() : 0;
    const RenderNode* nodes = context.nodeQueue != nullptr ? context.nodeQueue->GetNodes() : nullptr;
    if (nodes != nullptr)
    {
        MotionVectorRenderLoop* loop = GfxDeviceAsyncCommand::NewArg<MotionVectorRenderLoop>(kMemTempJobAlloc);
        loop->context = &context;
        // The acquired reference moves to the loop, whose destructor releases it; without nodes
        // there is no loop, and the branch below releases it instead.
        loop->materialData = shared;
        loop->objects.assign(context.opaqueObjects.begin(), context.opaqueObjects.end());
        loop->entries.reserve(loop->objects.size());
        CollectMotionVectorEntries(loop->objects.data(), int32_t(loop->objects.size()), nodes, frameIndex, matrices, fallback,
                                   loop->entries);
        RunMotionVectorJobs(*loop, *global);
    }
    else if (shared != nullptr)
        shared->Release();

    // The camera's own target (null: the back buffer) and viewport again, for
    // what the camera draws after the motion vectors.
    RenderTexture::SetActive(cameraTarget, 0, -1, 0, kActivateKeepViewport);
    device.SetViewport(viewport);
    SetGlobalShaderTexture(*global, "_CameraMotionVectorsTexture", texture);
    // Comes after the entries were collected, since they carry the old matrix as their previous
    // one.
    StoreMotionMatrices(*camera, matrices);
    return texture;
}
