#pragma once

// What the draws and bindings of the Metal device read of a GPU buffer. The
// device's buffer objects begin with this record, so a GfxBuffer the engine
// hands to a draw is one.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

namespace mtl
{
    class Buffer;
    class CommandBuffer;
}

struct MetalBufferRecord
{
    mtl::Buffer* buffer = nullptr;
    uint32_t baseOffset = 0;
    // Where the current contents sit in a scratch allocation.
    uint32_t scratchOffset = 0;
    // Compared with the completed frame before the memory is reused.
    int32_t lastUseFrame = 0;
    // The command buffers that last wrote the buffer and its counter (held:
    // a wait may come after the command buffer was committed and let go).
    mtl::CommandBuffer* lastWriter = nullptr;
    mtl::CommandBuffer* counterWriter = nullptr;
    bool written = false;
    bool hasCounter = false;
    // Index buffers: 4 for 32-bit indices, else 16-bit.
    uint32_t indexFormat = 0;

    // Where the buffer's data begins in its Metal buffer.
    uint64_t DataStart() const { return uint64_t(scratchOffset) + baseOffset; }
};

// Reads `count` words at `offset` into the current contents, at once (no
// wait for the GPU); false when the CPU-visible bytes do not hold them all.
bool ReadMetalBufferWords(const MetalBufferRecord& buffer, uint32_t offset, uint32_t* words, int32_t count);

inline MetalBufferRecord* AsMetalBufferRecord(GfxBuffer* buffer)
{
    return reinterpret_cast<MetalBufferRecord*>(buffer);
}
