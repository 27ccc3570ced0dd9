/*
 * Builds two kinds of per-node lists, lights sorted by importance and reflection probes, as one
 * flat entry array plus offsets. The schedulers allocate a job record, split the nodes into blocks
 * by node-and-item pairs, and let each block fill its own list and its own slice of the offsets
 * without locking. A combine step then joins the lists into the output, appends the end offset and
 * deletes the record. Nodes, lights, probes and output are held by pointer, so they must stay in
 * place until the fence completes.
 */
#include "Runtime/Camera/RendererLightLists.h"
#include "Runtime/Camera/RenderingPath.h"

#include <algorithm>
#include <memory>

#include "Runtime/Camera/CullingKernels.h"
#include "Runtime/Camera/Light/Light.h"
#include "Runtime/Camera/Light/LightFalloff.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/ReflectionProbeSelection.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/GfxDevice/DeviceMatrixHelpers.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Jobs/BlockRangeJob.h"

namespace
{
    constexpr uint16_t kNoLightmap = 0xFFFF;

    // The two highest values, 0xFFFE and 0xFFFF, both count as not lightmapped; 0xFFFD is the last
    // index that does.
    bool IsLightmapped(const RenderNode& node) { return node.rendererData.lightmapIndex <= 0xFFFD; }

    // Rejects by baking, layer and world boxes before it builds the light's frustum, because the
    // matrix work below is the costly part. True means the light is left out.
    bool SpotLightMissesRenderer(const VisibleLightEntry& light, const RenderNode& node, uint32_t layerBit)
    {
        if (IsLightmapped(node) && light.effectiveBakeType != 0)
            return true;
        if ((light.cullingMask & layerBit) == 0)
            return true;
        if (!IntersectAABBAABBInclusive(light.bounds, node.rendererData.worldAABB))
            return true;
        const LightSharedData& data = *light.lightData;
        const float range = data.GetLightRange();
        // Keeps the near plane above zero and the far plane beyond it even for tiny ranges. A
        // range of 100 gives near 0.001; a range of 1 would give 0.00001 and is raised to 0.0001.
        const float nearPlane = std::max(range * 0.00001f, 0.0001f);
        const float farPlane = std::max(nearPlane + 0.0001f, range);
        Matrix4x4f projection;
        projection.SetPerspective(data.m_SpotAngle, 1.0f, nearPlane, farPlane);
        Matrix4x4f flip;
        // The light shines along its local +z while the projection looks down -z, so z is negated
        // between the two.
        flip.SetScale(Vector3f(1, 1, -1));
        // Goes from the renderer's local space straight to the light's clip space. The planes
        // extracted from it are therefore in renderer space, and the local box can be tested
        // without transforming its corners.
        const Matrix4x4f matrix = projection * flip * data.m_WorldToLocal * node.rendererData.localToWorld;
        Plane planes[6];
        ExtractProjectionPlanes(matrix, planes);
        for (const Plane& plane : planes)
            if (!BoxPassesPlane(plane, node.rendererData.localAABB))
                return true;
        return false;
    }

    bool PointLightTouches(const VisibleLightEntry& light, const RenderNode& node, uint32_t layerBit)
    {
        if (IsLightmapped(node) && light.effectiveBakeType != 0)
            return false;
        if ((light.cullingMask & layerBit) == 0)
            return false;
        const Sphere sphere(light.sphereCenter, light.sphereRadius);
        // The world box is a cheap first test; the second one uses the local box with the node's
        // transform, which fits a rotated renderer more tightly.
        if (!IntersectSphereAABB(sphere, node.rendererData.worldAABB))
            return false;
        return IntersectSphereTransformedAABB(node.rendererData.localAABB, node.rendererData.localToWorld,
                                              int(node.rendererData.transformType), sphere);
    }

    // Decides whether a node gets a light list at all. Paths below legacy deferred need one for
    // every node; on the deferred paths a node needs one for its lightmap state, its flag bits or
    // a material with a queue above 2500. A node refused here still gets an offset, with an empty
    // list.
    bool NodeNeedsLights(int32_t renderingPath, bool mainLightMixed, const RenderNode& node)
    {
        if (renderingPath < kRenderPathLegacyDeferred)
            return true;
        const uint16_t lightmap = node.rendererData.lightmapIndex;
        if (GetGraphicsCaps().shaderLevel <= 4 && lightmap != kNoLightmap)
            return true;
        if (mainLightMixed && lightmap < 0xFFFE)
            return true;
        if (node.rendererData.flags & 0x38000u)
            return true;
        // Transparent materials are drawn forward over the deferred image.
        for (int32_t m = 0; m < node.materialCount && node.materials != nullptr; ++m)
            if (node.materials[m].customRenderQueue > 2500)
                return true;
        return false;
    }

