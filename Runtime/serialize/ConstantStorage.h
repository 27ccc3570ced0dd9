#pragma once

// Where the readers put the parts of a relocatable constant (the targets of
// its offset pointers and the elements of its counted arrays): in the
// allocator the constant's owner gave the reader, made with their creation
// values. The allocator frees them all at once; no part is freed alone.

#include <cstdint>
#include <new>

#include "Runtime/Allocator/RuntimeBaseAllocator.h"

namespace constant_storage
{
    // A pointer target is placed as a blob places it.
    template<class T>
    inline constexpr uint64_t kTargetAlignment = alignof(T) > 8 ? alignof(T) : 8;

    // Logs that a constant was read by a reader given no allocator.
    void ReportNoAllocator();

    // count records of T in the allocator, value-initialised; null when the
    // reader has no allocator (reported) or the allocator gives nothing.
    template<class T>
    T* NewRecords(RuntimeBaseAllocator* allocator, uint32_t count, uint64_t alignment)
    {
        if (allocator == nullptr)
        {
            ReportNoAllocator();
            return nullptr;
        }
        void* memory = allocator->Allocate((uint64_t)sizeof(T) * count, alignment);
        if (memory == nullptr)
            return nullptr;
        T* records = static_cast<T*>(memory);
        for (uint32_t i = 0; i < count; ++i)
            new (records + i) T();
        return records;
    }
}
