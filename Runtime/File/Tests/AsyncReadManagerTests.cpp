/*
 * Checks the asynchronous read manager and its cache of open files against small files in a
 * temporary folder. A test fills in an AsyncReadRequest, hands it to the manager, and learns the
 * result either from the Completion its callback writes to or from the request's status field.
 * Waiting on the Completion's semaphore comes before reading what it recorded, because queued
 * requests finish on another thread. Requests, buffers and Completions live on the test's stack,
 * so a test has to see its requests finish before it returns.
 */
#include "Runtime/File/Tests/FileTestSupport.h"

#include <mutex>
#include <pthread.h>

#include "Runtime/File/AsyncReadManager.h"

namespace
{
    class AsyncReadManagerTest : public TemporaryFolderTest
    {
    protected:
        // The folder is set up before the thread starts, and TearDown goes the other way round:
        // the thread is stopped first, so no read is running when the base class tears the folder
        // down.
        void SetUp() override
        {
            TemporaryFolderTest::SetUp();
            m_Manager.StartThread();
        }
        void TearDown() override
        {
            m_Manager.StopThread();
            TemporaryFolderTest::TearDown();
        }

        AsyncReadManager m_Manager;
    };

    // Records what the callbacks saw, one entry per call at the same index in the three vectors.
    // The test thread reads them without the mutex, which is sound once it has waited on done as
    // often as callbacks are due.
    struct Completion
    {
        std::mutex mutex;
        std::vector<std::string> order;
        std::vector<int32_t> statuses;
        std::vector<pthread_t> threads;
        Semaphore done;
        Semaphore entered;
        // Set before the first request is made. The callback that finds it waits there and then
        // clears it, so one callback is held and later ones run straight through.
        Semaphore* holdUntil = nullptr;

        static void Callback(AsyncReadRequest* request, int32_t status)
        {
            Completion* c = static_cast<Completion*>(request->userData);
            if (c->holdUntil)
            {
                // Tells the test that the manager's thread is now stuck in this callback; whatever
                // is requested from here on has to queue.
                c->entered.Signal();
                c->holdUntil->WaitForSignal();
                c->holdUntil = nullptr;
            }
            {
                std::lock_guard<std::mutex> lock(c->mutex);
                c->order.push_back(request->path.c_str());
                c->statuses.push_back(status);
                c->threads.push_back(pthread_self());
            }
            // Signalled after the entry is stored, so a waiter that wakes finds its record in
            // place.
            c->done.Signal();
        }
    };

    // Ties callback and userData together: with a null c both are null and the result goes to the
    // status field. Priority, the cancelled flag and the block list are left alone, so a test sets
    // those after this call.
    void Prepare(AsyncReadRequest& r, const std::string& path, void* buffer, uint64_t size, Completion* c)
    {
        r.path = path.c_str();
        r.buffer = buffer;
        r.size = size;
        r.offset = 0;
        r.userData = c;
        r.callback = c ? &Completion::Callback : nullptr;
    }
}

TEST_F(AsyncReadManagerTest, CompletesOnItsThreadThroughCallbackOrStatus)
{
    WriteText("a", "abcdef");
    char buffer[6] = {};
    Completion c;
    AsyncReadRequest r;
    Prepare(r, Path("a"), buffer, 6, &c);
    m_Manager.Request(&r);
    c.done.WaitForSignal();
    ASSERT_EQ(c.statuses.size(), 1u);
    EXPECT_EQ(c.statuses[0], kAsyncReadDone);
    EXPECT_FALSE(pthread_equal(c.threads[0], pthread_self())) << "the callback runs on the manager's thread";
    EXPECT_EQ(r.status.load(), kAsyncReadInProgress) << "with a callback the status field is not written";
    EXPECT_EQ(std::string(buffer, 6), "abcdef");

    // Without a callback the status field carries the result.
    AsyncReadRequest plain;
    char two[2];
    Prepare(plain, Path("a"), two, 2, nullptr);
    // Offset 4 with 2 bytes reads the end of the six-byte file: "ef".
    plain.offset = 4;
    m_Manager.Request(&plain);
    // No semaphore belongs to this request, so its status is polled until the manager's thread
    // changes it.
    while (plain.status.load() == kAsyncReadInProgress)
        CurrentThread::Sleep(0.001);
    EXPECT_EQ(plain.status.load(), kAsyncReadDone);
    EXPECT_EQ(std::string(two, 2), "ef");

    // Cancelled requests and files that cannot be opened fail; the latter is logged.
    LogRecorder log;
    AsyncReadRequest cancelled, missing;
    Completion c2;
    Prepare(cancelled, Path("a"), buffer, 1, &c2);
    // Set before the request is queued, so the manager cannot start the read first.
    cancelled.cancelled = 1;
    Prepare(missing, Path("missing"), buffer, 1, &c2);
    m_Manager.Request(&cancelled);
    m_Manager.Request(&missing);
    c2.done.WaitForSignal();
    c2.done.WaitForSignal();
    // Both entries are the same value, so the check does not depend on which request finished
    // first.
    EXPECT_EQ(c2.statuses, (std::vector<int32_t>{kAsyncReadFailed, kAsyncReadFailed}));
    EXPECT_EQ(log.Count("Could not open file " + Path("missing") + " for read"), 1);
}

