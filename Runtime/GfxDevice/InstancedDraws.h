#pragma once

// Instanced draws cut their instances into batches that fit the layout's
// arrays; inside a batch, consecutive instances that need different draw
// state (another batching key or sub-mesh) are drawn as separate runs that
// share the batch's one buffer upload and differ in base instance.

#include <cstdint>

class GfxDevice;

#include "Runtime/GfxDevice/ShaderInstancing.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Utilities/DynamicArray.h"

struct InstanceRun
{
    int32_t firstInstance = 0;
    int32_t instanceCount = 0;
    // Where the run's first element lies in its batch; 0 opens a new batch.
    int32_t offset = 0;
    // The draw state of the run's first node must be set up first.
    uint8_t needsSetup = 0;
};

// The per-instance key and sub-mesh index that decide where runs break.
struct InstanceRunKey
{
    uint64_t batchingKey = 0;
    uint32_t subMesh = 0;
};

// Runs of count instances for batches of at most maxInstances.
void CutInstanceRuns(const InstanceRunKey* keys, int32_t count, uint32_t maxInstances, dynamic_array<InstanceRun>& runs);

// The buffer sizes of one batch of n instances: the instance count the
// buffers are sized for (flexible layouts with the rounding flag: a multiple
// of 32, at most the layout's maximum), the keys with their new size halves
// (flexible layouts only: exactly the bytes used with the exact-size flag,
// else rounded up to 2,048 bytes) and the bytes each buffer uses.
uint32_t SizeInstancingBatch(const InstancingLayout& layout, uint32_t n, uint32_t capsFlags, uint64_t* keys, int32_t* used);

// The constant-buffer blocks of one batch: the keys it was sized with, the
// bytes each buffer uses, the buffers' ids, the block sizes (the keys' sizes,
// which upload under the keys the programs declared) and the blocks to write.
struct InstancingBatchBuffers
{
    explicit InstancingBatchBuffers(const InstancingLayout& layout);
    dynamic_array<uint64_t> keys{kMemTempAlloc};
    dynamic_array<int32_t> used{kMemTempAlloc};
    dynamic_array<uint32_t> ids{kMemTempAlloc};
    dynamic_array<int32_t> sizes{kMemTempAlloc};
    dynamic_array<void*> blocks{kMemTempAlloc};
};
// Sizes the buffers for a batch of n instances (flexible layouts resize
// them on the device) and allocates one block per buffer.
void AllocateInstancingBuffers(const InstancingLayout& layout, GfxDevice& device, InstancingBatchBuffers& buffers, uint32_t n);
// Waits for the fence, then uploads and frees the blocks.
void UploadInstancingBuffers(GfxDevice& device, InstancingBatchBuffers& buffers, JobFence& fence);
// Gives flexibly sized buffers back their declared sizes.
void RestoreInstancingBufferSizes(const InstancingLayout& layout, GfxDevice& device, InstancingBatchBuffers& buffers);

// The batching loop of explicit instanced draws: count instances in batches
// of at most the layout's maximum, each filled by the job scheduleFill
// starts on the fence, uploaded, then drawn.
typedef void InstancedFillScheduleFunc(uint32_t first, uint32_t count, JobFence& fence, uint8_t* const* blocks,
                                       const InstancingLayout& layout, void* userData);
typedef void InstancedBatchDrawFunc(uint32_t first, uint32_t count, GfxDevice& device, void* userData);
void DrawInstancedBatches(const InstancingLayout& layout, uint32_t count, InstancedFillScheduleFunc* scheduleFill,
                          InstancedBatchDrawFunc* drawBatch, void* userData);

// Fills the buffers of a flexibly sized pass for one default instance, for
// drawing an instanced pass outside a batch; false for other layouts.
bool FillInstancingBuffersWithDefaults(const InstancingLayout& layout);
