#pragma once

// A page pool hands out pages to linear page users, which carve small pieces
// out of each page by advancing an offset. The pool frees all its pages at once
// when its owner is done with every user.

#include "Runtime/Allocator/MemoryLabels.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

class PageAllocator
{
public:
    static constexpr int kMaxPages = 8192;
    // What the report names as the pool's limit.
    static constexpr int64_t kMaxAllowedMemory = 268435456;

    PageAllocator(const char* name, MemLabelId label);
    ~PageAllocator();

    PageAllocator(const PageAllocator&) = delete;
    PageAllocator& operator=(const PageAllocator&) = delete;

    // Safe from several threads at once; null (and a fatal report) once the pool
    // handed out all its pages, until ReleasePages.
    void* AllocatePage(size_t size);
    // Must not run while others allocate.
    void ReleasePages();

    int GetPageCount() const { return m_PageCount.load(std::memory_order_relaxed); }
    const char* GetName() const { return m_Name; }

private:
    MemLabelId m_Label;
    const char* m_Name;
    void* m_Pages[kMaxPages];
    std::atomic<int32_t> m_PageCount;
};

class LinearPageAllocator
{
public:
    static constexpr int32_t kDefaultPageSize = 32768;

    LinearPageAllocator() : m_Page(nullptr), m_Used(0), m_PageSize(0), m_Pool(nullptr) {}
    // Takes a first page of 32 KiB.
    explicit LinearPageAllocator(PageAllocator& pool);

    // A fresh page of pageSize bytes from the pool; the old one stays with the pool.
    void Reset(int32_t pageSize);

    // n bytes from the current page, starting a new page of max(n, 32 KiB) when
    // they do not fit; null when the pool has no page left.
    void* Allocate(int32_t size)
    {
        if (m_Page == nullptr || m_Used + size > m_PageSize)
        {
            Reset(size > kDefaultPageSize ? size : kDefaultPageSize);
            if (m_Page == nullptr)
                return nullptr;
        }
        void* result = m_Page + m_Used;
        m_Used += size;
        return result;
    }

    uint8_t* GetPage() const { return m_Page; }
    int32_t GetUsed() const { return m_Used; }
    int32_t GetPageSize() const { return m_PageSize; }

private:
    uint8_t* m_Page;
    int32_t m_Used;
    int32_t m_PageSize;
    PageAllocator* m_Pool;
};
