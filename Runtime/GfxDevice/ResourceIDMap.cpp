/*
 * Finds an id's record by splitting the id into a page number and an entry number, so id 5000
 * lives in page 4, entry 904. A lookup loads two atomics and never waits; stores go through one at
 * a time and create a page when an id in it is first written.
 */
#include "Runtime/GfxDevice/ResourceIDMap.h"

#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringFormat.h"

namespace
{
    void ReportOutOfRange(const char* operation, uint32_t id)
    {
        ErrorString(FormatString("Resource ID out of range in %s: %u (max is %u)", operation, id, ResourceIDMap::kMaxID));
    }
}

ResourceIDMap::~ResourceIDMap()
{
    for (std::atomic<Page*>& slot : m_Pages)
        if (Page* page = slot.load(std::memory_order_acquire))
            FreeWithLabel(page, kMemGfxDevice);
}

void ResourceIDMap::UpdateResource(uint32_t id, void* record)
{
    if (id > kMaxID)
    {
        ReportOutOfRange("UpdateResource", id);
        return;
    }
    // m_Writers counts the writer inside plus those waiting. A writer that finds 0 goes straight
    // in; the others sleep until one that leaves signals.
    if (m_Writers.fetch_add(1, std::memory_order_acq_rel) >= 1)
        m_WriterGate.WaitForSignal();

    std::atomic<Page*>& slot = m_Pages[id >> 10];
    Page* page = slot.load(std::memory_order_relaxed);
    if (page == nullptr)
    {
        void* memory = AllocateWithLabel(sizeof(Page), kMemGfxDevice, alignof(Page), __FILE__, __LINE__);
        page = reinterpret_cast<Page*>(memory);
        for (std::atomic<void*>& entry : *page)
            new (&entry) std::atomic<void*>(nullptr);
        // Published last: a reader that loads this pointer with acquire order finds the entries
        // already set to null.
        slot.store(page, std::memory_order_release);
    }
    (*page)[id & 0x3FF].store(record, std::memory_order_release);

    // A count of 2 or more before the decrement means a writer is waiting, so one is let in.
    if (m_Writers.fetch_sub(1, std::memory_order_acq_rel) >= 2)
        m_WriterGate.Signal();
}

void* ResourceIDMap::GetResource(uint32_t id) const
{
    if (id > kMaxID)
    {
        ReportOutOfRange("GetResource", id);
        return nullptr;
    }
    const Page* page = m_Pages[id >> 10].load(std::memory_order_acquire);
    return page != nullptr ? (*page)[id & 0x3FF].load(std::memory_order_acquire) : nullptr;
}

ResourceIDMap& GetResourceIDMap()
{
    // Lives as long as the process: readers on other threads may still look
    // ids up while static objects are destroyed.
    static ResourceIDMap* s_Map = new (AllocateWithLabel(sizeof(ResourceIDMap), kMemGfxDevice, alignof(ResourceIDMap), __FILE__, __LINE__)) ResourceIDMap();
    return *s_Map;
}
