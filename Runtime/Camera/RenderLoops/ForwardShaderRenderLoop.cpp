/*
 * Draws a camera's opaque or transparent objects with forward or vertex-lit shading.
 * DoForwardShaderRenderLoop copies the objects into a loop object, builds a lights block per
 * object, turns suitable shader passes into a pass list and has that list sorted inline or on a
 * worker. PerformRendering then renders shadow maps, sets up the camera state, cuts the list into
 * ranges and hands them to ForwardRenderJob, which walks its range, batches draws and runs queue
 * callbacks in between. The jobs share the loop, while keyword and property changes go to a
 * scratch per job. The pass list may be read only once sortFence is done.
 */
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/RenderingPath.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ForwardLightLists.h"
#include "Runtime/Camera/Light/Light.h"
#include "Runtime/Camera/Light/LightFalloff.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Camera/LightmapShaderState.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderLoops/ForwardShadows.h"
#include "Runtime/Camera/RenderLoops/PerObjectLighting.h"
#include "Runtime/Camera/RenderLoops/RenderObjectSorting.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RenderNode.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Shaders/PendingPropertySheet.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKit.h"
#include "Runtime/Shaders/ShaderTags.h"

namespace
{
    // The shader's subshader indices per rendering path.
    enum
    {
        // These index pathSubShader of the shader kit, where a negative entry means that the
        // shader has no subshader for that path.
        kPathVertexLit = 0,
        kPathVertexLitLightmapped = 1,
        kPathForward = 2,
    };
    // Lightmap indices below this value count as lightmapped, so both 0xFFFE and 0xFFFF mean that
    // there is no lightmap.
    constexpr uint16_t kNoLightmap = 0xFFFE;
    // Sizes the first reservation of the light block storage and is no limit: blocks are found by
    // their stored offsets, not by multiplying with this number.
    constexpr size_t kLightsBlockReserve = 176;
    // An object that gets no passes keeps its slot without a block.

    bool IsStaticBatched(const RenderNode& node) { return node.rendererData.subMeshCount != 0; }

    // Kinds that order their batches (canvas batches) keep the order in the
    // node's reserved half-word; every other node has 0 there.
    uint16_t BatchOrder(const RenderNode& node) { return uint16_t(node.reserved1); }

    // Copies the bytes with memcpy because reading a float through an integer pointer would be
    // undefined behaviour.
    uint32_t FloatBits(float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof(bits));
        return bits;
    }

    // A missing material counts as ID 0, so two objects without material tie and fall through to
    // the next sort key.
    InstanceID MaterialID(const RenderObjectData& object) { return object.material != nullptr ? object.material->owner : 0; }

    // The static-batch order shared by both comparators: 1 a first, -1 b
    // first, 0 undecided; `decided` is set when both are batched.
    int CompareStaticBatch(const RenderObjectData& a, const RenderObjectData& b, const RenderNode& na, const RenderNode& nb,
                           bool& decided)
    {
        decided = false;
        const bool sa = IsStaticBatched(na);
        const bool sb = IsStaticBatched(nb);
        // A static batched object goes before one that is not, which keeps the batched ones
        // together in the list.
        if (sa != sb)
            return sa ? 1 : -1;
        if (!sa)
            return 0;
        // Set before the keys are compared, so that a result of 0 still tells the caller that both
        // are batched and that its remaining keys must not be used.
        decided = true;
        if (a.sortKey != b.sortKey)
            return a.sortKey < b.sortKey ? 1 : -1;
        if (na.meshBatchingID != nb.meshBatchingID)
            return na.meshBatchingID < nb.meshBatchingID ? 1 : -1;
        // Neighbouring submeshes of the same combined mesh end up next to each other, in rising
        // order.
        if (na.rendererData.firstSubMesh != nb.rendererData.firstSubMesh)
            return na.rendererData.firstSubMesh < nb.rendererData.firstSubMesh ? 1 : -1;
        return 0;
    }
}

// Orders opaque passes by sorting key and queue, then puts state before exact distance so that
// draws sharing a material, shader state and mesh follow each other. Distance matters early only
// as a coarse bucket, and only with distanceSort. Must stay a strict ordering for std::sort, so
// each key is tested for inequality before it decides.
bool CompareForwardOpaque(const ForwardPassSortData& data, const RenderPassData& pa, const RenderPassData& pb)
{
    const RenderObjectData& a = data.objects[pa.objectIndex];
    const RenderObjectData& b = data.objects[pb.objectIndex];
    const RenderNode& na = data.nodes[a.nodeIndex];
    const RenderNode& nb = data.nodes[b.nodeIndex];
    if (a.sortingKey != b.sortingKey)
        return a.sortingKey < b.sortingKey;
    if (a.queue != b.queue)
        return a.queue < b.queue;
    // Within one queue the first passes of all objects go before any later pass, so additive
    // passes do not break up the runs of base passes.
    const bool fa = (pa.data & kRenderPassFirst) != 0;
    const bool fb = (pb.data & kRenderPassFirst) != 0;
    if (fa != fb)
        return fa;
    bool decided = false;
    if (const int order = CompareStaticBatch(a, b, na, nb, decided))
        return order > 0;
    // Two static batched objects never reach the distance, lightmap and material keys below; the
    // object index settles what the batch keys left equal.
    if (decided)
        return pa.objectIndex < pb.objectIndex;
    if (data.distanceSort)
    {
        // The top eight bits hold the sign and the upper seven exponent bits, so one bucket spans
        // a factor of four. -1.0 is 0xBF800000 and gives 0xBF, -3.0 is 0xC0400000 and gives 0xC0,
        // so -1.0 goes first; -2.0 and -7.0 share 0xC0 and are ordered by the state keys instead.
        const uint32_t ba = FloatBits(a.sortDistance) >> 24;
        const uint32_t bb = FloatBits(b.sortDistance) >> 24;
        if (ba != bb)
            return ba < bb;
    }
    const uint32_t la = RenderNodeLightmapWord(na);
    const uint32_t lb = RenderNodeLightmapWord(nb);
    if (la != lb)
        return la < lb;
    // Comparing the pointers first avoids reading the owners for the common case of a shared
    // material. Different data with the same owner ID still counts as a tie.
    if (a.material != b.material && MaterialID(a) != MaterialID(b))
        return MaterialID(a) < MaterialID(b);
    if (a.sortKey != b.sortKey)
        return a.sortKey < b.sortKey;
    if (pa.GetPassIndex() != pb.GetPassIndex())
        return pa.GetPassIndex() < pb.GetPassIndex();
    if (a.meshKey != b.meshKey)
        return a.meshKey > b.meshKey;
    // The larger value goes first, the reverse of the transparent order, and only among passes
    // whose state and mesh keys are equal.
    if (a.sortDistance != b.sortDistance)
        return a.sortDistance > b.sortDistance;
    if (BatchOrder(na) != BatchOrder(nb))
        return BatchOrder(na) > BatchOrder(nb);
    return pa.objectIndex < pb.objectIndex;
}

