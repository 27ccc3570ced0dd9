/*
 * Exercises a pool that hands out equal-sized blocks from pages, and the registry that counts such
 * pools. The pool tests follow one life cycle: Init fixes the sizes, the first allocation adds a
 * page, freed blocks are reused, and freeing the pages leaves the pool usable. Failure cases
 * expect null and no new page.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Utilities/FixedSizePool.h"
#include "Runtime/Utilities/RuntimeInitialize.h"

namespace
{
    // Passes its own address as the callback's user pointer, so it must stay at one address while
    // registered. The destructor unregisters with the same function and pointer pair.
    class ErrorRecorder
    {
    public:
        ErrorRecorder() { RegisterLogCallback(&ErrorRecorder::Record, this); }
        ~ErrorRecorder() { UnregisterLogCallback(&ErrorRecorder::Record, this); }
        std::vector<std::string> messages;
        std::vector<uint32_t> modes;

    private:
        static void Record(void* self, const LogEntry& entry, LogType, bool)
        {
            static_cast<ErrorRecorder*>(self)->messages.push_back(entry.message);
            static_cast<ErrorRecorder*>(self)->modes.push_back(entry.mode);
        }
    };
}

TEST(FixedSizePool, InitRaisesBlockAndRoundsPageSizes)
{
    struct
    {
        uint32_t block, page;
        uint32_t expectedBlock, expectedPage, expectedPerPage;
    } cases[] = {
        {5, 5000, 8, 8192, 1024},
        {8, 4096, 8, 4096, 512},
        {24, 4097, 24, 8192, 341},
        {1, 1, 8, 4096, 512},
    };
    for (const auto& c : cases)
    {
        FixedSizePool pool;
        pool.Init(kMemPoolAlloc, c.block, c.page, 16);
        EXPECT_EQ(pool.GetBlockSize(), c.expectedBlock);
        EXPECT_EQ(pool.GetPageSize(), c.expectedPage);
        EXPECT_EQ(pool.GetBlocksPerPage(), c.expectedPerPage);
        // Init only sets sizes; no page exists until a block is asked for.
        EXPECT_EQ(pool.GetPageCount(), 0u);
    }
}

TEST(FixedSizePool, BlocksComeOutInAddressOrderAndASecondPageIsAdded)
{
    FixedSizePool pool;
    pool.Init(kMemPoolAlloc, 5, 5000, 16);
    std::vector<char*> blocks;
    // One block more than the 1024 that fit in a page, which forces the second page.
    for (int i = 0; i < 1025; ++i)
        blocks.push_back(static_cast<char*>(pool.AllocateBlock()));
    EXPECT_EQ(pool.GetPageCount(), 2u);
    // Stops before block 1024, which lies in the other page and has no fixed distance from block
    // 1023.
    for (int i = 1; i < 1024; ++i)
        ASSERT_EQ(blocks[i], blocks[i - 1] + 8) << i;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(blocks[0]) % 16, 0u);

    // A freed block is the next one handed out.
    pool.Deallocate(blocks[17]);
    // Freeing null must leave the free list alone, or the next request would not return block 17.
    pool.Deallocate(nullptr);
    EXPECT_EQ(pool.Allocate(3), blocks[17]);

    pool.FreeAllPages();
    EXPECT_EQ(pool.GetPageCount(), 0u);
    EXPECT_NE(pool.AllocateBlock(), nullptr) << "a freed pool grows again";
    EXPECT_EQ(pool.GetPageCount(), 1u);
    pool.Destroy();
}

TEST(FixedSizePool, OversizedRequestReportsAnErrorAndGivesNull)
{
    FixedSizePool pool;
    pool.Init(kMemPoolAlloc, 32, 4096, 16);
    // Hooked up after Init, so the single expected message can only come from the refused request.
    ErrorRecorder recorder;
    EXPECT_EQ(pool.Allocate(33), nullptr);
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0], "requested larger amount than block size! requested: 33, blocksize: 32");
    EXPECT_EQ(recorder.modes[0], 0x1u);
    EXPECT_EQ(pool.GetPageCount(), 0u);
}

TEST(FixedSizePool, UninitialisedOrPagelessPoolGivesNull)
{
    FixedSizePool pool;
    EXPECT_EQ(pool.Allocate(0), nullptr);
    // A block larger than its page: no block fits, nothing is written.
    pool.Init(kMemPoolAlloc, 8192, 4096, 16);
    // 4096 / 8192 is 0 in integer division, so adding a page could never yield a block.
    EXPECT_EQ(pool.GetBlocksPerPage(), 0u);
    EXPECT_EQ(pool.AllocateBlock(), nullptr);
    EXPECT_EQ(pool.GetPageCount(), 0u);

    pool.Init(kMemPoolAlloc, 8, 4096, 16);
    ASSERT_NE(pool.AllocateBlock(), nullptr);
    pool.Init(kMemDefault, 16, 4096, 16);
    EXPECT_EQ(pool.GetPageCount(), 0u) << "a second Init frees the earlier pages";
    EXPECT_EQ(pool.GetMemoryLabel(), kMemDefault);
}

TEST(FixedSizePool, RegistryLivesFromTheInitPassToTheCleanupPass)
{
    FixedSizePool pool;
    RunInitCallbacks();
    // Counted relative to this value, because the init pass may leave other pools registered.
    const size_t before = GetRegisteredFixedSizePoolCount();
    RegisterFixedSizePool(&pool);
    EXPECT_EQ(GetRegisteredFixedSizePoolCount(), before + 1);
    UnregisterFixedSizePool(&pool);
    EXPECT_EQ(GetRegisteredFixedSizePoolCount(), before);
    RegisterFixedSizePool(&pool);
    RunCleanupCallbacks();
    EXPECT_EQ(GetRegisteredFixedSizePoolCount(), 0u);
    // Registering after the cleanup pass must be accepted quietly and change nothing.
    RegisterFixedSizePool(&pool);
    EXPECT_EQ(GetRegisteredFixedSizePoolCount(), 0u) << "no registry outside the passes";
}
