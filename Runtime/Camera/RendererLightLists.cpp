#include "Runtime/Camera/RendererLightLists.h"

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

    bool IsLightmapped(const RenderNode& node) { return node.rendererData.lightmapIndex <= 0xFFFD; }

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
        const float nearPlane = std::max(range * 0.00001f, 0.0001f);
        const float farPlane = std::max(nearPlane + 0.0001f, range);
        Matrix4x4f projection;
        projection.SetPerspective(data.m_SpotAngle, 1.0f, nearPlane, farPlane);
        Matrix4x4f flip;
        flip.SetScale(Vector3f(1, 1, -1));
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
        if (!IntersectSphereAABB(sphere, node.rendererData.worldAABB))
            return false;
        return IntersectSphereTransformedAABB(node.rendererData.localAABB, node.rendererData.localToWorld,
                                              int(node.rendererData.transformType), sphere);
    }

    bool NodeNeedsLights(int32_t renderingPath, bool mainLightMixed, const RenderNode& node)
    {
        if (renderingPath < 2)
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

    struct LightListJobs
    {
        const RenderNode* nodes = nullptr;
        int32_t nodeCount = 0;
        const VisibleLightList* lights = nullptr;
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
            if (!jobs.needsLights[i])
                continue;
            const RenderNode& node = jobs.nodes[i];
            const uint32_t layerBit = 1u << (node.layer & 31);
            const Vector3f position = node.rendererData.worldAABB.m_Center;
            bool offScreen = false;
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
        RendererLightLists& out = *jobs.output;
        size_t total = 0;
        for (int32_t b = 0; b < jobs.rangeCount; ++b)
            total += jobs.lists[b].size();
        out.entries.clear();
        out.entries.reserve(total);
        out.offsets.resize_uninitialized(size_t(jobs.nodeCount + 1));
        for (int32_t b = 0; b < jobs.rangeCount; ++b)
        {
            const int32_t base = int32_t(out.entries.size());
            const BlockRange& range = jobs.ranges[b];
            for (int64_t i = range.startIndex; i < range.startIndex + range.rangeSize; ++i)
            {
                const int32_t flag = jobs.offsets[i] & kLightListOffScreenBit;
                out.offsets[i] = ((jobs.offsets[i] & 0x7FFFFFFF) + base) | flag;
            }
            for (const RendererLightEntry& e : jobs.lists[b])
                out.entries.push_back(e);
        }
        out.offsets[jobs.nodeCount] = int32_t(out.entries.size());
        delete &jobs;
    }
}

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
    if (nodes == 0 || lightCount == 0)
        return;
    LightListJobs* jobs = new LightListJobs();
    jobs->nodes = nodeArray;
    jobs->nodeCount = nodes;
    jobs->lights = &lights;
    jobs->output = &output;
    const int32_t counts[5] = {lights.directionalCount, lights.visibleSpotCount, lights.visiblePointCount,
                               lights.offScreenSpotCount, lights.offScreenPointCount};
    for (int32_t g = 0; g < 5; ++g)
        jobs->groupStart[g + 1] = jobs->groupStart[g] + counts[g];
    const bool mainLightMixed =
        lights.hasMainLight && lights.entries[0].lightData != nullptr && lights.entries[0].effectiveBakeType == 1;
    jobs->needsLights.resize_uninitialized(size_t(nodes));
    for (int32_t i = 0; i < nodes; ++i)
        jobs->needsLights[i] = NodeNeedsLights(renderingPath, mainLightMixed, jobs->nodes[i]) ? 1 : 0;
    jobs->offsets.resize_uninitialized(size_t(nodes));
    const int64_t c = (int64_t(nodes) * lightCount + 499) / 500;
    const int32_t blockSize = std::max<int32_t>(1, int32_t(nodes / std::max<int64_t>(c, 1)));
    jobs->rangeCount = ConfigureBlockRanges(jobs->ranges, nodes, CalculateJobCountWithMinIndicesPerJob(nodes, blockSize, workerCount));
    for (int32_t b = 0; b < jobs->rangeCount; ++b)
    {
        jobs->lists[b].set_memory_label(kMemTempJobAlloc);
        jobs->lists[b].reserve(size_t(jobs->ranges[b].rangeSize) * 5);
    }
    if (GetJobQueue() == nullptr)
    {
        for (int32_t b = 0; b < jobs->rangeCount; ++b)
            RendererLightListJob(jobs, unsigned(b));
        RendererLightListCombine(jobs);
        return;
    }
    const int32_t rangeCount = jobs->rangeCount;
    ScheduleJobForEach(fence, &RendererLightListJob, jobs, rangeCount, &RendererLightListCombine);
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
                if (ProbeBoxOverlapVolume(node.probeLookupBounds, AABB(box.center, box.extents)) > 0.0f)
                    list.push_back(p);
            }
        }
    }

    void RendererProbeListCombine(void* userData)
    {
        ProbeListJobs& jobs = *static_cast<ProbeListJobs*>(userData);
        RendererProbeLists& out = *jobs.output;
        size_t total = 0;
        for (int32_t b = 0; b < jobs.rangeCount; ++b)
            total += jobs.lists[b].size();
        out.entries.clear();
        out.entries.reserve(total);
        out.offsets.resize_uninitialized(size_t(jobs.nodeCount + 1));
        for (int32_t b = 0; b < jobs.rangeCount; ++b)
        {
            const int32_t base = int32_t(out.entries.size());
            const BlockRange& range = jobs.ranges[b];
            for (int64_t i = range.startIndex; i < range.startIndex + range.rangeSize; ++i)
                out.offsets[i] = jobs.offsets[i] + base;
            for (int32_t e : jobs.lists[b])
                out.entries.push_back(e);
        }
        out.offsets[jobs.nodeCount] = int32_t(out.entries.size());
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
    const int64_t c = (int64_t(nodeCount) * probeCount + 1999) / 2000;
    const int32_t blockSize = std::max<int32_t>(1, int32_t(nodeCount / std::max<int64_t>(c, 1)));
    jobs->rangeCount =
        ConfigureBlockRanges(jobs->ranges, nodeCount, CalculateJobCountWithMinIndicesPerJob(nodeCount, blockSize, workerCount));
    for (int32_t b = 0; b < jobs->rangeCount; ++b)
    {
        jobs->lists[b].set_memory_label(kMemDynamicArray);
        jobs->lists[b].reserve(size_t(jobs->ranges[b].rangeSize) * 2);
    }
    if (GetJobQueue() == nullptr)
    {
        for (int32_t b = 0; b < jobs->rangeCount; ++b)
            RendererProbeListJob(jobs, unsigned(b));
        RendererProbeListCombine(jobs);
        return;
    }
    const int32_t rangeCount = jobs->rangeCount;
    ScheduleJobForEach(fence, &RendererProbeListJob, jobs, rangeCount, &RendererProbeListCombine);
}