// Orders transparent passes for blending: the exact sort distance comes right after sorting key
// and queue, ahead of any state key, because a different drawing order would change the blended
// image. State keys only group what is left tied.
bool CompareForwardTransparent(const ForwardPassSortData& data, const RenderPassData& pa, const RenderPassData& pb)
{
    const RenderObjectData& a = data.objects[pa.objectIndex];
    const RenderObjectData& b = data.objects[pb.objectIndex];
    const RenderNode& na = data.nodes[a.nodeIndex];
    const RenderNode& nb = data.nodes[b.nodeIndex];
    if (a.sortingKey != b.sortingKey)
        return a.sortingKey < b.sortingKey;
    if (a.queue != b.queue)
        return a.queue < b.queue;
    if (a.sortDistance != b.sortDistance)
        return a.sortDistance < b.sortDistance;
    // Two groups that are both above this value count as equal, while one above and one below are
    // still compared. 0xFFFFF000 and 0xFFFFFFFF tie, but group 5 goes before 0xFFFFF000.
    constexpr uint32_t kNoGroup = 0xFFFFEFFFu;
    if (a.sortingGroup != b.sortingGroup && !(a.sortingGroup > kNoGroup && b.sortingGroup > kNoGroup))
        return a.sortingGroup < b.sortingGroup;
    if (BatchOrder(na) != BatchOrder(nb))
        return BatchOrder(na) < BatchOrder(nb);
    // Keeps the material slots of one renderer in slot order when their sort keys differ; without
    // this the state keys below could swap its layers.
    if (a.nodeIndex == b.nodeIndex && a.sortKey != b.sortKey && a.materialSlot != b.materialSlot)
        return a.materialSlot < b.materialSlot;
    // Tested after the distance, unlike in the opaque order, so the passes of a farther object are
    // not held back behind the first passes of objects at other distances.
    const bool fa = (pa.data & kRenderPassFirst) != 0;
    const bool fb = (pb.data & kRenderPassFirst) != 0;
    if (fa != fb)
        return fa;
    bool decided = false;
    if (const int order = CompareStaticBatch(a, b, na, nb, decided))
        return order > 0;
    if (decided)
        return pa.objectIndex < pb.objectIndex;
    const uint32_t la = RenderNodeLightmapWord(na);
    const uint32_t lb = RenderNodeLightmapWord(nb);
    if (la != lb)
        return la < lb;
    if (MaterialID(a) != MaterialID(b))
        return MaterialID(a) < MaterialID(b);
    if (a.sortKey != b.sortKey)
        return a.sortKey < b.sortKey;
    if (pa.GetPassIndex() != pb.GetPassIndex())
        return pa.GetPassIndex() < pb.GetPassIndex();
    return pa.objectIndex < pb.objectIndex;
}

// Decides whether one shader pass is drawn for an object. Vertex-lit objects take the vertex pass
// or its lightmapped twin, never both; forward objects take the base pass, and the additive pass
// only when they have pixel lights to add. Passes marked Always fit both kinds. AddObjectPasses
// asks twice with the same arguments and relies on getting the same answer.
bool IsForwardPassSuitable(bool softVegetation, uint32_t passFlags, int32_t passType, bool lightmapped, bool vertexLit,
                           bool hasAddLights, const SharedMaterialData* materialData)
{
    // Passes with the lowest flag bit set are meant for soft vegetation and drop out when the
    // quality level turns it off.
    if ((passFlags & 1u) != 0 && !softVegetation)
        return false;
    bool suitable;
    if (vertexLit)
        suitable = passType == kLightModeAlways || (passType == kLightModeVertex && !lightmapped) ||
                   (passType == kLightModeVertexLM && lightmapped);
    else
        suitable = passType == kLightModeAlways || passType == kLightModeForwardBase ||
                   (passType == kLightModeForwardAdd && hasAddLights);
    if (!suitable)
        return false;
    return !MaterialDisablesPass(materialData, passType);
}

// Materials store disabled passes as light mode tag IDs, so the pass type is translated to its tag
// before the search. No material, or an empty list, disables nothing.
bool MaterialDisablesPass(const SharedMaterialData* materialData, int32_t passType)
{
    if (materialData == nullptr || materialData->disabledPasses.empty())
        return false;
    const int32_t tag = GetPassLightModeTagID(passType);
    for (int32_t disabled : materialData->disabledPasses)
        if (disabled == tag)
            return true;
    return false;
}

// Writes the range boundaries, one more than there are jobs, so that job k covers starts[k] up to
// but not including starts[k + 1]. 1000 passes for 4 jobs with a minimum of 100 give 251 per job
// and the boundaries 0, 251, 502, 753, 1000. No passes give 0, 0: a single empty job, which still
// has callbacks to run.
void SplitForwardJobs(int32_t passCount, int32_t jobCount, int32_t minimumPerJob, bool singleJob, dynamic_array<int32_t>& starts)
{
    starts.clear();
    const int32_t jobs = singleJob ? 1 : std::max(jobCount, 1);
    // The added 1 makes up for the integer division, so there are never more ranges than jobs; it
    // also keeps the step above zero, without which the loop below would not end. A large minimum
    // may leave fewer ranges than jobs.
    const int32_t perJob = singleJob ? std::max(passCount, 1) : std::max(minimumPerJob, passCount / jobs + 1);
    starts.push_back(0);
    for (int32_t begin = perJob; begin < passCount; begin += perJob)
        starts.push_back(begin);
    starts.push_back(passCount);
}

