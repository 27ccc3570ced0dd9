#pragma once

// The rules that decide how a run of mesh render nodes sharing a material
// pass is drawn with few draw calls: which channels a run requests, which
// meshes may be merged by dynamic batching and how far a dynamic batch
// reaches, and the ranges of a static batch, adjacent ones merged.

#include <cstdint>

#include "Runtime/GfxDevice/GfxBufferTypes.h"
#include "Runtime/Utilities/DynamicArray.h"

inline constexpr uint32_t kDynamicBatchMaxMeshVertices = 300;
inline constexpr uint32_t kDynamicBatchMaxAttributes = 900;
inline constexpr uint32_t kDynamicBatchMaxIndices = 32000;
inline constexpr uint32_t kDynamicBatchMaxVertices = 65535;

// Among channels 3 to 11, every channel between the lowest and the highest
// requested one is requested too.
uint32_t ExtendRequestedChannels(uint32_t mask);

struct DynamicBatchMeshFacts
{
    bool hasIndexData = false;
    bool hasVertexData = false;
    uint32_t meshVertexCount = 0;
    uint32_t subMeshVertexCount = 0;
    bool subMeshNoBatch = false;
    bool meshNoBatch = false;
};
// At most 300 vertices, and vertices x requested channels at most 900.
bool PassesDynamicBatchingTest(const DynamicBatchMeshFacts& mesh, uint32_t requestedChannels);

struct DynamicBatchCandidate
{
    int32_t topology = 0;
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
};
// How many of the candidates, from the first, one dynamic batch takes: the
// summed vertices stay at most 65,535 and the summed indices (3 more per
// strip) at most 32,000.
int32_t CountDynamicBatchRun(const DynamicBatchCandidate* candidates, int32_t count);

// One static-batch sub-mesh: its own index range and its triangulated one.
struct StaticBatchSubMesh
{
    int32_t topology = 0;
    uint32_t firstIndexByte = 0;
    uint32_t indexCount = 0;
    uint32_t triangulatedFirstIndexByte = 0;
    uint32_t triangulatedIndexCount = 0;
    uint32_t baseVertex = 0;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
};
// The ranges of one static-batch draw. Without a hull or domain program
// quads draw their triangulated range, with one strips do; a triangle or
// quad range that starts where the previous one of its topology ends joins
// it.
void BuildStaticBatchRanges(const StaticBatchSubMesh* subMeshes, int32_t count, bool tessellationBound, dynamic_array<GfxDrawRange>& ranges);
