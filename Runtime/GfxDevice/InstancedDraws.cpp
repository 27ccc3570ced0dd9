/*
 * Splits instanced draws into batches and moves the data of a batch through constant buffers.
 * DrawInstancedBatches runs the cycle: allocate sized blocks, schedule the fill, upload behind the
 * fence, draw, and after the last batch give the buffers back their declared sizes. One
 * InstancingBatchBuffers carries sizes, ids and blocks through these steps; its arrays run
 * parallel, one entry per buffer of the layout. CutInstanceRuns stands apart from that loop and
 * works on keys alone.
 */
#include "Runtime/GfxDevice/InstancedDraws.h"

#include <algorithm>
#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/InstancingFill.h"
#include "Runtime/Shaders/Material.h"

// Walks the keys once and closes a run where the key or sub-mesh changes or the batch is full.
// With at most 4 instances and keys A A A B B B, the runs are 0 to 2 at offset 0, 3 alone at
// offset 3, and 4 to 5 at offset 0 of a new batch.
void CutInstanceRuns(const InstanceRunKey* keys, int32_t count, uint32_t maxInstances, dynamic_array<InstanceRun>& runs)
{
    runs.clear();
    if (count <= 0)
        return;
    InstanceRun run;
    run.needsSetup = 1;
    for (int32_t i = 1; i < count; ++i)
    {
        // Counts what the batch holds before instance i, including earlier runs that share it.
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
        // A run cut only because the batch was full keeps the draw state of the run before it, so
        // it asks for no setup.
        next.needsSetup = !sameKey || !sameSubMesh ? 1 : 0;
        run = next;
    }
    run.instanceCount = count - run.firstInstance;
    runs.push_back(run);
}

uint32_t SizeInstancingBatch(const InstancingLayout& layout, uint32_t n, uint32_t capsFlags, uint64_t* keys, int32_t* used)
{
    uint32_t c = n;
    // With a maximum of 50, 20 instances are sized as 32, and 33 as 50 rather than 64.
    if (layout.flexibleArraySize && (capsFlags & kInstancingRoundBatchCount) != 0)
        c = std::min(layout.maxInstances, (n + 31) / 32 * 32);
    for (size_t i = 0; i < layout.bufferKeys.size(); ++i)
    {
        keys[i] = layout.bufferKeys[i];
        // The largest property stands for the whole buffer: the end of its last element is taken
        // as the bytes used.
        const InstancedProperty& p = layout.properties[size_t(layout.largestPropertyOfBuffer[i])];
        const uint32_t value = p.Size();
        // The last element counts without its trailing padding: 3 instances at stride 80, offset
        // 16 and size 64 use 2 * 80 + 16 + 64 = 240 bytes.
        used[i] = int32_t((n == 0 ? 0 : (n - 1) * p.stride) + p.offset + value);
        if (!layout.flexibleArraySize)
            continue;
        uint64_t size;
        if ((capsFlags & kInstancingExactBufferSize) != 0)
            size = uint64_t(used[i]);
        else
            size = (uint64_t((c == 0 ? 0 : (c - 1) * p.stride) + p.offset + value) + 2047) / 2048 * 2048;
        // A key holds the size in its high 32 bits and the buffer id in its low 32; only the size
        // changes.
        keys[i] = (size << 32) | (keys[i] & 0xFFFFFFFFu);
    }
    return c;
}

InstancingBatchBuffers::InstancingBatchBuffers(const InstancingLayout& layout)
{
    const size_t n = layout.bufferKeys.size();
    keys.resize_initialized(n, 0);
    used.resize_initialized(n, 0);
    sizes.resize_initialized(n, 0);
    blocks.resize_initialized(n, nullptr);
    for (size_t b = 0; b < n; ++b)
        ids.push_back(uint32_t(layout.bufferKeys[b] & 0xFFFFFFFFu));
}