// Takes a reference on the context, which the destructor gives back, so the context outlives the
// sort and draw jobs that read it through the loop.
ForwardShaderRenderLoop::ForwardShaderRenderLoop(MemLabelId memLabel, RenderLoopContext& loopContext)
    : Arg(memLabel), context(&loopContext)
{
    context->AddRef();
    mainShadowLight.worldToShadow.SetIdentity();
}

ForwardShaderRenderLoop::~ForwardShaderRenderLoop()
{
    // The sort job writes the pass list and reads the objects and the context, so it has to finish
    // before any of them goes away.
    SyncFence(sortFence);
    ReleaseForwardShadows(*this);
    ReleaseRenderLoopContext(context);
}

// Holds its own context reference for the job, separate from the one the loop holds.
ForwardShaderRenderLoopScratch::ForwardShaderRenderLoopScratch(MemLabelId memLabel, RenderLoopContext& loopContext)
    : GfxDeviceAsyncCommandArg(memLabel), context(&loopContext)
{
    context->AddRef();
}

// Does not give the context back; ThreadedCleanup does that.
ForwardShaderRenderLoopScratch::~ForwardShaderRenderLoopScratch() = default;

void ForwardShaderRenderLoopScratch::ThreadedCleanup()
{
    RenderLoopContext* held = context;
    // Cleared before the release so that the scratch is not left with a pointer to a context it no
    // longer holds.
    context = nullptr;
    ReleaseRenderLoopContext(held);
    // Has to stay last, because giving up the reference can free this object.
    Release();
}

namespace
{
    const RenderNode* ContextNodes(const RenderLoopContext& context)
    {
        // The sort and the object loop index the result without a null check, so a context without
        // a node queue must come with no objects.
        return context.nodeQueue != nullptr ? context.nodeQueue->GetNodes() : nullptr;
    }

    // Sorts the entries, then (several jobs over callback nodes) records where
    // each job's callback walk starts.
    void SortAndPrepareJob(void* userData)
    {
        // Runs on a worker or directly on the calling thread. It changes nothing but the order of
        // the pass list; objects and nodes are only read and must not change until the sort is
        // done.
        ForwardShaderRenderLoop& loop = *static_cast<ForwardShaderRenderLoop*>(userData);
        const ForwardPassSortData data{loop.objects.data(), ContextNodes(*loop.context), loop.distanceSort};
        if (loop.opaque)
            std::sort(loop.passes.begin(), loop.passes.end(),
                      [&data](const RenderPassData& a, const RenderPassData& b) { return CompareForwardOpaque(data, a, b); });
        else
            std::sort(loop.passes.begin(), loop.passes.end(),
                      [&data](const RenderPassData& a, const RenderPassData& b) { return CompareForwardTransparent(data, a, b); });
    }

    int32_t GrabTextureName(const ShaderKitPass& pass)
    {
        static const int32_t s_DefaultName = GetPropertyNameId("_GrabTexture");
        // A pass without a texture name of its own has -1 and shares one default name, so unnamed
        // grabs count as the same texture.
        return pass.grabTextureName != -1 ? pass.grabTextureName : s_DefaultName;
    }

    // True the first time the loop grabs into this texture name.
    bool GrabsFirstTime(ForwardShaderRenderLoop& loop, int32_t name)
    {
        for (int32_t i = 0; i < loop.grabbedCount; ++i)
            if (loop.grabbedNames[i] == name)
                return false;
        // Once the table is full, a new name is not remembered and is reported as a first grab
        // again the next time.
        if (loop.grabbedCount < int32_t(sizeof(loop.grabbedNames) / sizeof(loop.grabbedNames[0])))
            loop.grabbedNames[loop.grabbedCount++] = name;
        return true;
    }

    // Appends the object's suitable passes to the list. The passes are walked twice because each
    // entry has to say whether the object has more than one, which is not known until they have
    // been counted.
    void AddObjectPasses(ForwardShaderRenderLoop& loop, uint32_t objectIndex, const ShaderKitSubShader& subShader,
                         bool softVegetation, bool lightmapped, bool vertexLit, bool hasAddLights)
    {
        const RenderObjectData& object = loop.objects[objectIndex];
        int32_t suitable = 0;
        // Counting stops at two, since only the difference between one and several matters.
        for (int32_t p = 0; p < subShader.GetPassCount() && suitable < 2; ++p)
        {
            const ShaderKitPass& pass = *subShader.GetPass(p);
            if (IsForwardPassSuitable(softVegetation, pass.flags, pass.lightMode, lightmapped, vertexLit, hasAddLights, object.material))
                ++suitable;
        }
        bool first = true;
        for (int32_t p = 0; p < subShader.GetPassCount(); ++p)
        {
            ShaderKitPass* pass = subShader.GetPass(p);
            if (!IsForwardPassSuitable(softVegetation, pass->flags, pass->lightMode, lightmapped, vertexLit, hasAddLights, object.material))
                continue;
            // Packs the pass index into the low bits and the light mode above it. The comparators
            // and the render job read both back from this word, so a value too large for its mask
            // would be cut off.
            uint32_t data = uint32_t(p) & kRenderPassIndexMask;
            data |= (uint32_t(pass->lightMode) << kRenderPassTypeShift) & kRenderPassTypeMask;
            if (first)
                data |= kRenderPassFirst;
            if (suitable > 1)
                data |= kRenderPassMultiple;
            if (pass->kind == kShaderKitPassGrab && GrabsFirstTime(loop, GrabTextureName(*pass)))
            {
                // A grab copies what has been drawn so far, so the draws before it must already be
                // on the target. That holds only when one job draws the whole list, hence the flag
                // that PerformRendering turns into a single range.
                data |= kRenderPassGrabbed;
                loop.flags |= kForwardLoopSingleJob;
            }
            // Done for every grab pass, not just for the first grab of a name, but needs a camera.
            if (pass->kind == kShaderKitPassGrab && loop.context->camera != nullptr)
                PrepareGrabTextures(loop.grabMap, *pass, *loop.context->camera);
            first = false;
            loop.passes.push_back(RenderPassData{pass, objectIndex, data});
        }
    }

