#pragma once

// Draws a run of mesh render nodes that share a material pass with as few
// draw calls as it can: neighbours in one static batch as one draw of
// several index ranges, small meshes merged by dynamic batching into world
// space, every other node alone through its own draw callback.

#include <cstdint>

class RenderNodeQueue;
struct RenderNodeBatch;

// Summed indices (3 more per strip) one static-batch draw takes at most.
inline constexpr uint32_t kStaticBatchMaxIndices = 0x60000;
// Nodes one dynamic batch draw takes at most; longer runs draw in groups.
inline constexpr uint32_t kDynamicBatchMaxNodes = 88;
// Nodes one dynamic-batch job transforms at most, and the least vertex
// budget of a job (the indices' limit shared out among the workers).
inline constexpr uint32_t kDynamicBatchJobMaxNodes = 64;
inline constexpr uint32_t kDynamicBatchMinJobVertices = 4000;

void DrawMeshNodeRun(const RenderNodeQueue& queue, const RenderNodeBatch& batch, int32_t channels);
