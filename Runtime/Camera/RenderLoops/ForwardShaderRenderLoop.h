#pragma once

// The forward loop: draws one list of render objects with the passes of the
// forward lighting model (passes without a light mode, "FORWARDBASE" and
// one "FORWARDADD" per extra per-pixel light) or, for vertex-lit cameras,
// "VERTEX" and "VERTEXLM". The objects' passes become small entries that are
// sorted and then drawn by render jobs the device runs, each job over a
// range of the sorted entries with its own scratch.

#include <cstdint>

#include "Runtime/Camera/GrabPasses.h"
#include "Runtime/Camera/RenderLoops/PerObjectLighting.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/GfxDevice/GfxDeviceAsyncCommand.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/PendingPropertySheet.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/DynamicArray.h"

class BatchRenderer;
class ShaderKitPass;
struct AppliedShaderPass;
struct VisibleLightEntry;

enum RenderPassDataBits : uint32_t
{
    kRenderPassIndexMask = 0xFFu,
    kRenderPassTypeShift = 8,
    kRenderPassTypeMask = 0xFFu << 8,
    kRenderPassFirst = 1u << 24,
    kRenderPassMultiple = 1u << 25,
    kRenderPassGrabbed = 1u << 26,
};

struct RenderPassData
{
    ShaderKitPass* pass;
    uint32_t objectIndex;
    uint32_t data;

    uint32_t GetPassIndex() const { return data & kRenderPassIndexMask; }
    int32_t GetPassType() const { return int32_t((data & kRenderPassTypeMask) >> kRenderPassTypeShift); }
};

// An object's light offset when it has no light block.
inline constexpr uint32_t kNoLightBlock = 0xFFFFFFFFu;

struct ForwardShadowLight
{
    const VisibleLightEntry* light = nullptr;
    void* shadowMap = nullptr;
    Matrix4x4f worldToShadow;
    MinMaxAABB receiverBounds;
    const void* cachedShadow = nullptr;
    void* cullResult = nullptr;
    void* collectedShadow = nullptr;
    bool ownsCollectedShadow = false;
};

enum ForwardLoopFlags : uint8_t
{
    kForwardLoopShadowMaps = 1 << 0,
    kForwardLoopDynamicBatching = 1 << 1,
    kForwardLoopInstancing = 1 << 2,
    kForwardLoopSoftShadows = 1 << 3,
    kForwardLoopSingleJob = 1 << 4,
};

struct ForwardShaderRenderLoop : GfxDeviceAsyncCommand::Arg
{
    ForwardShaderRenderLoop(MemLabelId memLabel, RenderLoopContext& loopContext);
    ~ForwardShaderRenderLoop() override;

    // Shadow maps, camera events, the jobs, the release of shadows.
    void PerformRendering();

    RenderLoopContext* context;
    dynamic_array<RenderObjectData> objects{kMemTempJobAlloc};
    dynamic_array<uint32_t> lightOffsets{kMemTempJobAlloc};
    dynamic_array<uint8_t> lightBlocks{kMemTempJobAlloc};
    // Each object's reflection probes (empty without shared render data).
    dynamic_array<ReflectionProbePair> reflections{kMemTempJobAlloc};
    dynamic_array<RenderPassData> passes{kMemTempJobAlloc};
    ForwardShadowLight mainShadowLight;
    bool hasMainShadowLight = false;
    // The shadow keyword bits the main shadow light's receivers draw with
    // (bit k is keyword kKeywordShadowsDepth + k); 0 when it has no map.
    uint32_t mainShadowKeywords = 0;
    dynamic_array<ForwardShadowLight> shadowedLights{kMemTempJobAlloc};
    MinMaxAABB mainReceiverBounds;
    int32_t shadowProjection = 0;
    // The camera's shadow fade: the shadowed range end and the fade range.
    float shadowFadeDistance = 0.0f;
    float shadowFadeRange = 0.0f;
    int32_t shadowmaskMode = 0;
    uint8_t flags = 0;
    bool opaque = true;
    bool clearCamera = false;
    bool vertexLit = false;
    bool distanceSort = false;
    uint32_t cameraSetupFlags = 0;
    int32_t pixelLightCount = 0;
    int32_t grabbedNames[8] = {};
    int32_t grabbedCount = 0;
    // The grab passes' textures, taken while the loop is built on the main
    // thread; the passes copy into them as they are drawn.
    GrabPassTextureMap grabMap;
    JobFence sortFence;
    // Callback-node start of each job (filled for several jobs).
    dynamic_array<int32_t> jobCallbackStarts{kMemTempJobAlloc};
    dynamic_array<int32_t> jobQueueStarts{kMemTempJobAlloc};
};

