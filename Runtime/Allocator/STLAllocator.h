#pragma once
// Standard-library allocators that carry an engine memory label.
#include <cstddef>

#include "Runtime/Allocator/MemoryManager.h"

// Standard-library allocator with a fixed label and alignment, for engine
// containers built on the standard library.
template<class T, MemLabelIdentifier Label = kMemSTLId, int Alignment = 16>
class stl_allocator
{
public:
    using value_type = T;
    using size_type = size_t;
    using difference_type = ptrdiff_t;

    template<class U>
    struct rebind
    {
        using other = stl_allocator<U, Label, Alignment>;
    };

    stl_allocator() noexcept = default;
    template<class U>
    stl_allocator(const stl_allocator<U, Label, Alignment>&) noexcept {}

    T* allocate(size_t count)
    {
        return static_cast<T*>(AllocateWithOptions(count * sizeof(T), Alignment, MemLabelId(Label), 0));
    }
    void deallocate(T* p, size_t) noexcept { FreeWithLabel(p, MemLabelId(Label)); }

    static constexpr MemLabelId GetLabel() { return MemLabelId(Label); }

    template<class U>
    bool operator==(const stl_allocator<U, Label, Alignment>&) const noexcept { return true; }
    template<class U>
    bool operator!=(const stl_allocator<U, Label, Alignment>&) const noexcept { return false; }
};
