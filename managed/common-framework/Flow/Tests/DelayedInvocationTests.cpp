/*
 * Steps a root component's delay helpers through frames and time by hand and counts how often each
 * handed-in action ran. SetUp makes a fresh root, the tests pass it counters tied to their own
 * locals, then advance with Tick or RunFor and read the counts. The time scale is shared engine
 * state that one test changes, so TearDown puts it back to 1 after each test.
 */
#include <cmath>

#include "managed/common-framework/Flow/Tests/FlowTestSupport.h"
#include "managed/common-framework/Flow/Tests/RootTestSupport.h"
#include "managed/engine/Application/Time.h"

// This file's own names: its test program compiles as one unit.
namespace DelayedInvocationTestsFile
{

using namespace TallowinCommonCore;
using FlowTest::TestRoot;

namespace
{
    class Delays : public FlowTest::FlowFixture
    {
    protected:
        void SetUp() override
        {
            FlowTest::RegisterTestRoots();
            FlowFixture::SetUp();
            root = NewGameObject("Root")->AddComponent<TestRoot>();
            ASSERT_EQ(TestRoot::get_Instance(), root);
        }
        void TearDown() override
        {
            // Let go while the engine is still up, so the fixture holds no reference to the
            // component during the base tear-down.
            root = nullptr;
            VezozEngine::Time::set_timeScale(1.0f);
            FlowFixture::TearDown();
        }
        mrt::Ref<mrt::Action<>> Counter(int& count)
        {
            // The action refers to the caller's int, so that int must live as long as a frame can
            // still run the action.
            return mrt::Action<>::FromCallable([&count] { ++count; });
        }
        mrt::Ref<TestRoot> root;
    };
}

TEST_F(Delays, FramesZeroRunsInsideTheCallAndOneInTheNextFrame)
{
    int now = 0, next = 0, three = 0;
    root->InvokeAfterFrames(Counter(now), 0);
    EXPECT_EQ(now, 1);
    root->InvokeAfterFrames(Counter(next), 1);
    root->InvokeAfterFrames(Counter(three), 3);
    EXPECT_EQ(next, 0);
    Tick();
    EXPECT_EQ(next, 1);
    Tick();
    EXPECT_EQ(three, 0);
    Tick();
    EXPECT_EQ(three, 1);
    Tick();
    EXPECT_EQ(next + three, 2) << "each runs once";
}

TEST_F(Delays, ANegativeFrameCountOrDelayRunsAtOnce)
{
    int count = 0;
    root->InvokeAfterFrames(Counter(count), -2);
    root->InvokeDelayed(Counter(count), -1.0f);
    root->InvokeDelayedRealtime(Counter(count), 0.0f);
    // NaN compares false with every number, yet it has to count as no wait too. No Tick follows,
    // so all four actions must have run inside their calls.
    root->InvokeDelayed(Counter(count), std::nanf(""));
    EXPECT_EQ(count, 4);
}

TEST_F(Delays, AtTimeScaleZeroOnlyTheRealTimeDelayFires)
{
    VezozEngine::Time::set_timeScale(0.0f);
    int scaled = 0, real = 0;
    root->InvokeDelayed(Counter(scaled), 2.0f);
    root->InvokeDelayedRealtime(Counter(real), 2.0f);
    // Nineteen frames of 0.1 s stop just short of the two seconds; the two frames of the next
    // RunFor carry the wait past them.
    RunFor(1.9f);
    EXPECT_EQ(real, 0);
    RunFor(0.2f);
    EXPECT_EQ(real, 1);
    RunFor(5.0f);
    EXPECT_EQ(scaled, 0) << "game time stands still";
    VezozEngine::Time::set_timeScale(1.0f);
    // The 7.1 real seconds before this used up none of the scaled wait, so the full two seconds
    // still have to pass.
    RunFor(2.1f);
    EXPECT_EQ(scaled, 1);
}

TEST_F(Delays, InvokeWhenRunsInsideTheCallOrAtTheFirstPollAfterTheConditionTurnsTrue)
{
    int count = 0;
    root->InvokeWhen(Counter(count), Condition::FromCallable([] { return true; }), 1.0f);
    EXPECT_EQ(count, 1);
    root->InvokeWhen(Counter(count), nullptr, 1.0f);
    EXPECT_EQ(count, 2) << "no condition: at once";
    bool ready = false;
    root->InvokeWhen(Counter(count), Condition::FromCallable([&ready] { return ready; }), 1.0f);
    // With a one-second interval the polls fall at about 1.0 and 2.0 s. The flag turns true at
    // 1.5, is still unseen at 1.9 and is picked up by 2.1.
    RunFor(1.5f);
    ready = true;
    EXPECT_EQ(count, 2);
    RunFor(0.4f);
    EXPECT_EQ(count, 2) << "waits for its poll";
    RunFor(0.2f);
    EXPECT_EQ(count, 3);
}

TEST_F(Delays, ANullActionWarnsWhenItsTimeComes)
{
    TakeLines();
    root->InvokeAfterFrames(nullptr, 1);
    EXPECT_EQ(Warnings(), 0);
    Tick();
    EXPECT_EQ(Warnings(), 1) << Dump();
}

TEST_F(Delays, HelpersStopWithTheRoot)
{
    int count = 0;
    root->InvokeAfterFrames(Counter(count), 2);
    // Switched off before the first of the two frames has passed; the three Ticks then go beyond
    // the frame in which the action was due.
    root->get_gameObject()->SetActive(false);
    Tick();
    Tick();
    Tick();
    EXPECT_EQ(count, 0);
}

}  // namespace DelayedInvocationTestsFile