    // Moves past the callback nodes below the queue value without running them.
    void SkipCallbackNodes(const RenderNodeQueue* queue, int32_t& position, int32_t belowQueue)
    {
        if (queue == nullptr)
            return;
        // Stopping at the first node that is not below the value relies on the callback nodes
        // being ordered by queue.
        while (position < queue->GetCallbackNodeCount() && queue->GetCallbackNodes()[position].queue < belowQueue)
            ++position;
    }

    // Runs the callbacks up to a queue value and leaves the position after the last one. With the
    // value 2500, a node at 2500 runs when inclusive is set and is left for later when it is not.
    void RunCallbackNodes(const RenderNodeQueue* queue, int32_t& position, int32_t upToQueue, bool inclusive)
    {
        if (queue == nullptr)
            return;
        // Re-read every step: a callback may add nodes behind the position.
        while (position < queue->GetCallbackNodeCount())
        {
            const RenderCallbackNode& node = queue->GetCallbackNodes()[position];
            if (inclusive ? node.queue > upToQueue : node.queue >= upToQueue)
                break;
            // Advanced before the call, so a callback that reads or extends the queue does not see
            // its own node as pending. The node reference is not used after the call, since added
            // nodes may move the array.
            ++position;
            if (node.callback != nullptr)
                node.callback(node.userData);
        }
    }

    void ForwardRenderJobFunction(GfxDeviceAsyncCommandArg* argument, void* userData)
    {
        // The argument is this job's own scratch; the user data is the loop shared by the jobs.
        ForwardRenderJob(*static_cast<ForwardShaderRenderLoopScratch*>(argument), *static_cast<ForwardShaderRenderLoop*>(userData));
    }

    // What decides whether a pass must be set up again for the next draw.
    struct DrawStateKey
    {
        // Material and pass are compared by address. The object's lights are part of the decision
        // too, but are compared apart from this key by SameLights.
        const SharedMaterialData* material = nullptr;
        const ShaderKitPass* pass = nullptr;
        uint32_t word = 0;
        uint32_t lightmap = 0;
        bool valid = false;
    };
}

namespace
{
    // Appends the object's lights block: the node's light list as culling
    // ranked it, under the pixel light budget.
    uint32_t BuildObjectLights(ForwardShaderRenderLoop& loop, const RenderLoopContext& context, const RenderNode& node,
                               uint32_t nodeIndex, const ShaderKitSubShader& subShader, bool lightmapped, bool vertexLit)
    {
        // Stands in when there is no shared scene data; it is static because the light builder
        // takes it by reference.
        static const VisibleLightList s_NoLights;
        const SharedSceneRenderData* shared = context.sharedData;
        const RendererLightEntry* candidates = nullptr;
        int32_t candidateCount = 0;
        // Node i owns the entries from offsets[i] up to offsets[i + 1], so the table needs one
        // more entry than there are nodes and the check covers the second read.
        if (shared != nullptr && size_t(nodeIndex) + 1 < shared->lightLists.offsets.size())
        {
            // The top bit is not part of the index. Offsets 0x80000004 and 7 give begin 4 and end
            // 7, so three candidates.
            const int32_t begin = shared->lightLists.offsets[nodeIndex] & 0x7FFFFFFF;
            const int32_t end = shared->lightLists.offsets[nodeIndex + 1] & 0x7FFFFFFF;
            // An empty range, or one that runs past the entries, leaves the object without
            // candidates; its block is still built.
            if (end > begin && size_t(end) <= shared->lightLists.entries.size())
            {
                candidates = shared->lightLists.entries.data() + begin;
                candidateCount = end - begin;
            }
        }
        ForwardRendererLighting renderer;
        renderer.layer = node.layer;
        renderer.bounds = &node.rendererData.worldAABB;
        renderer.probeAnchorPosition = node.probeLookupBounds.m_Center;
        renderer.useProxyVolume = node.rendererData.GetLightProbeUsage() == 2;
        renderer.proxyVolumeIndex = node.lightProbeProxyVolumeIndex;
        ForwardLightFlags flags;
        flags.maxPixelLights = loop.pixelLightCount;
        flags.flags = uint8_t((lightmapped ? 1u : 0u) | (vertexLit ? 2u : 0u));
        // A probe-lit object takes the light-probe SH at its anchor, found
        // from the cell its node was filled from.
        ForwardLightProbeContext probes;
        // A local copy, because its address is handed to the light builder and the node itself is
        // shared and must stay unchanged.
        uint32_t hint = node.lightProbeSample.tetrahedron;
        if (shared != nullptr && !vertexLit)
        {
            const int probeMode = SelectRenderNodeProbeMode(shared->probes.flags, node, false);
            // Other modes leave the SH mode bits at zero and the probe context empty.
            if (probeMode >= 2 && probeMode <= 4)
            {
                flags.flags |= uint8_t(probeMode << kForwardLightsSHModeShift);
                probes.probes = &shared->probes;
                probes.tetrahedronHint = &hint;
            }
        }
        // Tells the builder what the subshader can show: without an additive pass it has no way to
        // draw extra pixel lights. Vertex-lit objects skip this, as they never use those passes.
        if (!vertexLit)
        {
            if (!subShader.hasForwardAdd)
                flags.flags |= kForwardLightsNoPixelLights;
            if (subShader.forwardBaseOnlyDirectional)
                flags.flags |= kForwardLightsNoLights;
        }
        const size_t offset = BuildForwardLightBlock(loop.lightBlocks, candidates, candidateCount,
                                                     shared != nullptr ? shared->visibleLights : s_NoLights, renderer, nullptr,
                                                     false, flags, 0.0f, probes);
        // An offset is returned rather than a pointer, because the storage may move when the next
        // object's block is appended.
        return uint32_t(offset);
    }
}

