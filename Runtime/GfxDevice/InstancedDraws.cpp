#include "Runtime/GfxDevice/InstancedDraws.h"

#include <algorithm>

void CutInstanceRuns(const InstanceRunKey* keys, int32_t count, uint32_t maxInstances, dynamic_array<InstanceRun>& runs)
{
    runs.clear();
    if (count <= 0)
        return;
    InstanceRun run;
    run.needsSetup = 1;
    for (int32_t i = 1; i < count; ++i)
    {
        const bool full = uint32_t(run.offset + i - run.firstInstance) == maxInstances;
        const bool sameKey = keys[i].batchingKey == keys[run.firstInstance].batchingKey;
        const bool sameSubMesh = keys[i].subMesh == keys[run.firstInstance].subMesh;
        if (sameKey && sameSubMesh && !full)
            continue;
        run.instanceCount = i - run.firstInstance;
        runs.push_back(run);
        InstanceRun next;
        next.firstInstance = i;
        next.offset = full ? 0 : run.offset + run.instanceCount;
        next.needsSetup = !sameKey || !sameSubMesh ? 1 : 0;
        run = next;
    }
    run.instanceCount = count - run.firstInstance;
    runs.push_back(run);
}

uint32_t SizeInstancingBatch(const InstancingLayout& layout, uint32_t n, uint32_t capsFlags, uint64_t* keys, int32_t* used)
{
    uint32_t c = n;
    if (layout.flexibleArraySize && (capsFlags & kInstancingRoundBatchCount) != 0)
        c = std::min(layout.maxInstances, (n + 31) / 32 * 32);
    for (size_t i = 0; i < layout.bufferKeys.size(); ++i)
    {
        keys[i] = layout.bufferKeys[i];
        const InstancedProperty& p = layout.properties[size_t(layout.largestPropertyOfBuffer[i])];
        const uint32_t value = p.Size();
        used[i] = int32_t((n == 0 ? 0 : (n - 1) * p.stride) + p.offset + value);
        if (!layout.flexibleArraySize)
            continue;
        uint64_t size;
        if ((capsFlags & kInstancingExactBufferSize) != 0)
            size = uint64_t(used[i]);
        else
            size = (uint64_t((c == 0 ? 0 : (c - 1) * p.stride) + p.offset + value) + 2047) / 2048 * 2048;
        keys[i] = (size << 32) | (keys[i] & 0xFFFFFFFFu);
    }
    return c;
}
