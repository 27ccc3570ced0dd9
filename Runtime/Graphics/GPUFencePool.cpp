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
    s_HasPassed.store(hooks.hasPassed != nullptr ? hooks.hasPassed : &AlwaysPassed);
    s_ReleaseDeviceFence.store(hooks.release != nullptr ? hooks.release : &ReleaseNothing);
}

void GPUFence::Release()
{
    if (referenceCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    s_ReleaseDeviceFence.load()(deviceFence);
    deviceFence = nullptr;
    if (pool != nullptr)
        pool->PushFree(this);
    else
    {
        // Its pool went first: the last holder frees it.
        this->~GPUFence();
        FreeWithLabel(this, kMemGfxDevice);
    }
}

GPUFence* GPUFencePool::NewNode()
{
    void* memory = AllocateWithLabel(sizeof(GPUFence), kMemGfxDevice, 16);
    GPUFence* fence = new (memory) GPUFence();
    fence->pool = this;
    GPUFence* head = m_Made.load(std::memory_order_relaxed);
    do
        fence->nextMade = head;
    while (!m_Made.compare_exchange_weak(head, fence, std::memory_order_release, std::memory_order_relaxed));
    return fence;
}

GPUFencePool::GPUFencePool()
    : m_Free(CreateAtomicStack())
{
    m_Pending[0] = CreateAtomicStack();
    m_Pending[1] = CreateAtomicStack();
    for (uint32_t i = 0; i < kInitialFences; ++i)
    {
        m_Free->Push(&NewNode()->link);
        m_Allocated.fetch_add(1, std::memory_order_relaxed);
    }
}

GPUFencePool::~GPUFencePool()
{
    // No node returns here any more: a fence still held elsewhere (a
    // command buffer's) is freed by its last holder.
    for (GPUFence* fence = m_Made.load(std::memory_order_acquire); fence != nullptr; fence = fence->nextMade)
        fence->pool = nullptr;
    // A pending fence loses the pool's reference: one nobody else holds is
    // freed with the pool.
    for (AtomicStack* pending : m_Pending)
    {
        while (AtomicNode* node = pending->Pop())
            FromNode(node)->Release();
        DestroyAtomicStack(pending);
    }
    while (AtomicNode* node = m_Free->Pop())
    {
        GPUFence* fence = FromNode(node);
        fence->~GPUFence();
        FreeWithLabel(fence, kMemGfxDevice);
    }
    DestroyAtomicStack(m_Free);
}

GPUFence* GPUFencePool::TakeNode()
{
    if (AtomicNode* node = m_Free->Pop())
        return FromNode(node);
    // The pool grows without limit: a fence in flight is never waited for.
    m_Allocated.fetch_add(1, std::memory_order_relaxed);
    return NewNode();
}

GPUFence* GPUFencePool::Acquire()
{
    GPUFence* fence = TakeNode();
    fence->referenceCount.fetch_add(1, std::memory_order_relaxed);
    m_Pending[m_Current]->Push(&fence->link);
    return fence;
}

void GPUFencePool::PushFree(GPUFence* fence) { m_Free->Push(&fence->link); }

void GPUFencePool::ProcessPending()
{
    const int32_t other = m_Current ^ 1;
    bool (*hasPassed)(void*) = s_HasPassed.load();
    while (AtomicNode* node = m_Pending[m_Current]->Pop())
    {
        GPUFence* fence = FromNode(node);
        if (hasPassed(fence->deviceFence))
        {
            fence->generation.fetch_add(1, std::memory_order_relaxed);
            fence->Release();
        }
        else
            m_Pending[other]->Push(node);
    }
    m_Current = other;
}

uint32_t GPUFencePool::CountFree() { return m_Free->CountWhileIdle(); }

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
