#include "Runtime/GfxDevice/GpuRecordingPool.h"

#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/Threads/AtomicStack.h"

namespace
{
    std::atomic<GpuRecordingPool*> s_Pool{nullptr};

    GpuRecordingEntry* FromNode(AtomicNode* node) { return reinterpret_cast<GpuRecordingEntry*>(node); }
}

void GpuRecordingEntry::Release()
{
    if (referenceCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    // Without a device (it went first) its objects went with it.
    if (GfxDevice* device = GetRealGfxDevicePtr())
        device->ReleaseGpuRecording(deviceObject);
    deviceObject = nullptr;
    if (pool != nullptr)
        pool->PushFree(this);
    else
    {
        // Its pool went first: the last holder frees it.
        this->~GpuRecordingEntry();
        FreeWithLabel(this, kMemGfxDevice);
    }
}

GpuRecordingPool::GpuRecordingPool()
    : m_Free(CreateAtomicStack()), m_Pending(CreateAtomicStack())
{
}

GpuRecordingPool::~GpuRecordingPool()
{
    // No entry returns here any more: one still held elsewhere is freed by
    // its last holder.
    for (GpuRecordingEntry* entry = m_Made.load(std::memory_order_acquire); entry != nullptr; entry = entry->nextMade)
        entry->pool = nullptr;
    // A pending entry loses the pool's reference: one nobody else holds is
    // freed with the pool.
    while (AtomicNode* node = m_Pending->Pop())
        FromNode(node)->Release();
    DestroyAtomicStack(m_Pending);
    while (AtomicNode* node = m_Free->Pop())
    {
        GpuRecordingEntry* entry = FromNode(node);
        entry->~GpuRecordingEntry();
        FreeWithLabel(entry, kMemGfxDevice);
    }
    DestroyAtomicStack(m_Free);
}

GpuRecordingEntry* GpuRecordingPool::TakeEntry()
{
    if (AtomicNode* node = m_Free->Pop())
        return FromNode(node);
    void* memory = AllocateWithLabel(sizeof(GpuRecordingEntry), kMemGfxDevice, alignof(GpuRecordingEntry));
    GpuRecordingEntry* entry = new (memory) GpuRecordingEntry();
    entry->pool = this;
    GpuRecordingEntry* head = m_Made.load(std::memory_order_relaxed);
    do
        entry->nextMade = head;
    while (!m_Made.compare_exchange_weak(head, entry, std::memory_order_release, std::memory_order_relaxed));
    m_Allocated.fetch_add(1, std::memory_order_relaxed);
    return entry;
}

GpuRecordingEntry* GpuRecordingPool::Acquire(GpuRecordedObject* deviceObject)
{
    GpuRecordingEntry* entry = TakeEntry();
    entry->deviceObject = deviceObject;
    entry->inFlightCount.store(1, std::memory_order_relaxed);
    entry->AddReference();
    m_Pending->Push(&entry->link);
    return entry;
}

void GpuRecordingPool::RetireFinished(GfxDevice& device)
{
    // The pending entries as they stand; entries added meanwhile wait for
    // the next frame.
    AtomicNode* node = m_Pending->PopAll();
    while (node != nullptr)
    {
        AtomicNode* next = node->Next();
        GpuRecordingEntry* entry = FromNode(node);
        if (device.IsGpuRecordingComplete(entry->deviceObject))
        {
            entry->inFlightCount.store(0, std::memory_order_relaxed);
            entry->Release();
        }
        else
            m_Pending->Push(node);
        node = next;
    }
}

void GpuRecordingPool::PushFree(GpuRecordingEntry* entry) { m_Free->Push(&entry->link); }

uint32_t GpuRecordingPool::CountFree() { return m_Free->CountWhileIdle(); }

uint32_t GpuRecordingPool::CountPending() { return m_Pending->CountWhileIdle(); }

void CreateGpuRecordingPool()
{
    if (s_Pool.load() != nullptr)
        return;
    void* memory = AllocateWithLabel(sizeof(GpuRecordingPool), kMemGfxDevice, alignof(GpuRecordingPool));
    s_Pool.store(new (memory) GpuRecordingPool());
}

void DestroyGpuRecordingPool()
{
    GpuRecordingPool* pool = s_Pool.exchange(nullptr);
    if (pool == nullptr)
        return;
    pool->~GpuRecordingPool();
    FreeWithLabel(pool, kMemGfxDevice);
}

GpuRecordingPool* GetGpuRecordingPool() { return s_Pool.load(); }
