/*
 * Checks the allocator that gives each block a mapping of its own, with a guard page right behind
 * the block. The first tests cover layout, accounting and the refusal of foreign pointers. The
 * last one touches the byte after a block in a child process for each guard mode, because a fault
 * ends the process that causes it.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Runtime/Allocator/DebugAllocator.h"

namespace
{
const size_t kPage = static_cast<size_t>(sysconf(_SC_PAGESIZE));

// msync needs a page-aligned address, hence the rounding down, and fails with ENOMEM when the page
// is not mapped. Any other error still counts as mapped.
bool IsMapped(const void* p)
{
    void* page = reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(p) & ~(kPage - 1));
    return msync(page, 1, MS_ASYNC) == 0 || errno != ENOMEM;
}

TEST(DebugAllocatorTest, BlockEndsAtTheGuardPageAndFreeingUnmapsIt)
{
    DebugAllocator a("ALLOC_DEBUG");
    EXPECT_EQ(a.GetGuardMode(), DebugAllocator::kGuardNoAccess);
    char* p = static_cast<char*>(a.Allocate(16, 16));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p + 16) % kPage, 0u);  // the next byte is the guard's first
    EXPECT_TRUE(a.Contains(p));
    EXPECT_EQ(a.GetPtrSize(p), 16u);
    std::memset(p, 1, 16);
    // With 4 KiB pages: 16 + 16 + 8192 + 15 = 8239, rounded down to 8192, so one page for the
    // block and one for the guard.
    const size_t total = (16 + 16 + 2 * kPage + 15) / kPage * kPage;
    EXPECT_EQ(a.GetReservedBytes(), total);
    EXPECT_EQ(a.GetOverheadBytes(), total - 16);
    EXPECT_EQ(a.GetAllocationCount(), 1);

    a.Deallocate(p);
    EXPECT_FALSE(IsMapped(p));
    // With 4 KiB pages the block starts 8192 - 4096 - 16 = 4080 bytes into the mapping.
    EXPECT_FALSE(IsMapped(p - (total - kPage - 16)));  // the mapping's first page too
    EXPECT_EQ(a.GetReservedBytes(), 0u);
    EXPECT_EQ(a.GetAllocationCount(), 0);
}

TEST(DebugAllocatorTest, AlignmentAndReallocate)
{
    DebugAllocator a("ALLOC_DEBUG");
    char* p = static_cast<char*>(a.Allocate(100, 256));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 256, 0u);
    for (int i = 0; i < 100; ++i)
        p[i] = static_cast<char>(i);
    char* q = static_cast<char*>(a.Reallocate(p, 5000, 16));
    ASSERT_NE(q, nullptr);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(q[i], static_cast<char>(i));
    EXPECT_FALSE(IsMapped(p));
    EXPECT_EQ(a.GetPtrSize(q), 5000u);
    a.Deallocate(q);
}

TEST(DebugAllocatorTest, PointersOfOtherAllocatorsAreNotContained)
{
    DebugAllocator a("ALLOC_DEBUG");
    void* raw = std::malloc(64);
    int local[8] = {};
    EXPECT_FALSE(a.Contains(raw));
    EXPECT_FALSE(a.Contains(&local[4]));
    EXPECT_FALSE(a.Contains(nullptr));
    EXPECT_EQ(a.GetPtrSize(nullptr), 0u);
    // Neither freed nor moved.
    a.Deallocate(raw);
    // The refusal leaves the block with the system heap, so it can still be freed below.
    EXPECT_EQ(a.Reallocate(raw, 128, 16), nullptr);
    EXPECT_EQ(a.GetAllocationCount(), 0);
    std::free(raw);
}

// A fault, whether the process dies of the signal or a sanitizer reports it.
bool Faulted(int status)
{
    return !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

void TouchPastTheEnd(int mode, bool write)
{
    DebugAllocator a("ALLOC_DEBUG");
    a.SetGuardMode(mode);
    // Without volatile the compiler could drop the access that is meant to fault.
    volatile char* p = static_cast<volatile char*>(a.Allocate(16, 16));
    if (write)
        p[16] = 1;
    else
        (void)p[16];
    // Reached only if the access did not fault; the exit code 0 tells the parent so.
    std::_Exit(0);
}

TEST(DebugAllocatorTest, GuardPageFaultsByMode)
{
    // Mode 2 stops reads and writes, mode 1 only writes, mode 0 neither.
    struct Case
    {
        int mode;
        bool write;
        bool faults;
    } cases[] = {
        {2, true, true}, {2, false, true}, {1, true, true}, {1, false, false}, {0, true, false}, {0, false, false},
    };
    for (const Case& c : cases)
    {
        if (c.faults)
            EXPECT_EXIT(TouchPastTheEnd(c.mode, c.write), Faulted, "")
                << "mode " << c.mode << (c.write ? " write" : " read");
        else
            EXPECT_EXIT(TouchPastTheEnd(c.mode, c.write), ::testing::ExitedWithCode(0), "")
                << "mode " << c.mode << (c.write ? " write" : " read");
    }
}
}
