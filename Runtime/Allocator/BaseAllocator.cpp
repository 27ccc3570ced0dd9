#include "Runtime/Allocator/BaseAllocator.h"

#include <algorithm>

#include "Runtime/Allocator/MemoryManager.h"

namespace
{
std::atomic<int32_t> s_NextAllocatorIdentifier{1};
}

BaseAllocator::BaseAllocator(const char* name)
    : m_Name(name)
    , m_AllocatorIdentifier(s_NextAllocatorIdentifier.fetch_add(1, std::memory_order_relaxed))
    , m_StatisticsLock()
    , m_AllocationCount(0)
    , m_AllocatedBytes(0)
    , m_ReservedBytes(0)
    , m_PeakAllocatedBytes(0)
    , m_OverheadBytes(0)
{
}

BaseAllocator::~BaseAllocator() = default;

void BaseAllocator::operator delete(void* p)
{
    FreeWithLabel(p, kMemNewDelete);
}

bool BaseAllocator::TryDeallocate(void* p)
{
    if (!Contains(p))
        return false;
    Deallocate(p);
    return true;
}

void BaseAllocator::LockStatistics() const
{
    m_StatisticsLock.WriteLock();
}

void BaseAllocator::UnlockStatistics() const
{
    m_StatisticsLock.WriteUnlock();
}

void BaseAllocator::RegisterAllocation(size_t size, size_t overhead)
{
    LockStatistics();
    m_AllocatedBytes += size;
    m_OverheadBytes += overhead;
    m_AllocationCount += 1;
    m_PeakAllocatedBytes = std::max(m_PeakAllocatedBytes, m_AllocatedBytes);
    UnlockStatistics();
}

void BaseAllocator::RegisterDeallocation(size_t size, size_t overhead)
{
    LockStatistics();
    m_AllocatedBytes -= size;
    m_OverheadBytes -= overhead;
    m_AllocationCount -= 1;
    UnlockStatistics();
}

void BaseAllocator::AddReservedBytes(int64_t delta)
{
    LockStatistics();
    m_ReservedBytes += static_cast<size_t>(delta);
    UnlockStatistics();
}

void BaseAllocator::AddOverheadBytes(int64_t delta)
{
    LockStatistics();
    m_OverheadBytes += static_cast<size_t>(delta);
    UnlockStatistics();
}
