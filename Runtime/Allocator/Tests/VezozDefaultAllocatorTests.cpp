#include <gtest/gtest.h>

#include <cstring>
#include <sys/mman.h>
#include <thread>
#include <vector>
#include <atomic>
#include <optional>

#include "Runtime/Allocator/Tests/AllocatorTestSupport.h"
#include "Runtime/Allocator/VezozDefaultAllocator.h"

namespace
{
TEST(VezozDefaultAllocatorTest, OneByteBlockHeaderTableAndStatistics)
{
    VezozDefaultAllocator<> a("test");
    void* p = a.Allocate(1, 16);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
    uint64_t header;
    std::memcpy(&header, static_cast<char*>(p) - 8, 8);
    EXPECT_EQ(header >> 1, 1u);
    EXPECT_EQ(a.GetPtrSize(p), 1u);
    EXPECT_TRUE(a.Contains(p));
    EXPECT_FALSE(a.Contains(static_cast<char*>(p) + 16));
    EXPECT_EQ(a.GetAllocatedBytes(), 1u);
    EXPECT_EQ(a.GetReservedBytes(), 24u);
    EXPECT_EQ(a.GetAllocationCount(), 1);
    EXPECT_GT(a.GetOverheadBytes(), 23u);  // the charge plus the table nodes

    a.Deallocate(p);
    EXPECT_FALSE(a.Contains(p));
    EXPECT_EQ(a.GetAllocatedBytes(), 0u);
    EXPECT_EQ(a.GetReservedBytes(), 0u);
    EXPECT_EQ(a.GetOverheadBytes(), 0u);  // the nodes went with the last block
    EXPECT_EQ(a.GetPeakAllocatedBytes(), 1u);
}

// Hands out one fixed block that sits 8 bytes past a multiple of 64.
struct OffsetBlockHeap
{
    alignas(64) static inline unsigned char buffer[512];
    static void* Malloc(size_t) { return buffer + 8; }
    static void* Realloc(void*, size_t, size_t) { return nullptr; }
    static void Free(void*, size_t) {}
};

TEST(VezozDefaultAllocatorTest, PaddingAtAlignment64)
{
    std::memset(OffsetBlockHeap::buffer, 0, sizeof(OffsetBlockHeap::buffer));
    VezozDefaultAllocator<OffsetBlockHeap> a("offset");
    char* u = static_cast<char*>(a.Allocate(10, 64));
    char* r = reinterpret_cast<char*>(OffsetBlockHeap::buffer) + 8;
    ASSERT_EQ(u, r + 48 + 8);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(u) % 64, 0u);
    uint32_t word;
    std::memcpy(&word, u - 12, 4);
    EXPECT_EQ(word, 97u);
    for (int i = 0; i < 44; ++i)
        ASSERT_EQ(static_cast<unsigned char>(r[i]), 0xAB) << i;
    EXPECT_EQ(static_cast<unsigned char>(r[44]), 97u);  // the word itself starts here
    EXPECT_EQ(VezozDefaultAllocator<OffsetBlockHeap>::GetPadding(u), 48u);
    EXPECT_EQ(a.GetPtrSize(u), 10u);
    a.Deallocate(u);
}

TEST(VezozDefaultAllocatorTest, ReallocateKeepsTheCommonPrefix)
{
    struct Case
    {
        size_t from, to, alignment;
    } cases[] = {{100, 50, 16}, {100, 200, 16}, {100, 4000, 64}, {3000, 10, 128}};
    VezozDefaultAllocator<> a("test");
    for (const Case& c : cases)
    {
        unsigned char* p = static_cast<unsigned char*>(a.Allocate(c.from, c.alignment));
        for (size_t i = 0; i < c.from; ++i)
            p[i] = static_cast<unsigned char>(i * 7);
        unsigned char* q = static_cast<unsigned char*>(a.Reallocate(p, c.to, c.alignment));
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(q) % c.alignment, 0u);
        EXPECT_EQ(a.GetPtrSize(q), c.to);
        for (size_t i = 0; i < std::min(c.from, c.to); ++i)
            ASSERT_EQ(q[i], static_cast<unsigned char>(i * 7)) << c.from << "->" << c.to << " at " << i;
        EXPECT_TRUE(a.Contains(q));
        EXPECT_EQ(a.GetAllocatedBytes(), c.to);
        a.Deallocate(q);
    }
    EXPECT_EQ(a.GetAllocationCount(), 0);
}

