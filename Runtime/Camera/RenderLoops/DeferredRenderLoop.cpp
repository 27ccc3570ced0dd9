/*
 * Runs the opaque part of a camera's deferred rendering, from sorted objects to a lit target.
 * DoDeferredRenderLoop drives it: BeginDeferredRenderLoop copies the objects and schedules a sort
 * job and then a prepare job, which splits off the objects that must be drawn forward. The
 * G-buffer is created, cleared and bound while these may still run, and the chunks draw into it
 * behind the same fence. Only after that fence is synced may the main thread read the receiver
 * bounds, the forward list and the stencil map, which shadows, reflections and lights then use.
 * The loop object is shared by the jobs and chunks, while each chunk owns its scratch.
 */
#include "Runtime/Camera/RenderLoops/DeferredRenderLoop.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/BuiltinLightingValues.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRendering.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/LightProbeProxyVolumeManager.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderLoops/DeferredReflections.h"
#include "Runtime/Camera/RenderLoops/DeferredShadingPasses.h"
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/RenderLoops/MotionVectorRenderLoop.h"
#include "Runtime/Camera/RenderLoops/PerObjectLighting.h"
#include "Runtime/Camera/RenderLoops/RenderObjectSorting.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbes.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/GeneratedTextures.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Graphics/RenderNode.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKit.h"
#include "Runtime/Transform/TransformHierarchy.h"

namespace
{
    // The shader's subshader slots of the legacy and deferred paths.
    constexpr int32_t kShaderPathPrePass = 3;
    constexpr int32_t kShaderPathDeferred = 4;
    // Indices below this value name a real lightmap, and both 0xFFFE and 0xFFFF mean none. The
    // forward test in PrepareDeferredObjects still tells those two apart.
    constexpr uint16_t kRealtimeLightmapNone = 0xFFFE;

    // Cached across frames: the getters below fill these two and CleanupDeferredMaterials destroys
    // them.
    Object* s_DeferredMaterial = nullptr;
    Object* s_DeferredReflectionsMaterial = nullptr;

    // A subshader already chosen for the object wins over the path's slot, so an object with
    // subshader 2 gets 2 on both paths. Without a shader or its parsed form the result is -1,
    // meaning not drawable on this path.
    int32_t PathSubShader(const RenderObjectData& object, int32_t path)
    {
        if (object.subshader != -1)
            return object.subshader;
        const ShaderKitShader* kit = object.shader != nullptr ? object.shader->GetShaderKitShader() : nullptr;
        return kit != nullptr ? kit->pathSubShader[path] : -1;
    }

    const RenderNode* LoopNodes(const DeferredRenderLoop& loop)
    {
        return loop.context != nullptr && loop.context->nodeQueue != nullptr ? loop.context->nodeQueue->GetNodes() : nullptr;
    }

    void PrepareDeferredObjectsJob(void* userData)
    {
        PrepareDeferredObjectsData* data = static_cast<PrepareDeferredObjectsData*>(userData);
        PrepareDeferredObjects(*data->firstScratch, *data->loop, data->excludedLayers);
        // The job owns its data block, which BeginDeferredRenderLoop allocated under the same
        // label.
        FreeWithLabel(data, kMemTempJobAlloc);
    }

    void SortDeferredObjectsJob(void* userData)
    {
        SortRenderObjectsJob(static_cast<SortRenderObjectsJobData*>(userData));
    }
}

// Every scratch holds its own reference to the context, so the context lives as long as the last
// of them. ThreadedCleanup gives it back.
DeferredRenderLoopScratch::DeferredRenderLoopScratch(MemLabelId memLabel, RenderLoopContext& loopContext)
    : GfxDeviceAsyncCommandArg(memLabel), context(&loopContext)
{
    context->AddRef();
}

void DeferredRenderLoopScratch::ThreadedCleanup()
{
    RenderLoopContext* held = context;
    // Cleared before the release, so the scratch never points at a context it no longer holds.
    // Release comes last because it may free this object.
    context = nullptr;
    ReleaseRenderLoopContext(held);
    Release();
}

// Returns 0 for no shadow mask, 1 for a fifth G-buffer target and 2 when the device cannot bind
// five. With 8 render targets a shadow mask gives 1, with 4 it gives 2, and objects with a
// lightmap index are then sent forward.
int32_t DeferredShadowMaskMode(bool directionalShadowMask, bool spotPointShadowMask, int32_t maxRenderTargets)
{
    if (!directionalShadowMask && !spotPointShadowMask)
        return 0;
    return maxRenderTargets > 4 ? 1 : 2;
}