// Prepares everything the draw jobs need and starts them. For each object it settles the
// subshader, then the lights, then the passes, and each step depends on the one before. Objects
// without a usable shader or subshader stay in the list, so indices remain valid, but get no
// passes.
void DoForwardShaderRenderLoop(RenderLoopContext& context, dynamic_array<RenderObjectData>& objects, SceneCullResults& cullResults,
                               const ForwardRenderOptions& options)
{
    const QualitySettings* qualitySettings = GetQualitySettingsOrNull();
    const QualitySetting* quality = qualitySettings != nullptr ? &qualitySettings->GetCurrent() : nullptr;
    const BuildSettings* build = GetBuildSettingsIfLoaded();
    const GraphicsCaps& caps = GetGraphicsCaps();

    ForwardShaderRenderLoop* loop = GfxDeviceAsyncCommand::NewArg<ForwardShaderRenderLoop>(kMemTempJobAlloc, context);
    loop->opaque = options.opaque;
    loop->clearCamera = options.clearCamera;
    loop->cameraSetupFlags = options.cameraSetupFlags;
    loop->shadowProjection = quality != nullptr ? quality->shadowProjection : 0;
    loop->shadowmaskMode = quality != nullptr ? quality->shadowmaskMode : 0;
    // The list is copied because subshaders are written into it below and the jobs read it through
    // the loop; the caller's array stays as it was.
    loop->objects.assign(objects.begin(), objects.end());
    loop->lightOffsets.reserve(objects.size());
    // Without shared scene data the array stays empty, and the render job takes that as the sign
    // to leave reflections alone.
    if (context.sharedData != nullptr)
        loop->reflections.resize_initialized(objects.size());
    loop->lightBlocks.reserve(objects.size() * kLightsBlockReserve);
    loop->passes.reserve(objects.size());

    loop->vertexLit = cullResults.renderingPath == kRenderPathVertexLit;
    loop->pixelLightCount = loop->vertexLit || quality == nullptr ? 0 : quality->pixelLightCount;
    const bool softVegetation = quality != nullptr && quality->softVegetation;

    const RenderNode* nodes = ContextNodes(context);
    for (uint32_t i = 0; i < uint32_t(loop->objects.size()); ++i)
    {
        RenderObjectData& object = loop->objects[i];
        // Pushed before any of the early exits, so that offsets and objects keep the same index.
        loop->lightOffsets.push_back(kNoLightBlock);
        const RenderNode& node = nodes[object.nodeIndex];
        const bool lightmapped = node.rendererData.lightmapIndex < kNoLightmap;
        const ShaderKitShader* kit = object.shader != nullptr ? object.shader->GetShaderKitShader() : nullptr;
        if (kit == nullptr)
            continue;
        bool objectVertexLit = false;
        // A negative subshader means that none has been picked yet. One set by the caller is kept,
        // and such an object is treated as forward lit.
        if (object.subshader < 0)
        {
            // Falls back to a vertex-lit subshader when the forward one is missing. With a forward
            // entry of -1, a lightmapped object on the forward path takes the lightmapped
            // vertex-lit subshader and is marked vertex lit for its lights and passes.
            int32_t chosen = loop->vertexLit ? -1 : kit->pathSubShader[kPathForward];
            if (chosen < 0)
            {
                chosen = kit->pathSubShader[lightmapped ? kPathVertexLitLightmapped : kPathVertexLit];
                objectVertexLit = true;
            }
            if (chosen < 0 || chosen >= kit->GetSubShaderCount())
                continue;
            object.subshader = int16_t(chosen);
        }
        if (object.subshader >= kit->GetSubShaderCount())
            continue;
        const ShaderKitSubShader& subShader = kit->GetSubShader(object.subshader);
        const uint32_t offset = BuildObjectLights(*loop, context, node, object.nodeIndex, subShader, lightmapped, objectVertexLit);
        loop->lightOffsets[i] = offset;
        if (context.sharedData != nullptr)
            SelectNodeReflectionProbes(*context.sharedData, int32_t(object.nodeIndex), node, loop->reflections[i]);
        // Needs the finished block: additive passes are listed only if at least one pixel light
        // was assigned to the object.
        const bool hasAddLights = GetForwardLightBlock(loop->lightBlocks, offset).pixelLightCount > 0;
        AddObjectPasses(*loop, i, subShader, softVegetation, lightmapped, objectVertexLit, hasAddLights);
    }

    // Shadow lights: a main shadow light without cached shadows or a culling
    // result is dropped.
    loop->hasMainShadowLight = false;
    loop->shadowedLights.clear();
    PrepareForwardShadowLights(*loop, context, cullResults);

    // Mode 1 forces the coarse front-to-back sort and mode 0 leaves it to the hardware. GPUs that
    // remove hidden surfaces themselves gain little from it, so there the state keys decide alone.
    loop->distanceSort = options.opaque && (context.opaqueSortMode == 1 || (context.opaqueSortMode == 0 && !caps.hasHiddenSurfaceRemoval));
    // Fewer passes than a parallel job takes sort here: a worker's wake-up
    // and the wait for it cost more than the sort.
    if (GetJobQueue() == nullptr || int32_t(loop->passes.size()) < GetGfxDevice().GetMinItemsPerParallelJob())
    {
        // An empty fence, so that the later waits have nothing to wait for.
        loop->sortFence = JobFence();
        SortAndPrepareJob(loop);
    }
    else
        loop->sortFence = ScheduleJobAndGetFence(&SortAndPrepareJob, loop);

    const bool dynamicBatching = build != nullptr && build->enableDynamicBatching && !options.disableDynamicBatching;
    if (dynamicBatching)
        loop->flags |= kForwardLoopDynamicBatching;
    if (context.cullingParameters.cameraKind != 4)
        loop->flags |= kForwardLoopInstancing;
    // Ends by releasing the loop, so the pointer must not be used after this call.
    loop->PerformRendering();
}

