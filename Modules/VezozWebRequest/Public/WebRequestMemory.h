#pragma once

// Every object of the web request module lives under the WebRequest label.

#include <new>
#include <utility>

#include "Runtime/Allocator/MemoryManager.h"

template<class T, class... Args>
T* NewWebRequestObject(Args&&... args)
{
    void* memory = AllocateWithLabel(sizeof(T), kMemWebRequest, alignof(T) > 16 ? alignof(T) : 16);
    return new (memory) T(std::forward<Args>(args)...);
}

// For classes whose most derived object starts at the pointer (single
// inheritance from the module's bases).
template<class T>
void DeleteWebRequestObject(T* object)
{
    if (object == nullptr)
        return;
    object->~T();
    FreeWithLabel(static_cast<void*>(object), kMemWebRequest);
}
