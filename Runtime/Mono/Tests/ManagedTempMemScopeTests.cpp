/*
 * Checks that scratch memory scopes form a stack for each thread, with the innermost as the
 * current one, and that a scope takes a pooled block when it first needs one and gives it back on
 * leaving. The pool's block count is compared before and after to tell reuse from new blocks.
 */
#include <gtest/gtest.h>

#include <thread>

#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Mono/ManagedTempMemScope.h"

TEST(ManagedTempMemScope, NestedScopesRestoreEachOtherInReverseOrderAndReuseTheirBlocks)
{
    EXPECT_EQ(ManagedTempMemScope::GetCurrent(), nullptr);
    {
        ManagedTempMemScope outer;
        EXPECT_EQ(ManagedTempMemScope::GetCurrent(), &outer);
        void* a = outer.Allocate(100);
        ASSERT_NE(a, nullptr);
        EXPECT_TRUE(outer.GetAllocator().Contains(a));
        {
            ManagedTempMemScope inner;
            EXPECT_EQ(ManagedTempMemScope::GetCurrent(), &inner);
            EXPECT_EQ(inner.GetPrevious(), &outer);
            EXPECT_NE(&inner.GetAllocator(), &outer.GetAllocator()) << "each scope has an allocator of its own";
            EXPECT_NE(inner.Allocate(4000), nullptr);
        }
        EXPECT_EQ(ManagedTempMemScope::GetCurrent(), &outer);
    }
    EXPECT_EQ(ManagedTempMemScope::GetCurrent(), nullptr);
    // Read after both scopes have ended, so it includes the blocks they used; the scopes below
    // must not raise it.
    const size_t blocks = GetManagedTempMemPoolBlockCount();
    {
        ManagedTempMemScope again;
        EXPECT_TRUE(again.GetAllocator().IsEmpty()) << "a block comes back emptied";
        ManagedTempMemScope second;
    }
    EXPECT_EQ(GetManagedTempMemPoolBlockCount(), blocks) << "pooled blocks are reused";
}

// A pass that hands out no scratch memory takes no block: scopes nested
// deeper than the pool holds blocks make none until one allocates.
TEST(ManagedTempMemScope, AScopeTakesItsBlockOnlyWhenItHandsOutMemory)
{
    const size_t blocks = GetManagedTempMemPoolBlockCount();
    {
        // Array elements are built in index order and destroyed in reverse, so element 15 is the
        // innermost scope and the nesting unwinds correctly.
        ManagedTempMemScope scopes[16];
        EXPECT_EQ(ManagedTempMemScope::GetCurrent(), &scopes[15]);
        EXPECT_EQ(GetManagedTempMemPoolBlockCount(), blocks);
        void* a = scopes[15].Allocate(32);
        EXPECT_TRUE(scopes[15].GetAllocator().Contains(a));
    }
    EXPECT_EQ(ManagedTempMemScope::GetCurrent(), nullptr);
    // At most one more: the single allocation may find a free block in the pool or have to make
    // one.
    EXPECT_LE(GetManagedTempMemPoolBlockCount(), blocks + 1);
}

TEST(ManagedTempMemScope, EachThreadHasItsOwnCurrentScope)
{
    ManagedTempMemScope mine;
    // Starts out non-null, so the null found after the join shows that the thread really stored
    // its own answer.
    ManagedTempMemScope* seen = &mine;
    std::thread([&] {
        seen = ManagedTempMemScope::GetCurrent();
        ManagedTempMemScope theirs;
        theirs.Allocate(64);
    }).join();
    EXPECT_EQ(seen, nullptr);
    EXPECT_EQ(ManagedTempMemScope::GetCurrent(), &mine);
}
