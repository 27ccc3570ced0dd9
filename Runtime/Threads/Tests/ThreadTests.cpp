/*
 * Tests how Thread starts, configures, stops and joins a system thread. Run starts an entry
 * function with a user pointer; the entry records what it sees from inside the new thread, or
 * waits on a flag, and the test reads the results after joining. The fixture collects logged
 * errors in g_Errors, so tests can assert that a join was silent or was reported. Priority mapping
 * is checked through a recording quality-of-service function and by direct calls.
 */
#include "Runtime/Threads/Thread.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Allocator/TLSAllocator.h"
#include "Runtime/Logging/LogSystem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace
{
    std::vector<std::string> g_Errors;
    // Guards g_Errors, because errors can be logged from the thread under test, as in the
    // self-join test.
    Mutex g_ErrorsMutex;

    void RecordError(const LogEntry& entry, LogType type, bool)
    {
        if (type != kLogTypeError)
            return;
        ScopedMutexLock lock(g_ErrorsMutex);
        g_Errors.push_back(entry.message);
    }

    class ThreadTests : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            InitializeMemory();
            {
                ScopedMutexLock lock(g_ErrorsMutex);
                // Emptied before the callback is registered, so entries of an earlier test do not
                // count in this one.
                g_Errors.clear();
            }
            RegisterLogCallback(&RecordError);
        }
        void TearDown() override
        {
            UnregisterLogCallback(&RecordError);
            // Removes the test's function, which would otherwise stay installed for later tests.
            PlatformThread::SetQosClassFunctionForTesting(nullptr);
        }
        std::vector<std::string> Errors()
        {
            ScopedMutexLock lock(g_ErrorsMutex);
            return g_Errors;
        }
    };

    struct Observed
    {
        char name[32] = {};
        size_t stackSize = 0;
        size_t scratchBlockSize = 0;
        bool sawRunning = false;
        // Starts as true so that the test fails if the entry never ran.
        bool isMainThread = true;
    };

    // Has to run on the thread under test, since the queries are about the calling thread. The
    // fields need no atomics because the test reads them after joining. A stack or allocator query
    // that fails leaves its size at 0.
    void* Observe(void* userData)
    {
        Observed* observed = static_cast<Observed*>(userData);
        pthread_getname_np(pthread_self(), observed->name, sizeof(observed->name));
        pthread_attr_t attr;
        if (pthread_getattr_np(pthread_self(), &attr) == 0)
        {
            pthread_attr_getstacksize(&attr, &observed->stackSize);
            pthread_attr_destroy(&attr);
        }
        typedef TLSAllocator<StackAllocator> Front;
        if (Front* front = dynamic_cast<Front*>(GetMemoryManager().GetAllocator(kMemTempAlloc)))
        {
            if (StackAllocator* stack = front->GetCurrentAllocator())
                observed->scratchBlockSize = stack->GetBlockSize();
        }
        observed->isMainThread = CurrentThread::IsMainThread();
        return observed;
    }

    std::atomic<int> g_QosCalls{0};
    std::atomic<unsigned> g_LastQosClass{0};
    // Takes the place of the system call: it notes the class and returns 0, success in the pthread
    // convention.
    int RecordQos(pthread_attr_t*, unsigned qosClass, int)
    {
        ++g_QosCalls;
        g_LastQosClass = qosClass;
        return 0;
    }
}

