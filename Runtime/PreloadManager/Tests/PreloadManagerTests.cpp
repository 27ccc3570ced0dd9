/*
 * Drives the preload manager with a fake operation that logs its calls and lets a test hold or
 * shape its stages. The test's thread plays the main thread: it queues operations and steps the
 * integration, while Perform runs on the manager's loading thread. Both sides write to one log,
 * which a mutex guards, and the tests compare its entries to check order, waiting and stopping.
 * The last test uses no manager and runs the block queue between two threads.
 */
#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <algorithm>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/PreloadManager/ThreadedObjectQueue.h"

namespace
{
// Records what the manager asks of it; Perform can be held until released.
class FakeOperation : public PreloadManagerOperation
{
public:
    // The log and its mutex are borrowed from the fixture and must outlive every call the manager
    // makes on the operation.
    FakeOperation(MemLabelId label, const char* name, std::vector<std::string>* log, std::mutex* logLock)
        : PreloadManagerOperation(label), m_Name(name), m_Log(log), m_LogLock(logLock)
    {
    }

    void Perform() override
    {
        // Linux limits a thread name to 15 characters and a terminator, which fills this buffer
        // exactly.
        char threadName[16] = {};
        pthread_getname_np(pthread_self(), threadName, sizeof(threadName));
        performThread = threadName;
        // Set after the name is stored and before the hold, so a test that sees it knows the
        // loading thread is inside Perform.
        started = true;
        while (holdPerform.load())
            Thread::Sleep(0.001);
        Record("perform " + m_Name);
    }
    bool IntegrateTimeSliced(int sliceMs) override
    {
        // Returns before the slice is recorded, so blocked polls leave no trace in slices and do
        // not use up slicedCallsNeeded.
        if (blockIntegration)
            return false;
        slices.push_back(sliceMs);
        // A count of 0 finishes on the first call. A count of 3 answers false, false, true as it
        // drops to 2, 1 and 0, and later calls stay true.
        if (slicedCallsNeeded <= 0 || --slicedCallsNeeded == 0)
            return true;
        if (readyAtOnce)
            SignalReadyForNextStep();
        return false;
    }
    void IntegrateMainThread() override { Record("integrate " + m_Name); }
    bool MustCompleteNextFrame() override { return mustComplete; }
    bool CanPerformWhileIntegrating() override { return canPerformWhileIntegrating; }
    bool GetAllowSceneActivation() const override { return allowActivation; }
    void InvokeCompletion() override { Record("complete " + m_Name); }
    void CancelCoroutineCallback() override { Record("cancel " + m_Name); }

    // Atomic because the test's thread and the loading thread both use these two flags while
    // Perform runs.
    std::atomic<bool> holdPerform{false};
    std::atomic<bool> started{false};
    bool blockIntegration = false;
    std::string performThread;
    std::vector<int> slices;
    int slicedCallsNeeded = 0;
    // A "not yet" says the next step gets further at once.
    bool readyAtOnce = false;
    bool mustComplete = false;
    bool canPerformWhileIntegrating = true;
    bool allowActivation = true;

private:
    void Record(const std::string& entry)
    {
        // Perform records on the loading thread while the test's thread may be recording or
        // copying the log.
        std::lock_guard<std::mutex> lock(*m_LogLock);
        m_Log->push_back(entry);
    }
    std::string m_Name;
    std::vector<std::string>* m_Log;
    std::mutex* m_LogLock;
};

class PreloadManagerTest : public ::testing::Test
{
protected:
    // The fixture keeps the pointer and releases it in TearDown, so a test can still read an
    // operation after the manager has finished it.
    FakeOperation* Make(const char* name)
    {
        FakeOperation* operation = NewAsyncOperation<FakeOperation>(kMemTest, name, &m_Log, &m_LogLock);
        m_Operations.push_back(operation);
        return operation;
    }
    void TearDown() override
    {
        // Members are destroyed in reverse order, so the log and its mutex would go before
        // m_Manager. Stopping here ends the thread while they, and the operations, still exist.
        m_Manager.Stop();
        for (FakeOperation* operation : m_Operations)
            operation->Release();
    }
    // Returns a copy made under the lock, so callers can search it while the thread goes on
    // recording.
    std::vector<std::string> Log()
    {
        std::lock_guard<std::mutex> lock(m_LogLock);
        return m_Log;
    }
    // Steps until the operation's Perform has run, finishing nothing.
    void WaitPerformed(FakeOperation* operation)
    {
        // The steps are still needed because the first update starts the thread; blocking the
        // integration keeps them from finishing the operation once it has performed.
        operation->blockIntegration = true;
        while (operation->GetState() == PreloadManagerOperation::kQueued)
        {
            m_Manager.UpdatePreloadingSingleStep(0, 0);
            Thread::Sleep(0.001);
        }
        operation->blockIntegration = false;
    }
    // The log entries that start with prefix, in order.
    std::vector<std::string> Entries(const std::string& prefix)
    {
        std::vector<std::string> out;
        for (const std::string& entry : Log())
            if (entry.compare(0, prefix.size(), prefix) == 0)
                out.push_back(entry);
        return out;
    }

