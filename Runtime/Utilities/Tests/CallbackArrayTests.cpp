/*
 * Checks how a callback list registers, removes and calls entries, both on one thread and under
 * contention. The callbacks append a line to g_Calls, so a test compares one vector to see which
 * entries ran, in which order and with which argument. Callbacks that change the list while it
 * runs reach it through g_Array, which the fixture points at its own array before each test. Two
 * later groups stand apart: one records fatal log entries through a hook, the other counts hits in
 * atomics because several threads call it.
 */
#include "Runtime/Utilities/CallbackArray.h"

#include "Runtime/Logging/LogSystem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

// This file's own names: its test program compiles as one unit.
namespace CallbackArrayTestsFile
{

namespace
{
    // Arrays in static storage must be usable by any static initialiser.
    constinit CallbackArray<int> s_StaticArray;

    std::vector<std::string> g_Calls;

    void Plain(int value)
    {
        g_Calls.push_back("plain " + std::to_string(value));
    }

    // userData must point to a terminated string that outlives the registration, because the text
    // is read at call time. The tests pass local char arrays that live as long as the test body.
    void WithData(void* userData, int value)
    {
        g_Calls.push_back(std::string(static_cast<const char*>(userData)) + " " + std::to_string(value));
    }

    // A callback receives just the int, so one that edits the list needs this pointer to find it.
    CallbackArray<int>* g_Array = nullptr;

    // Logs before removing itself, so g_Calls shows that the entry ran in the pass that removed
    // it.
    void UnregistersItself(int value)
    {
        g_Calls.push_back("self " + std::to_string(value));
        g_Array->Unregister(&UnregistersItself);
    }

    // Removes itself before adding Plain, so one call swaps one entry for another and the count
    // ends at 1.
    void RegistersPlain(int value)
    {
        g_Calls.push_back("adder " + std::to_string(value));
        g_Array->Unregister(&RegistersPlain);
        g_Array->Register(&Plain);
    }

    class CallbackArrayTests : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // gtest builds a new fixture, and with it a new array, for each test, but g_Calls is a
            // global and would carry over lines from the test before.
            g_Calls.clear();
            g_Array = &array;
        }
        CallbackArray<int> array;
    };
}

TEST_F(CallbackArrayTests, CallsInRegistrationOrderWithUserDataFirst)
{
    char name[] = "data";
    array.Register(&Plain);
    array.Register(&WithData, name);
    // Adds the same function and data a second time through the untyped entry point. Twins are not
    // merged: the count becomes 3 and "data 7" appears twice.
    RegisterCallbackInList(array, nullptr, reinterpret_cast<CallbackArrayBase::GenericFunction>(&WithData), name);
    EXPECT_EQ(array.GetCount(), 3u);
    array.Invoke(7);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"plain 7", "data 7", "data 7"}));
    EXPECT_FALSE(array.IsInvoking());
}

TEST_F(CallbackArrayTests, UnregisterMatchesFunctionAndUserDataAndCompactsAtOnce)
{
    char a[] = "a", b[] = "b";
    array.Register(&WithData, a);
    array.Register(&WithData, b);
    array.Register(&Plain);
    // Both parts of the pair must match: this removes the entry with a and leaves the one with b,
    // although they share a function.
    array.Unregister(&WithData, a);
    array.Unregister(&WithData, nullptr); // no such entry
    EXPECT_EQ(array.GetCount(), 2u);
    array.Invoke(1);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"b 1", "plain 1"}));
}

TEST_F(CallbackArrayTests, UnregisterRemovesOnlyTheFirstOfTwinEntries)
{
    char a[] = "a";
    array.Register(&WithData, a);
    array.Register(&WithData, a);
    array.Unregister(&WithData, a);
    EXPECT_EQ(array.GetCount(), 1u);
    array.Invoke(1);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"a 1"}));
    array.Unregister(&WithData, a);
    EXPECT_EQ(array.GetCount(), 0u);
    array.Unregister(&WithData, a); // empty: nothing to do
    EXPECT_EQ(array.GetCount(), 0u);
}

TEST_F(CallbackArrayTests, AListEmptiedAndFilledAgainCallsOnlyItsNewEntries)
{
    // An empty list is passed over without its lock: emptied by a removal or
    // a clear, it must still see what is registered after.
    char a[] = "a", b[] = "b";
    for (const bool byClear : {false, true})
    {
        SCOPED_TRACE(byClear ? "cleared" : "unregistered");
        g_Calls.clear();
        array.Register(&WithData, a);
        if (byClear)
            array.Clear();
        else
            array.Unregister(&WithData, a);
        array.Invoke(1);
        EXPECT_TRUE(g_Calls.empty());
        array.Register(&WithData, b);
        array.Invoke(2);
        EXPECT_EQ(g_Calls, (std::vector<std::string>{"b 2"}));
        // Empties the list so that the second round, the one with Clear, does not start with b
        // still registered.
        array.Clear();
    }
}

