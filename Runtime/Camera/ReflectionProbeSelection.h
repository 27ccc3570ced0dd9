#pragma once

// The choice of the (at most) two reflection probes that light a renderer
// and their blend, from the probes whose boxes touch it, as the per-renderer
// record its shaders read.

#include <cstdint>

#include "Runtime/Geometry/AABB.h"

// What selection reads of one probe.
struct ReflectionProbeSampleData
{
    float shaderData[5] = {0, 0, 0, 0, 0};
    float decode[3] = {0, 0, 0};
    bool boxProjection = false;
    int32_t importance = 0;
    AABB box = AABB::zero();
};

// Two slots of 15 floats and the blend weight. Slot: box centre and extents
// (box projection), the five shader-data floats, three decode values, 1.0
// with box projection.
struct ReflectionProbeSelection
{
    static constexpr int kSlotFloats = 15;
    float slots[2][kSlotFloats];
    float blend;
};
static_assert(sizeof(ReflectionProbeSelection) == 31 * sizeof(float), "31 floats");

struct ReflectionProbeRendererInputs
{
    // 0 off, 1 blend probes, 2 blend probes and the skybox, 3 simple.
    int32_t usage = 1;
    int32_t fixedProbe = -1;
    int32_t fixedImportance = 0;
    AABB bounds = AABB::zero();
};

void SelectReflectionProbes(const ReflectionProbeSelection& defaults, const ReflectionProbeSampleData* probes,
                            const ReflectionProbeRendererInputs& renderer, const int32_t* candidates, int32_t count,
                            ReflectionProbeSelection& out);
// One slot of the record from a probe.
void FillReflectionProbeSlot(float slot[ReflectionProbeSelection::kSlotFloats], const ReflectionProbeSampleData& probe);
// The volume the boxes share, at least 0.00001; -1 when they do not meet.
float ProbeBoxOverlapVolume(const AABB& renderer, const AABB& probe);
float ProbeBlendWeight(int32_t importance0, const AABB& box0, int32_t importance1, const AABB& box1, const AABB& renderer,
                       int32_t usage, float weight0, float weight1);
