/*
 * Checks that a group of figure parts acts as one character: what is asked of the group reaches
 * its parts, while clip reports and saved state come from the first part added, the leader. Tests
 * build parts through the fixture, which adds each one to the group, then set the director's clock
 * by hand and call Update, so animation runs without real time. A sequence travels as a queue of
 * clip names, one queue for each part that plays, and a name leaves it when its clip ends.
 * Callbacks set on the group collect what it reports.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/model/staff/Tests/OfficeTestSupport.h"
#include "game/model/staff/CharacterViewGroup.h"

// This file's own names: its test program compiles as one unit.
namespace CharacterViewGroupTestsFile
{

using Game::ActivityFigure;
using Game::CharacterViewGroup;
using namespace OfficeTest;

namespace
{
    class CharacterViewGroupTest : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            EngineFixture::SetUp();
            world = std::make_unique<FigureWorld>();
            group = mrt::New<CharacterViewGroup>();
        }
        // Undoes SetUp in reverse: the group holds parts that the world made, and the world rests
        // on the engine fixture.
        void TearDown() override
        {
            group = nullptr;
            world.reset();
            EngineFixture::TearDown();
        }
        // A part as a screen shows it, unless told it is drawn by nothing
        // (the world's sprite views draw nothing themselves).
        mrt::Ref<ActivityFigure> Part(mrt::Nullable<double> speed = {}, mrt::Ref<Game::SpriteAnimationAsset> asset = nullptr, bool drawn = true)
        {
            mrt::Ref<ActivityFigure> p = world->Figure(asset ? asset : PoseAsset("part"), speed);
            p->drawn = drawn;
            // The first part added is the leader, so the order of the Part calls in a test
            // matters.
            group->AddPart(p);
            return p;
        }
        // Both ends are included: Run(0, 500) makes six updates, at 0, 100 and on to 500. A second
        // Run in a test starts after the last time used, as Run(400, 800) follows Run(0, 300), so
        // the clock does not go back.
        void Run(double from, double to)
        {
            for (double t = from; t <= to; t += 100)
            {
                world->director->now = t;
                group->Update();
            }
        }
        std::unique_ptr<FigureWorld> world;
        mrt::Ref<CharacterViewGroup> group;
    };
}

TEST_F(CharacterViewGroupTest, PartsPlayInStepAndTheGroupReportsOnce)
{
    std::vector<std::string> done;
    Part();
    Part();
    Part();
    group->onClipsDone = Game::ClipsDoneCallback::FromCallable([&](Game::CharacterViewBase* f, mrt::Ref<mrt::String> kind) {
        // The listener is handed the group, not the part whose clip ended.
        EXPECT_EQ(f, group.Get());
        done.push_back(mrt::ToUtf8(kind));
    });
    group->PlaySequence(Names({"intro", "outro"}));
    group->Resume();
    Run(0, 500);
    // Three parts finish, yet one report comes, named after the last clip of the sequence.
    EXPECT_EQ(done, std::vector<std::string>{"outro"});
    for (int32_t i = 0; i < group->parts->Count(); ++i)
    {
        // A finished part stops on the frame it reached and does not go back to the start of its
        // clip.
        EXPECT_EQ((*group->parts)[i]->frame, 6);
        EXPECT_TRUE((*group->parts)[i]->stopped);
        // Each part took its own names off its own queue.
        EXPECT_EQ((*group->parts)[i]->queue->Count(), 0);
    }
}

TEST_F(CharacterViewGroupTest, PartsNothingDrawsAreLeftAsTheyStandWhileTheLeaderPlaysAndReports)
{
    // A headless office's body parts behind their leader: their frames
    // reach no one, so no clip is looked up or queued for them; the leader
    // plays and reports as before.
    mrt::Ref<ActivityFigure> leader = Part({}, nullptr, false);
    mrt::Ref<ActivityFigure> body = Part({}, nullptr, false);
    mrt::Ref<ActivityFigure> shown = Part({}, nullptr, true);
    std::vector<std::string> done;
    group->onClipsDone = Game::ClipsDoneCallback::FromCallable([&](Game::CharacterViewBase*, mrt::Ref<mrt::String> kind) {
        done.push_back(mrt::ToUtf8(kind));
    });
    // Neither of these two is drawn; what sets them apart is that the group's reports depend on
    // the leader's steps.
    EXPECT_TRUE(leader->StepsMatter());
    EXPECT_FALSE(body->StepsMatter());
    // Starts a clip in one of the group's ways, then checks that the leader and the drawn part
    // took it while the undrawn body still has neither a clip nor a queue.
    const auto asked = [&](const std::function<void()>& play, const char* clip) {
        play();
        EXPECT_EQ(mrt::ToUtf8(leader->currentClipName), clip);
        EXPECT_EQ(mrt::ToUtf8(shown->currentClipName), clip);
        EXPECT_FALSE(body->currentClip);
        EXPECT_FALSE(body->queue);
    };
    asked([&] { group->PlayClip(mrt::Str("loop")); }, "loop");
    asked([&] { group->Prepare(mrt::Str("outro")); }, "outro");
    // Prepare puts the clip in place but leaves the parts at a standstill.
    EXPECT_TRUE(leader->stopped && shown->stopped);
    asked([&] { group->Play(mrt::Str("loop")); }, "loop");
    asked([&] { group->PlaySequence(Names({"intro", "outro"})); }, "intro");
    group->Resume();
    Run(0, 500);
    EXPECT_EQ(done, std::vector<std::string>{"outro"});
    EXPECT_EQ(leader->frame, 6);
    EXPECT_EQ(shown->frame, 6);
    // A frame of -1 is that of a figure never given a clip; the six updates did not step it once.
    EXPECT_EQ(body->frame, -1);
    EXPECT_EQ(body->stepCount, 0);
}

namespace
{
    // A null list reads as empty here, so a comparison with an empty vector cannot tell the two
    // apart; where that matters, the test checks the queue reference itself.
    std::vector<std::string> NamesIn(const mrt::Ref<Game::ClipNameList>& list)
    {
        std::vector<std::string> out;
        if (list)
            for (const mrt::Ref<mrt::String>& n : *list)
                out.push_back(mrt::ToUtf8(n));
        return out;
    }
}

TEST_F(CharacterViewGroupTest, ASequencePlayedAgainLeavesTheQueueAListenerKeptAsItWas)
{
    mrt::Ref<ActivityFigure> leader = Part();
    mrt::Ref<ActivityFigure> other = Part();
    // The listener keeps the queue of the first clip end and, while still
    // holding it, plays the group's next sequence.
    mrt::Ref<Game::ClipNameList> kept;
    std::vector<std::string> keptAtEvent;
    group->onClipEvent = Game::ClipEventCallback::FromCallable([&](Game::CharacterViewBase*, const mrt::Ref<mrt::String>&, bool,
                                                                   const mrt::Ref<Game::ClipNameList>& queue, const mrt::Ref<mrt::String>&) {
        // Only the first event acts. Without this, the end of "after" would replace the kept queue
        // and start the sequence yet again.
        if (kept)
            return;
        kept = queue;
        // The names are copied at once, because the kept reference would show any later change to
        // the list itself.
        keptAtEvent = NamesIn(queue);
        group->PlaySequence(Names({"after"}));
    });
    std::vector<std::string> done;
    group->onClipsDone = Game::ClipsDoneCallback::FromCallable([&](Game::CharacterViewBase*, mrt::Ref<mrt::String> kind) {
        done.push_back(mrt::ToUtf8(kind));
    });
    group->PlaySequence(Names({"intro", "outro", "after"}));
    group->Resume();
    Run(0, 300);
    ASSERT_TRUE(kept);
    // "intro" is already off the queue when the event fires, so two of the three names are left.
    EXPECT_EQ(keptAtEvent, (std::vector<std::string>{"outro", "after"}));
    EXPECT_EQ(NamesIn(kept), keptAtEvent);
    Run(400, 800);
    EXPECT_EQ(NamesIn(kept), keptAtEvent);
    // Two sequences were started but one end is reported: the listener cut the first one short.
    EXPECT_EQ(done, std::vector<std::string>{"after"});
    for (const mrt::Ref<ActivityFigure>& p : {leader, other})
    {
        EXPECT_EQ(mrt::ToUtf8(p->currentClipName), "after");
        EXPECT_EQ(p->frame, 7);
        EXPECT_EQ(NamesIn(p->queue), std::vector<std::string>{});
    }

    // A sequence played again on parts nothing else holds the queues of
    // starts over from its first name.
    group->PlaySequence(Names({"intro", "outro"}));
    for (const mrt::Ref<ActivityFigure>& p : {leader, other})
    {
        EXPECT_EQ(mrt::ToUtf8(p->currentClipName), "intro");
        // The name being played stays at the head until its clip ends, so right after the start
        // both names are still queued.
        EXPECT_EQ(NamesIn(p->queue), (std::vector<std::string>{"intro", "outro"}));
    }
    // A null sequence removes the queue altogether instead of leaving an empty one.
    group->PlaySequence(nullptr);
    EXPECT_FALSE(leader->queue);
    EXPECT_FALSE(other->queue);
}

TEST_F(CharacterViewGroupTest, APartAtAnotherRateLogsOnceAndStillAnimates)
{
    // Created before the parts, since the error is logged while the odd one is being added.
    ErrorCapture log;
    Part();
    mrt::Ref<ActivityFigure> odd = Part(2.0);
    EXPECT_EQ(log.errors.size(), 1u);
    EXPECT_EQ(group->parts->Count(), 2);
    group->Play(mrt::Str("loop"));
    Run(0, 100);
    // Over the updates at 0 and 100, the part at rate 2 steps twice and the leader once, so the
    // two do not stay in step.
    EXPECT_EQ(odd->stepCount, 2);
    EXPECT_EQ((*group->parts)[0]->stepCount, 1);
    // Only the leader reports to the group.
    EXPECT_FALSE(odd->onClipsDone);
}

TEST_F(CharacterViewGroupTest, OperationsReachEveryPartAndStateComesFromTheLeader)
{
    mrt::Ref<ActivityFigure> a = Part();
    mrt::Ref<ActivityFigure> b = Part();
    group->SetSpeed(0.7);
    group->SetPosition(2, 3);
    group->SetStopped(true);
    EXPECT_TRUE(group->stopped);
    EXPECT_TRUE(a->stopped && b->stopped);
    EXPECT_EQ(world->ViewOf(b.Get())->speed, 0.7);
    EXPECT_EQ(world->ViewOf(b.Get())->localX, 2);
    group->PlayClip(mrt::Str("intro"));
    group->Step();
    // This step goes to the second part alone; the state below still has clip frame 1, which is
    // the leader's.
    b->Step();
    mrt::Ref<Game::ActivityFigureState> s = group->GetState();
    EXPECT_EQ(s->clipFrame, 1);
    EXPECT_EQ(mrt::ToUtf8(s->clipName), "intro");
    EXPECT_EQ(s->viewSpeed, 0.7);
    EXPECT_TRUE(group->IsGroup());

    // Created this late so that it counts only the error of AdvanceAndShow, which a group refuses
    // without showing its parts.
    ErrorCapture log;
    group->AdvanceAndShow();
    EXPECT_EQ(log.errors.size(), 1u);
    EXPECT_EQ(world->ViewOf(a.Get())->showCount, 0);
}

TEST_F(CharacterViewGroupTest, SetStateFallsBackToTheDefaultClipWhereAPartLacksTheSavedOne)
{
    mrt::Ref<Game::SpriteAnimationAsset> withWave = PoseAsset("part");
    // Only this asset has "wave". Clip frame 2 of {8, 9, 10} is frame 10, as expected below.
    AddClip(withWave.Get(), "wave", "loop", "", {8, 9, 10});
    mrt::Ref<ActivityFigure> a = Part({}, withWave);
    mrt::Ref<ActivityFigure> b = Part();
    mrt::Ref<Game::ActivityFigureState> s = mrt::New<Game::ActivityFigureState>();
    s->clipName = mrt::Str("wave");
    s->clipFrame = 2;
    s->queue = Names({"wave", "outro"});
    s->stopped = true;
    s->viewSpeed = 0.9;
    // A null state must be accepted without harm to the real one applied next.
    group->SetState(nullptr);
    group->SetState(s);

    EXPECT_EQ(mrt::ToUtf8(a->currentClipName), "wave");
    EXPECT_EQ(a->clipFrame, 2);
    EXPECT_EQ(a->frame, 10);
    EXPECT_EQ(mrt::ToUtf8((*a->queue)[0]), "wave");

    EXPECT_EQ(mrt::ToUtf8(b->currentClipName), "loop");
    // The saved clip frame 2 belongs to "wave", so it is not carried into the default clip, which
    // starts at its first frame, 3.
    EXPECT_EQ(b->clipFrame, 0);
    EXPECT_EQ(b->frame, 3);
    // Only the missing name is replaced: {"wave", "outro"} becomes {"loop", "outro"}. The first
    // part's queue still begins with "wave", so the change stays within one part.
    EXPECT_EQ(mrt::ToUtf8((*b->queue)[0]), "loop");
    EXPECT_EQ(mrt::ToUtf8((*b->queue)[1]), "outro");
    EXPECT_TRUE(a->stopped && b->stopped);
    EXPECT_EQ(b->viewSpeed, 0.9);
}

}  // namespace CharacterViewGroupTestsFile
