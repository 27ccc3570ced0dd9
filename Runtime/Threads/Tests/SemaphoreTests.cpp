/*
 * Tests a plain Semaphore, which keeps signals until waiters take them, and CappedSemaphore, whose
 * count stops at a limit. In the capped one a negative count is the number of blocked waiters. The
 * capped tests watch for that value to know that their waiters have arrived before they signal.
 */
#include "Runtime/Threads/Semaphore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace
{
    // Spins until the count matches exactly; -3, for example, means three threads are inside Wait.
    void WaitUntilCount(const CappedSemaphore& semaphore, int32_t count)
    {
        while (semaphore.GetCount() != count)
            std::this_thread::yield();
    }
}

TEST(SemaphoreTests, SignalReleasesOneWaiterEach)
{
    Semaphore semaphore;
    std::atomic<int> passed{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back([&] {
            semaphore.WaitForSignal();
            ++passed;
        });
    semaphore.Signal(2);
    while (passed < 2)
        std::this_thread::yield();
    // Signal(2) frees two of the three waiters; without this one the joins below would never end.
    semaphore.Signal();
    for (auto& t : waiters)
        t.join();
    EXPECT_EQ(passed, 3);
}

TEST(SemaphoreTests, ResetForgetsPendingSignals)
{
    Semaphore semaphore;
    semaphore.Signal(5);
    semaphore.Reset();
    std::atomic<bool> passed{false};
    std::thread waiter([&] {
        semaphore.WaitForSignal();
        passed = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(passed);
    semaphore.Signal();
    waiter.join();
    EXPECT_TRUE(passed);
}

TEST(CappedSemaphoreTests, SignalNeverRaisesTheCountAboveTheCap)
{
    struct Case
    {
        int32_t start;
        int32_t signal;
        int32_t expected;
    };
    // The cap is 4: 2 + 1 stays below it and gives 3, while 0 + 10 and 4 + 1 both end at 4.
    const Case cases[] = {{0, 10, 4}, {2, 1, 3}, {4, 1, 4}, {3, 0, 3}};
    for (const Case& c : cases)
    {
        CappedSemaphore semaphore(4);
        semaphore.Signal(c.start);
        semaphore.Signal(c.signal);
        EXPECT_EQ(semaphore.GetCount(), c.expected) << "start " << c.start << " signal " << c.signal;
    }
}

TEST(CappedSemaphoreTests, SignalBeyondTheCapWakesNoLaterWaiter)
{
    CappedSemaphore semaphore(4);
    semaphore.Signal(10);
    for (int i = 0; i < 4; ++i)
        semaphore.Wait(); // the four counted signals pass at once
    EXPECT_EQ(semaphore.GetCount(), 0);

    std::atomic<bool> passed{false};
    std::thread waiter([&] {
        semaphore.Wait();
        passed = true;
    });
    // At -1 the waiter has been counted, so the pause that follows observes a thread that found no
    // signal left.
    WaitUntilCount(semaphore, -1);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(passed) << "a signal above the cap was kept";
    semaphore.Signal(1);
    waiter.join();
    EXPECT_EQ(semaphore.GetCount(), 0);
}

TEST(CappedSemaphoreTests, SignalReleasesEveryWaiterAndCapsTheRest)
{
    CappedSemaphore semaphore(4);
    std::atomic<int> passed{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back([&] {
            semaphore.Wait();
            ++passed;
        });
    WaitUntilCount(semaphore, -3);
    semaphore.Signal(10);
    for (auto& t : waiters)
        t.join();
    EXPECT_EQ(passed, 3);
    // From -3, ten signals release three waiters and leave 7, which the cap cuts to 4.
    EXPECT_EQ(semaphore.GetCount(), 4);
}
