#pragma once

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/PointerRegistry.h"
#include "Runtime/Allocator/AllocatorSpinLock.h"

// The plain system-heap allocator: the memory manager's bootstrap allocator
// and the allocator of label "NewDelete". It keeps no statistics. Requests up
// to the system heap's own alignment take malloc and realloc. It records
// its own blocks, because the system heap cannot tell whether a pointer it
// never handed out is one of its blocks: the ownership search asks every
// allocator about pointers of the others.
class IphoneNewLabelAllocator : public BaseAllocator
{
public:
    explicit IphoneNewLabelAllocator(const char* name);
    ~IphoneNewLabelAllocator() override;

    void* Allocate(size_t size, size_t alignment) override;
    // A pointer that is not one of its blocks is refused (null, the block left
    // alone): neither its size nor its start is known.
    void* Reallocate(void* p, size_t size, size_t alignment) override;
    void Deallocate(void* p) override;
    bool TryDeallocate(void* p) override;
    bool Contains(const void* p) const override;
    size_t GetPtrSize(const void* p) const override;

private:
    void* Record(void* p);

    // The record is split by address into parts with a lock each, so that
    // threads allocating at once rarely wait for one another.
    static constexpr int kPartCount = 16;
    struct Part
    {
        AllocatorSpinLock lock;
        PointerRegistry blocks;
    };
    static size_t PartOf(const void* p)
    {
        return static_cast<size_t>((reinterpret_cast<uintptr_t>(p) >> 4) * 0x9E3779B97F4A7C15ull >> 60);
    }

    mutable Part m_Parts[kPartCount];
};
