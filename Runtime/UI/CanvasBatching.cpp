#include "Runtime/UI/CanvasBatching.h"

// The batch jobs come with the batcher; until then a build keeps no batches.
void BuildCanvasBatches(CanvasBatchData& data, int32_t, const CanvasElementEntry*, int32_t, int32_t,
                        const CanvasBatchOptions&)
{
    data.bounds = MinMaxAABB();
}

void WaitForCanvasBatches(CanvasBatchData&)
{
}

void ReleaseCanvasBatches(CanvasBatchData& data)
{
    data.bounds = MinMaxAABB();
}