    PreloadManager m_Manager;
    std::vector<FakeOperation*> m_Operations;
    std::vector<std::string> m_Log;
    std::mutex m_LogLock;
};

TEST_F(PreloadManagerTest, HigherPriorityRunsFirstEqualPrioritiesInQueueOrderOnTheLoadingThread)
{
    FakeOperation* first = Make("first");
    FakeOperation* second = Make("second");
    FakeOperation* urgent = Make("urgent");
    // Queued last yet expected first, so plain queue order would fail the checks below.
    urgent->SetPriority(5);
    // Queued before the thread exists, so the pick sees all three.
    m_Manager.AddToQueue(first);
    m_Manager.AddToQueue(second);
    m_Manager.AddToQueue(urgent);
    EXPECT_FALSE(m_Manager.IsThreadRunning()) << "the thread starts with the first update";
    EXPECT_TRUE(m_Manager.IsLoadingOrQueued());
    m_Manager.WaitForAllAsyncOperationsToComplete();

    EXPECT_EQ(Entries("perform"), (std::vector<std::string>{"perform urgent", "perform first", "perform second"}));
    EXPECT_EQ(Entries("integrate"),
              (std::vector<std::string>{"integrate urgent", "integrate first", "integrate second"}));
    EXPECT_EQ(Entries("complete"), (std::vector<std::string>{"complete urgent", "complete first", "complete second"}));
    EXPECT_EQ(first->performThread, "VezozPreload");
    for (FakeOperation* operation : m_Operations)
        EXPECT_TRUE(operation->IsDone());
    EXPECT_FALSE(m_Manager.IsLoadingOrQueued());
    EXPECT_EQ(m_Manager.GetThreadPriority(), Thread::kNormalPriority) << "the raised priority was restored";
    EXPECT_EQ(first->slices.back(), 16) << "waiting for all integrates in 16 ms slices";
}

TEST_F(PreloadManagerTest, TimeSlicesFollowThePriority)
{
    // Each row is a priority and its slice in milliseconds. Only 0, 2 and 4 have slices of their
    // own; the other rows, the negative one included, expect 4.
    const int expected[][2] = {{0, 2}, {1, 4}, {2, 10}, {3, 4}, {4, 50}, {5, 4}, {7, 4}, {-1, 4}};
    for (const auto& row : expected)
        EXPECT_EQ(PreloadManager::TimeSliceForPriority(row[0]), row[1]) << "priority " << row[0];

    // A large load at priority 0 spreads over frames, at most 2 ms each.
    m_Manager.SetThreadPriority(Thread::kLowestPriority);
    FakeOperation* load = Make("load");
    load->slicedCallsNeeded = 3;
    m_Manager.AddToQueue(load);
    WaitPerformed(load);
    load->slices.clear();
    // With three calls needed, the answers are false, false, true: one step per frame uses exactly
    // the three frames allowed here, and a second step in one frame would end the loop early.
    for (int frame = 0; frame < 3 && !load->IsDone(); ++frame)
        m_Manager.UpdatePreloading();
    EXPECT_TRUE(load->IsDone());
    ASSERT_EQ(load->slices.size(), 3u) << "one step per frame while unfinished";
    for (int slice : load->slices)
        EXPECT_LE(slice, 2);
}

TEST_F(PreloadManagerTest, IntegrationRunsDuringPerformButFinishesOnlyAfterIt)
{
    FakeOperation* load = Make("load");
    load->holdPerform = true;
    m_Manager.AddToQueue(load);
    // The sliced integration is called while the thread still performs.
    while (load->slices.empty())
    {
        EXPECT_FALSE(m_Manager.UpdatePreloadingSingleStep(0, 10));
        Thread::Sleep(0.001);
    }
    EXPECT_FALSE(load->IsDone());
    load->holdPerform = false;
    // Integration stays blocked during this wait, so the step after it is the one that finishes
    // the load and returns true.
    WaitPerformed(load);
    EXPECT_TRUE(m_Manager.UpdatePreloadingSingleStep(0, 10));
    EXPECT_TRUE(load->IsDone());
}

TEST_F(PreloadManagerTest, MustCompleteMakesTheNextUpdateFinishEverything)
{
    FakeOperation* scene = Make("scene");
    FakeOperation* other = Make("other");
    scene->mustComplete = true;
    // The operation without the demand is queued first, so the single update below must finish
    // both, starting the thread and waiting for it on the way.
    m_Manager.AddToQueue(other);
    m_Manager.AddToQueue(scene);
    m_Manager.UpdatePreloading();
    EXPECT_TRUE(scene->IsDone());
    EXPECT_TRUE(other->IsDone());
}

TEST_F(PreloadManagerTest, AnOperationThatCannotPerformWhileIntegratingHoldsTheThread)
{
    FakeOperation* unload = Make("unload");
    FakeOperation* next = Make("next");
    unload->canPerformWhileIntegrating = false;
    m_Manager.AddToQueue(unload);
    m_Manager.AddToQueue(next);
    WaitPerformed(unload);
    // Leaves a thread that does not wait enough time to perform the next operation, which would
    // move its state on from kQueued.
    Thread::Sleep(0.05);
    EXPECT_EQ(next->GetState(), PreloadManagerOperation::kQueued) << "the thread waits for the integration";
    m_Manager.WaitForAllAsyncOperationsToComplete();
    // The thread goes on once the main thread's final step has run.
    EXPECT_EQ(Entries("perform"), (std::vector<std::string>{"perform unload", "perform next"}));
    const std::vector<std::string> log = Log();
    // A missing integrate entry gives the end iterator, which is not less than the other position,
    // so the check fails in that case too.
    EXPECT_LT(std::find(log.begin(), log.end(), "integrate unload"), std::find(log.begin(), log.end(), "perform next"));
    EXPECT_TRUE(next->IsDone());
}

TEST_F(PreloadManagerTest, ActivationHeldBackUntilAllowedOrWaitedFor)
{
    FakeOperation* scene = Make("scene");
    scene->allowActivation = false;
    m_Manager.AddToQueue(scene);
    WaitPerformed(scene);
    EXPECT_FALSE(m_Manager.UpdatePreloadingSingleStep(0, 10));
    EXPECT_FALSE(scene->IsDone());
    // allowActivation is still false here: waiting for everything completes the operation
    // regardless.
    m_Manager.WaitForAllAsyncOperationsToComplete();
    EXPECT_TRUE(scene->IsDone());
}

TEST_F(PreloadManagerTest, StoppingCancelsWhatNeverRanAndCompletesNothingOfIt)
{
    FakeOperation* running = Make("running");
    FakeOperation* waiting = Make("waiting");
    running->holdPerform = true;
    m_Manager.AddToQueue(running);
    // The second operation is queued only after this loop, when the thread is already held inside
    // the first one's Perform and cannot pick it up.
    while (!running->started)
    {
        m_Manager.UpdatePreloadingSingleStep(0, 0);
        Thread::Sleep(0.001);
    }
    m_Manager.AddToQueue(waiting);
    // Released only once the quit request stands, so the thread never takes "waiting".
    std::thread release([running] {
        Thread::Sleep(0.05);
        running->holdPerform = false;
    });
    // Stop waits for the held Perform, so the hold has to be lifted from another thread; the sleep
    // there gives Stop time to make its request first.
    m_Manager.Stop();
    release.join();
    EXPECT_FALSE(m_Manager.IsThreadRunning());
    EXPECT_TRUE(running->IsDone()) << "what the thread took is finished";
    EXPECT_FALSE(waiting->IsDone());
    const std::vector<std::string> log = Log();
    EXPECT_EQ(std::count(log.begin(), log.end(), "cancel waiting"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "perform waiting"), 0);
    EXPECT_FALSE(m_Manager.IsLoadingOrQueued());
}

TEST_F(PreloadManagerTest, WaitingForAllPausesOnlyWhileAnIntegrationHasSomethingToWaitFor)
{
    // The thread has performed: only the integration's answers decide
    // whether the wait pauses between its polls.
    struct Case
    {
        bool readyAtOnce;
        uint64_t fullPauses;
    };
    // Three calls give two "not yet" answers before the final true, so the row without the ready
    // signal expects two pauses and the other none.
    for (const Case& row : {Case{true, 0}, Case{false, 2}})
    {
        FakeOperation* operation = Make(row.readyAtOnce ? "ready" : "waiting");
        m_Manager.AddToQueue(operation);
        WaitPerformed(operation);
        operation->slicedCallsNeeded = 3;
        operation->readyAtOnce = row.readyAtOnce;
        // Both rows share one manager and its running count, so each compares the difference from
        // its own start.
        const uint64_t before = m_Manager.GetFullPauseCount();
        m_Manager.WaitForAllAsyncOperationsToComplete();
        EXPECT_TRUE(operation->IsDone());
        EXPECT_EQ(operation->slices.size(), 3u) << "one poll per answer";
        EXPECT_EQ(m_Manager.GetFullPauseCount() - before, row.fullPauses)
            << (row.readyAtOnce ? "a ready step is polled again at once" : "each \"not yet\" pauses");
    }
}

TEST(ThreadedObjectQueueTest, ItemsCrossBlocksInOrderBetweenTwoThreads)
{
    // Blocks are made on one thread and freed on the other: not a temporary label.
    ThreadedObjectQueue<int32_t> queue(kMemSerialization);
    // Fills the blocks of 1024 and 2048 items and puts 100 more in a third, so the reader crosses
    // two block boundaries.
    constexpr int kCount = 1024 + 2048 + 100;
    Thread producer;
    producer.Run(
        [](void* q) -> void* {
            // The lambda captures nothing, so the queue arrives through the pointer argument;
            // kCount is a constant and needs no capture.
            for (int i = 0; i < kCount; ++i)
                static_cast<ThreadedObjectQueue<int32_t>*>(q)->Push(i);
            return nullptr;
        },
        &queue);
    int expected = 0;
    while (expected < kCount)
    {
        int32_t item = -1;
        if (!queue.Peek(item))
            continue;
        ASSERT_EQ(item, expected);
        // Peek leaves the item in place, so without this the next round would see the same number
        // again.
        queue.Commit();
        ++expected;
    }
    producer.WaitForExit(false);
    EXPECT_TRUE(queue.IsEmpty());
}
} // namespace
