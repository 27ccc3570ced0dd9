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
static_assert(IphoneNewLabelAllocator::kTagSize % kSystemAlignment == 0);

// The tag's room in front of a block of the given alignment: a whole number
// of alignment steps, so that the user pointer keeps the alignment.
size_t TagRoom(size_t alignment)
{
    return alignment > IphoneNewLabelAllocator::kTagSize ? alignment : IphoneNewLabelAllocator::kTagSize;
}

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
    SetInlineRoute(kInlineSystemHeap);
}

IphoneNewLabelAllocator::~IphoneNewLabelAllocator() = default;

void* IphoneNewLabelAllocator::Allocate(size_t size, size_t alignment)
{
    if (alignment <= kSystemAlignment)
        return AllocateInline(size);
    const size_t room = TagRoom(alignment);
    if (size > SIZE_MAX - room)
        return nullptr;
    char* r = static_cast<char*>(SystemAllocate(size + room, alignment));
    return r ? WriteTag(r, room) : nullptr;
}

void* IphoneNewLabelAllocator::Reallocate(void* p, size_t size, size_t alignment)
{
    if (p && !Contains(p))
        return nullptr;
    if (!p)
        return Allocate(size, alignment);
    if (size == 0)
    {
        FreeTagged(static_cast<char*>(p));
        return nullptr;
    }
    char* u = static_cast<char*>(p);
    uint64_t distance;
    std::memcpy(&distance, u - kTagSize + 8, sizeof(distance));
    if (alignment > kSystemAlignment || distance != TagRoom(alignment))
    {
        // A new block at the alignment asked for, the content copied over.
        char* n = static_cast<char*>(Allocate(size, alignment));
        if (!n)
            return nullptr;
        const size_t old = GetPtrSize(u);
        std::memcpy(n, u, old < size ? old : size);
        FreeTagged(u);
        return n;
    }
    const size_t room = static_cast<size_t>(distance);
    if (size > SIZE_MAX - room)
        return nullptr;
    // realloc moves the tag with the content. The check word is cleared first:
    // a block that realloc moves is freed as it was, and on a heap that leaves
    // freed blocks untouched its old pointer would still pass for a block of
    // ours (and could be freed twice). When realloc fails the old block stays
    // and gets its tag back.
    const uint64_t cleared = 0;
    std::memcpy(u - kTagSize, &cleared, sizeof(cleared));
    char* r = static_cast<char*>(std::realloc(u - room, size + room));
    if (!r)
    {
        WriteTag(u - room, room);
        return nullptr;
    }
    return WriteTag(r, room);
}

void IphoneNewLabelAllocator::Deallocate(void* p)
{
    // A block it never handed out is left alone rather than given to free().
    TryDeallocate(p);
}

bool IphoneNewLabelAllocator::TryDeallocate(void* p)
{
    return TryDeallocateInline(p);
}

size_t IphoneNewLabelAllocator::GetPtrSize(const void* p) const
{
    // The system's size query is defined only for its own blocks.
    if (!Contains(p))
        return 0;
    const char* u = static_cast<const char*>(p);
    uint64_t distance;
    std::memcpy(&distance, u - kTagSize + 8, sizeof(distance));
    return malloc_usable_size(const_cast<char*>(u - distance)) - static_cast<size_t>(distance);
}
