/*
 * Maps private anonymous memory for large blocks, or uses malloc and free on a sanitizer's heap.
 * Both functions ask the same process-wide question, so a block is released the way it was
 * obtained.
 */
#include "Runtime/Allocator/ReservedBlock.h"

#include "Runtime/Allocator/SanitizerBuild.h"

#include <sys/mman.h>

#include <cstdlib>

void* MapReservedBlock(size_t size)
{
    if (size == 0)
        return nullptr;
    if (VzSanitizerHeapInUse())
        return std::malloc(size);
    void* block = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return block == MAP_FAILED ? nullptr : block;
}

void UnmapReservedBlock(void* block, size_t size)
{
    if (block == nullptr)
        return;
    if (VzSanitizerHeapInUse())
        std::free(block);
    else
        munmap(block, size);
}
