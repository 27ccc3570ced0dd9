/*
 * Checks the stack allocator and the thread-local front that binds one such stack to each thread.
 * Allocations are pushed inside a fixed block and popped from the top; one freed lower down is
 * only marked until everything above it has gone, and what does not fit goes to the allocator
 * behind the label given at construction. The fixture looks up that fallback so that tests can
 * watch its counts. A thread has to call ThreadInitialize on the front before it can allocate
 * there, and ThreadCleanup unbinds it again.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Allocator/TLSAllocator.h"
#include "Runtime/Allocator/Tests/AllocatorTestSupport.h"

namespace
{
class StackAllocatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeMemory();
        fallback = GetMemoryManager().GetAllocator(kMemDefault);
    }
    StackAllocator stack{64 * 1024, kMemDefault, "test stack"};
    BaseAllocator* fallback = nullptr;
};

TEST_F(StackAllocatorTest, OutOfOrderFreesArePoppedWhenTheTopGoes)
{
    void* a = stack.Allocate(100, 16);
    void* b = stack.Allocate(200, 16);
    void* c = stack.Allocate(300, 16);
    ASSERT_TRUE(stack.InBlock(a) && stack.InBlock(b) && stack.InBlock(c));
    EXPECT_EQ(stack.GetAllocatedBytes(), 600u);
    EXPECT_EQ(stack.GetAllocationCount(), 3);

    // A free in the middle lowers the byte count at once, 600 to 400, but c stays on top and the
    // space of b is not yet reusable.
    stack.Deallocate(b);
    EXPECT_EQ(stack.GetTop(), c);
    EXPECT_EQ(stack.GetAllocatedBytes(), 400u);
    stack.Deallocate(c);
    EXPECT_EQ(stack.GetTop(), a);  // b was already marked
    stack.Deallocate(a);
    EXPECT_TRUE(stack.IsEmpty());
    EXPECT_EQ(stack.GetAllocatedBytes(), 0u);
    EXPECT_EQ(stack.GetAllocationCount(), 0);
    // The peak keeps the highest total, 100 + 200 + 300, after everything is freed.
    EXPECT_EQ(stack.GetPeakAllocatedBytes(), 600u);
    // The space is reused from the start.
    EXPECT_EQ(stack.Allocate(100, 16), a);
}

TEST_F(StackAllocatorTest, WhatDoesNotFitGoesToTheFallbackLabel)
{
    void* first = stack.Allocate(1000, 16);
    // Other code may hold memory under this label, so the test compares against a starting count
    // instead of zero.
    const int before = fallback->GetAllocationCount();
    // As large as the whole block, so it cannot fit beside the 1000 bytes already there.
    void* big = stack.Allocate(64 * 1024, 16);
    ASSERT_NE(big, nullptr);
    EXPECT_FALSE(stack.InBlock(big));
    EXPECT_TRUE(fallback->Contains(big));
    EXPECT_TRUE(stack.Contains(big));  // answered by the fallback
    EXPECT_EQ(fallback->GetAllocationCount(), before + 1);
    EXPECT_EQ(stack.GetTop(), first);
    stack.Deallocate(big);
    EXPECT_EQ(fallback->GetAllocationCount(), before);
    stack.Deallocate(first);
}

TEST_F(StackAllocatorTest, ReallocateGrowsTheTopInPlaceAndMovesLowerBlocks)
{
    char* low = static_cast<char*>(stack.Allocate(64, 16));
    std::memset(low, 'l', 64);
    char* top = static_cast<char*>(stack.Allocate(64, 16));
    std::memset(top, 't', 64);

    // Nothing lies above the top allocation, so it can be extended without a copy.
    EXPECT_EQ(stack.Reallocate(top, 4096, 16), top);
    EXPECT_EQ(stack.GetPtrSize(top), 4096u);
    EXPECT_EQ(stack.GetAllocatedBytes(), 64u + 4096u);
    // Shrinking a lower block keeps it where it is.
    EXPECT_EQ(stack.Reallocate(low, 32, 16), low);

    // Growing low in place would run into top, so the contents move to a new top. Only 32 bytes
    // are compared, because the shrink above gave up the rest.
    char* moved = static_cast<char*>(stack.Reallocate(low, 128, 16));
    ASSERT_NE(moved, low);
    EXPECT_TRUE(stack.InBlock(moved));
    EXPECT_EQ(stack.GetTop(), moved);
    for (int i = 0; i < 32; ++i)
        ASSERT_EQ(moved[i], 'l');

    // Growing the top past the block's end moves it to the fallback.
    char* out = static_cast<char*>(stack.Reallocate(moved, 128 * 1024, 16));
    ASSERT_NE(out, nullptr);
    EXPECT_TRUE(fallback->Contains(out));
    for (int i = 0; i < 32; ++i)
        ASSERT_EQ(out[i], 'l');
    stack.Deallocate(out);
    // The move to the fallback took moved off the stack, and low was given up when it was copied.
    // Freeing top therefore pops the marked low as well and leaves the stack empty.
    stack.Deallocate(top);
    EXPECT_TRUE(stack.IsEmpty());
}

TEST_F(StackAllocatorTest, AlignmentContainsAndReleaseAll)
{
    void* a = stack.Allocate(10, 16);
    void* b = stack.Allocate(10, 256);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 256, 0u);
    EXPECT_TRUE(stack.Contains(a));
    EXPECT_TRUE(stack.Contains(b));
    stack.ReleaseAll();
    EXPECT_TRUE(stack.IsEmpty());
    EXPECT_EQ(stack.GetAllocatedBytes(), 0u);
    EXPECT_EQ(stack.GetAllocationCount(), 0);
    // With an empty stack an address inside the block is no longer its own.
    EXPECT_FALSE(stack.Contains(a));
}

TEST_F(StackAllocatorTest, OnlyOneThreadFrontMayExist)
{
    // Capturing starts before the second front is built, because the message is expected from that
    // front's lifetime.
    LogCapture log;
    {
        TLSAllocator<StackAllocator> second("second");
        EXPECT_EQ(TLSAllocator<StackAllocator>::GetInstanceCount(), 2);
    }
    EXPECT_EQ(TLSAllocator<StackAllocator>::GetInstanceCount(), 1);
    auto entries = log.Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].message, "Only one instance of the TLS allocator is allowed because of TLS implementation");
    EXPECT_EQ(entries[0].mode, 0x1u);
}

TEST_F(StackAllocatorTest, ThreadFrontBindsRegistersAndReleasesPerThread)
{
    auto* front = static_cast<TLSAllocator<StackAllocator>*>(GetMemoryManager().GetAllocator(kMemTempAlloc));
    const int registered = front->GetRegisteredCount();
    const size_t reserved = front->GetReservedBytes();
    std::thread worker([&] {
        // A new thread starts unbound: allocation yields null and a foreign address is refused,
        // without a crash.
        EXPECT_FALSE(front->IsActive());
        EXPECT_EQ(front->Allocate(16, 16), nullptr);
        int local = 0;
        EXPECT_FALSE(front->TryDeallocate(&local));
        void* memory = AllocateWithLabel(sizeof(StackAllocator), kMemManager, 64);
        front->ThreadInitialize(new (memory) StackAllocator(32 * 1024, kMemTempOverflow, "ALLOC_TEMP_THREAD"));
        EXPECT_TRUE(front->IsActive());
        EXPECT_EQ(front->GetRegisteredCount(), registered + 1);
        // The reserved total spans threads, so it grows by the 32 KiB of this thread's stack.
        EXPECT_EQ(front->GetReservedBytes(), reserved + 32 * 1024);
        void* p = front->Allocate(100, 16);
        EXPECT_TRUE(front->GetCurrentAllocator()->InBlock(p));
        EXPECT_EQ(front->GetPtrSize(p), 100u);
        EXPECT_EQ(front->GetAllocatedBytes() >= 100u, true);
        front->Deallocate(p);
        front->ThreadCleanup();
        EXPECT_FALSE(front->IsActive());
    });
    // The count is read only after the join, when the worker has surely run ThreadCleanup.
    worker.join();
    EXPECT_EQ(front->GetRegisteredCount(), registered);
}
}
