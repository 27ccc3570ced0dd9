#pragma once

// What relocatable constants are created through: the readers of the object
// model place a constant's records and arrays in one, and the animation
// constants' heap, chained, block and in-place allocators implement it.

#include <cstdint>

class RuntimeBaseAllocator
{
public:
    RuntimeBaseAllocator() = default;
    RuntimeBaseAllocator(const RuntimeBaseAllocator&) = delete;
    RuntimeBaseAllocator& operator=(const RuntimeBaseAllocator&) = delete;
    virtual ~RuntimeBaseAllocator() = default;

    // alignment is a power of two.
    virtual void* Allocate(uint64_t size, uint64_t alignment) = 0;
    virtual void Deallocate(void* pointer) = 0;
};
