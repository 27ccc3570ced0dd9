#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/Threads/ReadWriteLock.h"

// The interface of every allocator. Subclasses keep the statistics through
// RegisterAllocation / RegisterDeallocation, which take the statistics lock.
class BaseAllocator
{
public:
    explicit BaseAllocator(const char* name);
    virtual ~BaseAllocator();

    virtual void* Allocate(size_t size, size_t alignment) = 0;
    virtual void* Reallocate(void* p, size_t size, size_t alignment) = 0;
    virtual void Deallocate(void* p) = 0;
    // Frees the block when it is this allocator's own and says whether it was.
    virtual bool TryDeallocate(void* p);
    virtual bool Contains(const void* p) const = 0;
    virtual size_t GetPtrSize(const void* p) const = 0;
    virtual bool IsActive() const { return true; }
    virtual bool CheckIntegrity() { return true; }

    virtual size_t GetAllocatedBytes() const { return m_AllocatedBytes; }
    virtual size_t GetReservedBytes() const { return m_ReservedBytes; }
    virtual size_t GetPeakAllocatedBytes() const { return m_PeakAllocatedBytes; }
    virtual size_t GetOverheadBytes() const { return m_OverheadBytes; }
    virtual int GetAllocationCount() const { return m_AllocationCount; }

    virtual void BeginLogging() {}
    virtual void EndLogging() {}

    virtual void ThreadInitialize(BaseAllocator* /*threadAllocator*/) {}
    virtual void ThreadCleanup() {}
    virtual void FrameMaintenance(bool /*cleanup*/) {}

    virtual size_t GetHeaderQuery() const { return 0; }
    virtual bool GetDefaultQuery() const { return true; }

    const char* GetName() const { return m_Name; }
    int32_t GetAllocatorIdentifier() const { return m_AllocatorIdentifier; }

    // Allocator objects made with plain new go back under "NewDelete".
    static void operator delete(void* p);

protected:
    void RegisterAllocation(size_t size, size_t overhead);
    void RegisterDeallocation(size_t size, size_t overhead);
    void AddReservedBytes(int64_t delta);
    void AddOverheadBytes(int64_t delta);

    void LockStatistics() const;
    void UnlockStatistics() const;

private:
    const char* m_Name;
    int32_t m_AllocatorIdentifier;
    // Only taken in its exclusive form.
    mutable ReadWriteSpinLock m_StatisticsLock;
    int32_t m_AllocationCount;
    size_t m_AllocatedBytes;
    size_t m_ReservedBytes;
    size_t m_PeakAllocatedBytes;
    size_t m_OverheadBytes;
};
