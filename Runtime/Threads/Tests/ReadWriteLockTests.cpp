/*
 * Tests two reader-writer locks: ReadWriteLock, whose state counts active readers, waiting readers
 * and writers, and ReadWriteSpinLock, whose word is the reader count or kWriterValue. The ordering
 * tests use these words and atomic flags to follow where each thread stands. The stress tests
 * change plain variables under the write lock and look for half-finished updates under the read
 * lock.
 */
#include "Runtime/Threads/ReadWriteLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace
{
    // Spins without a time limit, so a condition that never comes true hangs the test instead of
    // failing it.
    template<class Predicate>
    void WaitFor(Predicate predicate)
    {
        while (!predicate())
            std::this_thread::yield();
    }
}

TEST(ReadWriteLockTests, WaitingWriterGoesBeforeLaterReaders)
{
    ReadWriteLock lock;
    lock.ReadLock();
    lock.ReadLock(); // two active readers
    EXPECT_EQ(ReadWriteLock::ActiveReaders(lock.GetState()), 2u);

    std::atomic<bool> writerIn{false}, writerMayLeave{false}, readerIn{false};
    std::thread writer([&] {
        lock.WriteLock();
        writerIn = true;
        WaitFor([&] { return writerMayLeave.load(); });
        lock.WriteUnlock();
    });
    // The writer count includes a writer that still waits: it reaches 1 here with both readers
    // active. The late reader starts after this, so it surely arrives behind the writer.
    WaitFor([&] { return ReadWriteLock::Writers(lock.GetState()) == 1; });

    std::thread reader([&] {
        lock.ReadLock();
        readerIn = true;
        lock.ReadUnlock();
    });
    // Both threads must be queued before the early readers leave, or the order of entry would
    // prove nothing.
    WaitFor([&] { return ReadWriteLock::WaitingReaders(lock.GetState()) == 1; });

    lock.ReadUnlock();
    // The pause gives a wrong entry time to show; a correct lock passes however the threads are
    // scheduled.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(writerIn) << "the writer entered while a reader was active";
    lock.ReadUnlock(); // the last early reader wakes the writer
    WaitFor([&] { return writerIn.load(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(readerIn) << "the late reader overtook the waiting writer";

    writerMayLeave = true;
    writer.join();
    reader.join(); // woken by the writer's unlock
    EXPECT_TRUE(readerIn);
    EXPECT_EQ(lock.GetState(), 0u);
}

TEST(ReadWriteLockTests, WritersExcludeEachOtherAndReaders)
{
    ReadWriteLock lock;
    long value = 0;
    std::atomic<bool> tornRead{false};
    std::vector<std::thread> threads;
    for (int w = 0; w < 3; ++w)
        threads.emplace_back([&] {
            for (int i = 0; i < 3000; ++i)
            {
                lock.WriteLock();
                value += 1;
                value += 1; // readers must never see an odd value
                lock.WriteUnlock();
            }
        });
    for (int r = 0; r < 3; ++r)
        threads.emplace_back([&] {
            for (int i = 0; i < 3000; ++i)
            {
                lock.ReadLock();
                if (value % 2 != 0)
                    tornRead = true;
                lock.ReadUnlock();
            }
        });
    for (auto& t : threads)
        t.join();
    // 3 writers times 3000 rounds times 2; a lost update would give less.
    EXPECT_EQ(value, 18000);
    EXPECT_FALSE(tornRead);
    EXPECT_EQ(lock.GetState(), 0u);
}

TEST(ReadWriteSpinLockTests, WriterWaitsForEveryReader)
{
    ReadWriteSpinLock lock;
    lock.ReadLock();
    lock.ReadLock();
    EXPECT_EQ(lock.GetWord(), 2u);

    std::atomic<bool> writerIn{false};
    std::thread writer([&] {
        lock.WriteLock();
        writerIn = true;
        EXPECT_EQ(lock.GetWord(), ReadWriteSpinLock::kWriterValue);
        lock.WriteUnlock();
    });
    lock.ReadUnlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(writerIn);
    lock.ReadUnlock();
    writer.join();
    EXPECT_TRUE(writerIn);
    EXPECT_EQ(lock.GetWord(), 0u);
}

TEST(ReadWriteSpinLockTests, ReadersAndWritersKeepDataConsistent)
{
    ReadWriteSpinLock lock;
    // Plain longs: the lock alone orders access to them, and a reader that sees a != b has run
    // inside a write.
    long a = 0, b = 0;
    std::atomic<bool> mismatch{false};
    std::vector<std::thread> threads;
    for (int w = 0; w < 2; ++w)
        threads.emplace_back([&] {
            for (int i = 0; i < 5000; ++i)
            {
                lock.WriteLock();
                ++a;
                ++b;
                lock.WriteUnlock();
            }
        });
    for (int r = 0; r < 3; ++r)
        threads.emplace_back([&] {
            for (int i = 0; i < 5000; ++i)
            {
                lock.ReadLock();
                if (a != b)
                    mismatch = true;
                lock.ReadUnlock();
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(a, 10000);
    EXPECT_FALSE(mismatch);
}
