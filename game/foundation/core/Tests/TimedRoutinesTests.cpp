/*
 * Drives timed routines in steps of known length and checks the values they report, when they
 * finish and what they leave behind. Engine-form routines are stepped by hand with MoveNext, while
 * kit-form ones are started on CoroutineScheduler and advance as TimedFrame passes frames. Both
 * report through callbacks that fill the fixture's values and done counter. Time scale and the set
 * of shaking transforms are shared beyond a single test, so the fixture restores the first and the
 * shake tests check that the second is let go.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/foundation/core/TimedRoutines.h"
#include "game/foundation/core/Tests/KitTestSupport.h"
#include "managed/engine/Application/Time.h"
#include "Platform/Coroutines/CoroutineScheduler.h"

// This file's own names: its test program compiles as one unit.
namespace TimedRoutinesTestsFile
{

using corokit::CoroutineScheduler;
using Game::DoneAction;
using Game::FloatAction;
using Game::PaceProvider;
using Game::TimedRoutines;
using VezozEngine::Vector3;

namespace
{
    // An empty behaviour, there only to be the host that Shake asks for.
    class RoutineHost final : public VezozEngine::MonoBehaviour
    {
        MRT_CLASS(RoutineHost, VezozEngine::MonoBehaviour)
    };

    class TimedRoutinesTest : public GameTest::TimedFixture
    {
    protected:
        void SetUp() override
        {
            // The static initializer runs once per process, so the type is registered a single
            // time however many tests use this fixture.
            static const bool s_Registered = [] {
                mrt::Registry::Get().FindAssembly(Game::kGameAssembly)->Register<RoutineHost>("GameTests", "RoutineHost");
                return true;
            }();
            (void)s_Registered;
            TimedFixture::SetUp();
            VezozEngine::Time::set_timeScale(1.0f);
        }
        void TearDown() override
        {
            // Time scale is global: the value of 0 set by one test would otherwise hold back
            // scaled waits in whatever runs next.
            VezozEngine::Time::set_timeScale(1.0f);
            TimedFixture::TearDown();
        }
        mrt::Ref<FloatAction> Record()
        {
            // The callback captures the fixture, so a routine using it must not report after the
            // test has ended.
            return FloatAction::FromCallable([this](float v) { values.push_back(v); });
        }
        mrt::Ref<DoneAction> Count()
        {
            return DoneAction::FromCallable([this]() { ++done; });
        }
        mrt::Ref<RoutineHost> NewHost()
        {
            return NewGameObject("host")->AddComponent<RoutineHost>();
        }
        std::vector<float> values;
        int done = 0;
    };
}

TEST_F(TimedRoutinesTest, TweenValueMovesByFrameTimeAndFinishesAFrameLater)
{
    mrt::Ref<Game::TweenValueRoutine> tween = TimedRoutines::TweenValue(Record(), nullptr, Count(), 0.0f, 1.0f, 1.0f);
    std::vector<bool> going;
    for (int frame = 1; frame <= 5; ++frame)
    {
        // Each frame moves the value by 0.25 / 1.0. The fourth step reports the end value but
        // still returns true; the fifth reports no value, calls done and returns false. Quarters
        // are exact in a float, so the values can be compared for equality.
        TimedFrame(0.25);
        going.push_back(tween->MoveNext());
        EXPECT_EQ(done, frame == 5 ? 1 : 0) << "frame " << frame;
    }
    EXPECT_EQ(values, (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
    EXPECT_EQ(going, (std::vector<bool>{true, true, true, true, false}));
    EXPECT_EQ(tween->get_Current(), nullptr) << "the engine form yields null";
    EXPECT_THROW(tween->Reset(), mrt::NotSupportedException::Throwable);
}

TEST_F(TimedRoutinesTest, ThePaceIsReadEveryStep)
{
    float pace = 0.0f;
    // Captured by reference, so changing the local variable below changes the pace of the running
    // tween.
    auto provider = PaceProvider::FromCallable([&pace]() { return pace; });
    mrt::Ref<Game::TweenValueRoutine> tween = TimedRoutines::TweenValue(Record(), provider, Count(), 0.0f, 1.0f, 1.0f);
    TimedFrame(0.25);
    tween->MoveNext();
    TimedFrame(0.25);
    tween->MoveNext();
    EXPECT_EQ(values, (std::vector<float>{0.0f, 0.0f})) << "a pace of 0 holds the value";
    pace = 2.0f;
    // At pace 2 a frame covers 0.25 * 2 = 0.5 of the one-second tween. Two steps reach 1.0 and the
    // third only finishes, so five steps leave four values.
    for (int i = 0; i < 3; ++i)
    {
        TimedFrame(0.25);
        tween->MoveNext();
    }
    EXPECT_EQ(values, (std::vector<float>{0.0f, 0.0f, 0.5f, 1.0f}));
    EXPECT_EQ(done, 1) << "a pace of 2 halves the time";
}

TEST_F(TimedRoutinesTest, ZeroDurationJumpsToTheEndAtTheFirstStep)
{
    mrt::Ref<Game::TweenValueRoutine> tween = TimedRoutines::TweenValue(Record(), nullptr, Count(), 3.0f, 7.0f, 0.0f);
    // No frame has passed, yet the first step gives the end value. Finishing still takes a second
    // step, as in a tween with a duration.
    EXPECT_TRUE(tween->MoveNext());
    EXPECT_FALSE(tween->MoveNext());
    EXPECT_EQ(values, (std::vector<float>{7.0f}));
    EXPECT_EQ(done, 1);
}

TEST_F(TimedRoutinesTest, ADisposedTweenEndsAtItsNextStep)
{
    mrt::Ref<Game::TweenValueRoutine> tween = TimedRoutines::TweenValue(Record(), nullptr, Count(), 0.0f, 1.0f, 1.0f);
    TimedFrame(0.25);
    EXPECT_TRUE(tween->MoveNext());
    // Disposing cancels: the next step returns false and the done callback is never called.
    tween->Dispose();
    EXPECT_FALSE(tween->MoveNext());
    EXPECT_EQ(done, 0);
}

TEST_F(TimedRoutinesTest, TheKitFormRunsOnTheKitEveryFrame)
{
    corokit::CoroutineHandle handle =
        CoroutineScheduler::Run(TimedRoutines::TweenValueOnScheduler(Record(), nullptr, Count(), 0.0f, 2.0f, 0.5f));
    ASSERT_TRUE(CoroutineScheduler::IsRunning(handle));
    ASSERT_TRUE(VezozEngine::Object::op_Implicit(Game::CoroutineKitRunner::GetRunner())) << "the first Run makes the stepping behaviour";
    EXPECT_EQ(values.size(), 1u) << "the first step runs at Run";
    // Two frames cover the whole 0.5 seconds, but done is still 0 after them because finishing
    // takes one more step.
    TimedFrame(0.25);
    TimedFrame(0.25);
    EXPECT_EQ(done, 0);
    TimedFrame(0.25);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(CoroutineScheduler::IsRunning(handle));
    ASSERT_GE(values.size(), 3u);
    EXPECT_EQ(values.back(), 2.0f);
}

TEST_F(TimedRoutinesTest, WaitsLastAsLongAsTheirTween)
{
    mrt::Ref<Game::WaitScaledRoutine> wait = TimedRoutines::WaitScaled(nullptr, 1.0f);
    EXPECT_TRUE(wait->MoveNext());
    EXPECT_TRUE(mrt::Is<Game::TweenValueRoutine>(wait->get_Current())) << "the engine runs it as a nested coroutine";
    // Stepping by hand doesn't run the nested tween, so the wait ends at once here. Its real
    // length comes from whoever runs the yielded tween to its end.
    EXPECT_FALSE(wait->MoveNext());

    corokit::CoroutineHandle kitWait = CoroutineScheduler::Run(TimedRoutines::WaitScaledOnScheduler(nullptr, 0.5f));
    int frames = 0;
    // The limit of 20 frames turns a wait that never ends into a failed check instead of a hanging
    // test.
    while (CoroutineScheduler::IsRunning(kitWait) && frames < 20)
    {
        TimedFrame(0.25);
        ++frames;
    }
    EXPECT_FALSE(CoroutineScheduler::IsRunning(kitWait));
    EXPECT_GE(frames, 2) << "not before its tween has covered the half second";
    // Half a second needs two frames of 0.25; the other two leave room for a frame to start the
    // clock and one to finish.
    EXPECT_LE(frames, 4);
}

TEST_F(TimedRoutinesTest, DelayedSequenceRunsItsActionsAroundTheDelay)
{
    std::vector<std::string> steps;
    auto first = DoneAction::FromCallable([&steps]() { steps.push_back("first"); });
    auto then = DoneAction::FromCallable([&steps]() { steps.push_back("then"); });
    // The first action runs inside this call, before any frame. The second runs in the very frame
    // that completes the delay, the second one, without the extra step a tween needs.
    corokit::CoroutineHandle handle = TimedRoutines::RunWithDelay(first, then, 0.5f);
    EXPECT_EQ(steps, (std::vector<std::string>{"first"}));
    TimedFrame(0.25);
    EXPECT_EQ(steps.size(), 1u);
    TimedFrame(0.25);
    EXPECT_EQ(steps, (std::vector<std::string>{"first", "then"}));
    EXPECT_FALSE(CoroutineScheduler::IsRunning(handle));

    // Either action may be null and is then skipped, but the delay keeps its full length.
    corokit::CoroutineHandle empty = TimedRoutines::RunWithDelay(nullptr, nullptr, 0.5f);
    TimedFrame(0.25);
    EXPECT_TRUE(CoroutineScheduler::IsRunning(empty)) << "without actions it still waits";
    TimedFrame(0.25);
    EXPECT_FALSE(CoroutineScheduler::IsRunning(empty));
}

TEST_F(TimedRoutinesTest, KitWaitsRunOnScaledGameTime)
{
    VezozEngine::Time::set_timeScale(0.0f);
    corokit::CoroutineHandle handle = TimedRoutines::RunWithDelay(nullptr, nullptr, 0.2f);
    // Two frames of 0.25 would be more than enough for 0.2 seconds, but at scale 0 they add
    // nothing to the wait.
    TimedFrame(0.25);
    TimedFrame(0.25);
    EXPECT_TRUE(CoroutineScheduler::IsRunning(handle)) << "paused game time holds the wait";
    VezozEngine::Time::set_timeScale(1.0f);
    TimedFrame(0.25);
    TimedFrame(0.25);
    EXPECT_FALSE(CoroutineScheduler::IsRunning(handle));
}

TEST_F(TimedRoutinesTest, AShakeNeverDoublesAndEndsWhereItStarted)
{
    mrt::Ref<RoutineHost> host = NewHost();
    mrt::Ref<VezozEngine::Transform> target = NewGameObject("target")->get_transform();
    target->set_localPosition(Vector3(1, 2, 3));

    corokit::CoroutineHandle shake = TimedRoutines::Shake(host, target, 0.5f);
    ASSERT_TRUE(shake.IsValid());
    EXPECT_TRUE(TimedRoutines::ShakingTransforms()->Contains(target));
    // The tween starts its clock in the frame after Run; 0.2 of the way in
    // the swing is off the rest position.
    TimedFrame(0.1);
    TimedFrame(0.1);
    Vector3 moved = target->get_localPosition();
    EXPECT_NE(moved.x, 1.0f);
    EXPECT_EQ(moved.y, 2.0f);
    // The refused call returns an invalid handle and leaves the set at one entry. A shake begun
    // now would start from the swung x, not from the rest position.
    EXPECT_FALSE(TimedRoutines::Shake(host, target, 0.5f).IsValid()) << "already shaking";
    EXPECT_EQ(TimedRoutines::ShakingTransforms()->Count(), 1);

    // Another 0.625 seconds takes the shake past its 0.5 seconds, with frames to spare for the
    // finishing step.
    for (int i = 0; i < 5; ++i)
        TimedFrame(0.125);
    EXPECT_FALSE(CoroutineScheduler::IsRunning(shake));
    EXPECT_EQ(target->get_localPosition(), Vector3(1, 2, 3));
    EXPECT_FALSE(TimedRoutines::ShakingTransforms()->Contains(target));
    corokit::CoroutineHandle again = TimedRoutines::Shake(host, target, 0.25f);
    EXPECT_TRUE(again.IsValid()) << "it can shake again";
    // Lets the second shake run out as well, so that the target doesn't stay in the shared set
    // after the test.
    for (int i = 0; i < 4; ++i)
        TimedFrame(0.125);
    EXPECT_FALSE(TimedRoutines::ShakingTransforms()->Contains(target));
}

TEST_F(TimedRoutinesTest, AnInactiveHostStartsNoShake)
{
    mrt::Ref<RoutineHost> host = NewHost();
    mrt::Ref<VezozEngine::Transform> target = NewGameObject("target")->get_transform();
    // Disabling the component is enough to refuse the shake; its game object is left as it is.
    host->set_enabled(false);
    EXPECT_FALSE(TimedRoutines::Shake(host, target, 0.5f).IsValid());
    EXPECT_FALSE(TimedRoutines::ShakingTransforms()->Contains(target));
    EXPECT_THROW(TimedRoutines::Shake(nullptr, target, 0.5f), mrt::NullReferenceException::Throwable);
    // The exception must not leave the target in the set, since a transform listed there is
    // refused any further shake.
    EXPECT_FALSE(TimedRoutines::ShakingTransforms()->Contains(target));
}

}  // namespace TimedRoutinesTestsFile