TEST(VezozDefaultAllocatorTest, ForeignPointersAreNeitherClaimedNorFreed)
{
    VezozDefaultAllocator<> a("a");
    VezozDefaultAllocator<> b("b");
    void* p = a.Allocate(64, 16);
    EXPECT_FALSE(b.Contains(p));
    b.Deallocate(p);  // not its block: left alone
    EXPECT_EQ(b.GetAllocationCount(), 0);
    EXPECT_TRUE(a.Contains(p));
    EXPECT_EQ(b.Reallocate(p, 128, 16), nullptr);
    EXPECT_TRUE(a.Contains(p));
    a.Deallocate(p);
}

// Blocks at fixed addresses in distinct 4 GiB regions above the heap.
struct RegionHeap
{
    static inline int next = 0;
    static uintptr_t Address(int k) { return (uintptr_t(0x3000) << 32) + (uintptr_t(k) << 32); }
    static void* Malloc(size_t) { return reinterpret_cast<void*>(Address(next++)); }
    static void* Realloc(void*, size_t, size_t) { return nullptr; }
    static void Free(void*, size_t) {}
};

TEST(VezozDefaultAllocatorTest, ARegionBeyondTheTablesEntriesIsReported)
{
    // Four entries above the lowest region (more in sanitizer builds).
    constexpr int kAbove = AllocationAddressTable::kRegionCount - 1;
    void* maps[kAbove + 2];
    for (int k = 0; k < kAbove + 2; ++k)
    {
        maps[k] = mmap(reinterpret_cast<void*>(RegionHeap::Address(k)), 4096, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
        if (maps[k] != reinterpret_cast<void*>(RegionHeap::Address(k)))
        {
            for (int j = 0; j < k; ++j)
                munmap(maps[j], 4096);
            if (maps[k] != MAP_FAILED)
                munmap(maps[k], 4096);
            GTEST_SKIP() << "address range in use";
        }
    }
    RegionHeap::next = 0;
    VezozDefaultAllocator<RegionHeap> a("regions");
    LogCapture log;
    void* blocks[kAbove];
    for (int k = 0; k < kAbove; ++k)
    {
        blocks[k] = a.Allocate(16, 16);
        ASSERT_NE(blocks[k], nullptr);
        EXPECT_TRUE(a.Contains(blocks[k]));
    }
    EXPECT_EQ(log.Count("Using memoryadresses from more that 16GB of memory"), 0);
    // Entry 0 is the lowest 4 GiB; the others are taken.
    EXPECT_EQ(a.Allocate(16, 16), nullptr);
    EXPECT_EQ(log.Count("Using memoryadresses from more that 16GB of memory"), 1);
    EXPECT_EQ(a.GetAllocationCount(), kAbove);

    // A region whose last block went can be taken by another.
    a.Deallocate(blocks[0]);
    void* again = a.Allocate(16, 16);
    EXPECT_NE(again, nullptr);
    EXPECT_TRUE(a.Contains(again));
    for (void* m : maps)
        munmap(m, 4096);
}
}

// One arena handed out front to back by any thread and never reused, so
// that every block lies in one region of the table whatever heap the process
// runs on (sanitizer heaps spread threads over many regions).
struct SharedArenaHeap
{
    static constexpr size_t kSize = 16 << 20;
    alignas(64) static inline unsigned char arena[kSize];
    static inline std::atomic<size_t> used{0};
    static void* Malloc(size_t n)
    {
        const size_t at = used.fetch_add((n + 15) & ~size_t(15));
        return at + n <= kSize ? arena + at : nullptr;
    }
    static void* Realloc(void*, size_t, size_t) { return nullptr; }
    static void Free(void*, size_t) {}
};

