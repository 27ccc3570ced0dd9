#pragma once

// Labelled construction and destruction for the archive and memory file
// objects.

#include <new>
#include <utility>

#include "Runtime/Allocator/MemoryManager.h"

template<class T, class... Args>
T* NewFileObject(MemLabelId label, Args&&... args)
{
    void* p = AllocateWithLabel(sizeof(T), label, alignof(T) > 16 ? alignof(T) : 16);
    return new (p) T(std::forward<Args>(args)...);
}

template<class T>
void DeleteFileObject(T* p, MemLabelId label)
{
    if (!p)
        return;
    p->~T();
    FreeWithLabel(p, label);
}
