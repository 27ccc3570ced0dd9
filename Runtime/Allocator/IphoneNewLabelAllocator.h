#pragma once

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/PointerRegistry.h"
#include "Runtime/Threads/Mutex.h"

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

    mutable Mutex m_Mutex;
    PointerRegistry m_Blocks;
};
