/*
 * Tests the solver's block, stack and growable-stack allocators, its matrix solves and its sweep
 * angles at the sizes and values where their behaviour switches. The allocator tests check results
 * through counters such as chunk count, index and entry count, so the order of calls inside a test
 * matters: each expectation depends on what was allocated and freed before it. Stack allocations
 * are released in reverse order, and one test breaks that order on purpose. The matrix tests
 * multiply results back instead of comparing them with stored solutions.
 */
#include <gtest/gtest.h>

#include "Modules/Physics2D/solver/b2Math.h"
#include "Modules/Physics2D/solver/b2Memory.h"
#include "Modules/Physics2D/solver/Tests/SolverTestSupport.h"

#include <cmath>
#include <memory>

using namespace b2;

TEST(SolverBlockAllocator, RequestsMapToTheirSizeClass)
{
    struct Case
    {
        // Sizes come in pairs around a class limit: 16 still fits a 16-byte block while 17 moves
        // to 32, 96 fits exactly while 97 moves to 128, and 640 is the largest pooled size.
        int32_t size;
        int32_t blockSize; // 0: from the heap
    } cases[] = {{1, 16}, {16, 16}, {17, 32}, {96, 96}, {97, 128}, {640, 640}, {641, 0}};
    for (const Case& c : cases)
    {
        // A fresh allocator for each case means the first pooled request must open a chunk, so the
        // count rises by exactly one and the new chunk sits at index chunksBefore.
        b2BlockAllocator allocator(kMemPhysics2D);
        const int32_t chunksBefore = allocator.GetChunkCount();
        void* p = allocator.Allocate(c.size);
        ASSERT_NE(p, nullptr) << c.size;
        if (c.blockSize == 0)
        {
            EXPECT_EQ(allocator.GetChunkCount(), chunksBefore) << c.size;
        }
        else
        {
            ASSERT_EQ(allocator.GetChunkCount(), chunksBefore + 1) << c.size;
            EXPECT_EQ(allocator.GetChunks()[chunksBefore].blockSize, c.blockSize) << c.size;
        }
        // Free is given the size that was requested, such as 17, not the 32 bytes of its block.
        allocator.Free(p, c.size);
        EXPECT_EQ(allocator.Allocate(0), nullptr);
    }
}

TEST(SolverBlockAllocator, FreedBlocksAreReusedAndChunksGrow)
{
    b2BlockAllocator allocator(kMemPhysics2D);
    void* first = allocator.Allocate(16);
    allocator.Free(first, 16);
    // 12 bytes round up to the 16-byte class, so the block just freed is handed out again.
    EXPECT_EQ(allocator.Allocate(12), first);

    // Starts at 1 because the 12-byte request already holds a block; 1023 more make 1024, which
    // fills the first chunk.
    for (int i = 1; i < 1024; ++i)
        allocator.Allocate(16);
    EXPECT_EQ(allocator.GetChunkCount(), 1);
    allocator.Allocate(16); // the 1025th block
    EXPECT_EQ(allocator.GetChunkCount(), 2);

    // 640-byte blocks: 25 per chunk, so each 25 more start a chunk.
    while (allocator.GetChunkCount() < 128)
        allocator.Allocate(640);
    EXPECT_EQ(allocator.GetChunkSpace(), 128);
    // The loop above stops as soon as chunk 128 opens, with one of its 25 blocks taken. 24 more
    // fill it and the 25th opens chunk 129, which doubles the chunk array from 128 to 256.
    for (int i = 0; i < 25; ++i)
        allocator.Allocate(640);
    EXPECT_EQ(allocator.GetChunkCount(), 129);
    EXPECT_EQ(allocator.GetChunkSpace(), 256);
    // The first chunk's record must survive the move to the larger array.
    EXPECT_EQ(allocator.GetChunks()[0].blockSize, 16);
}

TEST(SolverStackAllocator, InlineThenHeapAndBackToEmpty)
{
    auto allocator = std::make_unique<b2StackAllocator>(kMemPhysics2D);
    void* a = allocator->Allocate(60000);
    void* b = allocator->Allocate(60000);
    EXPECT_TRUE(allocator->OwnsInline(a));
    EXPECT_FALSE(allocator->OwnsInline(b));
    // The index counts inline bytes only, while the maximum also includes the 60000 that went to
    // the heap.
    EXPECT_EQ(allocator->GetIndex(), 60000);
    EXPECT_EQ(allocator->GetMaxAllocation(), 120000);
    allocator->Free(b);
    allocator->Free(a);
    EXPECT_EQ(allocator->GetIndex(), 0);
    EXPECT_EQ(allocator->GetAllocation(), 0);
    EXPECT_EQ(allocator->GetEntryCount(), 0);
}

TEST(SolverStackAllocator, MisuseIsAssertedAndRefused)
{
    auto allocator = std::make_unique<b2StackAllocator>(kMemPhysics2D);
    void* blocks[32];
    for (void*& p : blocks)
        p = allocator->Allocate(8);
    {
        // Each capture has its own scope, so the refused 33rd entry and the refused free are
        // counted apart.
        AssertCapture log;
        EXPECT_EQ(allocator->Allocate(8), nullptr);
        EXPECT_EQ(log.count, kAssertionsLogged);
    }
    {
        AssertCapture log;
        // blocks[0] is the oldest entry, not the top one, so the free is refused and all 32
        // entries stay.
        allocator->Free(blocks[0]);
        EXPECT_EQ(log.count, kAssertionsLogged);
        EXPECT_EQ(allocator->GetEntryCount(), 32);
    }
    for (int i = 31; i >= 0; --i)
        allocator->Free(blocks[i]);
    EXPECT_EQ(allocator->GetIndex(), 0);
}

