/*
 * Checks when a delayed call manager runs its queued calls, in what order, and when it cleans up
 * their user data. The fixture installs a fresh manager and resets the clock for each test;
 * Schedule queues a call and Frame moves the clock and frame count on before running one pass.
 * Callbacks append to a shared log, so the tests compare one list that shows calls and clean-ups
 * in their real order. User data points at Tag objects local to the test, so records still queued
 * have to be cleared before the test body ends.
 */
#include "Runtime/GameCode/DelayedCallManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/Tests/GameCodeTestSupport.h"
#include "Runtime/Input/TimeManager.h"

namespace
{
    // What the callbacks saw, as "name" per call and "~name" per clean-up.
    std::vector<std::string> s_Log;
    // Shared with the lambdas in the tests, which capture nothing and so cannot reach the fixture.
    DelayedCallManager* s_Manager = nullptr;

    struct Tag
    {
        const char* name;
        // Returned by the callback. For a one-shot call, 0 means that its clean-up is skipped.
        int result = 1;
        // Optional work done inside the call.
        void (*action)(Tag&) = nullptr;
        InstanceID target = 0;
        Tag* other = nullptr;
    };

    int Record(Object*, void* userData)
    {
        Tag& tag = *static_cast<Tag*>(userData);
        s_Log.push_back(tag.name);
        if (tag.action)
            tag.action(tag);
        return tag.result;
    }
    // Does the same as Record but has its own address, so that cancelling by function can tell the
    // two apart.
    int RecordOther(Object* object, void* userData) { return Record(object, userData); }
    void Cleanup(void* userData) { s_Log.push_back(std::string("~") + static_cast<Tag*>(userData)->name); }

    class DelayedCallManagerTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            s_Log.clear();
            // The time manager outlives a single test, so it is created once and then only reset.
            if (GetTimeManagerPtr() == nullptr)
                CreateTimeManager();
            time = &GetTimeManager();
            time->ResetTime();
            s_Manager = CreateObjectOfType<DelayedCallManager>();
            SetManagerInSlot(kDelayedCallManagerSlot, s_Manager);
            object = NewGameCodeTestObject();
        }
        void TearDown() override
        {
            DestroySingleObject(object);
            s_Manager->CleanupBeforeDestroy();
            DestroySingleObject(s_Manager);
            s_Manager = nullptr;
        }
        void Schedule(Tag& tag, int mode, float delay, float rate = 0.0f, InstanceID id = 0)
        {
            // An ID of 0 selects the fixture's object. A call aimed at the null ID must therefore
            // go to CallDelayed directly.
            s_Manager->CallDelayed(Record, id ? id : object->GetInstanceID(), &tag, Cleanup, mode, delay, rate);
        }
        void Frame(double seconds, int mask = DelayedCallManager::kRunDynamicFrameRate)
        {
            time->SetFrameTime(seconds);
            time->SetFrameCount(time->GetFrameCount() + 1);
            s_Manager->Update(mask);
        }

        TimeManager* time = nullptr;
        GameCodeTestObject* object = nullptr;
    };
}

TEST_F(DelayedCallManagerTest, DueCallsRunInTimeThenSchedulingOrderOnlyInMatchingPasses)
{
    Tag late{"late"}, a{"a"}, b{"b"}, fixedOnly{"fixed"}, endOfFrame{"end"};
    Schedule(late, 2, 2.0f);
    Schedule(a, 2, 1.0f);
    Schedule(b, 3, 1.0f);
    Schedule(fixedOnly, 1, 1.0f);
    // Due from the start because of the negative delay, yet it does not run in the first two
    // frames: their passes do not match its mode.
    Schedule(endOfFrame, 32, -1.0f);

    Frame(0.5);
    EXPECT_EQ(s_Log, (std::vector<std::string>{}));
    Frame(1.0);
    EXPECT_EQ(s_Log, (std::vector<std::string>{"a", "~a", "b", "~b"}));
    s_Log.clear();
    s_Manager->Update(DelayedCallManager::kEndOfFrame);
    EXPECT_EQ(s_Log, (std::vector<std::string>{"end", "~end"}));
    s_Log.clear();
    time->SetInFixedPhase(true);
    time->SetFixedTime(1.0);
    s_Manager->Update(DelayedCallManager::kRunFixedFrameRate);
    EXPECT_EQ(s_Log, (std::vector<std::string>{"fixed", "~fixed"}));
    // Only the call due at 2.0 is left. Clearing it here matters, as its clean-up reads a Tag on
    // this stack frame.
    EXPECT_EQ(s_Manager->GetCallCount(), 1u);
    s_Manager->ClearAll();
}