    // The job split of a per-node list: about `pairsPerJob` node-and-item
    // pairs per job.
    int32_t ConfigureNodeListBlocks(BlockRange* ranges, int32_t nodes, int32_t items, int32_t pairsPerJob, int32_t workerCount)
    {
        // Rounds the pair count up to jobs, then turns that into a minimum number of nodes per
        // block. With 1000 nodes, 10 lights and 500 pairs per job, c is 20 and a block holds at
        // least 50 nodes. The product is taken in 64 bits so large scenes do not overflow, and
        // both divisors are kept at 1 or more.
        const int64_t c = (int64_t(nodes) * items + pairsPerJob - 1) / pairsPerJob;
        const int32_t blockSize = std::max<int32_t>(1, int32_t(nodes / std::max<int64_t>(c, 1)));
        return ConfigureBlockRanges(ranges, nodes, CalculateJobCountWithMinIndicesPerJob(nodes, blockSize, workerCount));
    }

    // Runs the blocks and the combine step here without a job queue, else
    // schedules them behind the fence.
    void RunNodeListJobs(JobFence& fence, JobForEachFunc* job, JobFunc* combine, void* jobs, int32_t rangeCount)
    {
        // One block runs here: a worker's wake-up costs more.
        if (GetJobQueue() == nullptr || rangeCount <= 1)
        {
            SyncFence(fence);
            for (int32_t b = 0; b < rangeCount; ++b)
                job(jobs, unsigned(b));
            // The combine steps passed in here delete the job record, so neither this function nor
            // its callers may touch it afterwards.
            combine(jobs);
            return;
        }
        ScheduleJobForEach(fence, job, jobs, rangeCount, combine);
    }

    // Concatenates the blocks' lists in block order; each node's offset moves
    // by the entries before its block, keeping the bits of `flagMask`.
    template<class Entry>
    void CombineNodeLists(const dynamic_array<Entry>* lists, const BlockRange* ranges, int32_t rangeCount,
                          const int32_t* blockOffsets, int32_t nodeCount, int32_t flagMask, dynamic_array<Entry>& entries,
                          dynamic_array<int32_t>& offsets)
    {
        size_t total = 0;
        for (int32_t b = 0; b < rangeCount; ++b)
            total += lists[b].size();
        entries.clear();
        entries.reserve(total);
        offsets.resize_uninitialized(size_t(nodeCount + 1));
        for (int32_t b = 0; b < rangeCount; ++b)
        {
            const int32_t base = int32_t(entries.size());
            const BlockRange& range = ranges[b];
            // The flag bit is split off before the base is added and put back after. With base 40,
            // a block offset of 0x80000003 becomes 0x8000002B: entry 43 with the flag kept.
            for (int64_t i = range.startIndex; i < range.startIndex + range.rangeSize; ++i)
                offsets[i] = ((blockOffsets[i] & ~flagMask) + base) | (blockOffsets[i] & flagMask);
            for (const Entry& e : lists[b])
                entries.push_back(e);
        }
        // One offset more than there are nodes, so the last node's end is read in the same way as
        // the others.
        offsets[nodeCount] = int32_t(entries.size());
    }

    struct LightListJobs
    {
        const RenderNode* nodes = nullptr;
        int32_t nodeCount = 0;
        const VisibleLightList* lights = nullptr;
        // Prefix sums over the five light groups: group g covers the entries from groupStart[g] up
        // to groupStart[g + 1].
        int32_t groupStart[6] = {};
        dynamic_array<uint8_t> needsLights{kMemTempJobAlloc};
        dynamic_array<int32_t> offsets{kMemTempJobAlloc};
        BlockRange ranges[16];
        int32_t rangeCount = 0;
        dynamic_array<RendererLightEntry> lists[16];
        RendererLightLists* output = nullptr;
    };

    void AddLight(dynamic_array<RendererLightEntry>& list, const VisibleLightEntry& light, int32_t index,
                  const Vector3f& position)
    {
        list.push_back(RendererLightEntry{index, ComputeRendererLightImportance(light, position)});
    }

