/*
 * Hands out reference-counted fence nodes and recycles them. Acquire puts a node on the current
 * pending stack with a reference owned by the pool; ProcessPending drains that stack, releases the
 * passed fences and moves the rest to the other one. The final Release frees the device fence
 * before the node goes back.
 */
#include "Runtime/Graphics/GPUFencePool.h"

#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Threads/AtomicStack.h"

namespace
{
    const uint32_t kInitialFences = 32;

    bool AlwaysPassed(void*) { return true; }
    void ReleaseNothing(void*) {}

    std::atomic<bool (*)(void*)> s_HasPassed{&AlwaysPassed};
    std::atomic<void (*)(void*)> s_ReleaseDeviceFence{&ReleaseNothing};
    std::atomic<GPUFencePool*> s_Pool{nullptr};

    GPUFence* FromNode(AtomicNode* node) { return reinterpret_cast<GPUFence*>(node); }
}

void SetGPUFenceDeviceHooks(const GPUFenceDeviceHooks& hooks)
{
    // A null member selects the default, so the stored pointers are never null and callers need no
    // check.
    s_HasPassed.store(hooks.hasPassed != nullptr ? hooks.hasPassed : &AlwaysPassed);
    s_ReleaseDeviceFence.store(hooks.release != nullptr ? hooks.release : &ReleaseNothing);
}

void GPUFence::Release()
{
    // fetch_sub returns the count before the decrement: of two holders the first reads 2 and
    // leaves, the second reads 1 and cleans up.
    if (referenceCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    s_ReleaseDeviceFence.load()(deviceFence);
    deviceFence = nullptr;
    RecycledNodes<GPUFence, GPUFencePool>::Return(this, kMemGfxDevice);
}

GPUFencePool::GPUFencePool()
    : m_Fences(kMemGfxDevice)
{
    m_Pending[0] = CreateAtomicStack();
    m_Pending[1] = CreateAtomicStack();
    for (uint32_t i = 0; i < kInitialFences; ++i)
        m_Fences.PutBack(m_Fences.Make(this));
}

GPUFencePool::~GPUFencePool()
{
    // No node returns here any more: a fence still held elsewhere (a
    // command buffer's) is freed by its last holder. A pending fence loses
    // the pool's reference: one nobody else holds is freed with the pool.
    m_Fences.CutLoose();
    for (AtomicStack* pending : m_Pending)
    {
        while (AtomicNode* node = pending->Pop())
            FromNode(node)->Release();
        DestroyAtomicStack(pending);
    }
}

GPUFence* GPUFencePool::Acquire()
{
    GPUFence* fence = m_Fences.Take(this);
    fence->referenceCount.fetch_add(1, std::memory_order_relaxed);
    m_Pending[m_Current]->Push(&fence->link);
    return fence;
}

void GPUFencePool::ProcessPending()
{
    // Waiting fences go to the other stack so that the loop ends: pushed back here, they would be
    // popped again at once.
    const int32_t other = m_Current ^ 1;
    bool (*hasPassed)(void*) = s_HasPassed.load();
    while (AtomicNode* node = m_Pending[m_Current]->Pop())
    {
        GPUFence* fence = FromNode(node);
        if (hasPassed(fence->deviceFence))
        {
            // The generation grows before the release, since the node may be reused once the
            // pool's reference is gone.
            fence->generation.fetch_add(1, std::memory_order_relaxed);
            fence->Release();
        }
        else
            m_Pending[other]->Push(node);
    }
    m_Current = other;
}

void CreateGPUFencePool()
{
    if (s_Pool.load() != nullptr)
        return;
    void* memory = AllocateWithLabel(sizeof(GPUFencePool), kMemGfxDevice, alignof(GPUFencePool));
    s_Pool.store(new (memory) GPUFencePool());
}

void DestroyGPUFencePool()
{
    GPUFencePool* pool = s_Pool.exchange(nullptr);
    if (pool == nullptr)
        return;
    pool->~GPUFencePool();
    FreeWithLabel(pool, kMemGfxDevice);
}

GPUFencePool* GetGPUFencePool() { return s_Pool.load(); }
