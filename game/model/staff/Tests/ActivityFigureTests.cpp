/*
 * Drives an activity figure through its clips with a director clock that the test sets by hand,
 * then checks the frames, step counts, reports and view calls that result. At sets the time in
 * milliseconds, and the next Update turns the time passed since lastTime into whole steps. Step
 * moves one frame without showing anything, while AdvanceAndShow brings the view up to date. The
 * first Update after Play only fixes the starting time, so most tests spend one before they move
 * the clock.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/model/staff/Tests/OfficeTestSupport.h"

// This file's own names: its test program compiles as one unit.
namespace ActivityFigureTestsFile
{

using Game::ActivityFigure;
using namespace OfficeTest;

namespace
{
    class ActivityFigureTest : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            // The engine fixture has to be up before the world is built on it, which is why world
            // is a pointer filled here and not a plain member.
            EngineFixture::SetUp();
            world = std::make_unique<FigureWorld>();
        }
        void TearDown() override
        {
            // The world goes first, while the engine it was built on is still there; the order
            // mirrors SetUp.
            world.reset();
            EngineFixture::TearDown();
        }
        // Plays the clip and takes the first update, which only starts the clock.
        mrt::Ref<ActivityFigure> Playing(const char* clip, int32_t rate = 10)
        {
            // The clock still stands where the test left it, so the steps counted later are
            // measured from that moment.
            mrt::Ref<ActivityFigure> f = world->Figure(PoseAsset("pose", rate));
            f->Play(mrt::Str(clip));
            f->Update();
            return f;
        }
        void At(double now) { world->director->now = now; }
        std::unique_ptr<FigureWorld> world;
    };
}

// At 10 frames a second a step takes 100 ms. The update at 250 makes two steps and sets lastTime
// to 250, not 200, so the odd 50 ms are lost. An update too early for a step leaves lastTime
// alone, so short updates add up: 330 gives nothing, and 350 is 100 ms after 250 and gives the
// third step.
TEST_F(ActivityFigureTest, StepsFollowGameTimeAndDropTheRest)
{
    mrt::Ref<ActivityFigure> f = Playing("loop");
    EXPECT_EQ(f->frame, 3);
    At(250);
    f->Update();
    EXPECT_EQ(f->stepCount, 2);
    EXPECT_EQ(f->lastTime.Value(), 250);

    // 80 ms at 10 frames a second is not yet a frame: the time is kept.
    At(330);
    f->Update();
    EXPECT_EQ(f->stepCount, 2);
    EXPECT_EQ(f->lastTime.Value(), 250);
    At(350);
    f->Update();
    EXPECT_EQ(f->stepCount, 3);
    EXPECT_EQ(f->lastTime.Value(), 350);
}

TEST_F(ActivityFigureTest, DoubleRateAndSpeedScaleTheSteps)
{
    mrt::Ref<ActivityFigure> f = Playing("loop");
    // Doubling halves the time of a step to 50 ms, so 100 ms hold two steps.
    f->doubleRate = true;
    At(100);
    f->Update();
    EXPECT_EQ(f->stepCount, 2);

    // The factor multiplies the asset's rate: 10 frames a second become 15. This figure's clock
    // starts at 100, so the 200 ms up to 300 give three steps.
    mrt::Ref<ActivityFigure> fast = world->Figure(PoseAsset("pose"), 1.5);
    EXPECT_EQ(fast->rateFactor, 1.5);
    // A factor of zero would freeze the figure, so it is replaced by 1.
    EXPECT_EQ(world->Figure(PoseAsset("pose"), 0.0)->rateFactor, 1.0);
    fast->Play(mrt::Str("loop"));
    fast->Update();
    At(300);
    fast->Update();
    EXPECT_EQ(fast->stepCount, 3);
}

TEST_F(ActivityFigureTest, AnUnknownClipKindLogsAndFreezes)
{
    mrt::Ref<Game::SpriteAnimationAsset> a = PoseAsset("pose");
    // The kind "sideways" is one the figure does not know; 9 is the clip's first frame and the one
    // it must stay on.
    AddClip(a.Get(), "odd", "sideways", "", {9, 10});
    mrt::Ref<ActivityFigure> f = world->Figure(a);
    f->Play(mrt::Str("odd"));
    f->Update();
    At(10000);
    // The capture starts after the first update. The 10 seconds that follow would hold 100 steps
    // at this rate, yet one error is expected: stepping gives up at the first failure and does not
    // log once a step.
    ErrorCapture log;
    f->Update();
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_NE(log.errors[0].find("sideways"), std::string::npos);
    EXPECT_EQ(f->stepCount, 0);
    EXPECT_EQ(f->frame, 9);
}

TEST_F(ActivityFigureTest, ASequencePlaysInOrderAndReportsItsLastKind)
{
    std::vector<std::string> done;
    mrt::Ref<ActivityFigure> f = world->Figure(PoseAsset("pose"));
    // The callback hands over the figure itself and the kind of the clip that ended. It must not
    // fire between the clips of a sequence, only when the last one is through.
    f->onClipsDone = Game::ClipsDoneCallback::FromCallable([&](Game::CharacterViewBase* fig, mrt::Ref<mrt::String> kind) {
        EXPECT_EQ(fig, f.Get());
        done.push_back(mrt::ToUtf8(kind));
    });
    f->PlaySequence(Names({"intro", "outro"}));
    EXPECT_EQ(mrt::ToUtf8(f->currentClipName), "intro");
    f->Update();
    // Three intro frames, then the outro's two.
    for (int i = 1; i <= 3; ++i)
    {
        // The steps at 100 and 200 show the second and third intro frames; the one at 300 runs
        // past the end and lands on the outro's first frame, 5.
        At(100.0 * i);
        f->Update();
    }
    EXPECT_EQ(mrt::ToUtf8(f->currentClipName), "outro");
    EXPECT_TRUE(done.empty());
    EXPECT_EQ(f->frame, 5);
    At(400);
    f->Update();
    // The step at 400 reaches frame 6, the outro's last. Only the next one finds no further frame,
    // so the report and the stop come at 500 and the figure keeps frame 6.
    At(500);
    f->Update();
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0], "outro");
    EXPECT_TRUE(f->stopped);
    EXPECT_EQ(f->frame, 6);
    // A halted figure reports nothing more.
    At(900);
    f->Update();
    EXPECT_EQ(done.size(), 1u);
}

TEST_F(ActivityFigureTest, ALoopingClipReportsEveryRoundAndTheHideNameShowsTheLastFrame)
{
    int rounds = 0;
    mrt::Ref<ActivityFigure> f = world->Figure(PoseAsset("pose"));
    f->onClipsDone = Game::ClipsDoneCallback::FromCallable([&](Game::CharacterViewBase*, mrt::Ref<mrt::String>) { ++rounds; });
    f->PlaySequence(Names({"loop"}));
    f->Update();
    // Four steps through a clip of two frames make two rounds, both finished within a single
    // update, and each is reported.
    At(400);
    f->Update();
    EXPECT_EQ(rounds, 2);
    EXPECT_FALSE(f->stopped);

    // "hide" is handled by its name and not as a clip: currentClip becomes null, the figure stops
    // at once and frame 4 is left showing.
    f->PlaySequence(Names({"hide"}));
    EXPECT_TRUE(f->stopped);
    EXPECT_FALSE(f->currentClip);
    EXPECT_EQ(f->frame, 4);

    // An empty sequence is accepted and leaves the figure stopped.
    f->PlaySequence(Names({}));
    EXPECT_TRUE(f->stopped);
}

TEST_F(ActivityFigureTest, WithoutAClipTheFrameRangeWraps)
{
    mrt::Ref<ActivityFigure> f = world->Figure(PoseAsset("pose"));
    // With no clip, Step counts through the view's own frames, here 0 to 7, so 7 is followed by 0.
    f->SetFrame(6);
    EXPECT_EQ(world->ViewOf(f.Get())->GetFrameCount(), 8);
    f->Step();
    EXPECT_EQ(f->frame, 7);
    f->Step();
    EXPECT_EQ(f->frame, 0);
}

TEST_F(ActivityFigureTest, TintSpeedPositionAndShowingReachTheView)
{
    mrt::Ref<ActivityFigure> f = world->Figure(PoseAsset("pose"));
    Game::HeadlessSpriteView* v = world->ViewOf(f.Get());
    f->SetTint(0.5f, 0.25f, 1, 1);
    // Plain white does not overwrite the tint set before: the view still holds 0.5 and 0.25.
    f->SetTint(1, 1, 1, 1);
    EXPECT_EQ(v->color[0], 0.5f);
    EXPECT_EQ(v->color[1], 0.25f);
    f->SetSpeed(0.9);
    EXPECT_EQ(v->speed, 0.9);
    f->SetPosition(1.5, -2);
    EXPECT_EQ(v->localX, 1.5);
    EXPECT_EQ(v->localY, -2);
    f->Play(mrt::Str("intro"));
    // Step changes the figure's state only. The show that follows presents frame 1, the one
    // already reached, without moving on another.
    f->Step();
    EXPECT_EQ(v->showCount, 0);
    f->AdvanceAndShow();
    EXPECT_EQ(v->shownFrame, 1);
}

TEST_F(ActivityFigureTest, AShowAfterTheFigureIsSetFromOutsideShowsTheNewFrame)
{
    // The show of every frame skips a figure left as it was; a clip, clip
    // frame or frame written from outside (a group syncing its parts to the
    // leader) is advanced again.
    mrt::Ref<ActivityFigure> f = world->Figure(PoseAsset("pose"));
    Game::HeadlessSpriteView* v = world->ViewOf(f.Get());
    f->Play(mrt::Str("intro"));
    f->AdvanceAndShow();
    f->AdvanceAndShow();
    EXPECT_EQ(v->shownFrame, 0);
    EXPECT_EQ(v->showCount, 2);
    f->clipFrame = 2;
    f->AdvanceAndShow();
    EXPECT_EQ(v->shownFrame, 2);
    // While a clip is set, the frame is derived from clipFrame, so a frame written directly is
    // replaced by the clip's again: 2, not 6.
    f->frame = 6;
    f->AdvanceAndShow();
    EXPECT_EQ(v->shownFrame, 2);
    f->currentClip = mrt::Ref<Game::SpriteViewClip>(v->FindClip(mrt::Str("outro")));
    f->clipFrame = 1;
    f->AdvanceAndShow();
    EXPECT_EQ(v->shownFrame, 6);
    // Past the clip's end the end is handled as before: no successor, so it stops on its last frame.
    f->stopped = false;
    f->clipFrame = 2;
    f->AdvanceAndShow();
    EXPECT_TRUE(f->stopped);
    EXPECT_EQ(f->clipFrame, 1);
    EXPECT_EQ(v->shownFrame, 6);
}

TEST_F(ActivityFigureTest, StateRoundTripsOntoAnotherFigure)
{
    mrt::Ref<ActivityFigure> f = world->Figure(PoseAsset("pose"));
    f->PlaySequence(Names({"intro", "loop"}));
    f->Step();
    f->SetSpeed(1.2);
    // Stopped before saving, so that the flag is seen to travel with the state.
    f->Stop();
    mrt::Ref<Game::ActivityFigureState> s = f->GetState();
    EXPECT_EQ(s->clipFrame, 1);
    EXPECT_EQ(mrt::ToUtf8(s->clipName), "intro");
    // The queue holds the whole sequence, with the clip now playing still in it.
    EXPECT_EQ(s->queue->Count(), 2);

    mrt::Ref<ActivityFigure> g = world->Figure(PoseAsset("pose"));
    // A null state is ignored; -1 is the frame of a figure that has shown nothing yet.
    g->SetState(nullptr);
    EXPECT_EQ(g->frame, -1);
    g->SetState(s);
    EXPECT_EQ(g->frame, 1);
    EXPECT_TRUE(g->stopped);
    EXPECT_EQ(g->viewSpeed, 1.2);
    EXPECT_EQ(mrt::ToUtf8(g->currentClipName), "intro");
}

TEST_F(ActivityFigureTest, SteppingAllocatesNothing)
{
    mrt::Ref<ActivityFigure> f = Playing("loop");
    f->onClipsDone = Game::ClipsDoneCallback::FromCallable([](Game::CharacterViewBase*, mrt::Ref<mrt::String>) {});
    // A first round of steps, so that one-time set-up is behind us.
    for (int i = 1; i < 20; ++i)
    {
        At(100.0 * i);
        f->Update();
    }
    // The heap figure is the whole process's, and the engine's worker threads
    // may allocate meanwhile; a step that keeps memory grows it in every
    // round, so one round without growth shows that stepping keeps none.
    int step = 20;
    bool aRoundWithoutGrowth = false;
    for (int round = 0; round < 3 && !aRoundWithoutGrowth; ++round)
    {
        size_t before = HeapInUse();
        for (int i = 0; i < 60; ++i, ++step)
        {
            At(100.0 * step);
            f->Update();
        }
        aRoundWithoutGrowth = HeapInUse() <= before;
    }
    EXPECT_TRUE(aRoundWithoutGrowth);
    // Every update came exactly 100 ms after the one before, so each made one step. After one
    // round step is 80, the last time set was 7900 and 79 steps were made.
    EXPECT_EQ(f->stepCount, step - 1);
}

TEST_F(ActivityFigureTest, AClipFollowedByOneTheViewLacksEndsTheChain)
{
    int reports = 0;
    mrt::Ref<Game::SpriteAnimationAsset> a = PoseAsset("pose");
    // The clip names "gone" as its successor, which the view does not have. Though its kind is
    // "loop", it must not start over: it shows 8, then 9, and at 200 it reports once and stops on
    // 9. The three later updates add nothing.
    AddClip(a.Get(), "wave", "loop", "gone", {8, 9});
    mrt::Ref<ActivityFigure> f = world->Figure(a);
    f->onClipsDone = Game::ClipsDoneCallback::FromCallable([&](Game::CharacterViewBase*, mrt::Ref<mrt::String>) { ++reports; });
    f->PlaySequence(Names({"wave"}));
    f->Update();
    for (int i = 1; i <= 5; ++i)
    {
        At(100.0 * i);
        f->Update();
    }
    EXPECT_EQ(reports, 1);
    EXPECT_TRUE(f->stopped);
    EXPECT_EQ(f->frame, 9);
}

}  // namespace ActivityFigureTestsFile
