#pragma once
// Objects of the GI runtime made and freed with the "GI" label.
#include <new>
#include <utility>

#include "Runtime/Allocator/MemoryManager.h"

template<class T, class... Args>
T* NewGIObject(Args&&... args)
{
    void* memory = AllocateWithLabel(sizeof(T), kMemGI, alignof(T) < kDefaultMemoryAlignment ? kDefaultMemoryAlignment : alignof(T));
    return new (memory) T(std::forward<Args>(args)...);
}

template<class T>
void DeleteGIObject(T* object)
{
    if (object == nullptr)
        return;
    object->~T();
    FreeWithLabel(object, kMemGI);
}
