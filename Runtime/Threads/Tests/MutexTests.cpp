/*
 * Checks that the mutex is recursive for its owner, shuts out other threads and can be waited on
 * with BlockUntilUnlocked.
 */
#include "Runtime/Threads/Mutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST(MutexTests, OwnerMayLockAgainAndTryLockSucceeds)
{
    Mutex mutex;
    mutex.Lock();
    EXPECT_TRUE(mutex.TryLock());
    mutex.Lock();
    mutex.Unlock();
    mutex.Unlock();
    mutex.Unlock();
    // Fully released: another thread can take it now.
    bool taken = false;
    // The probe needs its own thread, since TryLock by the owner succeeds while it holds the
    // mutex; three acquisitions took three unlocks.
    std::thread([&] {
        taken = mutex.TryLock();
        if (taken)
            mutex.Unlock();
    }).join();
    EXPECT_TRUE(taken);
}

TEST(MutexTests, TryLockFailsWhileAnotherThreadHoldsIt)
{
    Mutex mutex;
    mutex.Lock();
    bool taken = true;
    std::thread([&] { taken = mutex.TryLock(); }).join();
    EXPECT_FALSE(taken);
    mutex.Unlock();
}

TEST(MutexTests, ScopedLockSerialisesIncrements)
{
    Mutex mutex;
    long counter = 0;
    auto work = [&] {
        for (int i = 0; i < 20000; ++i)
        {
            ScopedMutexLock lock(mutex);
            ++counter;
        }
    };
    std::thread a(work), b(work), c(work);
    a.join();
    b.join();
    c.join();
    EXPECT_EQ(counter, 60000);
}

TEST(MutexTests, BlockUntilUnlockedWaitsForTheHolder)
{
    Mutex mutex;
    std::atomic<bool> holderDone{false};
    std::atomic<bool> holding{false};
    std::thread holder([&] {
        ScopedMutexLock lock(mutex);
        holding = true;
        for (int i = 0; i < 1000; ++i)
            std::this_thread::yield();
        // Set before the scoped lock releases, so whoever waits for the release also sees this
        // flag.
        holderDone = true;
    });
    // Without this wait BlockUntilUnlocked could find the mutex still free, with holderDone false.
    while (!holding)
        std::this_thread::yield();
    mutex.BlockUntilUnlocked();
    EXPECT_TRUE(holderDone);
    holder.join();
}
