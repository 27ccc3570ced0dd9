/*
 * Checks a map from numeric ids to record pointers, first at the end of its id range and then with
 * threads: one writer beside a reader, and two writers at once. The records belong to the tests;
 * the map is handed their addresses.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Runtime/GfxDevice/ResourceIDMap.h"
#include "Runtime/GfxDevice/Tests/GfxLogCapture.h"

TEST(ResourceIDMap, StoresTheLastIdAndRefusesTheFirstBeyond)
{
    ResourceIDMap map;
    int record = 0;
    GfxLogCapture log;
    EXPECT_EQ(map.GetResource(0xFFFFF), nullptr);
    map.UpdateResource(0xFFFFF, &record);
    EXPECT_EQ(map.GetResource(0xFFFFF), &record);
    // 1,024 below the stored id and never stored: an empty id within the range gives null without
    // a message.
    EXPECT_EQ(map.GetResource(0xFFBFF), nullptr);
    EXPECT_TRUE(log.messages.empty());

    map.UpdateResource(0x100000, &record);
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_EQ(log.messages[0], "Resource ID out of range in UpdateResource: 1048576 (max is 1048575)");
    EXPECT_EQ(map.GetResource(0x100000), nullptr);
    ASSERT_EQ(log.messages.size(), 2u);
    EXPECT_EQ(log.messages[1], "Resource ID out of range in GetResource: 1048576 (max is 1048575)");

    // Storing null is how an id is emptied again.
    map.UpdateResource(0xFFFFF, nullptr);
    EXPECT_EQ(map.GetResource(0xFFFFF), nullptr);
}

// A reader on another thread sees each record whole once its id is published.
TEST(ResourceIDMap, ReadersSeeRecordsWrittenOnAnotherThread)
{
    ResourceIDMap map;
    static int records[4096];
    std::atomic<uint32_t> published{0};
    std::thread writer([&] {
        for (uint32_t i = 0; i < 4096; ++i)
        {
            records[i] = (int)i;
            // Steps of 256 spread the 4,096 ids from 0 to 1,048,320, nearly the whole range.
            map.UpdateResource(i * 256, &records[i]);
            // Must come after both writes: the release pairs with the reader's acquire, which
            // looks up ids below the published count and no others.
            published.store(i + 1, std::memory_order_release);
        }
    });
    uint32_t seen = 0;
    bool allMatched = true;
    while (seen < 4096)
    {
        const uint32_t limit = published.load(std::memory_order_acquire);
        for (; seen < limit; ++seen)
        {
            const int* record = static_cast<const int*>(map.GetResource(seen * 256));
            // Collected instead of asserted, because leaving the test before the join would
            // destroy a running thread and terminate the program.
            allMatched = allMatched && record != nullptr && *record == (int)seen;
        }
    }
    writer.join();
    EXPECT_TRUE(allMatched);
}

TEST(ResourceIDMap, TwoWritersPassTheGate)
{
    ResourceIDMap map;
    static int records[2][2048];
    auto write = [&](int which) {
        // Writer 0 uses ids 0 to 14,329 and writer 1 starts at 524,288, so no id has two writers.
        for (uint32_t i = 0; i < 2048; ++i)
            map.UpdateResource((uint32_t)which * 0x80000 + i * 7, &records[which][i]);
    };
    std::thread a(write, 0), b(write, 1);
    a.join();
    b.join();
    for (int which = 0; which < 2; ++which)
        for (uint32_t i = 0; i < 2048; i += 97)
            EXPECT_EQ(map.GetResource((uint32_t)which * 0x80000 + i * 7), &records[which][i]);
}
