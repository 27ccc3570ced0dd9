/*
 * Exercises a linear allocator shared by threads: requests advance through a limited number of
 * blocks, a block can be used again once its live allocations are gone, and what the blocks cannot
 * take goes to the kMemTempOverflow allocator. A header in front of each pointer records size,
 * block, frame and a magic value, and the tests read it to learn where a request landed and
 * whether it was freed. Ages advance through FrameMaintenance, which the tests call by hand, while
 * LogCapture collects the resulting warnings.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/Tests/AllocatorTestSupport.h"
#include "Runtime/Allocator/ThreadsafeLinearAllocator.h"

namespace
{
constexpr int kBlock = 16 * 1024;

class ThreadsafeLinearAllocatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeMemory();
        overflow = GetMemoryManager().GetAllocator(kMemTempOverflow);
    }
    BaseAllocator* overflow = nullptr;
};

// These texts are compared with the logged messages, so a change of wording in the allocator has
// to be repeated here.
const char kLifetime[] = "Internal: deleting an allocation that is older than its permitted lifetime of 4 frames";
const char kOldAllocations[] =
    "Internal: JobTempAlloc has allocations that are more than 4 frames old - this is not allowed and likely a leak";
const char kHint[] = "To Debug, enable the define: TLA_DEBUG_STACK_LEAK in ThreadsafeLinearAllocator.";
const char kRemaining[] =
    "Internal: There are remaining Allocations on the JobTempAlloc. This is a leak, and will impact performance";

TEST_F(ThreadsafeLinearAllocatorTest, HeaderOfABlockAllocation)
{
    ThreadsafeLinearAllocator a(kBlock, 4, true, "ALLOC_TEMP_JOB");
    EXPECT_EQ(a.GetReservedBytes(), static_cast<size_t>(kBlock));
    // Two calls bring the frame counter to 2, the value the header is expected to record below.
    a.FrameMaintenance(false);
    a.FrameMaintenance(false);
    void* p = a.Allocate(100, 64);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 64, 0u);
    auto h = ThreadsafeLinearAllocator::ReadHeader(p);
    EXPECT_EQ(h.size, 100u);
    EXPECT_EQ(h.blockIndex, 0);
    EXPECT_FALSE(h.overflow);
    EXPECT_GE(h.distance, 16u);
    // The block is charged 100 + 64 + 15 = 179 bytes; less the 100 of payload, at most 79 can lie
    // in front of the pointer.
    EXPECT_LE(h.distance, 64u + 15u);
    EXPECT_EQ(h.magic, ThreadsafeLinearAllocator::kLiveMagic);
    EXPECT_EQ(h.frame, 2u);
    EXPECT_EQ(h.lifetime, 4u);
    EXPECT_EQ(a.GetPtrSize(p), 100u);
    EXPECT_TRUE(a.Contains(p));
    EXPECT_EQ(a.GetAllocatedBytes(), 100u + 64u + 15u);
    a.Deallocate(p);
    // The header stays readable after the free because the block itself is kept; the changed magic
    // marks the allocation as gone.
    EXPECT_EQ(ThreadsafeLinearAllocator::ReadHeader(p).magic, ThreadsafeLinearAllocator::kFreedMagic);
    EXPECT_EQ(a.GetAllocatedBytes(), 0u);
}

TEST_F(ThreadsafeLinearAllocatorTest, LargestInBlockRequestAndOverflow)
{
    ThreadsafeLinearAllocator a(kBlock, 4, true, "ALLOC_TEMP_JOB");
    // size + alignment + 15 == 8 block sizes: a new block of exactly that size.
    const size_t largest = 8 * kBlock - 16 - 15;
    // 131,072 - 16 - 15 = 131,041 bytes. The first 16 KiB block cannot hold that, so a second
    // block is added and becomes current.
    void* p = a.Allocate(largest, 16);
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(ThreadsafeLinearAllocator::ReadHeader(p).overflow);
    EXPECT_EQ(a.GetBlockCount(), 2);
    EXPECT_EQ(a.GetBlockSizeAt(1), 8 * kBlock);
    EXPECT_EQ(a.GetCurrentBlock(), 1);

    // One byte more goes to "TempOverflow".
    const int before = overflow->GetAllocationCount();
    void* q = a.Allocate(largest + 1, 16);
    ASSERT_NE(q, nullptr);
    auto h = ThreadsafeLinearAllocator::ReadHeader(q);
    EXPECT_TRUE(h.overflow);
    EXPECT_EQ(a.GetOverflowAllocationCount(), 1);
    EXPECT_EQ(overflow->GetAllocationCount(), before + 1);
    a.Deallocate(q);
    EXPECT_EQ(a.GetOverflowAllocationCount(), 0);
    EXPECT_EQ(overflow->GetAllocationCount(), before);
    a.Deallocate(p);
}

TEST_F(ThreadsafeLinearAllocatorTest, FullBlocksAreRecycledAndExhaustionOverflows)
{
    // The second argument caps the number of blocks, here at two.
    ThreadsafeLinearAllocator a(kBlock, 2, true, "ALLOC_TEMP_JOB");
    std::vector<void*> live;
    // Fill both blocks; the rest overflows.
    while (a.GetOverflowAllocationCount() == 0)
        live.push_back(a.Allocate(1000, 16));
    EXPECT_EQ(a.GetBlockCount(), 2);
    // -1 means that no block is current.
    EXPECT_EQ(a.GetCurrentBlock(), -1);
    for (void* p : live)
        a.Deallocate(p);
    // The last freed block became current again.
    EXPECT_GE(a.GetCurrentBlock(), 0);
    EXPECT_EQ(a.GetOverflowAllocationCount(), 0);
    void* p = a.Allocate(1000, 16);
    EXPECT_FALSE(ThreadsafeLinearAllocator::ReadHeader(p).overflow);
    a.Deallocate(p);
}

TEST_F(ThreadsafeLinearAllocatorTest, ConcurrentAllocationsNeverOverlapAndAccountExactly)
{
    ThreadsafeLinearAllocator a(kBlock, 64, true, "ALLOC_TEMP_JOB");
    constexpr int kThreads = 8;
    constexpr int kPerThread = 300;
    std::vector<std::vector<std::pair<char*, size_t>>> got(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i)
            {
                // Sizes run from 16 to 415 and are shifted per thread, so neighbouring allocations
                // rarely match in length.
                size_t size = 16 + static_cast<size_t>((i * 37 + t * 11) % 400);
                char* p = static_cast<char*>(a.Allocate(size, 16));
                // Each thread paints its memory with its own number; an overlap with another
                // thread's allocation would show up as a wrong byte later.
                std::memset(p, t, size);
                // A thread appends only to its own list, so no lock is needed.
                got[t].push_back({p, size});
            }
        });
    for (auto& th : threads)
        th.join();

    std::vector<std::pair<char*, size_t>> all;
    size_t inBlockNeed = 0;
    for (int t = 0; t < kThreads; ++t)
        for (auto& [p, size] : got[t])
        {
            for (size_t i = 0; i < size; ++i)
                ASSERT_EQ(p[i], static_cast<char>(t));
            all.push_back({p, size});
            // Overflow allocations are not part of this allocator's byte count; the others are
            // charged size + alignment + 15.
            if (!ThreadsafeLinearAllocator::ReadHeader(p).overflow)
                inBlockNeed += size + 16 + 15;
        }
    // In address order, each allocation has to end at least 16 bytes before the next pointer,
    // which leaves room for the next header too.
    std::sort(all.begin(), all.end());
    for (size_t i = 1; i < all.size(); ++i)
        ASSERT_LE(all[i - 1].first + all[i - 1].second, all[i].first - 16);
    // Bytes lost to races are counted as waste, so the live bytes are exact.
    EXPECT_EQ(a.GetAllocatedBytes(), inBlockNeed);

    // The joined threads have to leave the vector first, since joining them again below would
    // throw.
    threads.clear();
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // Freed by a thread other than the one that allocated.
            for (auto& [p, size] : got[(t + 1) % kThreads])
                a.Deallocate(p);
        });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(a.GetAllocatedBytes(), 0u);
    for (int64_t i = 0; i < a.GetBlockCount(); ++i)
        EXPECT_EQ(a.GetBlockLiveAllocations(static_cast<int>(i)), 0);
}

TEST_F(ThreadsafeLinearAllocatorTest, LifetimeWarningAfterFourFrames)
{
    // The age is the number of FrameMaintenance calls between allocation and free. Age 4 is still
    // allowed and 5 is the first to warn; 15 still gives one warning, not one per frame, and with
    // the check off age 5 stays silent.
    struct Case
    {
        int frames;
        bool check;
        int warnings;
    } cases[] = {{0, true, 0}, {4, true, 0}, {5, true, 1}, {15, true, 1}, {5, false, 0}};
    for (const Case& c : cases)
    {
        ThreadsafeLinearAllocator a(kBlock, 4, c.check, "ALLOC_TEMP_JOB");
        void* p = a.Allocate(32, 16);
        for (int i = 0; i < c.frames; ++i)
            a.FrameMaintenance(false);
        // Capturing starts after the frames have passed, so the leak warnings that
        // FrameMaintenance logs itself do not mix with those of the free.
        LogCapture log;
        a.Deallocate(p);
        EXPECT_EQ(log.Count(kLifetime), c.warnings) << c.frames << " frames";
        if (c.warnings)
        {
            EXPECT_EQ(log.Count("(age = " + std::to_string(c.frames) + ")"), 1);
            EXPECT_EQ(log.Entries()[0].mode, 0x200u);
        }
    }
}

TEST_F(ThreadsafeLinearAllocatorTest, LeakWarningsForAllocationsOlderThanFourFrames)
{
    ThreadsafeLinearAllocator a(kBlock, 4, true, "ALLOC_TEMP_JOB");
    LogCapture log;
    void* p = a.Allocate(32, 16);
    // Four calls stay silent; the fifth logs a pair, the warning and then the debugging hint.
    for (int i = 0; i < 4; ++i)
        a.FrameMaintenance(false);
    EXPECT_TRUE(log.Entries().empty());
    a.FrameMaintenance(false);  // the frame counter is now 4 frames past the allocation
    auto entries = log.Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].message, kOldAllocations);
    // A search limited to position 0 is a prefix test, so the message may carry more text after
    // the hint.
    EXPECT_EQ(entries[1].message.rfind(kHint, 0), 0u);
    EXPECT_EQ(entries[0].mode, 0x40200u);
    EXPECT_EQ(entries[1].mode, 0x40200u);

    log.Clear();
    // Passing true selects the shut-down message, which depends on live allocations: after the
    // free below the same call logs nothing.
    a.FrameMaintenance(true);  // shut-down with the block still live
    EXPECT_EQ(log.Count(kRemaining), 1);
    EXPECT_EQ(log.Count(kHint), 1);
    a.Deallocate(p);
    log.Clear();
    a.FrameMaintenance(true);
    EXPECT_TRUE(log.Entries().empty());

    // The background variant checks no ages.
    ThreadsafeLinearAllocator background(kBlock, 4, false, "ALLOC_TEMP_BACKGROUND_JOB");
    void* q = background.Allocate(32, 16);
    for (int i = 0; i < 8; ++i)
        background.FrameMaintenance(false);
    EXPECT_EQ(log.Count(kOldAllocations), 0);
    background.Deallocate(q);
}

TEST_F(ThreadsafeLinearAllocatorTest, ForeignAndDoubleFreesAreReportedAndIgnored)
{
    ThreadsafeLinearAllocator a(kBlock, 4, true, "ALLOC_TEMP_JOB");
    const char kInvalid[] = "Invalid memory pointer was detected in ThreadsafeLinearAllocator::Deallocate!";
    LogCapture log;
    void* foreign = AllocateWithLabel(64, kMemDefault);
    // The pointer belongs to another allocator, so it has to be reported and left untouched; it is
    // then freed through its own label.
    a.Deallocate(foreign);
    EXPECT_EQ(log.Count(kInvalid), 1);
    EXPECT_EQ(log.Entries()[0].mode, 0x1u);
    FreeWithLabel(foreign, kMemDefault);

    void* p = a.Allocate(64, 16);
    a.Deallocate(p);
    // The second free must not lower the live count again, which would take it to -1.
    a.Deallocate(p);
    EXPECT_EQ(log.Count(kInvalid), 2);
    EXPECT_EQ(a.GetBlockLiveAllocations(0), 0);
}

TEST_F(ThreadsafeLinearAllocatorTest, ReallocateShrinksInPlaceAndGrowsByCopy)
{
    ThreadsafeLinearAllocator a(kBlock, 4, true, "ALLOC_TEMP_JOB");
    char* p = static_cast<char*>(a.Allocate(200, 16));
    std::memset(p, 'q', 200);
    EXPECT_EQ(a.Reallocate(p, 100, 16), p);
    char* q = static_cast<char*>(a.Reallocate(p, 1000, 16));
    ASSERT_NE(q, p);
    // All 200 bytes are expected although the shrink asked for 100, so shrinking must not cut down
    // what a later grow copies.
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(q[i], 'q');
    // Growing by copy frees the old allocation, so the caller has only q left to free.
    EXPECT_EQ(ThreadsafeLinearAllocator::ReadHeader(p).magic, ThreadsafeLinearAllocator::kFreedMagic);
    a.Deallocate(q);
}
}