    // Fills one block. The stored offsets are relative to this block's own list, since the sizes
    // of earlier blocks are not known until the combine step.
    void RendererLightListJob(void* userData, unsigned block)
    {
        LightListJobs& jobs = *static_cast<LightListJobs*>(userData);
        dynamic_array<RendererLightEntry>& list = jobs.lists[block];
        const BlockRange& range = jobs.ranges[block];
        const dynamic_array<VisibleLightEntry>& entries = jobs.lights->entries;
        for (int64_t i = range.startIndex; i < range.startIndex + range.rangeSize; ++i)
        {
            const int32_t first = int32_t(list.size());
            jobs.offsets[i] = first;
            // The offset is already written, so a skipped node reads as an empty range.
            if (!jobs.needsLights[i])
                continue;
            const RenderNode& node = jobs.nodes[i];
            const uint32_t layerBit = 1u << (node.layer & 31);
            const Vector3f position = node.rendererData.worldAABB.m_Center;
            bool offScreen = false;
            // The groups follow the order in which CullLights assembles its entries: directional,
            // visible spot, visible point, off-screen spot, off-screen point. Changing that order
            // there breaks the choice of test here.
            for (int32_t group = 0; group < 5; ++group)
            {
                for (int32_t l = jobs.groupStart[group]; l < jobs.groupStart[group + 1]; ++l)
                {
                    const VisibleLightEntry& light = entries[l];
                    bool add;
                    if (group == 0)
                        add = !(IsLightmapped(node) && light.effectiveBakeType != 0) && (light.cullingMask & layerBit) != 0;
                    else if (group == 1 || group == 3)
                        add = !SpotLightMissesRenderer(light, node, layerBit);
                    else
                        add = PointLightTouches(light, node, layerBit);
                    if (!add)
                        continue;
                    AddLight(list, light, l, position);
                    offScreen |= group >= 3;
                }
            }
            if (int32_t(list.size()) > first)
            {
                // Sorts this node's part of the block list and leaves earlier nodes alone. Lights
                // of equal importance come out in no fixed order.
                std::sort(list.begin() + first, list.end(), [](const RendererLightEntry& a, const RendererLightEntry& b) {
                    return a.importance > b.importance;
                });
                if (offScreen)
                    jobs.offsets[i] |= kLightListOffScreenBit;
            }
        }
    }

    void RendererLightListCombine(void* userData)
    {
        LightListJobs& jobs = *static_cast<LightListJobs*>(userData);
        CombineNodeLists(jobs.lists, jobs.ranges, jobs.rangeCount, jobs.offsets.data(), jobs.nodeCount, kLightListOffScreenBit,
                         jobs.output->entries, jobs.output->offsets);
        delete &jobs;
    }
}

// Scores a light by luminance. A directional light with shadows counts 16 times; other lights fall
// off with squared distance over squared range, giving a factor of 1 at the centre, 1/2 at a fifth
// of the range and 1/26 at the full range. The render-mode offset is added last, so distance does
// not weaken it.
float ComputeRendererLightImportance(const VisibleLightEntry& light, const Vector3f& nodePosition)
{
    float importance;
    if (light.type == kLightDirectional)
        importance = light.luminance * (light.lightData != nullptr && light.lightData->m_Shadows.m_Type != 0 ? 16.0f : 1.0f);
    else
    {
        const float r = light.range;
        const float d2 = SqrMagnitude(nodePosition - light.position);
        importance = light.luminance * (1.0f / (25.0f * d2 / (r * r) + 1.0f));
    }
    return importance + GetLightTypeOffset(light.renderMode);
}

void ScheduleRendererLightLists(int32_t renderingPath, const RenderNode* nodeArray, int32_t nodeCount, const VisibleLightList& lights,
                                RendererLightLists& output, JobFence& fence, int32_t workerCount)
{
    const int32_t lightCount = int32_t(lights.entries.size());
    const int32_t nodes = nodeCount;
    // Output and fence are left untouched here, so a caller must not expect an offsets array in
    // that case.
    if (nodes == 0 || lightCount == 0)
        return;
    LightListJobs* jobs = new LightListJobs();
    jobs->nodes = nodeArray;
    jobs->nodeCount = nodes;
    jobs->lights = &lights;
    jobs->output = &output;
    const int32_t counts[5] = {lights.directionalCount, lights.visibleSpotCount, lights.visiblePointCount,
                               lights.offScreenSpotCount, lights.offScreenPointCount};
    // Counts of 1, 3, 2, 0 and 4 give the starts 0, 1, 4, 6, 6, 10; an empty group simply starts
    // where it ends.
    for (int32_t g = 0; g < 5; ++g)
        jobs->groupStart[g + 1] = jobs->groupStart[g] + counts[g];
    // Reads the first entry, which holds the main light because CullLights appends it before the
    // others.
    const bool mainLightMixed =
        lights.hasMainLight && lights.entries[0].lightData != nullptr && lights.entries[0].effectiveBakeType == 1;
    jobs->needsLights.resize_uninitialized(size_t(nodes));
    for (int32_t i = 0; i < nodes; ++i)
        jobs->needsLights[i] = NodeNeedsLights(renderingPath, mainLightMixed, jobs->nodes[i]) ? 1 : 0;
    jobs->offsets.resize_uninitialized(size_t(nodes));
    jobs->rangeCount = ConfigureNodeListBlocks(jobs->ranges, nodes, lightCount, 500, workerCount);
    for (int32_t b = 0; b < jobs->rangeCount; ++b)
    {
        jobs->lists[b].set_memory_label(kMemTempJobAlloc);
        jobs->lists[b].reserve(size_t(jobs->ranges[b].rangeSize) * 5);
    }
    RunNodeListJobs(fence, &RendererLightListJob, &RendererLightListCombine, jobs, jobs->rangeCount);
}