// Picks where a renderer's indirect light comes from: 0 lightmap, 1 nothing, 3 lightmap together
// with probes, 4 probes, 5 for usage 4. The value 2 is never returned. The order of the tests
// matters, as a realtime lightmap wins over every probe setting.
int32_t GetRendererLightingMode(const LightmapRenderingData& data, const RenderNode& node, bool lightmapsPresent)
{
    const RendererData& renderer = node.rendererData;
    if (renderer.dynamicLightmapIndex < kRealtimeLightmapNone)
        return 0;
    const uint32_t usage = renderer.GetLightProbeUsage();
    if (usage == 4)
        return 5;
    // Usage 1 and 2 need the tetrahedra between probes, and usage 3 needs only that probes exist.
    // A renderer that asks for probes the scene lacks falls through to lightmap or nothing.
    const bool probeLit = ((usage == 1 || usage == 2) && (data.flags & kLightmapDataHasTetrahedra) != 0) ||
                          (usage == 3 && (data.flags & kLightmapDataHasProbes) != 0);
    const bool baked = renderer.lightmapIndex < kRealtimeLightmapNone;
    // Take a renderer with a baked index in a scene with lightmaps and tetrahedra: usage 2 gives
    // 3, while usage 1 fails this test and gives 0 below. Without a baked index both give 4.
    if (probeLit && lightmapsPresent && usage > 1)
        return baked ? 3 : 4;
    if (baked)
        return 0;
    return probeLit ? 4 : 1;
}

int32_t DeferredSubShaderIndex(const RenderObjectData& object)
{
    return PathSubShader(object, kShaderPathDeferred);
}

int32_t PrePassSubShaderIndex(const RenderObjectData& object)
{
    return PathSubShader(object, kShaderPathPrePass);
}

void EncapsulateBounds(MinMaxAABB& bounds, const AABB& box)
{
    bounds.Encapsulate(box.GetMin());
    bounds.Encapsulate(box.GetMax());
}

// Tells whether any part of the box lies within the shadow distance. Projecting the extents on the
// view axis gives the nearest depth: at distance 50, a box at depth 55 with extents of 10 along
// the axis reaches 45 and receives, while one with extents of 2 reaches only 53 and does not.
bool IsDeferredShadowReceiver(const RenderNode& node, float viewDepth, const Vector4f& viewAxis, float shadowDistance)
{
    if ((node.rendererData.flags & kRendererReceiveShadows) == 0)
        return false;
    const Vector3f& e = node.rendererData.worldAABB.m_Extent;
    const float nearest = viewDepth - (std::fabs(viewAxis.x) * e.x + std::fabs(viewAxis.y) * e.y + std::fabs(viewAxis.z) * e.z);
    // Written as a negated test, so a depth that is not a number counts as a receiver instead of
    // dropping out.
    return !(viewDepth > shadowDistance && nearest > shadowDistance);
}

// Must run after the sort, and nothing else may touch the loop's results or the forward list until
// it ends. It decides for each object whether it stays deferred, and gathers the receiver bounds
// and the layers in use.
void PrepareDeferredObjects(DeferredRenderLoopScratch& firstScratch, DeferredRenderLoop& loop, uint32_t excludedLayers)
{
    const size_t n = loop.objects.size();
    dynamic_array<RenderObjectData>& forward = *loop.forwardObjects;
    forward.reserve(n);
    loop.forwardReceiverFlag = false;
    loop.forwardFlags.clear();
    // Flags are indexed by draw position, not by object index; RenderGBufferChunk reads them the
    // same way.
    loop.forwardFlags.resize(n, 0);
    const RenderNode* nodes = LoopNodes(loop);
    Vector4f viewAxis(0, 0, 0, 0);
    if (loop.context != nullptr)
    {
        // The third row of world-to-camera gives the depth direction in world space. Its sign does
        // not matter here, since the receiver test takes absolute values.
        const Matrix4x4f& m = loop.context->worldToCamera;
        viewAxis = Vector4f(m.Get(2, 0), m.Get(2, 1), m.Get(2, 2), m.Get(2, 3));
    }
    uint32_t layerBits = 0;
    for (size_t i = 0; i < n; ++i)
    {
        const RenderObjectData& object = loop.objects[size_t(loop.order[i])];
        const RenderNode& node = nodes[object.nodeIndex];
        const bool receiver = IsDeferredShadowReceiver(node, object.viewDepth, viewAxis, loop.shadowDistance);
        // Forward objects count too, so the bounds cover every receiver in the opaque list.
        if (receiver)
            EncapsulateBounds(loop.receiverBounds, node.rendererData.worldAABB);
        // No flag is set for these objects, because the deferred subshader lookup gives -1 for
        // them again in the chunk. The flag marks those that could be deferred but have to go
        // forward for their lighting.
        bool goesForward = DeferredSubShaderIndex(object) == -1;
        if (!goesForward)
        {
            const int32_t mode = GetRendererLightingMode(loop.lightmapRenderingData, node, loop.lightmapsPresent);
            const uint16_t lightmap = node.rendererData.lightmapIndex;
            const bool lightmapped = lightmap <= 0xFFFD;
            // An object with lightmap index 3 goes forward when the main light asks for it or when
            // the shadow mask has no target of its own. Index 0xFFFE is not lightmapped by the
            // first test but still goes forward by the second; only 0xFFFF passes both.
            goesForward = ((lightmapped || mode >= 2) && firstScratch.forwardLightmapped) ||
                          (lightmap != 0xFFFF && firstScratch.shadowMaskMode == 2);
            if (goesForward)
                loop.forwardFlags[i] |= kDeferredGoesForward;
        }
        if (goesForward)
        {
            forward.push_back(object);
            // Remembers that at least one forward object receives shadows, which the light pass is
            // told through its shadow data.
            loop.forwardReceiverFlag = loop.forwardReceiverFlag || receiver;
        }
        else if (node.layer < 32)
        {
            // The guard above keeps the shift below 32, beyond which it would be undefined.
            layerBits |= 1u << node.layer;
        }
    }
    // Only layers that some deferred object uses and some light excludes get an entry.
    BuildLayerStencilMap(loop.layerStencilMap, layerBits & excludedLayers);
}