TEST_F(ThreadTests, RunsTheEntryWithNameScratchStackAndUserData)
{
    Thread thread;
    EXPECT_EQ(thread.GetPriority(), Thread::kNormalPriority);
    EXPECT_EQ(thread.GetScratchBlockSize(), 65536u);
    thread.SetName("Loading Thread Of Some Length");
    thread.SetScratchBlockSize(128 * 1024);
    Observed observed;
    thread.Run(&Observe, &observed);
    thread.WaitForExit(true);
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_FALSE(thread.GetPlatformThread().HasThread());
    // The buffer that reads the name back holds 32 bytes, so it is not what cuts the name; Linux
    // allows 16 bytes with the terminator.
    EXPECT_STREQ(observed.name, "Loading Thread ") << "the first 15 characters reach the system";
    EXPECT_EQ(observed.scratchBlockSize, 128u * 1024u);
    EXPECT_FALSE(observed.isMainThread);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(ThreadTests, StackSizeZeroGivesAQualityOfServiceClassFromThePriority)
{
    PlatformThread::SetQosClassFunctionForTesting(&RecordQos);
    struct Case
    {
        int priority;
        size_t stackSize;
        int expectedCalls;
        unsigned expectedClass;
    };
    // A stack size of 0 leads to one call with the class for the priority; an explicit size leads
    // to none, so the last row expects the reset value 0. Priorities 2 and 3 share class 21.
    const Case cases[] = {
        {0, 0, 1, 9}, {1, 0, 1, 17}, {2, 0, 1, 21}, {3, 0, 1, 21}, {4, 0, 1, 25}, {5, 0, 1, 33},
        {0, 1024 * 1024, 0, 0},
    };
    for (const Case& c : cases)
    {
        g_QosCalls = 0;
        g_LastQosClass = 0;
        Thread thread;
        thread.SetPriority(c.priority);
        Observed observed;
        thread.Run(&Observe, &observed, c.stackSize);
        thread.WaitForExit(false);
        EXPECT_EQ(g_QosCalls.load(), c.expectedCalls) << "priority " << c.priority;
        EXPECT_EQ(g_LastQosClass.load(), c.expectedClass) << "priority " << c.priority;
        if (c.stackSize != 0)
        {
            EXPECT_GE(observed.stackSize, c.stackSize);
        }
    }
    // Here 17 is a priority outside 0 to 5, not the class 17 of the table; it gets 21, as 2 and 3
    // do.
    EXPECT_EQ(PlatformThread::QualityOfServiceClass(17), 21u);
}

TEST_F(ThreadTests, PrioritiesMapOntoThePolicyRange)
{
    struct Case
    {
        int priority;
        int expected;
    };
    // Policy range 0..47, the system's default 31.
    const Case cases[] = {{0, 0}, {1, 15}, {2, 31}, {3, 0}, {4, 47}, {5, 47}, {9, 0}};
    // 0 maps to the minimum, 2 to the default, 4 and 5 to the maximum, and 1 to (0 + 31) / 2 = 15.
    for (const Case& c : cases)
        EXPECT_EQ(PlatformThread::TargetSchedulingPriority(c.priority, 0, 47, 31), c.expected) << c.priority;
    // Range 10..47: halfway between the minimum and the default rounds toward zero.
    EXPECT_EQ(PlatformThread::TargetSchedulingPriority(1, 10, 47, 31), 20);

    // What the system applied is read back into the engine priority.
    const Case readBack[] = {{0, 0}, {15, 1}, {31, 2}, {47, 4}, {40, 5}};
    // In these rows the priority field holds the system's value. 47 gives 4 although 5 also maps
    // there, and 40, which matches no level, gives 5, the second argument.
    for (const Case& c : readBack)
        EXPECT_EQ(PlatformThread::PriorityFromSchedulingValue(c.priority, 5, 0, 47, 31), c.expected) << c.priority;
}

TEST_F(ThreadTests, NeverRunThreadOnlyClearsRunning)
{
    Thread thread;
    thread.WaitForExit(true);
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_FALSE(thread.IsQuitSignaled()) << "no quit is signalled to a thread that does not run";
    EXPECT_TRUE(Errors().empty());
}

namespace
{
    void* RunUntilQuit(void* userData)
    {
        Thread* self = static_cast<Thread*>(userData);
        while (!self->IsQuitSignaled())
            CurrentThread::Sleep(0.0005);
        return nullptr;
    }

    void* ReturnAtOnce(void* userData)
    {
        static_cast<std::atomic<int>*>(userData)->fetch_add(1);
        return nullptr;
    }
}

TEST_F(ThreadTests, WaitForExitSignalsQuitAndJoins)
{
    Thread thread;
    thread.Run(&RunUntilQuit, &thread);
    // Cannot race with the thread ending, because RunUntilQuit stays in its loop until
    // WaitForExit(true) signals quit.
    EXPECT_TRUE(thread.IsRunning());
    thread.WaitForExit(true);
    EXPECT_TRUE(thread.IsQuitSignaled());
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_TRUE(Errors().empty());
}

TEST_F(ThreadTests, FinishedThreadJoinsSilentlyAndCanRunAgain)
{
    std::atomic<int> runs{0};
    Thread thread;
    thread.Run(&ReturnAtOnce, &runs);
    // Lets the entry finish first, so WaitForExit meets a thread that has ended but is not yet
    // joined.
    while (thread.IsRunning())
        CurrentThread::Yield();
    thread.WaitForExit(true);
    thread.Run(&ReturnAtOnce, &runs);
    EXPECT_FALSE(thread.IsQuitSignaled()) << "Run clears the quit request";
    thread.WaitForExit(false);
    EXPECT_EQ(runs.load(), 2);
    EXPECT_TRUE(Errors().empty());
}

namespace
{
    struct SelfJoin
    {
        Thread thread;
        std::atomic<bool> started{false};
        std::atomic<bool> go{false};
        // Written before started is set, so a thread that has seen started may read it.
        pthread_t id{};
    };

    void* JoinSelf(void* userData)
    {
        SelfJoin* s = static_cast<SelfJoin*>(userData);
        s->id = pthread_self();
        s->started = true;
        while (!s->go)
            CurrentThread::Yield();
        s->thread.WaitForExit(false);
        return nullptr;
    }
}

TEST_F(ThreadTests, JoiningItselfIsReportedAndClearsTheHandle)
{
    SelfJoin s;
    s.thread.SetName("Self");
    // Joining itself from its first instruction could run before Run has
    // stored the handle; hold the thread back until it is stored.
    s.thread.Run(&JoinSelf, &s);
    s.go = true;
    while (!s.started)
        CurrentThread::Yield();
    // The rejected self-join leaves the system thread unjoined, so the test joins it by the saved
    // id. That also keeps s alive until JoinSelf has returned.
    pthread_join(s.id, nullptr);
    EXPECT_FALSE(s.thread.GetPlatformThread().HasThread());
    const std::vector<std::string> errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "***Thread 'Self' tried to join itself!***");
    s.thread.WaitForExit(false); // nothing left to join
    EXPECT_EQ(Errors().size(), 1u);
}
