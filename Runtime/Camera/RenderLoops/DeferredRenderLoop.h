#pragma once

// The deferred shading loop: opaque objects with a deferred pass go into a
// G-buffer with per-pixel stencil bits, the lights are accumulated over it,
// and what cannot be drawn deferred goes back to the caller for the forward
// loop. Sorting and classification run as jobs while the main thread sets up
// targets; the G-buffer is drawn in chunks the device executes, each with its
// own copy of the pass context. Everything the jobs and chunks read lives in
// one counted DeferredRenderLoop released through the device.

#include <cstdint>

#include "Runtime/Camera/RenderLoops/DeferredLightingSupport.h"
#include "Runtime/Camera/RenderLoops/LightmapRenderingData.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/GfxDevice/GfxDeviceAsyncCommand.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/PendingPropertySheet.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/DynamicArray.h"

class Camera;
struct DeferredLightShadows;
class Material;
class CameraStackRenderingState;
struct RenderSurfaceBase;
class Object;
class RenderTexture;
class SceneCullResults;
struct RenderNode;
struct VisibleLightEntry;
class VisibleLightList;

enum DeferredRenderLoopFlags : uint8_t
{
    kDeferredLoopReflections = 1 << 0,
    kDeferredLoopDynamicBatching = 1 << 1,
};

enum DeferredForwardFlags : uint8_t
{
    kDeferredGoesForward = 1 << 0,
};

struct DeferredRenderLoop : GfxDeviceAsyncCommand::Arg
{
    explicit DeferredRenderLoop(MemLabelId memLabel) : Arg(memLabel) {}

    RenderLoopContext* context = nullptr;
    dynamic_array<RenderObjectData> objects{kMemTempJobAlloc};
    dynamic_array<uint8_t> forwardFlags{kMemTempJobAlloc};
    MinMaxAABB receiverBounds;
    bool forwardReceiverFlag = false;
    dynamic_array<RenderObjectData>* forwardObjects = nullptr;
    dynamic_array<int32_t> order{kMemTempJobAlloc};
    LayerStencilMap layerStencilMap{};
    Vector4f lightmapDecodeA = Vector4f(0, 0, 0, 0);
    Vector4f lightmapDecodeB = Vector4f(0, 0, 0, 0);
    LightmapRenderingData lightmapRenderingData;
    uint8_t flags = 0;
    // The passes RenderGBufferChunk draws: the G-buffer's (light mode 10,
    // "DEFERRED"), or the legacy loop's base pass (which writes the stencil
    // too) and final pass.
    int32_t passLightMode = 10;
    bool legacySubShaders = false;
    bool writesStencil = true;
    // What the classification reads of the camera and settings.
    float shadowDistance = 0.0f;
    bool lightmapsPresent = false;
};

struct DeferredRenderLoopScratch : GfxDeviceAsyncCommandArg
{
    DeferredRenderLoopScratch(MemLabelId memLabel, RenderLoopContext& loopContext);
    // Drops the context reference, then the scratch's own.
    void ThreadedCleanup() override;

    GlobalShaderState passContext;
    PendingPropertySheet properties{kMemTempJobAlloc};
    int32_t start = 0;
    int32_t end = 0;
    int32_t shadowMaskMode = 0;
    bool forwardLightmapped = false;
    RenderLoopContext* context;
};

// 0 without shadow masks; else 1 when the device draws into more than four
// targets at once (the occlusion goes to G-buffer 4), 2 when it cannot.
int32_t DeferredShadowMaskMode(bool directionalShadowMask, bool spotPointShadowMask, int32_t maxRenderTargets);

// The lighting-mode value of a node: 0 realtime or baked lightmap, 1 plain,
// 3 and 4 probe-lit (with and without a baked lightmap), 5 proxy volume.
int32_t GetRendererLightingMode(const LightmapRenderingData& data, const RenderNode& node, bool lightmapsPresent);

// The G-buffer subshader of an object: its own index, else the shader's
// deferred one; -1 for none.
int32_t DeferredSubShaderIndex(const RenderObjectData& object);
// The legacy path's base-pass subshader in the same way.
int32_t PrePassSubShaderIndex(const RenderObjectData& object);

// A node receives shadows inside the shadow distance unless both its view
// depth and its nearest depth along the view axis lie beyond it.
bool IsDeferredShadowReceiver(const RenderNode& node, float viewDepth, const Vector4f& viewAxis, float shadowDistance);

void EncapsulateBounds(MinMaxAABB& bounds, const AABB& box);

struct PrepareDeferredObjectsData
{
    DeferredRenderLoopScratch* firstScratch;
    DeferredRenderLoop* loop;
    uint32_t excludedLayers;
};
// Marks the objects that go forward, appends them to the caller's list,
// gathers receiver bounds and builds the layer stencil map.
void PrepareDeferredObjects(DeferredRenderLoopScratch& firstScratch, DeferredRenderLoop& loop, uint32_t excludedLayers);