// Threads allocate, free each other's blocks and exit while holding some:
// the table stays exact and the counts kept per thread add up once they end.
TEST(VezozDefaultAllocatorTest, ThreadsShareTheTableAndTheirCountsAddUp)
{
    // Every repetition starts with the whole arena.
    SharedArenaHeap::used = 0;
    VezozDefaultAllocator<SharedArenaHeap> a("threads");
    constexpr int kThreads = 4;
    constexpr int kBlocks = 2000;
    std::vector<void*> kept[kThreads];
    std::vector<void*> handedOver[kThreads];
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&, t] {
            std::vector<void*> mine;
            for (int i = 0; i < kBlocks; ++i)
            {
                void* p = a.Allocate(16 + (i % 7) * 40, 16);
                if (!p || !a.Contains(p))
                    wrong.fetch_add(1);
                mine.push_back(p);
            }
            // Half are freed here, a quarter by the next thread, a quarter outlive the thread.
            for (int i = 0; i < kBlocks; ++i)
            {
                if (i % 2 == 0)
                {
                    if (!a.TryDeallocate(mine[i]) || a.Contains(mine[i]))
                        wrong.fetch_add(1);
                }
                else if (i % 4 == 1)
                    handedOver[t].push_back(mine[i]);
                else
                    kept[t].push_back(mine[i]);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(a.GetAllocationCount(), kThreads * kBlocks / 2);

    threads.clear();
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (void* p : handedOver[(t + 1) % kThreads])
                if (!a.TryDeallocate(p))
                    wrong.fetch_add(1);
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(a.GetAllocationCount(), kThreads * kBlocks / 4);

    size_t bytes = 0;
    for (auto& list : kept)
        for (void* p : list)
            bytes += a.GetPtrSize(p);
    EXPECT_EQ(a.GetAllocatedBytes(), bytes);
    EXPECT_EQ(a.GetReservedBytes(), bytes + kThreads * kBlocks / 4 * VezozDefaultAllocator<SharedArenaHeap>::kBlockOverhead);
    EXPECT_GE(a.GetPeakAllocatedBytes(), bytes);
    for (auto& list : kept)
        for (void* p : list)
            EXPECT_TRUE(a.TryDeallocate(p));
    EXPECT_EQ(a.GetAllocationCount(), 0);
    EXPECT_EQ(a.GetAllocatedBytes(), 0u);
    EXPECT_EQ(a.GetOverheadBytes(), 0u);
    // A second free of the same block is refused, not counted twice.
    void* p = a.Allocate(32, 16);
    EXPECT_TRUE(a.TryDeallocate(p));
    EXPECT_FALSE(a.TryDeallocate(p));
    EXPECT_EQ(a.GetAllocationCount(), 0);
}

// The peak follows the highest total even when it is reached in steps far
// larger than what a thread keeps to itself before publishing.
TEST(VezozDefaultAllocatorTest, PeakOfOneThreadIsExact)
{
    VezozDefaultAllocator<> a("peak");
    std::vector<void*> blocks;
    size_t total = 0;
    for (size_t size : {100u, 300000u, 5u, 700000u})
    {
        blocks.push_back(a.Allocate(size, 16));
        total += size;
    }
    a.Deallocate(blocks[3]);
    a.Deallocate(blocks[1]);
    EXPECT_EQ(a.GetAllocatedBytes(), 105u);
    EXPECT_EQ(a.GetPeakAllocatedBytes(), total);
    blocks.push_back(a.Allocate(50, 16));
    EXPECT_EQ(a.GetPeakAllocatedBytes(), total);
    for (void* b : {blocks[0], blocks[2], blocks[4]})
        a.Deallocate(b);
    EXPECT_EQ(a.GetAllocatedBytes(), 0u);
}

// The system heap beneath, counting what it hands out and takes back and
// remembering the size of the last request.
struct CountingHeap
{
    static inline std::atomic<int> live{0};
    static inline std::atomic<size_t> lastRequest{0};
    static void* Malloc(size_t n)
    {
        live.fetch_add(1);
        lastRequest.store(n);
        return std::malloc(n);
    }
    static void* Realloc(void* p, size_t n, size_t) { return std::realloc(p, n); }
    static void Free(void* p, size_t)
    {
        live.fetch_sub(1);
        std::free(p);
    }
};

// A freed small block serves the next request of its 16-byte size class on
// the same thread: the whole class fits in it, it reads as a new block, and
// while it waits it is neither contained nor freeable.
TEST(VezozDefaultAllocatorTest, FreedSmallBlocksServeTheirSizeClass)
{
    VezozDefaultAllocator<CountingHeap> a("classes");
    struct Case
    {
        size_t first, second;
    } cases[] = {{17, 32}, {1, 16}, {250, 256}, {100, 97}};
    for (const Case& c : cases)
    {
        char* p = static_cast<char*>(a.Allocate(c.first, 16));
        ASSERT_NE(p, nullptr);
        EXPECT_GE(CountingHeap::lastRequest.load(), (c.second + 15) / 16 * 16 + 23) << c.first;
        EXPECT_TRUE(a.TryDeallocate(p));
        EXPECT_FALSE(a.Contains(p));
        EXPECT_FALSE(a.TryDeallocate(p));
        EXPECT_EQ(a.Reallocate(p, 10, 16), nullptr);
        char* q = static_cast<char*>(a.Allocate(c.second, 16));
        EXPECT_EQ(q, p) << c.first << " then " << c.second;
        EXPECT_TRUE(a.Contains(q));
        EXPECT_EQ(a.GetPtrSize(q), c.second);
        EXPECT_EQ(a.GetAllocatedBytes(), c.second);
        std::memset(q, 0x5A, c.second);
        a.Deallocate(q);
    }
    EXPECT_EQ(a.GetAllocationCount(), 0);
    EXPECT_EQ(a.GetOverheadBytes(), 0u);  // the reader's own cache went back
    // Above the classes a block goes straight back to the heap.
    const int before = CountingHeap::live.load();
    a.Deallocate(a.Allocate(257, 16));
    EXPECT_EQ(CountingHeap::live.load(), before);
}

// Blocks a thread keeps go back to the heap when the thread ends, and those
// of threads still running when the allocator goes.
TEST(VezozDefaultAllocatorTest, CachedBlocksGoBackAtThreadExitAndWithTheAllocator)
{
    const int before = CountingHeap::live.load();
    {
        std::optional<VezozDefaultAllocator<CountingHeap>> a;
        a.emplace("exit");
        std::thread([&] {
            std::vector<void*> blocks;
            for (int i = 0; i < 200; ++i)
                blocks.push_back(a->Allocate(16 + i % 200, 16));
            for (void* p : blocks)
                a->Deallocate(p);
        }).join();
        EXPECT_EQ(CountingHeap::live.load(), before);
        EXPECT_EQ(a->GetOverheadBytes(), 0u);

        std::atomic<bool> cached{false}, release{false};
        std::thread holder([&] {
            a->Deallocate(a->Allocate(40, 16));
            cached.store(true);
            while (!release.load())
                std::this_thread::yield();
        });
        while (!cached.load())
            std::this_thread::yield();
        EXPECT_EQ(CountingHeap::live.load(), before + 1);
        a.reset();
        EXPECT_EQ(CountingHeap::live.load(), before);
        release.store(true);
        holder.join();
    }
    EXPECT_EQ(CountingHeap::live.load(), before);
}
