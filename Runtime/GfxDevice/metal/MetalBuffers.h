#pragma once

// The GPU buffers of the Metal device. Each owns a scratch pool of its own
// and, when the CPU writes while the GPU may still read, moves to a fresh
// range of it (renaming) with the old contents copied over. Buffers the GPU
// writes remember the command buffer that wrote them; CPU reads wait for it.
// Compute buffers carry a 4-byte hidden counter before their data and are
// found by id through the compute-buffer map.

#include <cstdint>
#include <string>

#include "Runtime/GfxDevice/GfxBufferTypes.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/GfxDevice/metal/MetalCommon.h"
#include "Runtime/GfxDevice/metal/MetalBufferRecord.h"
#include "Runtime/GfxDevice/metal/MetalScratchBuffer.h"

namespace mtl
{
    class CommandBuffer;
}

inline constexpr uint32_t kMetalComputeBufferTargets = 0x1F0;
inline constexpr uint32_t kMetalCounterBufferTargets = 0x40 | 0x80;

struct BufferMetal : MetalBufferRecord
{
    GfxBufferDesc desc;
    MetalScratchRef storage;
    MetalScratchBuffer* scratch = nullptr;
    int64_t writeOffset = -1;
    int64_t writeSize = -1;
    core::string name;
    bool renames = false;
    bool ownsStorage = true;
    uint64_t dataOffset = 0;
    bool pendingGpuWrite = false;

    bool IsCompute() const { return (desc.target & kMetalComputeBufferTargets) != 0; }

    ~BufferMetal();
    // Storage for the buffer, with the data when given.
    void Initialize(const void* data, bool external);
    // The write pointer at the offset; a range the GPU may still read is
    // renamed first.
    uint8_t* BeginWrite(uint64_t offset, uint64_t size);
    void EndWrite() { storage.frameIndex = metal::CurrentFrame(); writeOffset = writeSize = -1; }
    void ReleaseStorage();
    // The storage becomes that range of a scratch buffer (held strongly).
    void TakeRange(const MetalScratchRef& range);
    void ApplyLabel();
    // A GPU write into the buffer is recorded in the current command buffer.
    void MarkGpuWrite(mtl::CommandBuffer* current);
    // The record the draws and bindings read follows the storage.
    void SyncRecord()
    {
        buffer = storage.buffer;
        scratchOffset = storage.offset;
        baseOffset = (uint32_t)dataOffset;
    }
};

inline BufferMetal* AsBufferMetal(GfxBuffer* buffer)
{
    return reinterpret_cast<BufferMetal*>(buffer);
}

namespace metal
{
    // Waits for a command buffer that wrote the buffer: commits it first when
    // it is still being recorded (ending the render pass in progress).
    void WaitForGpuWrite(BufferMetal& buffer, mtl::CommandBuffer* writer);
    // Waits for the buffer's GPU writer and forgets it; the CPU may read then.
    void WaitForGpuWriter(BufferMetal& buffer);
    // The compute buffer of an id, or null.
    BufferMetal* FindComputeBuffer(uint32_t bufferId);
    // The device's teardown: the map goes with it, the buffers may stay.
    void ForgetComputeBuffers();
    // Vertex and index uploads counted this frame.
    struct BufferUploadStats
    {
        uint64_t vertexBytes = 0, indexBytes = 0;
        uint32_t vertexUploads = 0, indexUploads = 0;
    };
    BufferUploadStats& GetBufferUploadStats();
}
