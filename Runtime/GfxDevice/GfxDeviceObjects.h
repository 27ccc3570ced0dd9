#pragma once

// A device's own objects live under the device's memory label.

#include <new>
#include <utility>

#include "Runtime/Allocator/MemoryManager.h"

template<typename T, typename... A>
T* NewGfxDeviceObject(A&&... args)
{
    void* memory = AllocateWithLabel(sizeof(T), kMemGfxDevice, alignof(T), __FILE__, __LINE__);
    return new (memory) T(std::forward<A>(args)...);
}

template<typename T>
void DeleteGfxDeviceObject(T*& object)
{
    if (object == nullptr)
        return;
    object->~T();
    FreeWithLabel(object, kMemGfxDevice);
    object = nullptr;
}
