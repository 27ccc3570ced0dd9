#include "Runtime/Camera/ReflectionProbeSelection.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
    struct Candidate
    {
        int32_t index;
        float weight;
        int32_t importance;
    };

    float Volume(const AABB& box) { return 8.0f * box.m_Extent.x * box.m_Extent.y * box.m_Extent.z; }

    bool Inside(const AABB& inner, const AABB& outer)
    {
        const Vector3f a = inner.GetMin(), b = inner.GetMax(), c = outer.GetMin(), d = outer.GetMax();
        return a.x >= c.x && a.y >= c.y && a.z >= c.z && b.x <= d.x && b.y <= d.y && b.z <= d.z;
    }

    float SquaredDistance(const Vector3f& a, const Vector3f& b) { return SqrMagnitude(a - b); }

    // Box-projected sampling needs a box that holds the whole renderer.
    void GrowSlotBox(float slot[ReflectionProbeSelection::kSlotFloats], const AABB& renderer)
    {
        const Vector3f center(slot[0], slot[1], slot[2]), extents(slot[3], slot[4], slot[5]);
        const Vector3f a = center - extents, b = center + extents;
        const Vector3f c = renderer.GetMin(), d = renderer.GetMax();
        const Vector3f lo(std::min(a.x, c.x), std::min(a.y, c.y), std::min(a.z, c.z));
        const Vector3f hi(std::max(b.x, d.x), std::max(b.y, d.y), std::max(b.z, d.z));
        const Vector3f newCenter = (lo + hi) * 0.5f, newExtents = (hi - lo) * 0.5f;
        slot[0] = newCenter.x, slot[1] = newCenter.y, slot[2] = newCenter.z;
        slot[3] = newExtents.x, slot[4] = newExtents.y, slot[5] = newExtents.z;
    }
}

void FillReflectionProbeSlot(float slot[ReflectionProbeSelection::kSlotFloats], const ReflectionProbeSampleData& probe)
{
    slot[0] = probe.box.m_Center.x;
    slot[1] = probe.box.m_Center.y;
    slot[2] = probe.box.m_Center.z;
    slot[3] = probe.box.m_Extent.x;
    slot[4] = probe.box.m_Extent.y;
    slot[5] = probe.box.m_Extent.z;
    for (int i = 0; i < 5; ++i)
        slot[6 + i] = probe.shaderData[i];
    for (int i = 0; i < 3; ++i)
        slot[11 + i] = probe.decode[i];
    slot[14] = probe.boxProjection ? 1.0f : 0.0f;
}

float ProbeBoxOverlapVolume(const AABB& renderer, const AABB& probe)
{
    const Vector3f a = renderer.GetMin(), b = renderer.GetMax(), c = probe.GetMin(), d = probe.GetMax();
    const float x = std::min(b.x, d.x) - std::max(a.x, c.x);
    const float y = std::min(b.y, d.y) - std::max(a.y, c.y);
    const float z = std::min(b.z, d.z) - std::max(a.z, c.z);
    if (x < 0.0f || y < 0.0f || z < 0.0f)
        return -1.0f;
    return std::max(x * y * z, 0.00001f);
}

float ProbeBlendWeight(int32_t importance0, const AABB& box0, int32_t importance1, const AABB& box1, const AABB& renderer,
                       int32_t usage, float weight0, float weight1)
{
    const float r = std::max(0.00001f, Volume(renderer));
    if (weight1 > 0.0f)
    {
        if (importance1 < importance0)
            return weight0 / r;
        if (importance1 == importance0)
        {
            if (Inside(box0, box1))
                return weight0 / r;
            if (!Inside(box1, box0))
                return weight0 / (weight0 + weight1);
        }
        return 1.0f - weight1 / r;
    }
    if (usage == 2)
        return std::clamp(weight0 / r, 0.0f, 1.0f);
    return 1.0f;
}

void SelectReflectionProbes(const ReflectionProbeSelection& defaults, const ReflectionProbeSampleData* probes,
                            const ReflectionProbeRendererInputs& renderer, const int32_t* candidates, int32_t count,
                            ReflectionProbeSelection& out)
{
    out = defaults;
    if (count <= 0)
        return;
    int32_t usage = renderer.usage;
    std::vector<Candidate> entries;
    entries.reserve((size_t)count);
    if (renderer.fixedProbe != -1)
    {
        entries.push_back(Candidate{renderer.fixedProbe, 1.0f, renderer.fixedImportance});
        usage = 3;
    }
    else
        for (int32_t i = 0; i < count; ++i)
        {
            const ReflectionProbeSampleData& probe = probes[candidates[i]];
            const float volume = ProbeBoxOverlapVolume(renderer.bounds, probe.box);
            if (volume > 0.0f)
                entries.push_back(Candidate{candidates[i], volume, probe.importance});
        }
    if (entries.empty())
        return;
    const Vector3f center = renderer.bounds.m_Center;
    std::sort(entries.begin(), entries.end(), [&](const Candidate& a, const Candidate& b) {
        if (a.importance != b.importance)
            return a.importance > b.importance;
        const float d = a.weight - b.weight;
        if (d * d > 0.00001f)
            return a.weight > b.weight;
        return SquaredDistance(probes[a.index].box.m_Center, center) < SquaredDistance(probes[b.index].box.m_Center, center);
    });
    const ReflectionProbeSampleData& first = probes[entries[0].index];
    FillReflectionProbeSlot(out.slots[0], first);
    const bool second = entries.size() > 1;
    if (second)
        FillReflectionProbeSlot(out.slots[1], probes[entries[1].index]);
    if (usage == 3)
        out.blend = 1.0f;
    else if (second)
        out.blend = ProbeBlendWeight(entries[0].importance, first.box, entries[1].importance, probes[entries[1].index].box,
                                     renderer.bounds, usage, entries[0].weight, entries[1].weight);
    else
        out.blend = ProbeBlendWeight(entries[0].importance, first.box, -1, AABB::zero(), renderer.bounds, usage,
                                     entries[0].weight, 0.0f);
    for (int s = 0; s < 2; ++s)
        if (out.slots[s][14] != 0.0f)
            GrowSlotBox(out.slots[s], renderer.bounds);
}
