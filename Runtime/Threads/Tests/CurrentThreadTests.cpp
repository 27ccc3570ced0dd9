/*
 * Checks that main-thread status belongs to one thread rather than the process, and that a
 * fractional sleep time splits into seconds and nanoseconds.
 */
#include "Runtime/Threads/CurrentThread.h"

#include <gtest/gtest.h>

#include <thread>

TEST(CurrentThreadTests, MainThreadIsTheThreadThatLoadedTheEngine)
{
    EXPECT_TRUE(CurrentThread::IsMainThread());
    EXPECT_TRUE(pthread_equal(CurrentThread::GetID(), pthread_self()));
    bool otherIsMain = true;
    std::thread([&] { otherIsMain = CurrentThread::IsMainThread(); }).join();
    EXPECT_FALSE(otherIsMain);
}

TEST(CurrentThreadTests, SleepIntervalSplitsSecondsAndMicroseconds)
{
    struct Case
    {
        double seconds;
        long wholeSeconds;
        long microseconds;
    };
    // Seconds round down, so -0.5 becomes -1 s plus 500000 us and the remainder stays
    // non-negative; 2.0000019 drops the last 0.9 us.
    const Case cases[] = {
        {1.5, 1, 500000}, {-0.5, -1, 500000}, {0.0, 0, 0}, {0.01, 0, 10000}, {2.0000019, 2, 1},
    };
    for (const Case& c : cases)
    {
        const timespec ts = CurrentThread::SleepInterval(c.seconds);
        EXPECT_EQ(ts.tv_sec, c.wholeSeconds) << c.seconds;
        EXPECT_EQ(ts.tv_nsec, c.microseconds * 1000) << c.seconds;
    }
}