TEST_F(DelayedCallManagerTest, DelayIsCountedFromTheClockOfTheMode)
{
    time->SetFixedTime(10.0);
    time->SetFrameTime(20.0);
    struct Case
    {
        int mode;
        bool inFixedPhase;
        double expectedBase;
    } cases[] = {{1, false, 10.0}, {2, false, 20.0}, {3, false, 10.0}, {32, false, 20.0}, {32, true, 10.0}};
    // Modes 1 and 3 count from the fixed clock at 10, mode 2 from the frame clock at 20, and mode
    // 32 from whichever phase is current when it is scheduled. A delay of 1 thus falls due at 11
    // or 21.
    for (const Case& c : cases)
    {
        Tag tag{"t"};
        time->SetInFixedPhase(c.inFixedPhase);
        Schedule(tag, c.mode, 1.0f);
        // Due exactly at base + 1 on the current clock, not before.
        time->SetInFixedPhase(false);
        time->SetFrameTime(c.expectedBase + 0.999);
        s_Log.clear();
        // A mask of -1 has all bits set, so the mode cannot hold the call back and only the time
        // decides.
        s_Manager->Update(-1);
        EXPECT_TRUE(s_Log.empty()) << "mode " << c.mode;
        time->SetFrameTime(c.expectedBase + 1.0);
        s_Manager->Update(-1);
        EXPECT_EQ(s_Log.size(), 2u) << "mode " << c.mode;
        // Restores the frame clock, which the next case needs as its base when scheduling.
        time->SetFrameTime(20.0);
    }
}

TEST_F(DelayedCallManagerTest, CallScheduledDuringAPassWaitsForTheNextPass)
{
    Tag inner{"inner"};
    Tag outer{"outer"};
    outer.other = &inner;
    outer.action = [](Tag& tag) {
        // Due at once and matching the running pass, so only the rule against running calls added
        // during a pass keeps it waiting. The manager itself serves as target because the lambda
        // cannot reach the fixture's object.
        s_Manager->CallDelayed(Record, GetDelayedCallManager().GetInstanceID(), tag.other, Cleanup, 2 | 4, 0.0f, 0.0f);
    };
    Schedule(outer, 2, 0.0f);
    Frame(0.0);
    EXPECT_EQ(s_Log, (std::vector<std::string>{"outer", "~outer"}));
    s_Manager->Update(DelayedCallManager::kRunStartupFrame);
    EXPECT_EQ(s_Log, (std::vector<std::string>{"outer", "~outer", "inner", "~inner"}));
}

TEST_F(DelayedCallManagerTest, RepeatingCallRunsAtEachRateStepAndCleansUpOnlyWhenCancelled)
{
    Tag tick{"tick"};
    time->SetFrameTime(1.0);
    // Scheduled at 1.0, it is first due at 1.5 and then every 0.25: 1.4 is too early, 1.5 runs it,
    // 1.6 lies between steps, and 1.75 and 2.0 run it again. Each run logs one entry, as a
    // repeating call is not cleaned up in between.
    Schedule(tick, 2, 0.5f, 0.25f);
    std::vector<int> runsPerFrame;
    for (double t : {1.4, 1.5, 1.6, 1.75, 2.0})
    {
        s_Log.clear();
        Frame(t);
        runsPerFrame.push_back((int)s_Log.size());
    }
    EXPECT_EQ(runsPerFrame, (std::vector<int>{0, 1, 0, 1, 1}));
    EXPECT_TRUE(s_Manager->HasDelayedCall(object->GetInstanceID(), Record, nullptr, nullptr));
    s_Log.clear();
    // Without a matcher the object and function alone pick the record. Cancelling runs the
    // clean-up.
    s_Manager->CancelCallDelayed(object->GetInstanceID(), Record, nullptr, nullptr);
    EXPECT_EQ(s_Log, (std::vector<std::string>{"~tick"}));
    EXPECT_EQ(s_Manager->GetCallCount(), 0u);
}

TEST_F(DelayedCallManagerTest, NextFrameModeRunsAtMostOncePerFrame)
{
    Tag tick{"tick"};
    time->SetFrameCount(5);
    Schedule(tick, 2 | 8, 0.0f, 0.001f);
    s_Manager->Update(2);  // same frame: waits
    EXPECT_TRUE(s_Log.empty());
    for (int frame = 0; frame < 3; ++frame)
    {
        time->SetFrameCount(time->GetFrameCount() + 1);
        // One second holds about a thousand steps of 0.001, and two passes follow in the same
        // frame, yet each of the three frames may add just one entry.
        time->SetFrameTime(time->GetFrameTime() + 1.0);  // many rate steps due
        s_Manager->Update(2);
        s_Manager->Update(2);
    }
    EXPECT_EQ(s_Log.size(), 3u);
    s_Manager->ClearAll();
}