namespace
{
    struct ProbeListJobs
    {
        const RenderNode* nodes = nullptr;
        int32_t nodeCount = 0;
        const VisibleReflectionProbe* probes = nullptr;
        int32_t probeCount = 0;
        dynamic_array<int32_t> offsets{kMemTempJobAlloc};
        BlockRange ranges[16];
        int32_t rangeCount = 0;
        dynamic_array<int32_t> lists[16];
        RendererProbeLists* output = nullptr;
    };

    // A node without probe flags gets an empty range. An anchor that matches no visible probe
    // falls through to the box test, so such a node can still pick up probes.
    void RendererProbeListJob(void* userData, unsigned block)
    {
        ProbeListJobs& jobs = *static_cast<ProbeListJobs*>(userData);
        dynamic_array<int32_t>& list = jobs.lists[block];
        const BlockRange& range = jobs.ranges[block];
        for (int64_t i = range.startIndex; i < range.startIndex + range.rangeSize; ++i)
        {
            jobs.offsets[i] = int32_t(list.size());
            const RenderNode& node = jobs.nodes[i];
            if ((node.rendererData.flags & kRendererReflectionProbeMask) == 0)
                continue;
            bool anchored = false;
            if (node.anchorIndex0 != -1)
                for (int32_t p = 0; p < jobs.probeCount && !anchored; ++p)
                    if (jobs.probes[p].index == node.anchorIndex0)
                    {
                        list.push_back(p);
                        anchored = true;
                    }
            if (anchored)
                continue;
            for (int32_t p = 0; p < jobs.probeCount; ++p)
            {
                const ReflectionProbeBox& box = jobs.probes[p].box;
                // A probe box with zero overlap volume is not listed.
                if (ProbeBoxOverlapVolume(node.probeLookupBounds, AABB(box.center, box.extents)) > 0.0f)
                    list.push_back(p);
            }
        }
    }

    void RendererProbeListCombine(void* userData)
    {
        ProbeListJobs& jobs = *static_cast<ProbeListJobs*>(userData);
        // Probe offsets carry no flag, so the mask is 0 and the whole value is moved by the base.
        CombineNodeLists(jobs.lists, jobs.ranges, jobs.rangeCount, jobs.offsets.data(), jobs.nodeCount, 0, jobs.output->entries,
                         jobs.output->offsets);
        delete &jobs;
    }
}

void ScheduleRendererProbeLists(const RenderNode* nodes, int32_t nodeCount, const VisibleReflectionProbe* probes,
                                int32_t probeCount, RendererProbeLists& output, JobFence& fence, int32_t workerCount)
{
    if (nodeCount <= 0 || probeCount <= 0)
        return;
    ProbeListJobs* jobs = new ProbeListJobs();
    jobs->nodes = nodes;
    jobs->nodeCount = nodeCount;
    jobs->probes = probes;
    jobs->probeCount = probeCount;
    jobs->output = &output;
    jobs->offsets.resize_uninitialized(size_t(nodeCount));
    // Blocks are sized for 2000 node-and-probe pairs, against 500 for lights.
    jobs->rangeCount = ConfigureNodeListBlocks(jobs->ranges, nodeCount, probeCount, 2000, workerCount);
    for (int32_t b = 0; b < jobs->rangeCount; ++b)
    {
        jobs->lists[b].set_memory_label(kMemDynamicArray);
        jobs->lists[b].reserve(size_t(jobs->ranges[b].rangeSize) * 2);
    }
    RunNodeListJobs(fence, &RendererProbeListJob, &RendererProbeListCombine, jobs, jobs->rangeCount);
}
