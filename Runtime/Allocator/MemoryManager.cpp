#include "Runtime/Allocator/MemoryManager.h"

#include <cstdlib>
#include <cstring>
#include <malloc.h>

// First working form: every label served by the system heap.
namespace
{
size_t RoundAlignment(size_t alignment) { return ((alignment - 1) | 15) + 1; }
}

void* AllocateWithLabel(size_t size, MemLabelId, size_t alignment, const char*, int)
{
    void* p = nullptr;
    if (posix_memalign(&p, RoundAlignment(alignment), size ? size : 1) != 0)
        return nullptr;
    return p;
}

void* AllocateWithOptions(size_t size, size_t alignment, MemLabelId label, uint32_t, const char* file, int line)
{
    return AllocateWithLabel(size, label, alignment, file, line);
}

void* ReallocateWithLabel(void* p, size_t size, size_t alignment, MemLabelId label, uint32_t, const char* file, int line)
{
    if (!p)
        return AllocateWithLabel(size, label, alignment, file, line);
    if (size == 0)
    {
        free(p);
        return nullptr;
    }
    void* n = AllocateWithLabel(size, label, alignment, file, line);
    if (!n)
        return nullptr;
    size_t old = malloc_usable_size(p);
    memcpy(n, p, old < size ? old : size);
    free(p);
    return n;
}

void FreeWithLabel(void* p, MemLabelId) { free(p); }
void FreeWithLabelNoThrow(void* p, MemLabelId) noexcept { free(p); }