void AllocateInstancingBuffers(const InstancingLayout& layout, GfxDevice& device, InstancingBatchBuffers& buffers, uint32_t n)
{
    const uint32_t sizedFor = SizeInstancingBatch(layout, n, GetInstancingCapsFlags(), buffers.keys.data(), buffers.used.data());
    const int32_t count = int32_t(buffers.ids.size());
    for (int32_t b = 0; b < count; ++b)
        buffers.sizes[b] = int32_t(buffers.keys[b] >> 32);
    if (layout.flexibleArraySize)
        device.ResizeConstantBuffers(buffers.ids.data(), buffers.sizes.data(), count, sizedFor);
    // Devices that key buffers by size and id find the program's buffer only
    // under its declared size, so each block is that size, not the bytes the
    // batch uses; a block never gets smaller than what the fill writes.
    for (int32_t b = 0; b < count; ++b)
        buffers.sizes[b] = std::max(buffers.sizes[b], buffers.used[b]);
    device.BeginConstantBufferWrites(buffers.blocks.data(), buffers.sizes.data(), count);
    // The instances past the batch are never read; zeros keep uploads the same.
    for (int32_t b = 0; b < count; ++b)
        if (buffers.blocks[b] != nullptr)
            std::memset(static_cast<uint8_t*>(buffers.blocks[b]) + buffers.used[b], 0, size_t(buffers.sizes[b] - buffers.used[b]));
}

void UploadInstancingBuffers(GfxDevice& device, InstancingBatchBuffers& buffers, JobFence& fence)
{
    device.EndConstantBufferWrites(&fence, buffers.blocks.data(), buffers.ids.data(), buffers.sizes.data(), int32_t(buffers.ids.size()));
}

// Reads the declared sizes from the layout, since the batch's own keys were overwritten with new
// sizes.
void RestoreInstancingBufferSizes(const InstancingLayout& layout, GfxDevice& device, InstancingBatchBuffers& buffers)
{
    if (!layout.flexibleArraySize)
        return;
    for (size_t b = 0; b < buffers.ids.size(); ++b)
        buffers.sizes[b] = int32_t(layout.bufferKeys[b] >> 32);
    device.ResizeConstantBuffers(buffers.ids.data(), buffers.sizes.data(), int32_t(buffers.ids.size()), 0);
}

void DrawInstancedBatches(const InstancingLayout& layout, uint32_t count, InstancedFillScheduleFunc* scheduleFill,
                          InstancedBatchDrawFunc* drawBatch, void* userData)
{
    GfxDevice& device = GetGfxDevice();
    device.SetFlipWinding(false);
    // A zero maximum would never advance the loop below.
    if (layout.maxInstances == 0)
        return;
    InstancingBatchBuffers buffers(layout);
    for (uint32_t sum = 0; sum < count; sum += layout.maxInstances)
    {
        const uint32_t batch = std::min(count - sum, layout.maxInstances);
        AllocateInstancingBuffers(layout, device, buffers, batch);
        // Each batch has its own fence, and the upload takes it before the draw, so the draw
        // follows its finished fill.
        JobFence fence;
        scheduleFill(sum, batch, fence, reinterpret_cast<uint8_t* const*>(buffers.blocks.data()), layout, userData);
        UploadInstancingBuffers(device, buffers, fence);
        drawBatch(sum, batch, device, userData);
    }
    // Runs once after the loop, as each batch resizes the buffers for itself.
    RestoreInstancingBufferSizes(layout, device, buffers);
}

bool FillInstancingBuffersWithDefaults(const InstancingLayout& layout)
{
    if (!layout.flexibleArraySize)
        return false;
    GfxDevice& device = GetGfxDevice();
    InstancingBatchBuffers buffers(layout);
    // Sized for the layout's maximum although one instance is filled. The buffers keep that size
    // on return, as nothing here restores it.
    AllocateInstancingBuffers(layout, device, buffers, layout.maxInstances);
    InstancingDrawValues defaults;
    // No coefficients given: their groups are not written as blocks.
    defaults.groupExclusionMask |= 0x10u | 0x80u;
    FillInstancesFromArrays(layout, reinterpret_cast<uint8_t* const*>(buffers.blocks.data()), 0, 1,
                            layout.sharedMaterial != nullptr ? &layout.sharedMaterial->properties : nullptr, defaults);
    // The fill above ran on this thread, so the upload gets a fence with no job behind it.
    JobFence none;
    UploadInstancingBuffers(device, buffers, none);
    return true;
}
