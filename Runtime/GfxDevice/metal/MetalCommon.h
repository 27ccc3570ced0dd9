#pragma once

// What every part of the Metal device shares: the frame fence and the strong
// references to platform objects.

#include <atomic>
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceObjects.h"

namespace mtl
{
    class Object;
}

namespace metal
{
    // The frame being recorded; starts at 1 and rises at every frame begin.
    extern std::atomic<int32_t> currentFrameIndex;
    // The frame index captured by the last frame whose command buffer
    // completed; written on the GPU's completion thread.
    extern std::atomic<int32_t> completedFrameIndex;

    inline int32_t CurrentFrame() { return currentFrameIndex.load(std::memory_order_relaxed); }
    inline int32_t CompletedFrame() { return completedFrameIndex.load(std::memory_order_acquire); }

    // Holds a strong reference: retains what it stores, releases what it replaces.
    template<typename T>
    void Assign(T*& slot, T* value);
    template<typename T>
    void Release(T*& slot);
}

#include "Platform/Metal/MetalObjects.h"

namespace metal
{
    template<typename T>
    void Assign(T*& slot, T* value)
    {
        if (value != nullptr)
            value->retain();
        if (slot != nullptr)
            slot->release();
        slot = value;
    }

    template<typename T>
    void Release(T*& slot)
    {
        if (slot != nullptr)
            slot->release();
        slot = nullptr;
    }
}
