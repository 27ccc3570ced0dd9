#pragma once

// An allocator for animation tests: heap blocks, with the calls and the
// blocks still held counted, so a test can show a pass allocates nothing
// and a destroy gives everything back.

#include <cstdint>
#include <cstdlib>
#include <new>

#include "Runtime/Allocator/RuntimeBaseAllocator.h"

namespace animation_test_support
{
class CountingAllocator : public RuntimeBaseAllocator
{
public:
    void* Allocate(uint64_t size, uint64_t alignment) override
    {
        ++calls;
        if (alignment < sizeof(void*))
            alignment = sizeof(void*);
        void* p = nullptr;
        if (posix_memalign(&p, (size_t)alignment, (size_t)(size == 0 ? 1 : size)) != 0)
            return nullptr;
        ++live;
        return p;
    }
    void Deallocate(void* pointer) override
    {
        ++calls;
        if (pointer == nullptr)
            return;
        --live;
        std::free(pointer);
    }

    int64_t calls = 0;
    int64_t live = 0;
};

// Count default-made records in one block of the allocator, as a builder
// would place them.
template<class T>
T* MakeIn(CountingAllocator& allocator, uint32_t count = 1)
{
    T* p = static_cast<T*>(allocator.Allocate(sizeof(T) * count, alignof(T) < 8 ? 8 : alignof(T)));
    for (uint32_t i = 0; i < count; ++i)
        new (p + i) T();
    return p;
}
} // namespace animation_test_support
