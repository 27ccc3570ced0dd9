#pragma once

// The XR objects' memory: every one of them lives under the label "VR".

#include <new>
#include <utility>

#include "Runtime/Allocator/MemoryManager.h"

template<class T, class... Args>
T* NewXRObject(Args&&... args)
{
    void* memory = AllocateWithLabel(sizeof(T), kMemVR, alignof(T) > kDefaultMemoryAlignment ? alignof(T) : kDefaultMemoryAlignment);
    return new (memory) T(std::forward<Args>(args)...);
}

template<class T>
void DeleteXRObject(T* object)
{
    if (object == nullptr)
        return;
    object->~T();
    FreeWithLabel(object, kMemVR);
}
