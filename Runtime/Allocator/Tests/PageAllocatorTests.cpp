/*
 * Exercises a pool that hands out pages up to a fixed maximum, and the linear allocator that
 * carves requests out of pages drawn from it. The fixture swaps the fatal log hook for one that
 * records messages, so running out of pages can be checked as data, and puts the earlier hook back
 * afterwards. Where linear users share a pool, the pool's page count shows when one of them took a
 * fresh page.
 */
#include "Runtime/Allocator/PageAllocator.h"
#include "Runtime/Logging/LogSystem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{
    std::vector<std::string> s_Fatal;
    void RecordFatal(const LogEntry& entry) { s_Fatal.push_back(entry.message); }

    class PageAllocatorTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            s_Fatal.clear();
            // Read before the swap: read afterwards it would be RecordFatal, and TearDown would
            // leave that installed.
            m_Previous = GetFatalLogEntryHook();
            SetFatalLogEntryHook(RecordFatal);
        }
        void TearDown() override { SetFatalLogEntryHook(m_Previous); }
        FatalLogEntryHook m_Previous = nullptr;
    };
}

TEST_F(PageAllocatorTest, HandsOutExactly8192PagesThenRefusesUntilReleased)
{
    PageAllocator pool("Culling", kMemTempJobAlloc);
    std::set<void*> pages;
    for (int i = 0; i < PageAllocator::kMaxPages; ++i)
    {
        void* page = pool.AllocatePage(64);
        ASSERT_NE(nullptr, page) << i;
        ASSERT_EQ(0u, reinterpret_cast<uintptr_t>(page) % 64);
        pages.insert(page);
    }
    // The set drops repeats, so this size proves that no page was handed out twice.
    EXPECT_EQ(static_cast<size_t>(PageAllocator::kMaxPages), pages.size());
    EXPECT_TRUE(s_Fatal.empty());

    EXPECT_EQ(nullptr, pool.AllocatePage(64));
    EXPECT_EQ(nullptr, pool.AllocatePage(64));
    ASSERT_EQ(2u, s_Fatal.size());
    EXPECT_EQ("Culling Page Allocator out of memory. Maximum allowed memory: 256.0 MB", s_Fatal[0]);
    // Refused requests advance the count too: 8192 pages plus two refusals give 8194.
    EXPECT_EQ(PageAllocator::kMaxPages + 2, pool.GetPageCount());

    // Releasing with the count past the table frees the table's pages only.
    pool.ReleasePages();
    EXPECT_EQ(0, pool.GetPageCount());
    EXPECT_NE(nullptr, pool.AllocatePage(64));
    EXPECT_EQ(2u, s_Fatal.size());
}

TEST_F(PageAllocatorTest, ThreadsDrawDistinctPages)
{
    PageAllocator pool("Shadow", kMemDefault);
    std::vector<void*> drawn[4];
    std::vector<std::thread> threads;
    for (auto& list : drawn)
        threads.emplace_back([&pool, &list] {
            for (int i = 0; i < 500; ++i)
                list.push_back(pool.AllocatePage(32));
        });
    for (auto& t : threads)
        t.join();
    std::set<void*> all;
    for (auto& list : drawn)
        all.insert(list.begin(), list.end());
    EXPECT_EQ(2000u, all.size());
    // Checked apart, since a null would sit in the set as one more distinct entry.
    EXPECT_EQ(0u, all.count(nullptr));
    EXPECT_EQ(2000, pool.GetPageCount());
}

TEST_F(PageAllocatorTest, LinearUserServesFromItsPageAndTakesLargerPagesWhenNeeded)
{
    PageAllocator pool("Render", kMemDefault);
    LinearPageAllocator user(pool);
    EXPECT_EQ(LinearPageAllocator::kDefaultPageSize, user.GetPageSize());
    // Construction already draws a page, before the first Allocate.
    EXPECT_EQ(1, pool.GetPageCount());

    uint8_t* page = user.GetPage();
    EXPECT_EQ(page, user.Allocate(100));
    EXPECT_EQ(page + 100, user.Allocate(28));
    EXPECT_EQ(128, user.GetUsed());

    // 40,000 bytes do not fit a fresh 32 KiB page: a 40,000-byte page comes first.
    LinearPageAllocator big(pool);
    void* block = big.Allocate(40000);
    EXPECT_EQ(40000, big.GetPageSize());
    EXPECT_EQ(block, big.GetPage());
    EXPECT_EQ(40000, big.GetUsed());
    // One page for user, one from the construction of big, and the 40,000-byte one that replaced
    // it.
    EXPECT_EQ(3, pool.GetPageCount());

    // A request past the end of the page starts a default-sized page.
    void* rest = user.Allocate(LinearPageAllocator::kDefaultPageSize - 100);
    // 128 bytes are in use, so this request overshoots the page by 28.
    EXPECT_NE(page, user.GetPage());
    EXPECT_EQ(rest, user.GetPage());
    EXPECT_EQ(4, pool.GetPageCount());
}

TEST(LinearPageAllocator, ClearedUserHasNoPage)
{
    LinearPageAllocator user;
    EXPECT_EQ(nullptr, user.GetPage());
    EXPECT_EQ(nullptr, user.Allocate(16));
}