// Issues the frame's work in a fixed order: shadow maps, camera state and clear, the event before
// drawing, the jobs, the event after. The shadow lights and the pass list must have been prepared,
// and the sort may still be running on entry.
void ForwardShaderRenderLoop::PerformRendering()
{
    GfxDevice& device = GetGfxDevice();
    if (hasMainShadowLight || !shadowedLights.empty())
        flags |= kForwardLoopShadowMaps;
    RenderForwardShadowMaps(*this);

    Camera* camera = context->camera;
    GlobalShaderState* global = GlobalShaderState::Get();
    // Lightmapped shaders decode their lightmaps with the scene's values.
    if (const LightmapSettings* lightmaps = GetLightmapSettingsOrNull(); lightmaps != nullptr && global != nullptr)
        SetLightmapDecodeValues(lightmaps->GetLightmapDecodeValues(), lightmaps->GetRealtimeLightmapDecodeValues(), *global);
    // Set after the shadow maps, so that the camera's view is in place whatever view they were
    // drawn with.
    device.SetViewMatrix(context->worldToCamera);
    if (clearCamera && camera != nullptr)
        camera->ClearTarget(false);
    if (RenderSettings* settings = GetRenderSettingsOrNull())
    {
        settings->SetupAmbientShaderGlobals(device);
        settings->ApplyFog();
    }
    if (camera != nullptr && global != nullptr && context->nodeQueue != nullptr)
        camera->FireCameraEvent(opaque ? 10 : 16, *global, *context->nodeQueue);

    const int32_t passCount = int32_t(passes.size());
    const bool singleJob = (flags & kForwardLoopSingleJob) != 0;
    const int32_t minimum = device.GetMinItemsPerParallelJob();
    const int32_t jobCount = singleJob ? 1 : device.GetParallelJobCount(passCount);
    dynamic_array<int32_t> starts(kMemTempAlloc);
    SplitForwardJobs(passCount, jobCount, minimum, singleJob, starts);
    // At least one job exists even with no passes, so callbacks still run in an empty scene.
    const int32_t jobs = int32_t(starts.size()) - 1;

    // The opaque and transparent loops split the queue range at this value without overlap, so a
    // callback belongs to exactly one of them.
    const int32_t firstQueue = opaque ? 0 : kQueueTransparentFirst;
    const int32_t endQueue = opaque ? kQueueTransparentFirst : kQueueLimit;
    // Several jobs each start their callback walk where the previous job's
    // objects left it.
    jobCallbackStarts.clear();
    jobCallbackStarts.resize(size_t(jobs), 0);
    jobQueueStarts.clear();
    jobQueueStarts.resize(size_t(jobs), firstQueue);
    const RenderNodeQueue* queue = context->nodeQueue;
    if (jobs > 1 && passCount > 0 && queue != nullptr && queue->GetCallbackNodeCount() > 0)
    {
        // The walk below reads the passes in sorted order, so here the sort has to be waited for
        // before the jobs start.
        SyncFence(sortFence);
        int32_t position = 0;
        int32_t value = firstQueue;
        int32_t job = 0;
        for (int32_t p = 0; p < passCount; ++p)
        {
            // Recorded before this pass's own queue is looked at. If pass 250 has queue 2000, pass
            // 251 starts job 1 with queue 2100 and a callback sits at 2050, job 1 starts before
            // that callback with the value 2000 and runs it itself, while job 0 never reaches it.
            if (job < jobs && p == starts[size_t(job)])
            {
                jobCallbackStarts[size_t(job)] = position;
                jobQueueStarts[size_t(job)] = value;
                ++job;
            }
            const int32_t objectQueue = objects[passes[size_t(p)].objectIndex].queue;
            while (position < queue->GetCallbackNodeCount() && queue->GetCallbackNodes()[position].queue <= objectQueue)
                ++position;
            // The sorting key outranks the queue, so the queue can drop along the list. The
            // maximum follows the render job, whose current queue only rises.
            value = std::max(value, objectQueue);
        }
    }

    dynamic_array<GfxDeviceAsyncCommandArg*> scratches(kMemTempAlloc);
    for (int32_t k = 0; k < jobs; ++k)
    {
        ForwardShaderRenderLoopScratch* scratch =
            GfxDeviceAsyncCommand::NewArg<ForwardShaderRenderLoopScratch>(kMemTempJobAlloc, *context);
        // Each job gets its own copy of the global state, so keywords and light values set by one
        // job do not reach another.
        if (global != nullptr)
            scratch->passContext.CopyFrom(*global);
        scratch->firstPass = starts[size_t(k)];
        scratch->endPass = starts[size_t(k) + 1];
        scratch->callbackPosition = jobCallbackStarts[size_t(k)];
        scratch->queueValue = jobQueueStarts[size_t(k)];
        scratch->endQueue = endQueue;
        scratch->shadowmask = shadowmaskMode == 0;
        // Callbacks left after the last object must run once, so a single job is picked for them.
        scratch->lastJob = k == jobs - 1;
        scratches.push_back(scratch);
    }
    // The sort fence goes along so that no job reads the pass list before it is in order.
    device.ExecuteAsync(jobs, &ForwardRenderJobFunction, scratches.data(), this, &sortFence);

    // Callbacks and jobs may have left another view matrix, and the closing camera event should
    // see the camera's own.
    device.SetViewMatrix(context->worldToCamera);
    if (camera != nullptr && global != nullptr && context->nodeQueue != nullptr)
        camera->FireCameraEvent(opaque ? 11 : 17, *global, *context->nodeQueue);
    Release();
}

// Applies one pass with the object's material and returns what the batch needs to draw with it.
// The material must not be null; ForwardRenderJob skips such objects first. With adopt the batch
// uses the result for the draws added next, without it the caller passes the result to the draw
// itself.
AppliedShaderPass ApplyRenderObjectPass(BatchRenderer& batch, GlobalShaderState& passContext, const RenderObjectData& object,
                                        ShaderKitPass& pass, uint32_t nodeBatchFlags, bool multiPass, bool adopt,
                                        const GrabPassTextureMap* grabs)
{
    const SharedMaterialData& material = *object.material;
    // Comes before ApplyPass, because the instancing choice changes the context from which the
    // shader programs are picked.
    batch.ChooseInstancingVariant(passContext, (material.flags & kSharedMaterialInstancing) != 0, pass.hasInstancingVariant,
                                  pass.hasProceduralInstancingVariant, nodeBatchFlags);
    ShaderKitSubProgram* programs[kShaderKitStageCount] = {};
    AppliedShaderPass applied;
    applied.programFlags = pass.ApplyPass(material.stateHash, &material.properties, passContext, object.shader, grabs, programs, nullptr);
    // Stages without a program keep null parameters.
    for (int i = 0; i < kShaderKitStageCount; ++i)
        applied.programs[i] = programs[i] != nullptr ? programs[i]->parameters : nullptr;
    applied.multiPass = multiPass;
    const ShaderKitShader* kit = object.shader != nullptr ? object.shader->GetShaderKitShader() : nullptr;
    applied.disableBatching = kit != nullptr ? kit->disableBatching : 0;
    applied.material = &material;
    if (adopt)
        batch.AdoptAppliedPass(passContext, applied);
    return applied;
}

