/*
 * Drives GameTimeScheduler sequences by hand and checks the positions, callbacks, applied states
 * and list entries they leave behind. Time passes only when a test calls the static Update with a
 * number of milliseconds, so the results are exact and need no real clock. A sequence is built by
 * chaining waits, moves and calls, and is listed as running without a separate start. That running
 * list is shared by the whole program, so the fixture empties it before and after each test. The
 * recording target keeps what it is handed, which lets a test count applied states as well as read
 * the values they led to.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "game/foundation/core/Tests/GameTestSupport.h"
#include "game/foundation/core/GameTimeScheduler.h"
#include "testing/TestClasses.h"

// This file's own names: its test program compiles as one unit.
namespace GameTimeSchedulerTestsFile
{

using Game::GameTimeScheduler;
using Game::TweenState;
using Game::TweenTarget;

namespace
{
    // Records every state it is handed.
    class RecordingTarget final : public TweenTarget
    {
        MRT_CLASS(RecordingTarget, TweenTarget)
    public:
        // A null state is recorded as a null entry rather than skipped, because a reset hands the
        // target null and the reset tests count that entry.
        void ApplyState(TweenState* state) override
        {
            // The state is copied, so an entry keeps the values of its own update even if the
            // object handed over changes later.
            applied.push_back(state ? mrt::New<TweenState>(*state) : nullptr);
            // The base still gets the state, so recording replaces none of the target's own
            // handling; the tests read its results, such as alpha and finished.
            TweenTarget::ApplyState(state);
        }
        void OnCleared() override { ++cleared; }
        std::vector<mrt::Ref<TweenState>> applied;
        int cleared = 0;
    };

    // Sets the alpha channel alone. The other channels stay empty, so a move to this state leaves
    // the target's place and scale as they are.
    mrt::Ref<TweenState> Alpha(double a)
    {
        mrt::Ref<TweenState> s = mrt::New<TweenState>();
        s->Alpha = a;
        return s;
    }

    class GameTimeSchedulerTest : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            EngineFixture::SetUp();
            // The class has to be registered before the first mrt::New of it further down.
            TestClasses::Register("GameTimeSchedulerTests.dll", [](mrt::Assembly& a) {
                a.Register<RecordingTarget>("Test", "RecordingTarget");
            });
            // The list is static, so a sequence left in it would be advanced by this test's
            // updates too.
            GameTimeScheduler::Running()->Clear();
            target = mrt::New<RecordingTarget>();
            // Starting from 0, a move to Alpha(1) makes alpha equal to the fraction of the move
            // that has passed, which the tests read directly.
            target->alpha = 0;
        }
        void TearDown() override
        {
            // Emptied before the engine fixture goes down, so the list holds no sequence of this
            // test past that point.
            GameTimeScheduler::Running()->Clear();
            EngineFixture::TearDown();
        }
        // Passes no initial state. A new sequence counts in the target's RunningSequences as soon
        // as it is built, so a test that compares counts must not make spare ones.
        mrt::Ref<GameTimeScheduler> NewSequence() { return mrt::New<GameTimeScheduler>(mrt::Ref<TweenTarget>(target), nullptr); }
        mrt::Ref<RecordingTarget> target;
    };
}

TEST_F(GameTimeSchedulerTest, WaitMoveCallPlaysOnGameTimeAndEndsWithTheLastComputedState)
{
    int fired = 0;
    mrt::Ref<GameTimeScheduler> s = NewSequence();
    s->Wait(200)->MoveTo(Alpha(1), nullptr, 100)->Call([&](GameTimeScheduler* seq) {
        EXPECT_EQ(seq, s.Get());
        ++fired;
    });
    // A call takes no time itself. Its own time is the duration built up before it, here 200 + 100
    // = 300.
    EXPECT_EQ(s->TotalDuration, 300);
    ASSERT_EQ(s->Callbacks->Count(), 1);
    EXPECT_EQ((*s->Callbacks)[0]->Time, 300);
    EXPECT_EQ(target->RunningSequences, 1);

    // 250 ms is 50 ms past the wait and so half way through the 100 ms move, which gives alpha
    // 0.5. The call at 300 is still ahead.
    GameTimeScheduler::Update(250);
    EXPECT_DOUBLE_EQ(target->alpha, 0.5);
    EXPECT_EQ(fired, 0);
    EXPECT_TRUE(GameTimeScheduler::Running()->Contains(s));

    // The position passes 300, so in this one update the call fires, the sequence is marked
    // stopped and it leaves both the list and the owner's count.
    GameTimeScheduler::Update(100);
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(s->Stopped);
    EXPECT_FALSE(GameTimeScheduler::Running()->Contains(s));
    EXPECT_EQ(target->RunningSequences, 0);
    // The finishing update applies the state computed last, not the step's end.
    ASSERT_EQ(target->applied.size(), 2u);
    EXPECT_DOUBLE_EQ(target->applied.back()->Alpha.Value(), 0.5);

    // A stopped sequence is no longer in the list, so more time neither fires its call again nor
    // hands over another state.
    GameTimeScheduler::Update(100);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(target->applied.size(), 2u);
}

TEST_F(GameTimeSchedulerTest, StepsThatTakeNoTimeAreNotStored)
{
    mrt::Ref<GameTimeScheduler> s = NewSequence();
    // Zero and negative waits are both dropped, so neither leaves a step nor takes time off the
    // total.
    s->Wait(0)->Wait(-5);
    EXPECT_EQ(s->Steps->Count(), 0);
    // Not-a-number compares false with everything, so a plain test for durations of zero or less
    // would let it through. It has to count as no time, or the total would become not-a-number as
    // well.
    s->MoveTo(Alpha(0.7), nullptr, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(s->Steps->Count(), 0);
    // A move that takes no time still has its effect: the current state stands at its end at once,
    // without a step.
    EXPECT_DOUBLE_EQ(s->Current->Alpha.Value(), 0.7);
    s->MoveTo(Alpha(0.2), nullptr, -1);
    EXPECT_EQ(s->Steps->Count(), 0);
    EXPECT_EQ(s->TotalDuration, 0);
}

TEST_F(GameTimeSchedulerTest, CallbacksAddedBeforeAnyStepFireOnTheFirstUpdateInOrder)
{
    std::string order;
    mrt::Ref<GameTimeScheduler> s = NewSequence();
    s->Call([&](GameTimeScheduler*) { order += "a"; })->Call([&](GameTimeScheduler*) { order += "b"; });
    EXPECT_EQ((*s->Callbacks)[0]->Time, 0);
    EXPECT_EQ((*s->Callbacks)[1]->Time, 0);
    // Advancing by 0 is enough. Both calls are due at time 0, and with no steps the sequence also
    // ends in this same update.
    GameTimeScheduler::Update(0);
    EXPECT_EQ(order, "ab");
    EXPECT_TRUE(s->Stopped);
}

TEST_F(GameTimeSchedulerTest, ZeroDeltaComputesNothingButStillAppliesTheState)
{
    int fired = 0;
    mrt::Ref<GameTimeScheduler> s = NewSequence();
    s->MoveTo(Alpha(1), nullptr, 100)->Call([&](GameTimeScheduler*) { ++fired; });
    // 40 of 100 ms brings the current alpha to about 0.4, the value the next update must leave
    // alone.
    GameTimeScheduler::Update(40);
    double before = s->Current->Alpha.Value();
    GameTimeScheduler::Update(0);
    // Compared exactly rather than nearly, since an update of 0 must not recompute the value. The
    // second applied state below shows that the update still reaches the target.
    EXPECT_EQ(s->Current->Alpha.Value(), before);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(target->applied.size(), 2u);
}

TEST_F(GameTimeSchedulerTest, CancelAllStopsEverySequenceOfTheOwnerWithoutCallbacks)
{
    int fired = 0;
    mrt::Ref<GameTimeScheduler> a = NewSequence();
    a->Wait(10)->Call([&](GameTimeScheduler*) { ++fired; });
    mrt::Ref<GameTimeScheduler> b = NewSequence();
    // This call is due on the very first update, so it would fire at once if cancelling left the
    // sequence in the list.
    b->Call([&](GameTimeScheduler*) { ++fired; });
    mrt::Ref<RecordingTarget> other = mrt::New<RecordingTarget>();
    mrt::Ref<GameTimeScheduler> c = mrt::New<GameTimeScheduler>(mrt::Ref<TweenTarget>(other), nullptr);
    c->Wait(10);
    EXPECT_EQ(target->RunningSequences, 2);
    EXPECT_TRUE(GameTimeScheduler::IsRunning(target.Get()));

    GameTimeScheduler::CancelAll(target.Get());
    EXPECT_EQ(target->RunningSequences, 0);
    EXPECT_FALSE(GameTimeScheduler::IsRunning(target.Get()));
    EXPECT_TRUE(a->Stopped && b->Stopped);
    // Gives a and b more than the time they needed, had they still been listed. It also lets c,
    // which belongs to another target, run out its 10 ms; that is why c is stopped below although
    // it was not cancelled.
    GameTimeScheduler::Update(100);
    EXPECT_EQ(fired, 0);
    EXPECT_TRUE(target->applied.empty());
    EXPECT_TRUE(c->Stopped);
    EXPECT_FALSE(GameTimeScheduler::IsRunning(nullptr));
}

TEST_F(GameTimeSchedulerTest, EmptyChannelsLeaveTheTargetsOwnValues)
{
    target->y = 7;
    target->scaleX = 3;
    // Both the initial state and the move's end leave Y and ScaleX empty, so there is nothing to
    // compute for them. The applied state must keep them empty rather than 0, or the target would
    // lose its 7 and 3.
    mrt::Ref<GameTimeScheduler> s = mrt::New<GameTimeScheduler>(mrt::Ref<TweenTarget>(target), mrt::New<TweenState>());
    s->MoveTo(Alpha(1), nullptr, 100);
    GameTimeScheduler::Update(50);
    EXPECT_FALSE(target->applied.back()->Y.HasValue());
    EXPECT_FALSE(target->applied.back()->ScaleX.HasValue());
    EXPECT_EQ(target->y, 7);
    EXPECT_EQ(target->scaleX, 3);
}

TEST_F(GameTimeSchedulerTest, LerpOfNullableChannels)
{
    using N = mrt::Nullable<double>;
    struct Case
    {
        N from, to, fallback;
        double fraction;
        N expected;
    };
    // An empty start takes the fallback, and an empty end takes the start. In the second case the
    // fallback 0 stands in for the start, so half way to 10 is 5. In the third the end becomes 2,
    // so the result stays 2 and the fallback 9 is not used. Two empty ends give an empty result
    // even with a fallback.
    const Case cases[] = {
        {N(), N(), N(5.0), 0.5, N()},          // both ends empty
        {N(), N(10.0), N(0.0), 0.5, N(5.0)},   // from falls back
        {N(2.0), N(), N(9.0), 0.5, N(2.0)},    // to falls back to from
        {N(0.0), N(10.0), N(), 1.0, N(10.0)},  // end
        {N(0.0), N(10.0), N(), 0.0, N(0.0)},   // start
        {N(), N(10.0), N(), 0.5, N()},         // nothing to start from
        {N(0.0), N(10.0), N(), 0.25, N(2.5)},
    };
    for (const Case& c : cases)
    {
        N got = GameTimeScheduler::Lerp(c.from, c.to, c.fallback, c.fraction);
        // Stops at a mismatch, so that Value is read below only when both sides have one.
        ASSERT_EQ(got.HasValue(), c.expected.HasValue());
        if (got.HasValue())
        {
            EXPECT_DOUBLE_EQ(got.Value(), c.expected.Value());
        }
    }
}

TEST_F(GameTimeSchedulerTest, XFollowsTheInitialPlaceUntilTheScreenOffsetIsFrozen)
{
    target->x = 4;
    mrt::Ref<TweenState> to = mrt::New<TweenState>();
    to->X = 104;
    mrt::Ref<GameTimeScheduler> s = NewSequence();
    s->MoveTo(to, nullptr, 100);
    // Half the move has passed, yet x stays at 4 because the offset is not frozen yet.
    GameTimeScheduler::Update(50);
    EXPECT_DOUBLE_EQ(target->x, 4);
    EXPECT_EQ(s->FreezeScreenOffset(), 0.0f);
    // The move's time ran on while x was held. At 75 of 100 ms x is 4 + (104 - 4) * 0.75 = 79, not
    // a quarter of the way as it would be if the move began at the freeze.
    GameTimeScheduler::Update(25);
    EXPECT_DOUBLE_EQ(target->x, 79);
}

TEST_F(GameTimeSchedulerTest, EasingShapesTheFraction)
{
    mrt::Ref<GameTimeScheduler> s = NewSequence();
    // Half the time gives 0.5 * 0.5 = 0.25 with this easing, where a move without one gives 0.5.
    s->MoveTo(Alpha(1), Game::EasingRegistry::QuadraticIn(), 100);
    GameTimeScheduler::Update(50);
    EXPECT_NEAR(target->alpha, 0.25, 1e-12);
}

TEST_F(GameTimeSchedulerTest, SequencesStartedByCallbacksRunFromTheNextUpdate)
{
    mrt::Ref<GameTimeScheduler> started;
    mrt::Ref<GameTimeScheduler> s = NewSequence();
    s->Call([&](GameTimeScheduler*) {
        started = NewSequence();
        started->MoveTo(Alpha(1), nullptr, 100);
    });
    GameTimeScheduler::Update(10);
    ASSERT_TRUE(started);
    // Still at its starting value: the update whose callback made the sequence did not advance it.
    EXPECT_EQ(started->LastPosition, -1.0);
    GameTimeScheduler::Update(10);
    // It stands at 10 and not 20, so only the second update counted for it.
    EXPECT_EQ(started->Position, 10);
}

// A sequence that ends leaves the running list whatever its last callback
// did to the list first: started others after it, or stopped one before it.
TEST_F(GameTimeSchedulerTest, AnEndingSequenceLeavesTheListWhateverItsCallbackChangedInIt)
{
    mrt::Ref<RecordingTarget> other = mrt::New<RecordingTarget>();
    mrt::Ref<GameTimeScheduler> first = mrt::New<GameTimeScheduler>(mrt::Ref<TweenTarget>(other), nullptr);
    first->Wait(100);
    mrt::Ref<GameTimeScheduler> started;
    mrt::Ref<GameTimeScheduler> ending = NewSequence();
    ending->Wait(10)->Call([&](GameTimeScheduler*) {
        // Cancels the sequence listed before the one that is ending, so the ending one moves from
        // index 1 to index 0 during its own callback.
        GameTimeScheduler::CancelAll(other.Get());
        started = NewSequence();
        started->Wait(50);
    });
    mrt::Ref<GameTimeScheduler> last = NewSequence();
    last->Wait(100);
    const mrt::Ref<mrt::List<mrt::Ref<GameTimeScheduler>>>& running = GameTimeScheduler::Running();
    ASSERT_EQ(running->Count(), 3);

    // The list goes from first, ending, last to ending, last, started while the callback runs.
    // Removing by the index held before the callback, 1, would take out last instead of ending.
    GameTimeScheduler::Update(20);
    ASSERT_TRUE(started);
    ASSERT_EQ(running->Count(), 2);
    EXPECT_EQ((*running)[0].Get(), last.Get());
    EXPECT_EQ((*running)[1].Get(), started.Get());
    EXPECT_TRUE(ending->Stopped && first->Stopped);
    // Counts last and started. The ending sequence has been taken off, and first belonged to the
    // other target.
    EXPECT_EQ(target->RunningSequences, 2);

    // Ending in order from the back of the list: each goes, the rest stay.
    GameTimeScheduler::Update(80);
    // The sequence last stands at 20 + 80 = 100, exactly its length, and started is past its 50,
    // so both end in this update. Reaching the duration exactly counts as the end.
    EXPECT_EQ(running->Count(), 0);
    EXPECT_EQ(target->RunningSequences, 0);
}

TEST_F(GameTimeSchedulerTest, SetStoppedTakesTheSequenceOutAndBackOnce)
{
    mrt::Ref<GameTimeScheduler> s = NewSequence();
    s->MoveTo(Alpha(1), nullptr, 100);
    // Stopping takes the sequence out of the list and the owner's count, so the 50 ms that follow
    // do not advance it.
    s->SetStopped(true);
    EXPECT_EQ(target->RunningSequences, 0);
    GameTimeScheduler::Update(50);
    EXPECT_TRUE(target->applied.empty());
    s->SetStopped(false);
    // The second call must change nothing, or the sequence would be listed twice and advanced
    // twice by each update.
    s->SetStopped(false);
    EXPECT_EQ(target->RunningSequences, 1);
    EXPECT_EQ(GameTimeScheduler::Running()->Count(), 1);
    GameTimeScheduler::Update(50);
    // Half way, so the time that passed while it was stopped was not added on its return.
    EXPECT_DOUBLE_EQ(target->alpha, 0.5);
}

TEST_F(GameTimeSchedulerTest, ResetAllClearsEveryTargetAndKeepsTheCounters)
{
    mrt::Ref<GameTimeScheduler> s = NewSequence();
    s->Wait(100);
    GameTimeScheduler::ResetAll();
    EXPECT_EQ(GameTimeScheduler::Running()->Count(), 0);
    ASSERT_EQ(target->applied.size(), 1u);
    // The target was handed a null state, which stands for clearing it.
    EXPECT_FALSE(target->applied[0]);
    EXPECT_TRUE(target->finished);
    EXPECT_EQ(target->cleared, 1);
    // The list is empty but the owner's count stays at 1. After a reset the count no longer tells
    // how many sequences run, so whoever goes on using the target must set it back.
    EXPECT_EQ(target->RunningSequences, 1);
}

TEST_F(GameTimeSchedulerTest, ASequenceWithoutATargetFiresItsCallbacksOnTheFramesOneWithATargetDoes)
{
    // Waits (empty ones among them) and calls, built alike on both sequences;
    // the frames of 7 ms land on, just before and past the calls' times.
    const double waits[] = {10, 0, 25, -3, 4, 0.5};
    std::vector<std::string> fired;
    int32_t frame = 0;
    const auto build = [&](const mrt::Ref<TweenTarget>& on, const char* name) {
        mrt::Ref<GameTimeScheduler> s = mrt::New<GameTimeScheduler>(on, nullptr);
        for (size_t i = 0; i < std::size(waits); ++i)
        {
            s->Wait(waits[i]);
            const std::string what = std::string(name) + std::to_string(i);
            // The name is captured by value because it ends with the loop's pass. The frame is
            // captured by reference, so the entry records the frame of the firing and not of the
            // building.
            s->Call([&fired, &frame, what](GameTimeScheduler*) { fired.push_back(what + "@" + std::to_string(frame)); });
        }
        return s;
    };
    const mrt::Ref<GameTimeScheduler> timed = build(nullptr, "t");
    const mrt::Ref<GameTimeScheduler> moving = build(mrt::Ref<TweenTarget>(target), "m");
    EXPECT_DOUBLE_EQ(timed->TotalDuration, moving->TotalDuration);
    // The limit of 8 frames, 56 ms, ends the loop even if a sequence fails to stop.
    for (frame = 1; frame <= 8 && !(timed->Stopped && moving->Stopped); ++frame)
        GameTimeScheduler::Update(7);
    std::vector<std::string> byTimed, byMoving;
    // Dropping the leading letter turns both t0@2 and m0@2 into 0@2, so the two lists can be
    // compared whole, order included.
    for (const std::string& f : fired)
        (f[0] == 't' ? byTimed : byMoving).push_back(f.substr(1));
    EXPECT_EQ(byTimed, byMoving);
    EXPECT_EQ(byTimed.size(), std::size(waits));
    EXPECT_TRUE(timed->Stopped);
    EXPECT_TRUE(moving->Stopped);
    // It keeps nothing but its time; given a move after all, it still
    // keeps its steps' time.
    EXPECT_FALSE(timed->Steps || timed->Current || timed->Initial);
    bool landed = false;
    mrt::Ref<GameTimeScheduler> moved = mrt::New<GameTimeScheduler>(nullptr, nullptr);
    moved->Wait(5)->MoveTo(Alpha(1), nullptr, 10)->Call([&](GameTimeScheduler*) { landed = true; });
    EXPECT_DOUBLE_EQ(moved->TotalDuration, 15);
    GameTimeScheduler::Update(14);
    EXPECT_FALSE(landed);
    // 14 + 1 meets the 15 ms total exactly, so the move's 10 ms were counted although there is no
    // target to move.
    GameTimeScheduler::Update(1);
    EXPECT_TRUE(landed);
}

// A timer kept for a subject is the subject's as a target's sequence is (the
// driver's record finds a bubble nothing draws through it, and a load
// cancels it through the bubble), but it never moves the subject.
TEST_F(GameTimeSchedulerTest, ATimerKeptForASubjectIsItsOwnersButNeverMovesIt)
{
    const struct
    {
        const char* ending;
        double runMs; // how long it runs before the ending
        bool fires;
    } cases[] = {
        {"runs out", 30, true},
        {"cancelled by its subject", 10, false},
        {"reset with all", 10, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.ending);
        target->applied.clear();
        target->cleared = 0;
        bool fired = false;
        // The target is only the owner here: it counts the timer and can cancel it, but is handed
        // no state by its updates.
        mrt::Ref<GameTimeScheduler> timer = GameTimeScheduler::KeepingTimeFor(mrt::Ref<TweenTarget>(target));
        timer->Wait(20)->Call([&](GameTimeScheduler*) { fired = true; });
        EXPECT_EQ(timer->Owner(), target.Get());
        EXPECT_TRUE(GameTimeScheduler::IsRunning(target.Get()));
        // 30 ms passes the call at 20, while 10 ms leaves the timer half way for the two cases
        // that are ended early.
        GameTimeScheduler::Update(c.runMs);
        if (std::string(c.ending) == "cancelled by its subject")
            GameTimeScheduler::CancelAll(target.Get());
        else if (std::string(c.ending) == "reset with all")
            GameTimeScheduler::ResetAll();
        // An early-ended timer would reach 10 + 20 = 30 here and fire if it were still listed.
        GameTimeScheduler::Update(20);
        const bool reset = std::string(c.ending) == "reset with all";
        EXPECT_EQ(fired, c.fires);
        // A reset leaves the owners' counts as they were.
        if (!reset)
        {
            EXPECT_FALSE(GameTimeScheduler::IsRunning(target.Get()));
        }
        EXPECT_EQ(GameTimeScheduler::Running()->Count(), 0);
        // Only a reset clears the subject (handed over for removal); no state is ever moved onto it.
        EXPECT_EQ(target->applied.size(), reset ? 1u : 0u);
        EXPECT_EQ(target->cleared, reset ? 1 : 0);
        // The reset leaves the count at 1 with nothing running, so it is put back by hand;
        // otherwise a case that followed would find the target still running.
        target->RunningSequences = 0;
    }
}


// A sequence that only the running list holds (a bubble's timer once its
// view lets go) keeps its time over the frames that fire nothing, fires on
// its frame and ends there: its last call and its end run on a live sequence.
TEST_F(GameTimeSchedulerTest, ASequenceOnlyTheRunningListHoldsKeepsTimeFiresAndEnds)
{
    std::vector<std::string> fired;
    {
        // The only reference outside the list ends with this block. The callbacks use the sequence
        // they are handed and capture no reference to it, so that the list alone holds it.
        mrt::Ref<GameTimeScheduler> timer = GameTimeScheduler::KeepingTimeFor(mrt::Ref<TweenTarget>(target));
        timer->Wait(25)
            ->Call([&](GameTimeScheduler* s) { fired.push_back("first@" + std::to_string(static_cast<int>(s->Position))); })
            ->Wait(25)
            ->Call([&](GameTimeScheduler* s) {
                // A call added from the last callback comes too late: the sequence ends in this
                // same update, so "added" must not appear in the results.
                s->Call([&](GameTimeScheduler*) { fired.push_back("added"); });
                fired.push_back("last@" + std::to_string(static_cast<int>(s->Position)));
            });
    }
    ASSERT_EQ(GameTimeScheduler::Running()->Count(), 1);
    // A weak reference watches the sequence without holding it, which a Ref would do.
    const mrt::WeakRef<GameTimeScheduler> watched((*GameTimeScheduler::Running())[0]);
    // With 10 ms frames the call at 25 fires at position 30 and the one at 50 exactly there. The
    // sixth frame shows that nothing follows the end.
    for (int frame = 0; frame < 6; ++frame)
        GameTimeScheduler::Update(10);
    EXPECT_EQ(fired, (std::vector<std::string>{"first@30", "last@50"}));
    EXPECT_EQ(GameTimeScheduler::Running()->Count(), 0);
    EXPECT_FALSE(GameTimeScheduler::IsRunning(target.Get()));
    EXPECT_FALSE(watched.Lock());
}


// A finished timer run again keeps time as a new one made with the same
// waits: its callbacks fire on the same frames and it stands as far at each
// (a landed bubble's clock is run again for the next point). It refuses while
// it runs and for a sequence that moves its target.
TEST_F(GameTimeSchedulerTest, AFinishedTimerRunAgainKeepsTheTimeOfANewOne)
{
    // Uneven frames, some shorter than the waits, one far longer.
    const double frames[] = {16.7, 33.3, 0.1, 50, 16.7, 16.7, 120, 0.3, 16.7, 400, 16.7};
    // The frames add up to 687.2 ms, more than the longest case, 100 + 250 + 250 = 600, so each
    // case ends within one play. With delay 7.5 and rise 45 the calls fall at 52.5 and 97.5, both
    // passed on frame 3, which runs from 50.1 to 100.1.
    const struct
    {
        double delay;
        double rise;
    } cases[] = {{0, 20}, {30, 0.1 + 0.2}, {7.5, 45}, {0, 0}, {100, 250}};
    struct Run
    {
        // One list of frame numbers for each of the two calls, so a call that fires on more than
        // one frame shows up as a longer list.
        std::vector<int> firedAt[2];
        std::vector<double> elapsed;
    };
    const auto play = [&](GameTimeScheduler& timer, Run& run, int (&fired)[2]) {
        for (size_t f = 0; f < std::size(frames); ++f)
        {
            // Cleared before each update, so a value of 0 or more afterwards means that the call
            // fired on exactly this frame. The array must be the one the timer's callbacks write
            // to.
            fired[0] = fired[1] = -1;
            GameTimeScheduler::Update(frames[f]);
            for (int k = 0; k < 2; ++k)
                if (fired[k] >= 0)
                    run.firedAt[k].push_back(static_cast<int>(f));
            run.elapsed.push_back(timer.Elapsed);
        }
    };
    mrt::Ref<GameTimeScheduler> reused;
    // Declared outside the loop together with the timer, because its callbacks keep writing here
    // in each case.
    int reusedFired[2] = {-1, -1};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "delay " << c.delay << ", rise " << c.rise);
        int fresh[2] = {-1, -1};
        mrt::Ref<GameTimeScheduler> made = GameTimeScheduler::KeepingTimeFor(mrt::Ref<TweenTarget>(target));
        made->Wait(c.delay)->Wait(c.rise)->Call([&fresh](GameTimeScheduler*) { fresh[0] = 1; })->Wait(c.rise)->Call([&fresh](GameTimeScheduler*) {
            fresh[1] = 1;
        });
        Run expected;
        play(*made, expected, fresh);
        // The new timer has to be gone before the reused one starts, since both have the same
        // owner and the checks below ask whether that owner has anything running.
        ASSERT_EQ(GameTimeScheduler::Running()->Count(), 0);

        if (!reused)
        {
            reused = GameTimeScheduler::KeepingTimeFor(mrt::Ref<TweenTarget>(target));
            // This first build supplies the two callbacks that CallAgain later picks by index; its
            // own 5 ms wait plays no part in the cases.
            reused->Wait(5)
                ->Call([&reusedFired](GameTimeScheduler*) { reusedFired[0] = 1; })
                ->Call([&reusedFired](GameTimeScheduler*) { reusedFired[1] = 1; });
            EXPECT_FALSE(reused->CanKeepTimeAgain());
            EXPECT_FALSE(reused->KeepTimeAgain());
            // Runs out the 5 ms, since a timer can be run again only once it has ended.
            GameTimeScheduler::Update(5);
        }
        ASSERT_TRUE(reused->KeepTimeAgain());
        EXPECT_TRUE(GameTimeScheduler::IsRunning(target.Get()));
        // Running again: refused, and nothing changes.
        EXPECT_FALSE(reused->KeepTimeAgain());
        EXPECT_EQ(GameTimeScheduler::Running()->Count(), 1);
        // The same chain as for the new timer, with CallAgain in place of Call: it puts the kept
        // callback of that index at the time built up so far. The order of the waits must match
        // too, since the totals are compared exactly.
        reused->Wait(c.delay)->Wait(c.rise)->CallAgain(0)->Wait(c.rise)->CallAgain(1);
        EXPECT_EQ(reused->TotalDuration, made->TotalDuration);
        Run again;
        play(*reused, again, reusedFired);
        EXPECT_EQ(again.firedAt[0], expected.firedAt[0]);
        EXPECT_EQ(again.firedAt[1], expected.firedAt[1]);
        EXPECT_EQ(again.elapsed, expected.elapsed);
        // Two empty lists would also be equal, so this makes sure that the last call did fire, and
        // on one frame only.
        EXPECT_EQ(again.firedAt[1].size(), 1u);
        EXPECT_FALSE(GameTimeScheduler::IsRunning(target.Get()));
    }
    EXPECT_EQ(target->applied.size(), 0u);

    // A sequence that moves its target is never run again this way.
    mrt::Ref<GameTimeScheduler> moving = mrt::New<GameTimeScheduler>(mrt::Ref<TweenTarget>(target), nullptr);
    moving->MoveTo(Alpha(0.5), nullptr, 10);
    GameTimeScheduler::Update(20);
    EXPECT_TRUE(moving->Stopped);
    // The sequence has already stopped, so this refusal comes from its move and not from its still
    // running.
    EXPECT_FALSE(moving->KeepTimeAgain());
    EXPECT_EQ(GameTimeScheduler::Running()->Count(), 0);
}

}  // namespace GameTimeSchedulerTestsFile
