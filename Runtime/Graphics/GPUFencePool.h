#pragma once

// Fences taken before command buffers run at camera events, recycled through
// one pool that lives as long as the graphics device. A fence handed out sits
// on a pending stack until the device reports it passed (its generation then
// grows by one) and goes back to the free stack when its last reference goes.
// The stacks are lock-free: nodes are acquired on the main thread and may be
// released from the render thread after a recorded fence command ran.

#include <atomic>
#include <cstdint>

#include "Runtime/Threads/RecycledNodes.h"

class GPUFencePool;

struct alignas(16) GPUFence
{
    // First, so that a node of the pool's stacks is the fence itself.
    AtomicNode link;
    void* deviceFence = nullptr;
    std::atomic<int32_t> referenceCount{0};
    std::atomic<int32_t> generation{1};
    // The pool the node returns to; null once the pool has gone.
    GPUFencePool* pool = nullptr;
    // Every node the pool made, so that its end can reach the ones still held.
    GPUFence* nextMade = nullptr;

    // Drops one reference; the last one frees the device fence and returns
    // the node to the pool's free stack.
    void Release();
};

// The device's side of a fence. This system's devices signal nothing and
// every fence counts as passed, which is what the defaults answer; a device
// (or a test) that knows better installs its own.
struct GPUFenceDeviceHooks
{
    bool (*hasPassed)(void* deviceFence) = nullptr;
    void (*release)(void* deviceFence) = nullptr;
};
void SetGPUFenceDeviceHooks(const GPUFenceDeviceHooks& hooks);

class GPUFencePool
{
public:
    GPUFencePool();
    ~GPUFencePool();
    GPUFencePool(const GPUFencePool&) = delete;
    GPUFencePool& operator=(const GPUFencePool&) = delete;

    // A node with one more reference, pushed onto the current pending stack.
    GPUFence* Acquire();
    // Moves the passed fences out of the pending stacks (releasing the
    // pool's reference); the others wait on the other stack. Only the
    // thread at the device's frame boundary calls it.
    void ProcessPending();

    void PushFree(GPUFence* fence) { m_Fences.PutBack(fence); }
    // For inspection: nodes on the free stack and nodes ever allocated.
    uint32_t CountFree() { return m_Fences.CountFree(); }
    uint32_t GetAllocatedCount() const { return m_Fences.GetAllocatedCount(); }

private:
    RecycledNodes<GPUFence, GPUFencePool> m_Fences;
    AtomicStack* m_Pending[2];
    int32_t m_Current = 0;
};

// One per process, made and destroyed with the graphics device.
void CreateGPUFencePool();
void DestroyGPUFencePool();
// Null when no device made one.
GPUFencePool* GetGPUFencePool();