namespace
{
    // Null means that the object has no lights block. The pointer stays valid during the jobs,
    // because blocks are appended only before they start.
    const ForwardLightBlock* ObjectLights(const ForwardShaderRenderLoop& loop, uint32_t objectIndex)
    {
        if (loop.lightBlocks.empty() || loop.lightOffsets[objectIndex] == kNoLightBlock)
            return nullptr;
        return &GetForwardLightBlock(loop.lightBlocks, loop.lightOffsets[objectIndex]);
    }

    MainLightColor MainLightOf(const ForwardLightBlock* block)
    {
        MainLightColor main;
        if (block != nullptr && block->mainLight != nullptr && block->mainLight->lightData != nullptr)
        {
            main.hasMainLight = true;
            main.color = block->mainLight->lightData->m_ShaderRecord.color;
            main.fade = block->mainLightOcclusion;
        }
        return main;
    }

    // Tells whether two objects can share the light setup of one batch. SH is compared only as
    // present or absent, because its values are set for every draw by ApplyObjectSH.
    bool SameLights(const ForwardLightBlock* a, const ForwardLightBlock* b)
    {
        if (a == nullptr || b == nullptr)
            return a == b;
        if (a->mainLight != b->mainLight || a->pixelLightCount != b->pixelLightCount ||
            a->vertexLightCount != b->vertexLightCount || (a->shMode == 0) != (b->shMode == 0))
            return false;
        const int32_t count = a->GetLightCount();
        // The tolerance keeps rounding noise in the occlusion from splitting a batch. The light
        // counts were found equal above, so one count serves both lists.
        for (int32_t i = 0; i < count; ++i)
            if (a->GetLights()[i] != b->GetLights()[i] || std::fabs(a->GetLightOcclusion()[i] - b->GetLightOcclusion()[i]) > 1e-6f)
                return false;
        return std::fabs(a->lastPixelLightFade - b->lastPixelLightFade) <= 1e-6f &&
               std::fabs(a->lastVertexLightFade - b->lastVertexLightFade) <= 1e-6f;
    }

    void ApplyObjectSH(SHCache& cache, int32_t passType, const ForwardLightBlock* block, const Vector4f ambient[7])
    {
        // Only a base pass with SH in its block uses the object's own values; every other draw
        // gets the scene's ambient probe.
        if (passType == kLightModeForwardBase && block != nullptr && block->shMode != 0)
        {
            Vector4f values[7];
            block->sh.GetShaderConstants(values);
            cache.SetValues(values, true, false);
        }
        else
            cache.SetValues(ambient, false, true);
    }
}

