/*
 * Hands out pages from a fixed table indexed by an atomic counter, and gives linear users pages to
 * carve. AllocatePage claims its index before it allocates, so two threads never write the same
 * slot; ReleasePages frees the claimed slots and restarts the count. A linear user keeps a raw
 * pointer to its page, so after ReleasePages it needs a Reset before it allocates again.
 */
#include "Runtime/Allocator/PageAllocator.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringFormat.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>

PageAllocator::PageAllocator(const char* name, MemLabelId label)
    : m_Label(label), m_Name(name), m_Pages(), m_PageCount(0)
{
}

PageAllocator::~PageAllocator()
{
    ReleasePages();
}

void* PageAllocator::AllocatePage(size_t size)
{
    const int32_t index = m_PageCount.fetch_add(1, std::memory_order_relaxed);
    if (index < kMaxPages)
    {
        void* page = AllocateWithOptions(size, 64, m_Label, 0);
        m_Pages[index] = page;
        return page;
    }
    // The enforced limit is the page count; 8192 pages of the default 32768 bytes make the
    // 268435456 named here.
    core::string limit = FormatBytes(kMaxAllowedMemory);
    core::string message = FormatString("%s Page Allocator out of memory. Maximum allowed memory: %s", m_Name, limit.c_str());
    FatalErrorString(message);
    return nullptr;
}

void PageAllocator::ReleasePages()
{
    // The count keeps growing past the table while requests are refused.
    const int32_t count = std::min<int32_t>(m_PageCount.load(std::memory_order_relaxed), kMaxPages);
    for (int32_t i = 0; i < count; ++i)
    {
        FreeWithLabel(m_Pages[i], m_Label);
        m_Pages[i] = nullptr;
    }
    m_PageCount.store(0, std::memory_order_relaxed);
}

LinearPageAllocator::LinearPageAllocator(PageAllocator& pool)
    : m_Page(nullptr), m_Used(0), m_PageSize(0), m_Pool(&pool)
{
    Reset(kDefaultPageSize);
}

void LinearPageAllocator::Reset(int32_t pageSize)
{
    m_Used = 0;
    m_Page = m_Pool != nullptr ? static_cast<uint8_t*>(m_Pool->AllocatePage(static_cast<size_t>(pageSize))) : nullptr;
    // Without a page the size is zero too, and the next Allocate asks the pool again.
    m_PageSize = m_Page != nullptr ? pageSize : 0;
}