struct ForwardShaderRenderLoopScratch : GfxDeviceAsyncCommandArg
{
    ForwardShaderRenderLoopScratch(MemLabelId memLabel, RenderLoopContext& loopContext);
    ~ForwardShaderRenderLoopScratch() override;
    // Drops the context reference, then the scratch's own.
    void ThreadedCleanup() override;

    PendingPropertySheet properties{kMemTempJobAlloc};
    GlobalShaderState passContext;
    int32_t firstPass = 0;
    int32_t endPass = 0;
    int32_t callbackPosition = 0;
    int32_t queueValue = 0;
    int32_t endQueue = kQueueTransparentFirst;
    bool shadowmask = false;
    int32_t targetWidth = 0;
    int32_t targetHeight = 0;
    bool lastJob = false;
    RenderLoopContext* context;
};

// How one run of the loop draws its list.
struct ForwardRenderOptions
{
    bool opaque = false;
    bool disableDynamicBatching = false;
    bool clearCamera = false;
    // Passed, with bit 2 set, to the camera set-up that follows shadow
    // rendering.
    uint32_t cameraSetupFlags = 0;
};

// Entry of the loop; see the file comment.
void DoForwardShaderRenderLoop(RenderLoopContext& context, dynamic_array<RenderObjectData>& objects, SceneCullResults& cullResults,
                               const ForwardRenderOptions& options);

// The pass filter.
bool IsForwardPassSuitable(bool softVegetation, uint32_t passFlags, int32_t passType, bool lightmapped, bool vertexLit,
                           bool hasAddLights, const SharedMaterialData* materialData);

// Whether the material turns off passes of this light mode.
bool MaterialDisablesPass(const SharedMaterialData* materialData, int32_t passType);

// Applies the object's pass through the batcher (the object's shader, which
// is the replacement one when a replacement is active); adopt makes it the
// batch's current pass. Grab passes copy from the loop's prepared grab map
// when one is given, else grab on the spot.
struct GrabPassTextureMap;
AppliedShaderPass ApplyRenderObjectPass(BatchRenderer& batch, GlobalShaderState& passContext, const RenderObjectData& object,
                                        ShaderKitPass& pass, uint32_t nodeBatchFlags, bool multiPass, bool adopt,
                                        const GrabPassTextureMap* grabs = nullptr);

// The sort orders; a before b.
struct ForwardPassSortData
{
    const RenderObjectData* objects;
    const RenderNode* nodes;
    bool distanceSort;
};
bool CompareForwardOpaque(const ForwardPassSortData& data, const RenderPassData& a, const RenderPassData& b);
bool CompareForwardTransparent(const ForwardPassSortData& data, const RenderPassData& a, const RenderPassData& b);

// The job split of `passCount` entries: job k covers [starts[k], starts[k + 1]).
void SplitForwardJobs(int32_t passCount, int32_t jobCount, int32_t minimumPerJob, bool singleJob, dynamic_array<int32_t>& starts);

// One render job.
void ForwardRenderJob(ForwardShaderRenderLoopScratch& scratch, ForwardShaderRenderLoop& loop);