// Draws one range of the sorted pass list. For each entry it first runs callbacks due before the
// entry's queue, then decides whether the draw can join the open batch, sets the per-draw values,
// and either draws once per light for additive passes or adds the draw to the batch. Pending draws
// must be flushed before any state they depend on changes.
void ForwardRenderJob(ForwardShaderRenderLoopScratch& scratch, ForwardShaderRenderLoop& loop)
{
    GfxDevice& device = scratch.device != nullptr ? *scratch.device : GetGfxDevice();
    const RenderNodeQueue* queue = loop.context->nodeQueue;
    if (queue == nullptr)
        return;
    const RenderNode* nodes = queue->GetNodes();
    int32_t position = scratch.callbackPosition;
    int32_t current = scratch.queueValue;
    // Drops callbacks that belong to earlier queues. The transparent loop starts at position 0 and
    // so passes over those that the opaque loop covers.
    SkipCallbackNodes(queue, position, current);

    const uint32_t batchFlags = ((loop.flags & kForwardLoopDynamicBatching) != 0 ? kBatchDynamicBatching : 0u) |
                                ((loop.flags & kForwardLoopInstancing) != 0 ? kBatchInstancing : 0u);
    BatchRenderer batch(device, scratch.properties, nullptr, *queue, batchFlags);
    LightmapSTCache lightmapST(batch);
    LODFadeCache lodFade(batch);
    LightColorCache lightColor(batch);
    SHCache sh(batch, scratch.passContext);
    ReflectionState reflection;
    if (!loop.reflections.empty())
        InitReflectionState(reflection, &batch, device, &scratch.properties);
    Vector4f ambient[7];
    // Filled with zeros first, so that ambient is black rather than undefined when there are no
    // render settings.
    GetZeroSHConstants(ambient);
    if (const RenderSettings* settings = GetRenderSettingsOrNull())
        settings->GetRenderingAmbientProbe().GetShaderConstants(ambient);

    DrawStateKey last;
    const ForwardLightBlock* lastLights = nullptr;
    bool afterAdd = false;
    for (int32_t p = scratch.firstPass; p < scratch.endPass; ++p)
    {
        const RenderPassData& entry = loop.passes[size_t(p)];
        const RenderObjectData& object = loop.objects[entry.objectIndex];
        if (object.material == nullptr)
            continue;
        const RenderNode& node = nodes[object.nodeIndex];
        if (object.queue > current)
        {
            // Draws collected so far belong to lower queues and must reach the device before the
            // callbacks run.
            batch.Flush(kBatchBreakDrawState);
            RunCallbackNodes(queue, position, object.queue, true);
            scratch.passContext.keywords.Disable(kShaderKeywordInstancingOn);
            scratch.passContext.keywords.Disable(kShaderKeywordProceduralInstancingOn);
            // A callback may change device state, so the next draw has to set up its pass again
            // even if its key is the same as before.
            last.valid = false;
            current = object.queue;
        }
        const int32_t type = entry.GetPassType();
        const ForwardLightBlock* lights = ObjectLights(loop, entry.objectIndex);
        const bool oddNegativeScale = (node.rendererData.transformType & kOddNegativeScaleTransformType) != 0;
        DrawStateKey key;
        key.material = object.material;
        key.pass = entry.pass;
        // Receivers of the main light's shadow draw with its shadow keywords.
        const bool receivesShadow = type == kLightModeForwardBase && loop.mainShadowKeywords != 0 &&
                                    (node.rendererData.flags & kRendererReceiveShadows) != 0 && lights != nullptr &&
                                    lights->mainLight != nullptr && loop.mainShadowLight.light != nullptr &&
                                    lights->mainLight->lightData == loop.mainShadowLight.light->lightData;
        // Bits 0 to 14 hold the subshader, bit 15 the mirrored scale, bit 16 the LOD fade and bit
        // 17 the received shadow. Subshader 1 with mirrored scale and shadow gives 0x28001.
        key.word = (uint32_t(object.subshader) & 0x7FFFu) | (oddNegativeScale ? 1u << 15 : 0u) | (node.lodFade > 0.0f ? 1u << 16 : 0u) |
                   (receivesShadow ? 1u << 17 : 0u);
        key.lightmap = RenderNodeLightmapWord(node);
        key.valid = true;
        // Additive passes are applied anew for each light and never adopted by the batch, so
        // neither they nor the entry after them can rely on the state of the previous entry.
        bool changed = type == kLightModeForwardAdd || afterAdd || !last.valid || key.material != last.material ||
                       key.pass != last.pass || key.word != last.word || key.lightmap != last.lightmap ||
                       !SameLights(lights, lastLights);
        afterAdd = type == kLightModeForwardAdd;
        const SubMeshRenderData* subMeshData = nullptr;
        if (node.subMeshRenderData != nullptr)
        {
            // Static batched objects number their submeshes within the combined mesh, while the
            // node's array starts at its own first one: submesh 7 with a first submesh of 5 reads
            // element 2. An index below the first wraps to a huge unsigned value and fails the
            // range check.
            const uint32_t at = object.subMesh - (node.rendererData.subMeshCount != 0 ? node.rendererData.firstSubMesh : 0u);
            if (at < node.subMeshRenderDataCount)
                subMeshData = &node.subMeshRenderData[at];
        }
        // Asked only while the state still matches; a nonzero answer is a reason to break the
        // batch.
        if (!changed && batch.CanContinueBatch(subMeshData, node.meshDrawFlags, node.meshDrawFlags2) != 0)
            changed = true;
        if (changed)
        {
            // The pending draws were collected under the old keywords and winding, so they go out
            // before these change.
            batch.Flush(kBatchBreakDrawState);
            last = key;
            lastLights = lights;
            SetLODFadeKeyword(scratch.passContext, node.lodFade != 0.0f);
            ApplyReceiverShadowKeywords(loop, scratch.passContext, receivesShadow);
            SetWorldTransformFlip(device, oddNegativeScale);
        }

        // The per-draw values.
        lightmapST.Apply(node);
        if (type == kLightModeVertexLM)
            lightmapST.ApplyLightmapMatrix(node);
        lodFade.Apply(node.lodFade);
        ApplyObjectSH(sh, type, lights, ambient);
        if (!loop.reflections.empty())
            SetObjectReflectionPair(reflection, loop.reflections[entry.objectIndex]);
        if (type == kLightModeForwardBase)
            lightColor.Apply(MainLightOf(lights));

        if (type == kLightModeForwardAdd)
        {
            // Without a lights block there is nothing to add, so the entry draws nothing.
            if (lights == nullptr)
                continue;
            for (int32_t l = 0; l < lights->pixelLightCount; ++l)
            {
                const VisibleLightEntry* light = lights->GetLights()[l];
                if (light == nullptr || light->lightData == nullptr)
                    continue;
                // Only the last pixel light fades, which softens its dropping out of the budget.
                // With three lights, 0 and 1 draw at 1.0 and light 2 at lastPixelLightFade.
                const float fade = l == lights->pixelLightCount - 1 ? lights->lastPixelLightFade : 1.0f;
                SetupLightShaderValues(*light->lightData, scratch.passContext, device, nullptr, nullptr, nullptr, fade);
                if (!loop.shadowedLights.empty())
                    ApplyAdditionalLightShadow(loop, scratch.passContext, device, *light,
                                               (loop.flags & kForwardLoopShadowMaps) != 0 &&
                                                   (node.rendererData.flags & kRendererReceiveShadows) != 0);
                // Applied inside the loop because the light's values and shadow keywords have just
                // changed and the pass has to pick them up.
                const AppliedShaderPass applied = ApplyRenderObjectPass(batch, scratch.passContext, object, *entry.pass,
                                                                   node.meshDrawFlags, true, false, &loop.grabMap);
                // Drawn at once instead of being added to the batch, since the next light changes
                // the state again.
                batch.RenderSingleApplied(scratch.passContext, applied, object.nodeIndex, object.subMesh);
            }
            // The additional lights may have replaced the main light's shadow texture, which later
            // base passes still need.
            if (!loop.shadowedLights.empty())
                RestoreMainShadowTexture(loop, scratch.passContext);
            continue;
        }
        if (changed)
        {
            if (type == kLightModeForwardBase)
            {
                // An object without a block uses zeroed lights, so that the vertex lights of the
                // previous object do not stay in effect.
                static const ForwardLightBlock s_NoLights = {};
                SetupForwardVertexLights(lights != nullptr ? *lights : s_NoLights, scratch.passContext, device, nullptr, nullptr);
            }
            ApplyRenderObjectPass(batch, scratch.passContext, object, *entry.pass, node.meshDrawFlags,
                             (entry.data & kRenderPassMultiple) != 0, true, &loop.grabMap);
            if (type == kLightModeForwardBase)
                lightColor.ApplyAfterPass(MainLightOf(lights));
        }
        // Nothing needs to be drawn yet: the batch collects entries until a flush or its end.
        batch.Add(object.nodeIndex, object.subMesh);
    }
    // Comes before the resets below, so that the last batch is still drawn with its own keywords
    // and winding.
    batch.End();
    ApplyReceiverShadowKeywords(loop, scratch.passContext, false);
    scratch.passContext.keywords.Disable(kShaderKeywordInstancingOn);
    scratch.passContext.keywords.Disable(kShaderKeywordProceduralInstancingOn);
    SetWorldTransformFlip(device, false);
    // Runs the callbacks left below the end of this loop's queue range, including those after the
    // last object. A node exactly at the end value is not run here; for the opaque loop it falls
    // to the transparent one.
    if (scratch.lastJob)
        RunCallbackNodes(queue, position, scratch.endQueue, false);
}
