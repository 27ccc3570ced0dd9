/*
 * Tests the start and shutdown of the network transport, its random generator and its queue
 * between two threads. The transport lives in process-wide state: one instance, one player loop
 * slot and the pause callback list. The tests therefore compare that state before and after, and
 * leave the slot empty and the instance gone for the next one. The queue tests cover node reuse on
 * one thread first, then ordering with a real producer thread.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Modules/VezozWebRequest/network/NetworkTransport.h"
#include "Modules/VezozWebRequest/network/SpscQueue.h"
#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/BaseClasses/PlayerLoopTypes.h"
#include "Runtime/Logging/LogSystem.h"
#include "WebRequestTestSupport.h"

namespace
{
    using NoticeRecorder = webrequesttest::LogRecorder;

    // Does nothing; only its address matters, as a mark that shows whether the slot was
    // overwritten.
    void Sentinel() {}

    std::atomic<PlayerLoopSystemCallback>* UpdateSlot()
    {
        return GetPlayerLoopSystemCallbackSlot(FindPlayerLoopSystemIndex("PreLateUpdate/RUroUpdate"));
    }
}

TEST(NetworkTransport, ExitWithoutAnInstanceTouchesNothing)
{
    ASSERT_EQ(nullptr, GetNetworkTransportInstance());
    ASSERT_NE(nullptr, UpdateSlot());
    // Fills the slot with a foreign callback, so that a shutdown which cleared it without owning
    // it would be noticed.
    SetPlayerLoopSystemCallback("PreLateUpdate/RUroUpdate", &Sentinel);
    auto& pause = GetGlobalCallbacks().Get<kGlobalCallbackPauseStateChanged>();
    const uint32_t callbacks = pause.GetCount();
    ShutdownNetworkTransport();
    EXPECT_EQ(&Sentinel, UpdateSlot()->load());
    EXPECT_EQ(callbacks, pause.GetCount());
    EXPECT_FALSE(IsNetworkTransportRunning());
    // The slot outlives the test, so the mark must be taken out again.
    SetPlayerLoopSystemCallback("PreLateUpdate/RUroUpdate", nullptr);
}

TEST(NetworkTransport, PauseNoticeOnlyOnPauseWhileActiveAndShutdownUndoesTheStart)
{
    auto& pause = GetGlobalCallbacks().Get<kGlobalCallbackPauseStateChanged>();
    const uint32_t callbacks = pause.GetCount();
    const char* notice = "Network layer will still work after application suspends";
    {
        // The recorder has its own scope, so it sees only the messages of this one call.
        NoticeRecorder log;
        NetworkTransportPauseStateChanged(true);
        EXPECT_TRUE(log.messages.empty()) << "no instance";
    }
    NetworkTransportInstance* instance = StartNetworkTransportInstance();
    ASSERT_NE(nullptr, instance);
    EXPECT_TRUE(IsNetworkTransportRunning());
    // Compared with the count taken at the beginning, because other code may have callbacks
    // registered as well.
    EXPECT_EQ(callbacks + 1, pause.GetCount());
    EXPECT_NE(nullptr, UpdateSlot()->load());
    // The notice needs both conditions: pausing while active logs one message, while resuming, or
    // pausing when inactive, logs none.
    struct Case
    {
        bool active;
        bool paused;
        size_t notices;
    } cases[] = {{true, true, 1}, {true, false, 0}, {false, true, 0}};
    for (const Case& c : cases)
    {
        instance->library.active = c.active;
        NoticeRecorder log;
        // Goes through the global callback list and not directly to the function, so the
        // registration made at start is tested too.
        pause.Invoke(c.paused);
        ASSERT_EQ(c.notices, log.messages.size()) << c.active << c.paused;
        if (c.notices != 0)
        {
            EXPECT_EQ(notice, log.messages[0]);
        }
    }
    ShutdownNetworkTransport();
    EXPECT_EQ(nullptr, GetNetworkTransportInstance());
    EXPECT_FALSE(IsNetworkTransportRunning());
    EXPECT_EQ(nullptr, UpdateSlot()->load());
    EXPECT_EQ(callbacks, pause.GetCount());
}

TEST(NetworkTransport, RandomWordsAreXorshift128)
{
    TransportRandom random{1, 2, 3, 4};
    // Worked through for the first word: 1 ^ (1 << 11) is 2049, and 2049 ^ (2049 >> 8) ^ 4 is
    // 2061. The state then moves along by one word, so the next call starts from 2.
    EXPECT_EQ(2061u, random.Next());
    EXPECT_EQ(6175u, random.Next());
    EXPECT_EQ(4u, random.Next());
    NetworkTransportDetail::CreateTransportRandom(nullptr);
    ASSERT_NE(nullptr, GetTransportRandom());
    NetworkTransportDetail::DestroyTransportRandom(nullptr);
    EXPECT_EQ(nullptr, GetTransportRandom());
}

TEST(SpscQueue, EmptyPopsChangeNothingAndPushesReuseConsumedNodes)
{
    std::atomic<int32_t> count{0};
    SpscQueue queue(&count);
    const size_t start = queue.GetAllocatedNodeCount();
    // Popping from an empty queue must not lower the shared counter, which would otherwise become
    // negative.
    EXPECT_EQ(nullptr, queue.Pop());
    EXPECT_EQ(0, count.load());
    EXPECT_EQ(start, queue.GetAllocatedNodeCount());

    int values[4] = {1, 2, 3, 4};
    for (int& v : values)
        ASSERT_TRUE(queue.Push(&v));
    EXPECT_EQ(4, count.load());
    // Taken after the first four pushes, as the base for showing that the second four allocate
    // nothing.
    const size_t grown = queue.GetAllocatedNodeCount();
    for (int& v : values)
        EXPECT_EQ(&v, queue.Pop());
    EXPECT_EQ(nullptr, queue.Pop());
    EXPECT_EQ(0, count.load());
    // The first node and three consumed ones lie behind the consumer: the
    // next four pushes take them; a fifth needs a new node.
    for (int& v : values)
        ASSERT_TRUE(queue.Push(&v));
    EXPECT_EQ(grown, queue.GetAllocatedNodeCount());
    ASSERT_TRUE(queue.Push(&values[0]));
    EXPECT_EQ(grown + 1, queue.GetAllocatedNodeCount());
    for (int& v : values)
        EXPECT_EQ(&v, queue.Pop());
    EXPECT_EQ(&values[0], queue.Pop());
}

TEST(SpscQueue, OneProducerAndOneConsumerPassItemsInOrder)
{
    constexpr uintptr_t kItems = 100000;
    std::atomic<int32_t> count{0};
    SpscQueue queue(&count);
    std::thread producer([&] {
        // Items start at 1 because a null pointer from Pop means that the queue is empty, so 0
        // could not be told from that.
        for (uintptr_t i = 1; i <= kItems; ++i)
            while (!queue.Push(reinterpret_cast<void*>(i)))
                std::this_thread::yield();
    });
    uintptr_t expected = 1;
    while (expected <= kItems)
    {
        void* value = queue.Pop();
        if (value == nullptr)
        {
            std::this_thread::yield();
            continue;
        }
        // Comparing with a running number detects a lost, repeated or reordered item at once.
        ASSERT_EQ(expected, reinterpret_cast<uintptr_t>(value));
        ++expected;
    }
    producer.join();
    // Read after the join, when the last push has returned, so the producer can no longer change
    // the counter.
    EXPECT_EQ(0, count.load());
    EXPECT_EQ(nullptr, queue.Pop());
}
