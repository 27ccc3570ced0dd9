#include "Runtime/Allocator/IphoneNewLabelAllocator.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <malloc.h>

namespace
{
// The system heap already aligns every block to this, so such requests can
// take malloc and grow in place with realloc instead of always moving.
constexpr size_t kSystemAlignment = alignof(std::max_align_t);

void* SystemAllocate(size_t size, size_t alignment)
{
    if (alignment > kSystemAlignment)
    {
        void* p = nullptr;
        if (posix_memalign(&p, alignment, size) != 0)
            return nullptr;
        return p;
    }
    return std::malloc(size);
}
}

IphoneNewLabelAllocator::IphoneNewLabelAllocator(const char* name)
    : BaseAllocator(name)
{
}

IphoneNewLabelAllocator::~IphoneNewLabelAllocator() = default;

void* IphoneNewLabelAllocator::Record(void* p)
{
    if (!p)
        return nullptr;
    Part& part = m_Parts[PartOf(p)];
    AllocatorSpinLockGuard lock(part.lock);
    if (!part.blocks.Add(p))
    {
        // Unrecorded blocks could never be freed safely.
        std::free(p);
        return nullptr;
    }
    return p;
}

void* IphoneNewLabelAllocator::Allocate(size_t size, size_t alignment)
{
    return Record(SystemAllocate(size, alignment));
}

void* IphoneNewLabelAllocator::Reallocate(void* p, size_t size, size_t alignment)
{
    if (p && !Contains(p))
        return nullptr;
    if (size != 0 && alignment > kSystemAlignment)
    {
        void* n = SystemAllocate(size, alignment);
        if (!n)
            return nullptr;
        if (!Record(n))
            return nullptr;
        if (p)
        {
            size_t old = malloc_usable_size(p);
            if (old != 0)
            {
                std::memcpy(n, p, old < size ? old : size);
                Deallocate(p);
            }
        }
        return n;
    }
    if (p)
    {
        Part& part = m_Parts[PartOf(p)];
        AllocatorSpinLockGuard lock(part.lock);
        part.blocks.Remove(p);
    }
    void* n = std::realloc(p, size);
    if (!n)
    {
        // realloc failed (old block intact) or freed it for size 0.
        if (p && size != 0)
            Record(p);
        return nullptr;
    }
    return Record(n);
}

void IphoneNewLabelAllocator::Deallocate(void* p)
{
    // A block it never handed out is left alone rather than given to free().
    TryDeallocate(p);
}

bool IphoneNewLabelAllocator::TryDeallocate(void* p)
{
    if (!p)
        return false;
    {
        Part& part = m_Parts[PartOf(p)];
        AllocatorSpinLockGuard lock(part.lock);
        if (!part.blocks.Remove(p))
            return false;
    }
    std::free(p);
    return true;
}

bool IphoneNewLabelAllocator::Contains(const void* p) const
{
    if (!p)
        return false;
    Part& part = m_Parts[PartOf(p)];
    AllocatorSpinLockGuard lock(part.lock);
    return part.blocks.Contains(p);
}

size_t IphoneNewLabelAllocator::GetPtrSize(const void* p) const
{
    // The system's size query is defined only for its own blocks.
    if (!Contains(p))
        return 0;
    return malloc_usable_size(const_cast<void*>(p));
}
