#pragma once
// The system heap beneath the engine's heap allocators.
#include <cstddef>
#include <cstdlib>

// Direct access to the system heap beneath the engine's heap allocators.
struct LowLevelAllocator
{
    static void* Malloc(size_t size) { return std::malloc(size); }
    static void* Realloc(void* p, size_t size, size_t /*oldSize*/) { return std::realloc(p, size); }
    static void Free(void* p, size_t /*oldSize*/) { std::free(p); }
};