// Plans the five slots without creating anything. In HDR slot 3 is the camera's own target and is
// not created, yet it still counts: HDR without a shadow mask creates 0 to 2 and reports 4. Slot 4
// exists only in shadow mask mode 1.
void DescribeGBuffer(bool hdr, int32_t shadowMaskMode, bool supports1010102, GBufferTargetDesc out[5], int32_t& count)
{
    // Slots 2 and 3 alone use the wider format, and only where the device supports it.
    const int32_t wideFormat = supports1010102 ? 8 : 0;
    const int32_t ids[5] = {10, 11, 12, 13, 16};
    for (int32_t i = 0; i < 5; ++i)
    {
        out[i] = GBufferTargetDesc();
        out[i].builtinID = ids[i];
        out[i].colorFormat = (i == 2 || i == 3) ? wideFormat : 0;
        out[i].readWrite = i >= 2 ? 1 : 0;
        out[i].created = i < 3 || (i == 3 && !hdr) || (i == 4 && shadowMaskMode == 1);
    }
    out[3].isCameraTarget = hdr;
    count = shadowMaskMode == 1 ? 5 : 4;
}

// Fills all five entries. A failed allocation leaves null and does not lower the returned count,
// so the caller has to check the entries it needs.
int32_t CreateGBufferTargets(CameraStackRenderingState& state, int32_t width, int32_t height, bool hdr, int32_t shadowMaskMode,
                             bool supports1010102, RenderTexture* cameraTarget, RenderTexture* out[5])
{
    GBufferTargetDesc targets[5];
    int32_t count = 0;
    DescribeGBuffer(hdr, shadowMaskMode, supports1010102, targets, count);
    for (int32_t i = 0; i < 5; ++i)
    {
        out[i] = nullptr;
        if (targets[i].isCameraTarget)
            out[i] = cameraTarget;
        if (!targets[i].created)
            continue;
        RenderTexture* texture = GetTemporaryBuiltinRenderTexture(state, targets[i].builtinID, width, height, 0,
                                                                  targets[i].colorFormat, targets[i].readWrite, 0, 1);
        if (texture == nullptr)
            continue;
        texture->SetName("Deferred GBuffer");
        texture->SetFilterMode(0);
        out[i] = texture;
    }
    return count;
}

