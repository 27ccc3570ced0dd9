#pragma once

// Scratch containers and scoped scratch blocks: memory under "TempAlloc" that
// is freed before the function that took it returns.

#include <cstddef>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/STLAllocator.h"

template<typename T>
using TempVector = std::vector<T, stl_allocator<T, kMemTempAllocId, 16> >;

// Frees the pointer with its label when it goes out of scope.
class ScopedTempAllocation
{
public:
    ScopedTempAllocation(size_t size, MemLabelId label = kMemTempAlloc, size_t alignment = 16)
        : m_Pointer(AllocateWithLabel(size, label, alignment, "", 0)), m_Label(label) {}
    ScopedTempAllocation(void* pointer, MemLabelId label) : m_Pointer(pointer), m_Label(label) {}
    ~ScopedTempAllocation()
    {
        if (m_Pointer != nullptr)
            FreeWithLabel(m_Pointer, m_Label);
    }
    ScopedTempAllocation(const ScopedTempAllocation&) = delete;
    ScopedTempAllocation& operator=(const ScopedTempAllocation&) = delete;

    void* get() const { return m_Pointer; }
    MemLabelId label() const { return m_Label; }
    // Gives up ownership.
    void* release()
    {
        void* p = m_Pointer;
        m_Pointer = nullptr;
        return p;
    }

private:
    void* m_Pointer;
    MemLabelId m_Label;
};
