// The program's global operator new and delete, routed through the memory
// manager under label "NewDelete". The manager builds itself on first use, so
// these work from the first static initialiser to the last static destructor.
// Once the allocator set is up, the common requests take the labelled inline
// route straight to the label's allocator; the rest, and any failure, go
// through the manager, which reports it.
#include <new>

#include "Runtime/Allocator/MemoryManager.h"

void* operator new(size_t size)
{
    if (size == 0)
        size = 4;
    return AllocateWithLabel(size, kMemNewDelete, 16, "Overloaded New", 0);
}

void* operator new[](size_t size)
{
    if (size == 0)
        size = 4;
    return AllocateWithLabel(size, kMemNewDelete, 16, "Overloaded New[]", 0);
}

void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    return GetMemoryManager().Allocate(size, 16, kMemNewDelete, 0, "Overloaded New", 0);
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return GetMemoryManager().Allocate(size, 16, kMemNewDelete, 0, "Overloaded New[]", 0);
}

void operator delete(void* p) noexcept
{
    FreeWithLabel(p, kMemNewDelete);
}

void operator delete[](void* p) noexcept
{
    FreeWithLabel(p, kMemNewDelete);
}

void operator delete(void* p, size_t) noexcept
{
    FreeWithLabel(p, kMemNewDelete);
}

void operator delete[](void* p, size_t) noexcept
{
    FreeWithLabel(p, kMemNewDelete);
}

void operator delete(void* p, const std::nothrow_t&) noexcept
{
    FreeWithLabel(p, kMemNewDelete);
}

void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    FreeWithLabel(p, kMemNewDelete);
}