void ClearAndBindGBuffer(RenderTexture* const targets[5], int32_t count, bool hdr, RenderSurfaceBase* depth, Camera* camera)
{
    uint32_t clear = 0, activation = 0;
    GBufferClearFlags(camera != nullptr ? camera->GetClearFlags() : 0u, clear, activation);
    GfxDevice& device = GetGfxDevice();
    const int32_t stereoMode = device.GetRenderState().singlePassStereo;
    const int32_t slice = StereoDepthSlice(stereoMode);
    RenderSurfaceBase* colors[5] = {};
    for (int32_t i = 0; i < 5; ++i)
        colors[i] = targets[i] != nullptr ? targets[i]->GetColorSurface() : nullptr;
    if (hdr)
    {
        // The camera's target is cleared on its own, because it takes the camera's background
        // where the other targets take a constant.
        RenderTexture::SetActiveMRT(1, &colors[3], depth, targets[3], 0, -1, slice, activation);
        if (camera != nullptr)
            camera->ClearTarget(false);
    }
    if (count == 5 && targets[4] != nullptr)
    {
        // The shadow mask starts at one and the others at zero. One clear call has one colour, so
        // this target is bound and cleared apart.
        RenderTexture::SetActiveMRT(1, &colors[4], depth, targets[4], 0, -1, slice, activation);
        device.Clear(clear, ColorRGBAf(1, 1, 1, 1), 1.0f, 0);
    }
    // Targets 0 .. 3 that the G-buffer made (in HDR 3 is the camera's):
    // together, or one by one side by side, where a clear covers the bound
    // target's eye only.
    const int32_t cleared = hdr ? 3 : 4;
    if (stereoMode == kSinglePassStereoSideBySide)
    {
        for (int32_t i = 0; i < cleared; ++i)
        {
            RenderTexture::SetActiveMRT(1, &colors[i], depth, targets[i], 0, -1, slice, activation);
            device.Clear(clear, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
        }
        // Each target was bound alone for its clear, so all of them are bound together here for
        // drawing.
        RenderTexture::SetActiveMRT(count, colors, depth, targets[0], 0, -1, slice, kActivateKeepViewport);
        return;
    }
    RenderTexture::SetActiveMRT(cleared, colors, depth, targets[0], 0, -1, slice, activation);
    device.Clear(clear, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
    // The cleared set is smaller than the full one in HDR (3 of 4) and with a shadow mask in LDR
    // (4 of 5). In LDR without a mask all four are already bound.
    if (count != cleared)
        RenderTexture::SetActiveMRT(count, colors, depth, targets[0], 0, -1, slice, kActivateKeepViewport);
}

// The colour targets are cleared even for a camera that clears nothing, as they hold data of this
// pass only. Such a camera keeps its depth and stencil: flag 1 is colour alone, 7 is all three.
void GBufferClearFlags(uint32_t cameraClearFlags, uint32_t& clearFlags, uint32_t& activationFlags)
{
    const bool clearsNothing = cameraClearFlags == 4;
    clearFlags = clearsNothing ? 1u : 7u;
    activationFlags = clearsNothing ? 5u : 13u;
}

// Draws the positions from start up to, but not including, end. The prepare job must have
// finished, since the order and flags it reads are set by then. Objects in a row with equal state
// keys gather in one batch, and a pass is applied only when the key changes.
void RenderGBufferChunk(DeferredRenderLoopScratch& scratch, const DeferredRenderLoop& loop)
{
    // A scratch may carry a device of its own; otherwise the chunk records on the global one.
    GfxDevice& device = scratch.device != nullptr ? *scratch.device : GetGfxDevice();
    const RenderNodeQueue* queue = loop.context != nullptr ? loop.context->nodeQueue : nullptr;
    if (queue == nullptr)
        return;
    const RenderNode* nodes = queue->GetNodes();
    BatchRenderer batch(device, scratch.properties, nullptr, *queue,
                        (loop.flags & kDeferredLoopDynamicBatching) != 0 ? kBatchDynamicBatching : 0u);
    LightmapSTCache lightmapST(batch);
    LODFadeCache lodFade(batch);
    // With deferred reflections the probes are drawn over the G-buffer
    // afterwards, so objects see none (black in both slots); otherwise each
    // object samples its own, written when they change.
    const SharedSceneRenderData* shared = loop.context->sharedData;
    const bool deferredReflections = (loop.flags & kDeferredLoopReflections) != 0;
    ReflectionState reflection;
    if (deferredReflections)
    {
        ReflectionProbePair none;
        for (ReflectionProbePair::Probe& probe : none.probes)
        {
            probe.textureId = int32_t(GetBlackCubeTextureID().m_ID);
            probe.hdrDecode = GetReflectionProbeDecodeValues(nullptr, 1.0f);
        }
        ApplyReflectionPairToDevice(device, none);
    }
    else if (shared != nullptr)
        InitReflectionState(reflection, &batch, device, &scratch.properties);
    // The legacy base pass writes normals only: it takes no probe lighting.
    const bool probeLit = loop.passLightMode != kLightModePrePassBase;
    // With no manager, or with volumes not enabled this frame, the lighting helper gets null in
    // place of volume data.
    const LightProbeProxyVolumeManager* volumes = GetLightProbeProxyVolumeManager();
    ObjectProbeLighting probeLighting(batch, device, scratch.passContext, scratch.properties, loop.lightmapRenderingData,
                                      volumes != nullptr && volumes->IsEnabledThisFrame() ? &volumes->GetRenderData() : nullptr);
    const GfxStencilState stencilDesc = MakeGBufferStencilState();
    const DeviceStencilState* stencil = device.CreateStencilState(&stencilDesc);
    StateKey last;
    // Until a pass has been applied, last holds nothing to compare with, so this forces the first
    // draw to set its state.
    bool hasLast = false;
    for (int32_t i = scratch.start; i < scratch.end; ++i)
    {
        const RenderObjectData& object = loop.objects[size_t(loop.order[size_t(i)])];
        const int32_t subShaderIndex = loop.legacySubShaders ? PrePassSubShaderIndex(object) : DeferredSubShaderIndex(object);
        // Flagged objects were copied to the forward list, so drawing them here as well would
        // render them twice.
        if (subShaderIndex == -1 || (loop.forwardFlags[size_t(i)] & kDeferredGoesForward) != 0 || object.material == nullptr)
            continue;
        const ShaderKitShader* kit = object.shader != nullptr ? object.shader->GetShaderKitShader() : nullptr;
        // The index can come straight from the object, so it is checked against this shader's
        // count.
        if (kit == nullptr || subShaderIndex >= kit->GetSubShaderCount())
            continue;
        const ShaderKitSubShader& subShader = kit->GetSubShader(subShaderIndex);
        const RenderNode& node = nodes[object.nodeIndex];
        // An odd number of negative scale axes mirrors the mesh and reverses its winding, which
        // needs a different device state.
        const bool oddNegativeScale = (node.rendererData.transformType & kOddNegativeScaleTransformType) != 0;
        StateKey key;
        key.material = object.material;
        key.shader = object.shader;
        // Whatever is set only on a state change must be part of the key. Without the fade bit,
        // for example, an unfaded object could follow a faded one and keep its keyword.
        key.flags = (uint32_t(subShaderIndex) & kStateKeySubShaderMask) | (oddNegativeScale ? kStateKeyOddNegativeScale : 0u) |
                    (node.lodFade > 0.0f ? kStateKeyLODFade : 0u);
        key.lightmap = RenderNodeLightmapWord(node);
        const int32_t mode = GetRendererLightingMode(loop.lightmapRenderingData, node, loop.lightmapsPresent);
        // Depends on layer, lighting mode and lightmap, so neighbours with the same material may
        // still differ. It is compared only when the loop writes stencil.
        key.stencilRef = DeferredObjectStencilRef(loop.layerStencilMap, node.layer, mode, node.rendererData.lightmapIndex);
        lodFade.Apply(node.lodFade);
        lightmapST.Apply(node);
        const ShaderPropertySheet* propertyBlock = GetRenderNodePropertySheet(node, object.materialSlot);
        if (probeLit)
        {
            probeLighting.ApplySH(node, mode, propertyBlock);
            probeLighting.ApplyProbeVolume(node, mode);
        }
        // The G-buffer's shadow-mask target holds the probes' occlusion of
        // objects that have no lightmap to carry it.
        if (scratch.shadowMaskMode == 1 && node.rendererData.lightmapIndex >= kRealtimeLightmapNone)
            probeLighting.ApplyOcclusion(node, mode, propertyBlock);
        // The same condition under which the reflection state was initialised above; the two have
        // to stay alike.
        if (!deferredReflections && shared != nullptr)
        {
            ReflectionProbePair probes;
            SelectNodeReflectionProbes(*shared, int32_t(object.nodeIndex), node, probes);
            SetObjectReflectionPair(reflection, probes);
        }
        for (int32_t p = 0; p < subShader.GetPassCount(); ++p)
        {
            ShaderKitPass* pass = subShader.GetPass(p);
            // An object is added once for each pass that matches the loop's light mode, so a
            // shader with two such passes draws twice.
            if (pass->lightMode != loop.passLightMode || MaterialDisablesPass(object.material, pass->lightMode))
                continue;
            key.pass = pass;
            const int32_t change = loop.writesStencil ? CompareStateKeyWithStencil(key, last) : CompareStateKey(key, last);
            if (!hasLast || change != kStateKeySame)
            {
                // Objects already gathered belong to the old state and have to be drawn before the
                // new pass replaces it.
                batch.Flush(kBatchBreakDrawState);
                const AppliedShaderPass applied =
                    ApplyRenderObjectPass(batch, scratch.passContext, object, *pass, node.meshDrawFlags, false, true);
                // After a failed apply the device no longer matches last. Forgetting it makes the
                // next object apply its pass even if its key is the same.
                if (applied.programFlags < 0)
                {
                    hasLast = false;
                    continue;
                }
                last = key;
                hasLast = true;
                SetLODFadeKeyword(scratch.passContext, node.lodFade > 0.0f);
                SetWorldTransformFlip(device, oddNegativeScale);
                if (loop.writesStencil)
                    device.SetStencilState(stencil, key.stencilRef);
            }
            // Reached with or without a state change; when the key is unchanged the object simply
            // joins the current batch.
            batch.Add(object.nodeIndex, object.subMesh);
        }
    }
    // Draws what is still gathered. The instancing keywords and the flipped winding are reset only
    // afterwards, as those last draws may depend on them.
    batch.End();
    scratch.passContext.keywords.Disable(kShaderKeywordInstancingOn);
    scratch.passContext.keywords.Disable(kShaderKeywordProceduralInstancingOn);
    SetWorldTransformFlip(device, false);
}

namespace
{
    void RenderGBufferChunkJob(GfxDeviceAsyncCommandArg* argument, void* userData)
    {
        RenderGBufferChunk(*static_cast<DeferredRenderLoopScratch*>(argument), *static_cast<const DeferredRenderLoop*>(userData));
    }
}

// Gives every chunk a scratch with its own copy of the keywords and properties, because a chunk
// changes them while drawing. The first scratch serves as the template and is not drawn itself.
void RenderGBufferChunks(DeferredRenderLoop& loop, const DeferredRenderLoopScratch& first, JobFence& prepared)
{
    GfxDevice& device = GetGfxDevice();
    // The devices here run the chunks in turn: at least 128 objects each,
    // one chunk per unit of parallelism.
    dynamic_array<int32_t> starts(kMemTempAlloc);
    // The count can be read while the jobs run: the sort gets plain pointers into the list and
    // never resizes it.
    SplitDeferredChunks(int32_t(loop.objects.size()), 128, 1, starts);
    dynamic_array<GfxDeviceAsyncCommandArg*> scratches(kMemTempAlloc);
    // The list holds boundaries, so m + 1 entries make m chunks, and one entry or none makes no
    // chunk.
    for (size_t k = 0; k + 1 < starts.size(); ++k)
    {
        DeferredRenderLoopScratch* scratch =
            GfxDeviceAsyncCommand::NewArg<DeferredRenderLoopScratch>(kMemTempJobAlloc, *loop.context);
        scratch->passContext.CopyFrom(first.passContext);
        scratch->start = starts[k];
        scratch->end = starts[k + 1];
        scratch->shadowMaskMode = first.shadowMaskMode;
        scratch->forwardLightmapped = first.forwardLightmapped;
        scratches.push_back(scratch);
    }
    // The fence goes along because the chunks read the sorted objects and the forward flags that
    // the jobs write.
    device.ExecuteAsync(int32_t(scratches.size()), &RenderGBufferChunkJob, scratches.data(), &loop, &prepared);
}

void SplitDeferredChunks(int32_t n, int32_t minimumChunk, int32_t parallelism, dynamic_array<int32_t>& starts)
{
    // The two counts change places here: the callee takes the parallelism before the minimum size.
    SplitForwardJobs(n, parallelism, minimumChunk, false, starts);
}

// Prepares the material from the current settings on every call. Without graphics settings it
// returns the cached one, which may be null.
Object* GetDeferredShadingMaterial()
{
    if (GraphicsSettings* settings = GetGraphicsSettingsOrNull())
        PrepareBuiltinShaderMaterial(settings->GetBuiltinShaderSettings(kBuiltinShaderDeferred), s_DeferredMaterial, 2);
    return s_DeferredMaterial;
}

Object* GetDeferredReflectionsMaterial()
{
    if (GraphicsSettings* settings = GetGraphicsSettingsOrNull())
        PrepareBuiltinShaderMaterial(settings->GetBuiltinShaderSettings(kBuiltinShaderDeferredReflections),
                                     s_DeferredReflectionsMaterial, 1);
    return s_DeferredReflectionsMaterial;
}

void CleanupDeferredMaterials()
{
    DestroyBuiltinShaderMaterial(s_DeferredMaterial);
    DestroyBuiltinShaderMaterial(s_DeferredReflectionsMaterial);
}

// Returns while both jobs may still be running. The caller has to sync prepared before reading the
// job results, then call ThreadedCleanup on the first scratch and Release on the loop. The context
// and the forward list must outlive the jobs, which work on them through pointers.
DeferredRenderLoop* BeginDeferredRenderLoop(RenderLoopContext& context, const dynamic_array<RenderObjectData>& opaqueObjects,
                                            dynamic_array<RenderObjectData>& forwardObjects, const VisibleLightList& lights,
                                            DeferredRenderLoopScratch*& firstScratch, JobFence& prepared)
{
    DeferredRenderLoop* loop = GfxDeviceAsyncCommand::NewArg<DeferredRenderLoop>(kMemTempJobAlloc);
    loop->context = &context;
    if (const BuildSettings* build = GetBuildSettingsIfLoaded(); build != nullptr && build->enableDynamicBatching)
        loop->flags |= kDeferredLoopDynamicBatching;
    // A copy, so sorting leaves the caller's list as it was.
    loop->objects.assign(opaqueObjects.begin(), opaqueObjects.end());
    const int32_t n = int32_t(loop->objects.size());
    // Starts as the identity: position 5 draws object 5. The sort is handed the objects themselves
    // and not this list.
    loop->order.resize(size_t(n));
    for (int32_t i = 0; i < n; ++i)
        loop->order[size_t(i)] = i;
    // Without quality settings the distance is 0, and only objects that reach the camera plane or
    // lie behind it count as receivers.
    loop->shadowDistance = GetQualitySettingsOrNull() != nullptr ? QualitySettings::GetShadowDistance() : 0.0f;
    LightmapSettings* lightmaps = GetLightmapSettingsOrNull();
    loop->lightmapsPresent = lightmaps != nullptr && !lightmaps->GetLightmaps().empty();
    FillLightmapRenderingData(loop->lightmapRenderingData, lightmaps, GetRenderSettingsOrNull());

    // Sort mode 1 forces front to back. Mode 0 leaves it to the GPU: one that removes hidden
    // surfaces itself gains little from it, so the order is dropped there. Any other mode turns it
    // off.
    const bool frontToBack =
        context.opaqueSortMode == 1 || (context.opaqueSortMode == 0 && !GetGraphicsCaps().hasHiddenSurfaceRemoval);
    // The job gets pointers into the loop's storage, so the object list must not be resized until
    // the sort is done.
    SortRenderObjectsJobData* sortData =
        static_cast<SortRenderObjectsJobData*>(AllocateWithLabel(sizeof(SortRenderObjectsJobData), kMemTempJobAlloc));
    *sortData = SortRenderObjectsJobData{loop->objects.data(), loop->objects.data() + n, n, frontToBack,
                                         context.nodeQueue != nullptr ? context.nodeQueue->GetNodes() : nullptr};
    JobFence sorted;
    ScheduleJob(sorted, &SortDeferredObjectsJob, sortData);

    DeferredRenderLoopScratch* first = GfxDeviceAsyncCommand::NewArg<DeferredRenderLoopScratch>(kMemTempJobAlloc, context);
    if (GlobalShaderState* global = GlobalShaderState::Get())
        first->passContext.CopyFrom(*global);
    // Covers the whole list; the chunks get their own ranges later.
    first->end = n;
    loop->forwardObjects = &forwardObjects;
    // Entry 0 is taken as the main light, so both the flag and a non-empty list are checked first.
    first->forwardLightmapped =
        lights.hasMainLight && !lights.entries.empty() && LightingModeForRendering(lights.entries[0]) == 1;
    first->shadowMaskMode =
        DeferredShadowMaskMode(lights.directionalMixedShadowmask, lights.spotPointMixedShadowmask, GetGraphicsCaps().maxMRTs);
    firstScratch = first;

    PrepareDeferredObjectsData* prepareData =
        static_cast<PrepareDeferredObjectsData*>(AllocateWithLabel(sizeof(PrepareDeferredObjectsData), kMemTempJobAlloc));
    *prepareData =
        PrepareDeferredObjectsData{first, loop, CombinedExcludedLayers(lights.entries.data(), int32_t(lights.entries.size()))};
    // Depends on the sort, because objects are appended to the forward list in sorted order. All
    // that the job reads from the loop and the first scratch is filled in before this line.
    ScheduleJobDepends(prepared, &PrepareDeferredObjectsJob, prepareData, sorted);
    // No one waits on the sort alone: prepared covers both jobs.
    ClearFence(sorted);
    return loop;
}

// The order is fixed: depth of the forward objects, depth copy, reflections, lights, final pass.
// Each step reads what the earlier ones wrote, and gbuffers[3] must not be null.
void RenderDeferredShading(Camera& camera, GlobalShaderState& global, Material& material, Material* reflections,
                           CameraStackRenderingState& stack, SceneCullResults& cullResults,
                           const LayerStencilMap& layerStencilMap, RenderTexture* const gbuffers[5], RenderTexture* target,
                           RenderSurfaceBase* depth, bool hdr, DeferredLightShadows& shadows)
{
    GfxDevice& device = GetGfxDevice();
    // Comes before the copy below, so that the copied depth holds the forward objects too.
    if (shadows.context != nullptr && shadows.forwardObjects != nullptr)
        RenderForwardFallbackDepth(camera, *shadows.context, cullResults.visibleLights, *shadows.forwardObjects, target, depth,
                                   global);
    const Rectf size = camera.GetCameraTargetSize(false, true);
    // The passes sample this copy, since the original stays bound for depth and stencil tests.
    RenderTexture* depthCopy =
        CopyDeferredDepth(device.GetRenderer(), stack, depth, int32_t(size.width), int32_t(size.height));
    SetDeferredGlobalTextures(global, gbuffers, depthCopy);
    if (reflections != nullptr)
    {
        RenderTexture* buffer =
            RenderDeferredReflections(camera, global, *reflections, stack, cullResults.visibleReflectionProbes.data(),
                                      cullResults.visibleReflectionProbes.size(), depth, hdr);
        // The buffer may be null here; the call then returns without drawing.
        ApplyDeferredReflections(camera, global, *reflections, buffer, gbuffers[3], depth, hdr);
    }
    const VisibleLightList& lights = cullResults.visibleLights;
    // The lights add into G-buffer 3 (the camera's target in HDR), testing
    // against the G-buffer's depth and stencil.
    RenderSurfaceBase* lightBuffer = gbuffers[3]->GetColorSurface();
    // Bound again because the steps above may have left other targets active.
    RenderTexture::SetActiveMRT(1, &lightBuffer, depth, gbuffers[3], 0, -1, StereoDepthSlice(device.GetRenderState().singlePassStereo),
                                kActivateKeepViewport);
    // The reflections saw the G-buffer's fade; the lights see all of it.
    SetBuiltinVector(device, "vezoz_LightmapFade", shadows.fade);
    shadows.lightTarget = gbuffers[3];
    shadows.depth = depth;
    RenderDeferredLights(camera, global, material, lights, layerStencilMap, hdr, 0, true, &shadows);
    if (target != nullptr)
        RenderTexture::SetActive(target, 0, -1, 0, kActivateKeepViewport);
    // HDR: the target holds the light already; only the pass's events run.
    if (!hdr)
        RenderDeferredFinalPass(camera, global, material, gbuffers[3]);
    else
    {
        FireDeferredEvent(camera, global, kCameraEventBeforeFinalPass);
        FireDeferredEvent(camera, global, kCameraEventAfterFinalPass);
    }
}

void GrowReceiverBounds(MinMaxAABB& bounds)
{
    // Minimum above maximum means no object received shadows. Growing such bounds would be
    // meaningless, so they stay empty.
    if (bounds.m_Min.x > bounds.m_Max.x)
        return;
    // Gives flat receivers some volume: a ground plane at height 0 becomes 0.02 thick.
    bounds.m_Min -= Vector3f(0.01f, 0.01f, 0.01f);
    bounds.m_Max += Vector3f(0.01f, 0.01f, 0.01f);
}

// Returns false when there is no shading material, before any job starts, with the outputs already
// reset. Otherwise it returns true even if the camera or its stack was missing and nothing was
// lit.
bool DoDeferredRenderLoop(RenderLoopContext& context, dynamic_array<RenderObjectData>& opaqueObjects,
                          dynamic_array<RenderObjectData>& forwardObjects, SceneCullResults& cullResults,
                          void*& firstGBuffer, void*& depthNormalsTexture, bool& depthWasResolved)
{
    firstGBuffer = nullptr;
    depthNormalsTexture = nullptr;
    depthWasResolved = false;
    if (GetDeferredShadingMaterial() == nullptr)
        return false;
    GlobalShaderState* global = GlobalShaderState::Get();
    // The passes below switch global keywords, so the set is kept here and put back at the end.
    const ShaderKeywordSet savedKeywords = global != nullptr ? global->keywords : ShaderKeywordSet();

    DeferredRenderLoopScratch* first = nullptr;
    JobFence prepared;
    DeferredRenderLoop* loop = BeginDeferredRenderLoop(context, opaqueObjects, forwardObjects, cullResults.visibleLights, first, prepared);
    DeferredLightShadows shadows;
    shadows.context = &context;
    shadows.cullResults = &cullResults;
    shadows.fade = SetDeferredFadeAndAmbient(cullResults, true);
    // Written while the prepare job may still run, which works because that job does not read the
    // flags. The chunks do, so this has to come before they start.
    if (GetDeferredReflectionsMaterial() != nullptr && GetGraphicsSettingsOrNull() != nullptr &&
        GetGraphicsSettings().GetBuiltinShaderSettings(kBuiltinShaderDeferredReflections).m_Mode != 0)
        loop->flags |= kDeferredLoopReflections;
    // The G-buffer of the camera's stack, bound for the chunks.
    Camera* camera = context.camera;
    // Without a stack no G-buffer is made, and the null entries skip the shading further down.
    CameraStackRenderingState* stack = GetRenderManagerPtr() != nullptr ? GetRenderManager().GetCurrentCameraStack() : nullptr;
    // The camera's current target is the bound one (null: the back buffer).
    RenderTexture* target = RenderTexture::FindByColorSurface(0);
    RenderSurfaceBase* depth = target != nullptr ? target->GetDepthSurface() : nullptr;
    // HDR as the bound target is: the G-buffer pass's keyword follows it.
    const bool hdr = camera != nullptr && camera->IsCurrentTargetHDR();
    RenderTexture* gbuffers[5] = {};
    if (camera != nullptr && stack != nullptr)
    {
        const Rectf size = camera->GetCameraTargetSize(false, true);
        // The shadow mask mode is set before the jobs are scheduled, so it can be read without
        // waiting.
        const int32_t count = CreateGBufferTargets(*stack, int32_t(size.width), int32_t(size.height), hdr, first->shadowMaskMode,
                                                   false, target, gbuffers);
        ClearAndBindGBuffer(gbuffers, count, hdr, depth, camera);
        GetGfxDevice().SetViewMatrix(context.worldToCamera);
        firstGBuffer = gbuffers[0];
        if (global != nullptr)
            FireDeferredEvent(*camera, *global, kCameraEventBeforeGBuffer);
    }
    RenderGBufferChunks(*loop, *first, prepared);
    // From here the receiver bounds, the forward flag and the forward list are final; reading them
    // earlier would race with the prepare job.
    SyncFence(prepared);
    if (camera != nullptr && stack != nullptr && global != nullptr)
        FireDeferredEvent(*camera, *global, kCameraEventAfterGBuffer);
    GrowReceiverBounds(loop->receiverBounds);
    shadows.receiverBounds = loop->receiverBounds;
    shadows.forwardReceiverFlag = loop->forwardReceiverFlag;
    shadows.forwardObjects = &forwardObjects;

    // The getters return a plain Object, so the cast gives null for anything that is not a
    // material, and the test below catches that.
    Material* material = dynamic_cast<Material*>(GetDeferredShadingMaterial());
    Material* reflections = (loop->flags & kDeferredLoopReflections) != 0
                                ? dynamic_cast<Material*>(GetDeferredReflectionsMaterial())
                                : nullptr;
    // A non-null first target also proves that the stack exists, since targets are made only with
    // one; that is why the stack is dereferenced below without a test.
    if (camera != nullptr && global != nullptr && material != nullptr && gbuffers[0] != nullptr && gbuffers[3] != nullptr)
    {
        // Every shadowed light's culling before any light is drawn.
        ShadowedLightList shadowedLights;
        GatherDeferredShadowedLights(*camera, shadows, shadowedLights);
        RenderDeferredShading(*camera, *global, *material, reflections, *stack, cullResults, loop->layerStencilMap, gbuffers,
                              target, depth, hdr, shadows);
        ReleaseShadowedLights(shadowedLights);
        // The list ends with this block, so the pointer to it must not stay behind.
        shadows.shadowedLights = nullptr;
        if ((camera->GetWantedDepthTextures() & kDepthTextureModeDepthNormals) != 0)
        {
            // Drawing the depth-normals texture binds another target, so the viewport is kept and
            // set again after the camera's target is back.
            const RectInt viewport = GetGfxDevice().GetViewport();
            depthNormalsTexture = RenderDeferredDepthNormals(*camera, *stack, *global, gbuffers[2]);
            RenderTexture::SetActive(target, 0, -1, 0, kActivateKeepViewport);
            GetGfxDevice().SetViewport(viewport);
        }
    }

    // Gives back the references from BeginDeferredRenderLoop. This comes last because the stencil
    // map used in the shading lives in the loop.
    first->ThreadedCleanup();
    loop->Release();
    if (global != nullptr)
        global->keywords = savedKeywords;
    return true;
}
