#pragma once
// The system-heap allocator: the bootstrap allocator and label "NewDelete".
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/SanitizerBuild.h"

// Weak: plain files of a build that instruments only some folders reach it
// when their program carries the runtime.
extern "C" void* __asan_region_is_poisoned(void* beg, size_t size) __attribute__((weak));

// The plain system-heap allocator: the memory manager's bootstrap allocator
// and the allocator of label "NewDelete". It keeps no statistics. Requests up
// to the system heap's own alignment take malloc and realloc.
//
// The system heap cannot tell whether a pointer it never handed out is one of
// its blocks, and the ownership search asks every allocator about pointers of
// the others. So each block carries a 16-byte tag in front of the user
// pointer: a check word derived from the pointer's own address, and the
// distance back to the system block. A pointer whose check word does not
// match is not a block of this class. The check word is cleared when the
// block is freed. Every instance reads the same tag: a block of the bootstrap
// allocator is the system heap's as much as one of label "NewDelete".
class IphoneNewLabelAllocator : public BaseAllocator
{
public:
    explicit IphoneNewLabelAllocator(const char* name);
    ~IphoneNewLabelAllocator() override;

    void* Allocate(size_t size, size_t alignment) override;
    // A pointer that is not one of its blocks is refused (null, the block left
    // alone): neither its size nor its start is known.
    void* Reallocate(void* p, size_t size, size_t alignment) override;
    void Deallocate(void* p) override;
    bool TryDeallocate(void* p) override;
    bool Contains(const void* p) const override { return IsTagged(p); }
    size_t GetPtrSize(const void* p) const override;

    // The inline route of the labelled entry points, at alignment 16.
    __attribute__((always_inline)) static void* AllocateInline(size_t size)
    {
        if (size > SIZE_MAX - kTagSize)
            return nullptr;
        char* r = static_cast<char*>(std::malloc(size + kTagSize));
        return r ? WriteTag(r, kTagSize) : nullptr;
    }
    __attribute__((always_inline)) static bool TryDeallocateInline(void* p)
    {
        if (!IsTagged(p))
            return false;
        FreeTagged(static_cast<char*>(p));
        return true;
    }

    static constexpr size_t kTagSize = 16;

private:
    static bool IsTagged(const void* p)
    {
        if (!p || (reinterpret_cast<uintptr_t>(p) & 7) != 0 || !TagReadable(p))
            return false;
        return ReadCheckWord(p) == CheckWord(p);
    }
    // The thread sanitizer takes the read in front of a block freed already
    // (which then shows no tag) for a use after free: it does not watch this
    // one read. Ownership tests of blocks still in use race with nothing.
#if defined(VZ_THREAD_SANITIZER)
    __attribute__((no_sanitize("thread"), noinline))
#endif
    static uint64_t ReadCheckWord(const void* p)
    {
        uint64_t check;
        std::memcpy(&check, static_cast<const char*>(p) - kTagSize, sizeof(check));
        return check;
    }
    static uint64_t CheckWord(const void* p) { return reinterpret_cast<uintptr_t>(p) ^ s_TagKey; }
    // Under the address sanitizer the bytes in front of a foreign block may
    // be a poisoned red zone: such a pointer is not one of ours.
    static bool TagReadable(const void* p)
    {
        if (&__asan_region_is_poisoned == nullptr)
            return true;
        return __asan_region_is_poisoned(const_cast<char*>(static_cast<const char*>(p)) - kTagSize, kTagSize) ==
               nullptr;
    }
    static void FreeTagged(char* u)
    {
        uint64_t distance;
        std::memcpy(&distance, u - kTagSize + 8, sizeof(distance));
        // A second free of the same pointer finds no tag.
        const uint64_t cleared = 0;
        std::memcpy(u - kTagSize, &cleared, sizeof(cleared));
        std::free(u - distance);
    }
    static char* WriteTag(char* r, size_t offset)
    {
        char* u = r + offset;
        const uint64_t check = CheckWord(u);
        const uint64_t distance = offset;
        std::memcpy(u - kTagSize, &check, sizeof(check));
        std::memcpy(u - kTagSize + 8, &distance, sizeof(distance));
        return u;
    }

    // A constant: blocks are tagged from the first static initialiser on.
    static constexpr uint64_t s_TagKey = 0x5A17C0DEDEC0A715ull;
};
