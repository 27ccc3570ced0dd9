#pragma once
// The guard-page allocator that catches overruns and use after free.
#include <atomic>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/PointerRegistry.h"
#include "Runtime/Threads/Mutex.h"

// Every block in its own mapping that ends just before a guard page, so that
// a write past the end faults at once and a freed block is unmapped. Its
// blocks are recorded, so that asking about a pointer of another allocator
// never reads memory in front of that pointer.
class DebugAllocator : public BaseAllocator
{
public:
    enum GuardMode
    {
        kGuardNone = 0,      // the last page stays read-write
        kGuardReadOnly = 1,  // writes past the end fault
        kGuardNoAccess = 2,  // reads and writes past the end fault
    };
    static constexpr uint32_t kMagic = 0x0D09F00D;

    explicit DebugAllocator(const char* name);

    void SetGuardMode(int mode) { m_GuardMode = mode; }
    int GetGuardMode() const { return m_GuardMode; }

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* p, size_t size, size_t alignment) override;
    void Deallocate(void* p) override;
    bool Contains(const void* p) const override;
    size_t GetPtrSize(const void* p) const override;

private:
    struct Header
    {
        uint64_t size;
        uint16_t offset;  // user pointer - mapping
        uint16_t slack;   // mapping length - size
        uint32_t magic;
    };
    static_assert(sizeof(Header) == 16);

    size_t m_PageSize;
    size_t m_Granule;
    int32_t m_GuardMode;
    mutable Mutex m_Mutex;
    PointerRegistry m_Blocks;
    std::atomic<uint64_t> m_NextAddressHint;
};