TEST_F(AsyncReadManagerTest, HighPriorityOvertakesQueuedRequests)
{
    for (const char* name : {"hold", "n1", "n2", "n3", "high"})
        WriteText(name, "x");
    char buffers[5];
    Completion c;
    Semaphore release;
    c.holdUntil = &release;
    AsyncReadRequest requests[5];
    const char* names[] = {"hold", "n1", "n2", "n3", "high"};
    for (int i = 0; i < 5; ++i)
        Prepare(requests[i], Path(names[i]), &buffers[i], 1, &c);
    // The last one queued is the one with priority; served in plain request order it would finish
    // fifth.
    requests[4].priority = 1;

    // The first request's callback holds the thread while the others queue up.
    m_Manager.Request(&requests[0]);
    // Without this wait the thread might still be idle when the others arrive, and it could take
    // n1 before "high" is queued.
    c.entered.WaitForSignal();
    for (int i = 1; i < 5; ++i)
        m_Manager.Request(&requests[i]);
    CurrentThread::Sleep(0.01);
    for (int i = 0; i < 5; ++i)
    {
        // Released in the first round only, after the other four requests are queued; the loop
        // then collects five completions, one for each request.
        if (i == 0)
            release.Signal();
        c.done.WaitForSignal();
    }
    // "hold" leads because it was already in its callback. "high" passes the three waiting
    // requests, which keep the order they were made in.
    std::vector<std::string> expected = {Path("hold"), Path("high"), Path("n1"), Path("n2"), Path("n3")};
    EXPECT_EQ(c.order, expected);
}

TEST_F(AsyncReadManagerTest, BlockListStopsAtTheFirstShortBlock)
{
    WriteText("blocks", "0123456789");
    char first[4] = {}, second[4] = {'?', '?', '?', '?'}, third[4] = {'!', '!', '!', '!'};
    // Each entry is buffer, offset, size. The file has 10 bytes, so the second block, 8 to 12,
    // finds two of its four. The third could be read in full by itself, so its untouched '!' bytes
    // show that the list was given up.
    AsyncReadBlock blocks[] = {{first, 0, 4}, {second, 8, 4}, {third, 0, 4}};
    Completion c;
    AsyncReadRequest r;
    Prepare(r, Path("blocks"), nullptr, 0, &c);
    r.blocks = blocks;
    r.blockCount = 3;
    m_Manager.Request(&r);
    c.done.WaitForSignal();
    EXPECT_EQ(c.statuses[0], kAsyncReadFailed);
    EXPECT_EQ(std::string(first, 4), "0123");
    EXPECT_EQ(std::string(third, 4), "!!!!") << "the block after the short one is not read";
}

TEST_F(AsyncReadManagerTest, ReadSyncCompletesOnTheCallingThread)
{
    WriteText("s", "sync");
    char buffer[4];
    AsyncReadRequest r;
    Prepare(r, Path("s"), buffer, 4, nullptr);
    m_Manager.ReadSync(&r);
    EXPECT_EQ(r.status.load(), kAsyncReadDone);
    EXPECT_EQ(std::string(buffer, 4), "sync");
    // The same request is used again with one byte more than the file holds.
    r.size = 5;
    m_Manager.ReadSync(&r);
    EXPECT_EQ(r.status.load(), kAsyncReadFailed) << "fewer bytes than asked";

    Completion c;
    Prepare(r, Path("s"), buffer, 2, &c);
    m_Manager.ReadSync(&r);
    // No wait is needed here: the callback has run by the time ReadSync returns.
    ASSERT_EQ(c.threads.size(), 1u);
    EXPECT_TRUE(pthread_equal(c.threads[0], pthread_self()));

    // The synchronous reads leave their file open in the cache, under its path, until it is closed
    // by name.
    EXPECT_TRUE(m_Manager.GetSyncCache().IsCached(core::string(Path("s").c_str())));
    m_Manager.CloseCachedFile(core::string(Path("other").c_str()));
    EXPECT_TRUE(m_Manager.GetSyncCache().IsCached(core::string(Path("s").c_str()))) << "closing a path that is not cached changes nothing";
    m_Manager.CloseCachedFile(core::string(Path("s").c_str()));
    EXPECT_FALSE(m_Manager.GetSyncCache().IsCached(core::string(Path("s").c_str())));
}

TEST_F(TemporaryFolderTest, FileCacheKeepsTheTenMostRecentlyUsed)
{
    AsyncReadFileCache cache;
    std::vector<core::string> paths;
    // Eleven files, one more than the cache keeps. Each holds its own name, so bytes read through
    // a handle tell which file it belongs to.
    for (int i = 0; i < 11; ++i)
    {
        std::string name = "f" + std::to_string(i);
        WriteText(name, name);
        paths.push_back(CPath(name));
    }
    for (int i = 0; i < 10; ++i)
        ASSERT_NE(cache.Open(paths[i]), nullptr);
    EXPECT_EQ(cache.GetOpenCount(), 10u);
    ASSERT_NE(cache.Open(paths[10]), nullptr);
    EXPECT_FALSE(cache.IsCached(paths[0])) << "the least recently used file was closed";
    uint32_t opens = cache.GetOpenCount();
    // A hit also renews the file's age: the order from oldest to newest goes from 1, 2 ... 10 to
    // 2, 3 ... 10, 1.
    File* second = cache.Open(paths[1]);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(cache.GetOpenCount(), opens) << "the second file needed no reopen";
    char buffer[2];
    EXPECT_EQ(second->Read(0, buffer, 2), 2u);
    EXPECT_EQ(std::string(buffer, 2), "f1");

    // Using file 2 again makes file 3 the oldest.
    cache.Open(paths[2]);
    // File 0 was closed earlier, so opening it needs a place again and pushes out the oldest, now
    // file 3.
    cache.Open(paths[0]);
    EXPECT_FALSE(cache.IsCached(paths[3]));
    EXPECT_TRUE(cache.IsCached(paths[2]));
}
