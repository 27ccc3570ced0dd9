#pragma once

// One object in an allocation of its own under a memory label: made in
// place (the memory freed again when the constructor throws) and destroyed
// and freed under the same label.

#include <cstddef>
#include <new>
#include <utility>

#include "Runtime/Allocator/MemoryManager.h"

template<class T, class... Args>
T* NewWithLabel(MemLabelId label, size_t alignment, Args&&... args)
{
    void* memory = AllocateWithLabel(sizeof(T), label, alignment);
    try
    {
        return new (memory) T(std::forward<Args>(args)...);
    }
    catch (...)
    {
        FreeWithLabel(memory, label);
        throw;
    }
}

// Leaves the pointer null.
template<class T>
void DeleteWithLabel(T*& object, MemLabelId label)
{
    if (object == nullptr)
        return;
    object->~T();
    FreeWithLabel(object, label);
    object = nullptr;
}
