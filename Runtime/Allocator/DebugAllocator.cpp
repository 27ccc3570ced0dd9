/*
 * Maps each block separately, writes a 16-byte header just in front of the user pointer and
 * records that pointer in a registry. Deallocate, Contains and GetPtrSize consult the registry
 * before they read the header. The header's distances lead back to the start and length of the
 * mapping, and the mutex guards the registry.
 */
#include "Runtime/Allocator/DebugAllocator.h"

#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace
{
inline size_t RoundUp(size_t v, size_t m) { return (v + m - 1) / m * m; }
}

DebugAllocator::DebugAllocator(const char* name)
    : BaseAllocator(name)
    , m_PageSize(static_cast<size_t>(sysconf(_SC_PAGESIZE)))
    , m_Granule(m_PageSize)
    , m_GuardMode(kGuardNoAccess)
    , m_NextAddressHint(0)
{
    // Start the address hints just past a place the system chose for us.
    void* probe = mmap(nullptr, m_PageSize, PROT_READ | PROT_WRITE, MAP_ANONYMOUS | MAP_PRIVATE, -1, 0);
    if (probe != MAP_FAILED)
    {
        munmap(probe, m_PageSize);
        m_NextAddressHint = reinterpret_cast<uint64_t>(probe) + m_PageSize;
    }
}

void* DebugAllocator::Allocate(size_t size, size_t alignment)
{
    const size_t page = m_PageSize;
    // Leaves room for the header, the alignment loss and the guard page. With 4096-byte pages, 100
    // bytes aligned to 16 take 8192: the guard starts at 4096, the block at 3984 and its header at
    // 3968.
    size_t total = (size + alignment + 2 * page + 15) / page * page;
    // The header keeps the distances in 16 bits; a wider one could not be unmapped.
    if (total - size > 0xFFFF)
        return nullptr;
    char* mapping = nullptr;
    for (int attempt = 0; attempt <= 32 && !mapping; ++attempt)
    {
        // Each retry skips further ahead: 0, 1, 3, then 7 extra pages beyond the mapping's own
        // length.
        size_t step = RoundUp(total + (page << attempt) - page, m_Granule);
        uint64_t hint = m_NextAddressHint.fetch_add(step);
        void* m = mmap(reinterpret_cast<void*>(hint), total, PROT_READ | PROT_WRITE, MAP_ANONYMOUS | MAP_PRIVATE,
                       -1, 0);
        if (m == MAP_FAILED)
            continue;
        // The hint is only a wish to the system. A mapping placed more than a granule below it is
        // given back and the next hint tried.
        if (reinterpret_cast<uint64_t>(m) >= hint - m_Granule)
            mapping = static_cast<char*>(m);
        else
            munmap(m, total);
    }
    if (!mapping)
        return nullptr;

    char* guard = mapping + total - page;
    if (m_GuardMode == kGuardNoAccess)
    {
        mprotect(guard, page, PROT_NONE);
        madvise(guard, page, MADV_DONTNEED);
    }
    else if (m_GuardMode == kGuardReadOnly)
    {
        mprotect(guard, page, PROT_READ);
    }

    uintptr_t end = reinterpret_cast<uintptr_t>(mapping + total - page - size);
    // Rounding down keeps the block clear of the guard page but can leave a gap smaller than the
    // alignment, 12 bytes in the example above, where an overrun doesn't fault.
    char* u = reinterpret_cast<char*>(end / alignment * alignment);
    Header header = {size, static_cast<uint16_t>(u - mapping), static_cast<uint16_t>(total - size), kMagic};
    std::memcpy(u - sizeof(Header), &header, sizeof(Header));

    ScopedMutexLock lock(m_Mutex);
    if (!m_Blocks.Add(u))
    {
        munmap(mapping, total);
        return nullptr;
    }
    RegisterAllocation(size, total - size);
    AddReservedBytes(static_cast<int64_t>(total));
    return u;
}

void* DebugAllocator::Reallocate(void* p, size_t size, size_t alignment)
{
    // A block of another allocator has no size it could copy.
    if (p && !Contains(p))
        return nullptr;
    void* n = Allocate(size, alignment);
    if (!p)
        return n;
    // The old block stays valid when no new one could be had.
    if (!n)
        return nullptr;
    size_t old = GetPtrSize(p);
    std::memcpy(n, p, old < size ? old : size);
    Deallocate(p);
    return n;
}

void DebugAllocator::Deallocate(void* p)
{
    if (!p)
        return;
    Header header;
    {
        ScopedMutexLock lock(m_Mutex);
        // A block it never handed out is left alone.
        if (!m_Blocks.Remove(p))
            return;
        std::memcpy(&header, static_cast<char*>(p) - sizeof(Header), sizeof(Header));
        RegisterDeallocation(header.size, header.slack);
        AddReservedBytes(-static_cast<int64_t>(header.size + header.slack));
    }
    // Uses the copied header, since the original lies inside the mapping that is removed.
    munmap(static_cast<char*>(p) - header.offset, header.size + header.slack);
}

bool DebugAllocator::Contains(const void* p) const
{
    if (!p)
        return false;
    ScopedMutexLock lock(m_Mutex);
    if (!m_Blocks.Contains(p))
        return false;
    uint32_t magic;
    // The check word is the header's last four bytes, directly in front of the block.
    std::memcpy(&magic, static_cast<const char*>(p) - 4, sizeof(magic));
    return magic == kMagic;
}

size_t DebugAllocator::GetPtrSize(const void* p) const
{
    if (!Contains(p))
        return 0;
    uint64_t size;
    std::memcpy(&size, static_cast<const char*>(p) - sizeof(Header), sizeof(size));
    return static_cast<size_t>(size);
}