// One target of the G-buffer layout.
struct GBufferTargetDesc
{
    int32_t builtinID = 0;
    int32_t colorFormat = 0;
    int32_t readWrite = 0;
    // False: no texture (HDR index 3 is the camera target, index 4 only with
    // shadow-mask mode 1).
    bool created = false;
    bool isCameraTarget = false;
};
// count is 5 with the occlusion target, else 4.
void DescribeGBuffer(bool hdr, int32_t shadowMaskMode, bool supports1010102, GBufferTargetDesc out[5], int32_t& count);
// The G-buffer's textures, built-in temporaries of the stack's set named
// "Deferred GBuffer" with point filtering; in HDR index 3 is the camera
// target, index 4 exists only in shadow-mask mode 1. Answers the count of
// targets drawn into (4 or 5); missing textures stay null.
int32_t CreateGBufferTargets(CameraStackRenderingState& state, int32_t width, int32_t height, bool hdr, int32_t shadowMaskMode,
                             bool supports1010102, RenderTexture* cameraTarget, RenderTexture* out[5]);
// Clears the G-buffer and binds its count targets with the depth surface:
// in HDR the camera target is cleared as the camera clears it, the
// occlusion target to white, the created targets 0 .. 3 together to zero
// (colour only when the camera clears nothing), one by one in the
// device's side-by-side stereo mode; every bind takes all depth slices in
// the instancing and multiview modes.
void ClearAndBindGBuffer(RenderTexture* const targets[5], int32_t count, bool hdr, RenderSurfaceBase* depth, Camera* camera);
// Colour only (1) when the camera clears nothing, else colour, depth and
// stencil (7); activation flags 5 or 13 alike.
void GBufferClearFlags(uint32_t cameraClearFlags, uint32_t& clearFlags, uint32_t& activationFlags);

// Draws the chunk's deferred objects in sorted order with their "DEFERRED"
// passes (or the legacy loop's passes of the loop's light mode) into the
// bound targets: a pass is set up again only when the state key (with the
// stencil reference when the passes write it) changes, and every draw that
// writes the stencil does so with the G-buffer stencil state.
void RenderGBufferChunk(DeferredRenderLoopScratch& scratch, const DeferredRenderLoop& loop);
// The chunks of the sorted list as the device's asynchronous command, after
// `prepared`; the device runs and releases the scratches.
void RenderGBufferChunks(DeferredRenderLoop& loop, const DeferredRenderLoopScratch& first, JobFence& prepared);

// The scratch ranges of n objects: [starts[k], starts[k + 1]); one even for 0.
void SplitDeferredChunks(int32_t n, int32_t minimumChunk, int32_t parallelism, dynamic_array<int32_t>& starts);

// Makes the loop record and its first scratch (covering every object) and
// schedules the sort and, after it, the classification; both are done when
// `prepared` is.
DeferredRenderLoop* BeginDeferredRenderLoop(RenderLoopContext& context, const dynamic_array<RenderObjectData>& opaqueObjects,
                                            dynamic_array<RenderObjectData>& forwardObjects, const VisibleLightList& lights,
                                            DeferredRenderLoopScratch*& firstScratch, JobFence& prepared);
// After the G-buffer: the depth copy, the reflections (with their material)
// and the lights (with their shadows) into G-buffer 3 and, in LDR, the final
// pass into the camera's target, which stays bound.
void RenderDeferredShading(Camera& camera, GlobalShaderState& global, Material& material, Material* reflections,
                           CameraStackRenderingState& stack, SceneCullResults& cullResults,
                           const LayerStencilMap& layerStencilMap, RenderTexture* const gbuffers[5], RenderTexture* target,
                           RenderSurfaceBase* depth, bool hdr, DeferredLightShadows& shadows);
// Non-empty receiver bounds grow by 0.01 on every side.
void GrowReceiverBounds(MinMaxAABB& bounds);

// The loop's preparation: the record, the sort and the classification.
// Without the "m_Deferred" material nothing happens and
// forwardObjects stays empty; answers whether the deferred path ran.
bool DoDeferredRenderLoop(RenderLoopContext& context, dynamic_array<RenderObjectData>& opaqueObjects,
                          dynamic_array<RenderObjectData>& forwardObjects, SceneCullResults& cullResults,
                          void*& firstGBuffer, void*& depthNormalsTexture, bool& depthWasResolved);
// The deferred shading material (two passes at least), null without one.
Object* GetDeferredShadingMaterial();
// The deferred reflections material (one pass at least).
Object* GetDeferredReflectionsMaterial();
// Destroys both materials made here and forgets them.
void CleanupDeferredMaterials();
