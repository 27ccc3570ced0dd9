#pragma once

// Instanced draws cut their instances into batches that fit the layout's
// arrays; inside a batch, consecutive instances that need different draw
// state (another batching key or sub-mesh) are drawn as separate runs that
// share the batch's one buffer upload and differ in base instance.

#include <cstdint>

#include "Runtime/GfxDevice/ShaderInstancing.h"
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
