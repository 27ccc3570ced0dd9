#include "Runtime/GfxDevice/GpuRecordingPool.h"

#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"

namespace
{
    std::atomic<GpuRecordingPool*> s_RecordingPool{nullptr};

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
    RecycledNodes<GpuRecordingEntry, GpuRecordingPool>::Return(this, kMemGfxDevice);
}

GpuRecordingPool::GpuRecordingPool()
    : m_Entries(kMemGfxDevice), m_Pending(CreateAtomicStack())
{
}

GpuRecordingPool::~GpuRecordingPool()
{
    // An entry still held elsewhere is freed by its last holder; a pending
    // one loses the pool's reference, and one nobody else holds is freed here.
    m_Entries.CutLoose();
    while (AtomicNode* node = m_Pending->Pop())
        FromNode(node)->Release();
    DestroyAtomicStack(m_Pending);
}

GpuRecordingEntry* GpuRecordingPool::Acquire(GpuRecordedObject* deviceObject)
{
    GpuRecordingEntry* entry = m_Entries.Take(this);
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

uint32_t GpuRecordingPool::CountPending() { return m_Pending->CountWhileIdle(); }

void CreateGpuRecordingPool()
{
    if (s_RecordingPool.load() != nullptr)
        return;
    void* memory = AllocateWithLabel(sizeof(GpuRecordingPool), kMemGfxDevice, alignof(GpuRecordingPool));
    s_RecordingPool.store(new (memory) GpuRecordingPool());
}

void DestroyGpuRecordingPool()
{
    GpuRecordingPool* pool = s_RecordingPool.exchange(nullptr);
    if (pool == nullptr)
        return;
    pool->~GpuRecordingPool();
    FreeWithLabel(pool, kMemGfxDevice);
}

GpuRecordingPool* GetGpuRecordingPool() { return s_RecordingPool.load(); }