TEST_F(CallbackArrayTests, SelfRemovalDuringInvocationIsDeferredAndKeepsOrder)
{
    char a[] = "a", b[] = "b";
    array.Register(&WithData, a);
    array.Register(&UnregistersItself);
    array.Register(&WithData, b);
    // The middle entry removes itself while the pass is under way. "b 1" must still follow "self
    // 1": closing the gap at once could make the pass skip b.
    array.Invoke(1);
    EXPECT_EQ(array.GetCount(), 2u) << "compacted after the pass";
    array.Invoke(2);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"a 1", "self 1", "b 1", "a 2", "b 2"}));
}

TEST_F(CallbackArrayTests, CallbackRegisteredDuringInvocationRunsInTheSamePass)
{
    array.Register(&RegistersPlain);
    // The list holds one entry when the pass starts. That entry appends Plain, and the pass goes
    // on to reach it, so one Invoke gives two lines.
    array.Invoke(3);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"adder 3", "plain 3"}));
    EXPECT_EQ(array.GetCount(), 1u);
}

namespace
{
    std::vector<LogEntry> g_Fatal;
    std::vector<std::string> g_FatalMessages;
    void RecordFatal(const LogEntry& entry)
    {
        // The text is also kept as a std::string, so the later comparison does not depend on how
        // long entry.message stays valid after the hook returns.
        g_Fatal.push_back(entry);
        g_FatalMessages.push_back(entry.message);
    }
}

TEST_F(CallbackArrayTests, RegisteringBeyondTheCapacityIsFatal)
{
    g_Fatal.clear();
    g_FatalMessages.clear();
    SetFatalLogEntryHook(&RecordFatal);
    for (uint32_t i = 0; i < CallbackArrayBase::kMaxCallback; ++i)
        array.Register(&Plain);
    EXPECT_TRUE(g_Fatal.empty());
    array.Register(&Plain);
    // Reset before ASSERT_EQ, which leaves the test body on failure and would otherwise keep the
    // hook set for later tests.
    SetFatalLogEntryHook(nullptr);
    ASSERT_EQ(g_Fatal.size(), 1u);
    EXPECT_EQ(g_FatalMessages[0], "Callback registration failed. Increase kMaxCallback.");
    EXPECT_EQ(g_Fatal[0].mode, 0x11u);
    // The refused registration leaves the list full but otherwise unchanged.
    EXPECT_EQ(array.GetCount(), CallbackArrayBase::kMaxCallback);
}

namespace
{
    std::atomic<long> g_Hits{0};
    void Count(void* userData, int)
    {
        // Relaxed order is enough: the additions are atomic, and the concurrent phase is over and
        // its threads joined before the total is read.
        static_cast<std::atomic<long>*>(userData)->fetch_add(1, std::memory_order_relaxed);
        g_Hits.fetch_add(1, std::memory_order_relaxed);
    }
}

// Logging invokes its callback list from any thread while others register and
// unregister: the list must stay consistent throughout, and removals must take
// effect although some invocation is nearly always running (far more than
// kMaxCallback registrations pass through the list).
TEST(CallbackArrayConcurrencyTests, InvokeRegisterAndUnregisterFromManyThreads)
{
    static CallbackArray<int> shared;
    std::atomic<long> counters[4];
    for (auto& c : counters)
        c = 0;
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i)
            {
                // Every thread registers the same function but passes the address of its own
                // counter, so its Unregister matches its own entry and not another thread's.
                shared.Register(&Count, &counters[t]);
                shared.Unregister(&Count, &counters[t]);
            }
        });
    std::vector<std::thread> invokers;
    for (int t = 0; t < 3; ++t)
        invokers.emplace_back([&] {
            while (!stop)
                shared.Invoke(0);
        });
    for (auto& t : threads)
        t.join();
    // Set after the registering threads are joined, so the invokers keep running through all 4 x
    // 2000 register and unregister pairs.
    stop = true;
    for (auto& t : invokers)
        t.join();
    EXPECT_EQ(shared.GetCount(), 0u);
    EXPECT_FALSE(shared.IsInvoking());

    // Still fully usable afterwards.
    const long before = g_Hits.load();
    shared.Register(&Count, &counters[0]);
    shared.Invoke(1);
    EXPECT_EQ(g_Hits.load(), before + 1);
    shared.Unregister(&Count, &counters[0]);
    EXPECT_EQ(s_StaticArray.GetCount(), 0u);
}

}  // namespace CallbackArrayTestsFile
