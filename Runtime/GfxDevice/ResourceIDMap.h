#pragma once

// The device's record of each texture id: a two-level table of 1024 pages of
// 1024 entries, shared by the devices that keep per-texture records. Writers
// pass one gate; readers take no lock and see a page only after it has been
// published with release order. A published page is never freed or moved.

#include <atomic>
#include <cstdint>

#include "Runtime/Threads/Semaphore.h"

class ResourceIDMap
{
public:
    static constexpr uint32_t kMaxID = 0xFFFFF;
    static constexpr uint32_t kPageSize = 1024;
    static constexpr uint32_t kPageCount = 1024;

    ResourceIDMap() = default;
    ~ResourceIDMap();
    ResourceIDMap(const ResourceIDMap&) = delete;
    ResourceIDMap& operator=(const ResourceIDMap&) = delete;

    // Stores the record of an id; null removes it. Ids above kMaxID are
    // refused with an error.
    void UpdateResource(uint32_t id, void* record);
    // The record of an id, or null.
    void* GetResource(uint32_t id) const;

private:
    typedef std::atomic<void*> Page[kPageSize];
    std::atomic<Page*> m_Pages[kPageCount] = {};
    std::atomic<int32_t> m_Writers{0};
    Semaphore m_WriterGate;
};

// The process-wide table.
ResourceIDMap& GetResourceIDMap();
