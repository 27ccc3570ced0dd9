#pragma once

// For every render node of a camera, the visible lights that may light it,
// most important first: node i's entries are [offset(i) & 0x7FFFFFFF,
// offset(i + 1) & 0x7FFFFFFF), and bit 31 of offset(i) says one of them is an
// off-screen light. Filled by jobs over blocks of nodes and one combine step.

#include <cstdint>

#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Utilities/DynamicArray.h"

class RenderNodeQueue;
class VisibleLightList;
struct RenderNode;
struct VisibleReflectionProbe;

struct RendererLightEntry
{
    int32_t lightIndex;
    float importance;
};

struct RendererLightLists
{
    dynamic_array<RendererLightEntry> entries{kMemTempJobAlloc};
    dynamic_array<int32_t> offsets{kMemTempJobAlloc};
};

inline constexpr int32_t kLightListOffScreenBit = int32_t(0x80000000u);

// Nothing when there are no nodes or no visible lights; otherwise the lists
// are complete when `fence` is (it is left empty when the work ran here).
void ScheduleRendererLightLists(int32_t renderingPath, const RenderNode* nodes, int32_t nodeCount, const VisibleLightList& lights,
                                RendererLightLists& output, JobFence& fence, int32_t workerCount);
// The importance a light has for a node at that position.
float ComputeRendererLightImportance(const struct VisibleLightEntry& light, const struct Vector3f& nodePosition);

// For every render node, the visible reflection probes it samples, as
// indices into the visible probes: node i's are [offset(i), offset(i + 1)).
struct RendererProbeLists
{
    dynamic_array<int32_t> entries{kMemTempJobAlloc};
    dynamic_array<int32_t> offsets{kMemTempJobAlloc};
};

// Nothing when there are no nodes or no visible probes. A node whose anchor
// names a visible probe samples that one alone; otherwise every visible probe
// whose box meets the node's probe bounds, in visible order.
void ScheduleRendererProbeLists(const RenderNode* nodes, int32_t nodeCount, const VisibleReflectionProbe* probes,
                                int32_t probeCount, RendererProbeLists& output, JobFence& fence, int32_t workerCount);