TEST(SolverGrowableStack, MovesToTheHeapBeyond256AndKeepsEntries)
{
    b2GrowableStack stack;
    for (int32_t i = 0; i < 256; ++i)
        stack.Push(i);
    EXPECT_TRUE(stack.IsInline());
    stack.Push(256);
    EXPECT_FALSE(stack.IsInline());
    EXPECT_EQ(stack.GetCapacity(), 512);
    // 600 entries pass 512 as well, so the capacity doubles a second time.
    for (int32_t i = 257; i < 600; ++i)
        stack.Push(i);
    EXPECT_EQ(stack.GetCapacity(), 1024);
    for (int32_t i = 599; i >= 0; --i)
        ASSERT_EQ(stack.Pop(), i);
}

TEST(SolverMatrix, SolvesAndSingularSystems)
{
    const b2Mat33 regular(b2Vec3(4, 1, 2), b2Vec3(1, 5, 3), b2Vec3(2, 3, 6));
    const b2Vec3 b(1, -2, 3);
    const b2Vec3 x = regular.Solve33(b);
    const b2Vec3 ax = x.x * regular.ex + x.y * regular.ey + x.z * regular.ez;
    EXPECT_NEAR(ax.x, b.x, 1e-5);
    EXPECT_NEAR(ax.y, b.y, 1e-5);
    EXPECT_NEAR(ax.z, b.z, 1e-5);

    // Uses the upper-left 2x2 part: 4, 1 and 1, 5 with determinant 19, giving x = 3/19 and y =
    // 7/19.
    const b2Vec2 x2 = regular.Solve22(b2Vec2(1, 2));
    EXPECT_NEAR(4 * x2.x + 1 * x2.y, 1.0f, 1e-5);
    EXPECT_NEAR(1 * x2.x + 5 * x2.y, 2.0f, 1e-5);

    // The second column is twice the first, so both the 3x3 and the 2x2 determinant (1*4 - 2*2)
    // are 0, and the solves return exact zeros instead of dividing.
    const b2Mat33 singular(b2Vec3(1, 2, 3), b2Vec3(2, 4, 6), b2Vec3(0, 0, 1));
    const b2Vec3 zero3 = singular.Solve33(b);
    EXPECT_EQ(zero3.x, 0.0f);
    EXPECT_EQ(zero3.y, 0.0f);
    EXPECT_EQ(zero3.z, 0.0f);
    const b2Vec2 zero2 = singular.Solve22(b2Vec2(1, 1));
    EXPECT_EQ(zero2.x, 0.0f);
    EXPECT_EQ(zero2.y, 0.0f);

    b2Mat33 inverse;
    regular.GetInverse22(&inverse);
    EXPECT_NEAR(inverse.ex.x * 4 + inverse.ey.x * 1, 1.0f, 1e-6);
    EXPECT_NEAR(inverse.ex.y * 4 + inverse.ey.y * 1, 0.0f, 1e-6);
    EXPECT_EQ(inverse.ez.z, 0.0f);
    EXPECT_EQ(inverse.ex.z, 0.0f);

    // The symmetric form applies because regular equals its own transpose.
    regular.GetSymInverse33(&inverse);
    // inverse * regular = identity, column by column.
    const b2Vec3 columns[3] = {regular.ex, regular.ey, regular.ez};
    for (int c = 0; c < 3; ++c)
    {
        const b2Vec3 v = columns[c].x * inverse.ex + columns[c].y * inverse.ey + columns[c].z * inverse.ez;
        EXPECT_NEAR(v.x, c == 0 ? 1.0f : 0.0f, 1e-5);
        EXPECT_NEAR(v.y, c == 1 ? 1.0f : 0.0f, 1e-5);
        EXPECT_NEAR(v.z, c == 2 ? 1.0f : 0.0f, 1e-5);
    }
}

TEST(SolverSweep, AnglesAreReducedByFullTurns)
{
    b2Sweep sweep;
    sweep.a0 = 7.0f;
    sweep.a = 8.0f;
    // Both angles lose the same full turn, so the rotation of 1 rad between them is kept.
    sweep.Normalize();
    EXPECT_NEAR(sweep.a0, 7.0f - 2.0f * b2_pi, 1e-5);
    EXPECT_NEAR(sweep.a, 8.0f - 2.0f * b2_pi, 1e-5);
}

TEST(SolverStackAllocate, BlocksAfterOddSizedOnesStayAligned)
{
    auto allocator = std::make_unique<b2StackAllocator>(kMemTempAlloc);
    struct Twelve
    {
        float a, b, c;
    };
    Twelve* odd = b2StackAllocate<Twelve>(allocator.get(), 3); // 36 bytes
    void** pointers = b2StackAllocate<void*>(allocator.get(), 0); // still one slot
    EXPECT_EQ(reinterpret_cast<uintptr_t>(pointers) % 16, 0u);
    // 36 bytes are rounded up to 48, and the single pointer slot to 16, which keeps the next block
    // on a 16-byte boundary.
    EXPECT_EQ(allocator->GetIndex(), 48 + 16);
    allocator->Free(pointers);
    allocator->Free(odd);
    EXPECT_EQ(allocator->GetIndex(), 0);
}
