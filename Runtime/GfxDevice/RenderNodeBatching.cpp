/*
 * Decides from counts and flags alone how mesh draws are grouped; nothing here touches a device or
 * keeps state between calls. The dynamic side tests one mesh, then measures how long a run fits
 * one batch, while the static side turns sub-meshes into draw ranges in a single pass.
 */
#include "Runtime/GfxDevice/RenderNodeBatching.h"

#include <algorithm>
#include <bit>

uint32_t ExtendRequestedChannels(uint32_t mask)
{
    const uint32_t middle = mask & 0xFF8u;
    // Without this return both zero counts would be 32, and the loop below would shift by 32 or
    // more. Example: mask 0x111 has channels 4 and 8 in the middle, so it becomes 0x1F1.
    if (middle == 0)
        return mask;
    const uint32_t lowest = uint32_t(std::countr_zero(middle));
    const uint32_t highest = 31u - uint32_t(std::countl_zero(middle));
    for (uint32_t c = lowest; c <= highest; ++c)
        mask |= 1u << c;
    return mask;
}

bool PassesDynamicBatchingTest(const DynamicBatchMeshFacts& mesh, uint32_t requestedChannels)
{
    // 300 vertices pass with 3 channels (900) but not with 4 (1200). The vertex limit is tested
    // before the product, which therefore cannot overflow.
    const uint32_t channels = uint32_t(std::popcount(requestedChannels));
    return mesh.hasIndexData && mesh.hasVertexData && mesh.meshVertexCount != 0 &&
           mesh.subMeshVertexCount <= kDynamicBatchMaxMeshVertices && mesh.subMeshVertexCount * channels <= kDynamicBatchMaxAttributes &&
           !mesh.subMeshNoBatch && !mesh.meshNoBatch;
}

int32_t CountDynamicBatchRun(const DynamicBatchCandidate* candidates, int32_t count)
{
    // The sums are 64-bit so that huge counts cannot wrap past the limits. A first candidate that
    // is too large alone gives 0.
    uint64_t vertices = 0;
    uint64_t indices = 0;
    int32_t taken = 0;
    for (; taken < count; ++taken)
    {
        const DynamicBatchCandidate& c = candidates[taken];
        const uint64_t nextVertices = vertices + c.vertexCount;
        // Strips of 100 indices count 103 each, so 310 of them fit (31,930) and one more does not
        // (32,033).
        const uint64_t nextIndices = indices + c.indexCount + (c.topology == 1 ? 3 : 0);
        if (nextVertices > kDynamicBatchMaxVertices || nextIndices > kDynamicBatchMaxIndices)
            break;
        vertices = nextVertices;
        indices = nextIndices;
    }
    return taken;
}

void BuildStaticBatchRanges(const StaticBatchSubMesh* subMeshes, int32_t count, bool tessellationBound, dynamic_array<GfxDrawRange>& ranges)
{
    ranges.clear();
    for (int32_t i = 0; i < count; ++i)
    {
        const StaticBatchSubMesh& s = subMeshes[i];
        GfxDrawRange range;
        range.topology = s.topology;
        range.firstIndexByte = s.firstIndexByte;
        range.indexCount = s.indexCount;
        const bool triangulated = tessellationBound ? s.topology == 1 : s.topology == kPrimitiveQuads;
        if (triangulated)
        {
            range.topology = kPrimitiveTriangles;
            range.firstIndexByte = s.triangulatedFirstIndexByte;
            range.indexCount = s.triangulatedIndexCount;
        }
        range.baseVertex = s.baseVertex;
        range.firstVertex = s.firstVertex;
        range.vertexCount = s.vertexCount;
        if (!ranges.empty())
        {
            GfxDrawRange& previous = ranges.back();
            const bool mergeable = range.topology == kPrimitiveTriangles || range.topology == kPrimitiveQuads;
            // Strips stay separate, since joined ones would gain triangles across the seam.
            // Indices take 2 bytes: 6 of them from byte 0 end at byte 12, where the next range
            // must start.
            if (mergeable && previous.topology == range.topology && range.firstIndexByte == previous.firstIndexByte + 2 * previous.indexCount)
            {
                // The merged vertex span covers both ranges and any gap: vertices 0 to 3 and 10 to
                // 13 give first 0, count 14.
                const uint32_t first = std::min(previous.firstVertex, range.firstVertex);
                const uint32_t end = std::max(previous.firstVertex + previous.vertexCount, range.firstVertex + range.vertexCount);
                previous.indexCount += range.indexCount;
                previous.firstVertex = first;
                previous.vertexCount = end - first;
                continue;
            }
        }
        ranges.push_back(range);
    }
}