TEST_F(DelayedCallManagerTest, CallOfADestroyedObjectIsDroppedWithItsCleanup)
{
    GameCodeTestObject* gone = NewGameCodeTestObject();
    const InstanceID goneID = gone->GetInstanceID();
    Tag tag{"gone"};
    Schedule(tag, 2, 0.0f, 0.0f, goneID);
    // The target is destroyed before the pass, so the call is not made, but its user data is still
    // cleaned up. The null target below ends the same way.
    DestroySingleObject(gone);
    Tag none{"none"};
    s_Manager->CallDelayed(Record, 0, &none, Cleanup, 67, 0.0f, 0.0f);
    Frame(1.0);
    EXPECT_EQ(s_Log, (std::vector<std::string>{"~gone", "~none"}));
}

TEST_F(DelayedCallManagerTest, CancellingTheNextRecordFromACallbackMovesThePassOn)
{
    Tag first{"first"}, second{"second"}, third{"third"};
    first.action = [](Tag& tag) {
        // Removes the very record the pass would visit next. The log shows its clean-up running at
        // once, inside the first call and ahead of that call's own clean-up, after which the pass
        // goes on to the third.
        s_Manager->CancelCallDelayed(
            tag.target, RecordOther, [](void* userData, void* match) { return userData == match; }, tag.other);
    };
    first.target = object->GetInstanceID();
    first.other = &second;
    Schedule(first, 2, 0.0f);
    s_Manager->CallDelayed(RecordOther, object->GetInstanceID(), &second, Cleanup, 2, 0.0f, 0.0f);
    Schedule(third, 2, 0.0f);
    Frame(0.0);
    EXPECT_EQ(s_Log, (std::vector<std::string>{"first", "~second", "~first", "third", "~third"}));
}

TEST_F(DelayedCallManagerTest, OneShotResultDecidesTheCleanup)
{
    Tag kept{"kept"};
    // With the default result of 1 the other call is cleaned up after it runs; this one is not.
    kept.result = 0;
    Tag done{"done"};
    Schedule(kept, 2, 0.0f);
    Schedule(done, 2, 0.0f);
    Frame(0.0);
    EXPECT_EQ(s_Log, (std::vector<std::string>{"kept", "done", "~done"}));
}

TEST_F(DelayedCallManagerTest, ClearAllRunsOnlyCallsMarkedForItAndAlwaysCleansUp)
{
    GameCodeTestObject* gone = NewGameCodeTestObject();
    Tag keep{"marked"}, plain{"plain"}, markedGone{"markedGone"};
    // 67 is 3 plus 64, and that extra bit is the only difference from the plain call: clearing
    // runs the marked one although its time is far off. With its target destroyed, a marked call
    // is only cleaned up.
    Schedule(keep, 67, 100.0f);
    Schedule(plain, 3, 100.0f);
    Schedule(markedGone, 67, 100.0f, 0.0f, gone->GetInstanceID());
    DestroySingleObject(gone);
    s_Manager->CancelCallDelayedAny(12345, Record, RecordOther);  // other object: nothing
    s_Manager->ClearAll();
    EXPECT_EQ(s_Log, (std::vector<std::string>{"marked", "~marked", "~plain", "~markedGone"}));
    EXPECT_EQ(s_Manager->GetCallCount(), 0u);
}

TEST_F(DelayedCallManagerTest, NaNDueTimeNeverRunsAndHoldsNothingBack)
{
    Tag nan{"nan"}, later{"later"};
    // Ordering comparisons with NaN are false, so the call never becomes due. It must not block
    // the one queued after it either, and it stays in the queue until cleared.
    Schedule(nan, 2, std::numeric_limits<float>::quiet_NaN());
    Schedule(later, 2, 1.0f);
    Frame(5.0);
    EXPECT_EQ(s_Log, (std::vector<std::string>{"later", "~later"}));
    EXPECT_EQ(s_Manager->GetCallCount(), 1u);
    s_Manager->ClearAll();
}

TEST_F(DelayedCallManagerTest, DelayedDestructionRunsAtItsTimeOrWhenCleared)
{
    GameCodeTestObject* soon = NewGameCodeTestObject();
    GameCodeTestObject* atClear = NewGameCodeTestObject();
    const InstanceID soonID = soon->GetInstanceID();
    const InstanceID atClearID = atClear->GetInstanceID();
    DestroyObjectDelayed(soon, 1.0f);
    DestroyObjectDelayed(atClear, 100.0f);
    DestroyObjectDelayed(nullptr, 0.5f);
    Frame(0.9);
    EXPECT_EQ(FindObjectInRegistry(soonID), soon);
    Frame(1.0);
    EXPECT_EQ(FindObjectInRegistry(soonID), nullptr);
    // Just the destruction due at 100 remains; the null object left no record behind.
    EXPECT_EQ(s_Manager->GetCallCount(), 1u);
    EXPECT_EQ(FindObjectInRegistry(atClearID), atClear);
    // Clearing brings the pending destruction forward instead of dropping it.
    s_Manager->ClearAll();
    EXPECT_EQ(FindObjectInRegistry(atClearID), nullptr);
}
