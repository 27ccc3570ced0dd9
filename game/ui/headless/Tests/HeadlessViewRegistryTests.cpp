#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/JsonSerializer/JsonSerializer.h"
#include "game/flow/GameDirector.h"
#include "game/model/data/MersenneTwister.h"
#include "game/model/data/ResearchItem.h"
#include "game/model/staff/CharacterSave.h"
#include "game/model/staff/CharacterViewGroup.h"
#include "game/model/data/ExperienceLevels.h"
#include "game/ui/headless/Tests/HeadlessOfficeTestSupport.h"
#include "game/foundation/core/GameTimeSeam.h"
#include "game/model/staff/OfficeSeams.h"
#include "game/model/staff/StaffViews.h"

// This file's own names: its test program compiles as one unit.
namespace HeadlessViewRegistryTestsFile
{

using Game::Character;
using Game::CharacterView;
using namespace OfficeTest;

namespace
{
    class HeadlessViewRegistryTest : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            EngineFixture::SetUp();
            world = std::make_unique<ViewWorld>();
        }
        void TearDown() override
        {
            world.reset();
            EngineFixture::TearDown();
        }
        std::unique_ptr<ViewWorld> world;
    };
}

TEST_F(HeadlessViewRegistryTest, ViewsAreMadeOnDemandOncePerMember)
{
    mrt::Ref<Character> a = world->Hire(0, "a");
    mrt::Ref<Character> b = world->Hire(5, "b");
    EXPECT_FALSE(world->registry->FindOrCreateView(a.Get(), true));
    EXPECT_FALSE(world->registry->HasAnyViews());
    EXPECT_FALSE(world->registry->GetSymbolBubble(a.Get()));
    mrt::Ref<CharacterView> va = world->ViewOf(a.Get());
    mrt::Ref<CharacterView> vb = world->ViewOf(b.Get());
    ASSERT_TRUE(va && vb);
    EXPECT_EQ(world->ViewOf(a.Get()), va);
    EXPECT_EQ(world->registry->views->Count(), 2);
    EXPECT_NE(va->localX, vb->localX);
    EXPECT_EQ(world->registry->GetSymbolBubble(b.Get()), vb->bubble);
    EXPECT_EQ(mrt::ToUtf8(va->rootName), "StaffView_Member a");

    world->registry->SwitchBoostOn(b.Get());
    EXPECT_TRUE(vb->workFigure->boostMarks);

    world->registry->RemoveView(a.Get());
    EXPECT_TRUE(va->destroyed);
    EXPECT_FALSE(va->IsAlive());
    EXPECT_TRUE(static_cast<Game::HeadlessSymbolBubble*>(va->bubble.Get())->destroyed);
    EXPECT_EQ(world->registry->views->Count(), 1);
    EXPECT_FALSE(world->registry->FindOrCreateView(a.Get(), true));
}

TEST_F(HeadlessViewRegistryTest, EnsuringTheStaffViewsShowsTheirPointsInFlightOnce)
{
    mrt::Ref<Character> a = world->Hire(0, "a");
    mrt::Ref<Character> b = world->Hire(1, "b");
    for (int32_t id : {11, 12})
    {
        mrt::Ref<Game::PendingPoint> p = mrt::New<Game::PendingPoint>();
        p->pointId = id;
        p->kind = mrt::Str(id == 11 ? "design" : "bug_fixed");
        p->lifetime = 1200;
        b->pendingPoints->Add(p);
    }
    world->registry->EnsureStaffViews(world->company.Get());
    EXPECT_EQ(world->registry->views->Count(), 2);
    EXPECT_EQ(world->layer->sprites->Count(), 2);
    world->registry->EnsureStaffViews(world->company.Get());
    EXPECT_EQ(world->layer->sprites->Count(), 2);

    world->Advance(1200);
    EXPECT_EQ(world->company->currentProject->designPoints, 1);
    EXPECT_EQ(world->director->bugsRemoved, 1);
    EXPECT_EQ(b->pendingPoints->Count(), 0);
}

// A training step's skill gain lands on the member 700 ms after its draw.
// Saved and loaded on its way, or met by a view made again while it flies
// (an office move), it raises the skill as the uninterrupted run does: once.
TEST_F(HeadlessViewRegistryTest, ASkillGainOnItsWayLandsOnceAcrossASaveAndANewView)
{
    enum class Then
    {
        Nothing,
        SaveAndLoad,
        NewView,
    };
    struct Case
    {
        const char* what;
        Then then;
        double after; // ms after the draw
    };
    const Case cases[] = {
        {"uninterrupted", Then::Nothing, 0},
        {"saved at its draw", Then::SaveAndLoad, 0},
        {"saved on its way", Then::SaveAndLoad, 400},
        {"saved just before it lands", Then::SaveAndLoad, 600},
        {"saved after it landed", Then::SaveAndLoad, 800},
        {"a new view on its way", Then::NewView, 400},
    };
    double uninterrupted = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        world = std::make_unique<ViewWorld>();
        world->company->random = mrt::New<Game::MersenneTwister>(7);
        // What a loaded member is injected with beside the office's services.
        // Given as they are: none needs services of its own.
        const auto given = [](const mrt::Ref<mrt::Object>& object) { return [object](const injection::InjectionContext&) { return object; }; };
        world->container->Bind<Game::IExperienceLevels>().ToMethod(given(mrt::New<Game::ExperienceLevels>()));
        world->container->Bind<Game::IReleaseProcessor>().ToMethod(given(mrt::New<Game::NeutralReleaseProcessor>()));
        world->container->Bind<Game::BalancingSettings>().ToMethod(given(mrt::New<Game::BalancingSettings>()));
        auto training = mrt::New<Game::TrainingDefinition>();
        training->id = mrt::Str("train");
        training->baseAmount = 1000;
        training->techFactor = 1;
        training->skillCap = 5000;
        world->container->Resolve<Game::TrainingCatalog>()->definitions->Add(training);
        mrt::Ref<Character> a = world->Hire(0, "a");
        a->techSkill = 0.2;
        ASSERT_TRUE(world->ViewOf(a.Get()));
        auto item = mrt::New<Game::ResearchItem>();
        item->Id = training->id;
        item->IsTraining = true;
        item->DurationOverride = 10000;
        item->LastTrainingApplied = 0.0;
        item->Progress = 0.5;
        a->TrainingStep(item.Get(), 100);
        EXPECT_EQ(a->techSkill, 0.2) << "a gain rises as it lands, not as it is drawn";
        world->Advance(c.after);

        mrt::Ref<Character> member = a;
        if (c.then == Then::SaveAndLoad)
        {
            jsonser::JsonSerializer json;
            const auto record = mrt::As<Game::CharacterSaveRecord>(json.Deserialize(json.Serialize(a->ToSaveData()), mrt::TypeOf<Game::CharacterSaveRecord>::Get()));
            // The load: another game's stamp, the saved member in place of the running one.
            world->director->loadStamp = 0.25;
            world->registry->RemoveView(a.Get());
            world->company->staff->Remove(a);
            member = Character::FromSaveData(world->container, record);
            world->company->staff->Add(member);
            world->registry->EnsureStaffViews(world->company.Get());
        }
        else if (c.then == Then::NewView)
        {
            // As a move rebuilds the office: the old figure goes, its flights fly on.
            const mrt::Ref<CharacterView> old = world->ViewOf(a.Get());
            world->registry->views->Clear();
            old->Destroy();
            const int32_t flying = world->layer->sprites->Count();
            world->registry->EnsureStaffViews(world->company.Get());
            EXPECT_EQ(world->layer->sprites->Count(), flying) << "the gain on its way is not shown a second time";
        }
        world->Advance(2000);
        if (c.then == Then::Nothing)
        {
            uninterrupted = member->techSkill;
            EXPECT_GT(uninterrupted, 0.2);
        }
        EXPECT_DOUBLE_EQ(member->techSkill, uninterrupted);
    }
}

// An office move makes every view again while points fly to the counters.
// The bubbles already on their way carry them on: each point reaches the
// game once, when it would have without the move.
TEST_F(HeadlessViewRegistryTest, PointsInFlightAcrossAnOfficeMoveReachTheGameOnceAndOnTime)
{
    const struct
    {
        const char* what;
        double moveAt; // ms after the emission
        bool merge;
    } cases[] = {
        {"moved as they are emitted", 0, false},
        {"moved while they rise", 300, false},
        {"moved on their way to the counters", 900, false},
        {"merged, moved while they rise", 300, true},
        {"moved after they landed", 1500, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        world = std::make_unique<ViewWorld>();
        world->config->MergeBubbles = c.merge;
        // The move's own director: it pauses the game and seats everyone again.
        const mrt::Ref<Game::GameDirector> mover = mrt::New<Game::GameDirector>();
        mover->Company = world->company;
        world->registry->director = mover;
        world->company->officeLevel = 1;
        mrt::Ref<Character> a = world->Hire(0, "a");
        mrt::Ref<Character> b = world->Hire(1, "b");
        world->registry->EnsureStaffViews(world->company.Get());
        a->EmitPoints(mrt::Str(Character::kDesignPoint), 3, 0);
        a->EmitPoints(mrt::Str(Character::kResearchPoint), 1, 0);
        b->EmitPoints(mrt::Str(Character::kTechPoint), 2, 0);
        b->EmitPoints(mrt::Str(Character::kBugPoint), 1, 0);
        b->EmitPoints(mrt::Str(Character::kBugFixedPoint), 1, 0);
        EXPECT_EQ(world->director->inFlight, 8);

        world->Advance(c.moveAt);
        world->company->officeLevel = 2;
        const mrt::Ref<CharacterView> before = world->ViewOf(a.Get());
        world->registry->StartOfficeMove();
        ASSERT_NE(world->ViewOf(a.Get()), before) << "the views are made again";
        EXPECT_FALSE(mover->IsPausedBy(true)) << "resumed after the rebuild";
        // Points land 1200 ms after their emission (a bug fixed at 600).
        world->Advance(std::max(0.0, 1300 - c.moveAt));
        const Game::GameProject& game = *world->company->currentProject;
        EXPECT_EQ(game.designPoints, 3);
        EXPECT_EQ(game.techPoints, 2);
        EXPECT_EQ(game.bugs, 1);
        EXPECT_EQ(world->company->researchPoints, 1);
        EXPECT_EQ(world->director->bugsRemoved, 1);
        EXPECT_EQ(a->pendingPoints->Count() + b->pendingPoints->Count(), 0);
        EXPECT_EQ(world->director->inFlight, 0);
        world->Advance(3000);
        EXPECT_EQ(game.designPoints, 3) << "nothing lands twice";
        EXPECT_EQ(game.techPoints, 2);
        EXPECT_EQ(game.bugs, 1);
        EXPECT_EQ(world->company->researchPoints, 1);
        EXPECT_EQ(world->director->bugsRemoved, 1);
        EXPECT_EQ(world->director->inFlight, 0);
        EXPECT_EQ(world->layer->sprites->Count(), 0);
        world->registry->director = nullptr;
    }
}

// A point merged into a bubble that started later (a delayed one) lands
// with that bubble, after its own delay and lifetime have run out; a point
// shown again after a load starts its flight afresh. Until its bubble lands
// it stays pending: a save made meanwhile keeps it and it reaches the game
// once.
TEST_F(HeadlessViewRegistryTest, APointStaysPendingUntilTheBubbleCarryingItLands)
{
    struct Case
    {
        const char* what;
        std::vector<double> savesAt; // game ms; each save is loaded at once
    };
    const Case cases[] = {
        {"uninterrupted", {}},
        {"saved after the merged point's own time ran out", {1400}},
        {"saved again once the points shown after the load outlived their own times", {1400, 2700}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        world = std::make_unique<ViewWorld>();
        world->config->MergeBubbles = true;
        const auto given = [](const mrt::Ref<mrt::Object>& object) { return [object](const injection::InjectionContext&) { return object; }; };
        world->container->Bind<Game::IExperienceLevels>().ToMethod(given(mrt::New<Game::ExperienceLevels>()));
        world->container->Bind<Game::IReleaseProcessor>().ToMethod(given(mrt::New<Game::NeutralReleaseProcessor>()));
        world->container->Bind<Game::BalancingSettings>().ToMethod(given(mrt::New<Game::BalancingSettings>()));
        mrt::Ref<Character> member = world->Hire(0, "a");
        world->registry->EnsureStaffViews(world->company.Get());
        // A delayed bubble: it rises from 400 to 1000 ms and lands at 1600.
        member->EmitPoints(mrt::Str(Character::kDesignPoint), 1, 400);
        world->Advance(100);
        // Merged into it while it waits; on its own this one would land at 1300.
        member->EmitPoints(mrt::Str(Character::kDesignPoint), 1, 0);
        ASSERT_EQ(world->layer->sprites->Count(), 1) << "merged";
        int32_t research = 0;
        for (const double saveAt : c.savesAt)
        {
            world->Advance(saveAt - world->director->now);
            // A point emitted now sweeps the list of what has run out.
            member->EmitPoints(mrt::Str(Character::kResearchPoint), 1, 0);
            ++research;
            EXPECT_EQ(world->company->currentProject->designPoints, 0) << "still on their way at " << saveAt;
            jsonser::JsonSerializer json;
            const auto record = mrt::As<Game::CharacterSaveRecord>(json.Deserialize(json.Serialize(member->ToSaveData()), mrt::TypeOf<Game::CharacterSaveRecord>::Get()));
            ASSERT_TRUE(record && record->pendingPoints);
            int32_t designSaved = 0;
            for (const mrt::Ref<Game::PendingPoint>& p : *record->pendingPoints)
                designSaved += p && mrt::ToUtf8(p->kind) == "design";
            EXPECT_EQ(designSaved, 2) << "saved at " << saveAt;
            // The load: another game's stamp, the saved member in place of the running one.
            world->director->loadStamp += 1;
            world->registry->RemoveView(member.Get());
            world->company->staff->Remove(member);
            member = Character::FromSaveData(world->container, record);
            world->company->staff->Add(member);
            world->registry->EnsureStaffViews(world->company.Get());
        }
        world->Advance(4000);
        EXPECT_EQ(world->company->currentProject->designPoints, 2);
        EXPECT_EQ(world->company->researchPoints, research);
        EXPECT_EQ(member->pendingPoints->Count(), 0);
    }
}

// Points of a kind join the bubble of the kind that still rises; once it
// stops rising the next point starts a bubble of its own, which the points
// after it join in turn, and every point reaches the game once.
TEST_F(HeadlessViewRegistryTest, APointJoinsTheRisingBubbleOfItsKindOrStartsTheNextOne)
{
    const struct
    {
        const char* what;
        double secondAt; // ms after the first point
        int32_t bubblesAfterSecond;
    } cases[] = {
        {"while the first rises", 300, 1},
        {"after the first stopped rising", 700, 2},
        {"after the first landed", 1300, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        world = std::make_unique<ViewWorld>();
        world->config->MergeBubbles = true;
        mrt::Ref<Character> member = world->Hire(0, "a");
        world->registry->EnsureStaffViews(world->company.Get());
        member->EmitPoints(mrt::Str(Character::kDesignPoint), 1, 0);
        member->EmitPoints(mrt::Str(Character::kTechPoint), 1, 0);
        world->Advance(c.secondAt);
        const int32_t techBubbles = c.secondAt < 1200 ? 1 : 0;
        member->EmitPoints(mrt::Str(Character::kDesignPoint), 1, 0);
        EXPECT_EQ(world->layer->sprites->Count(), c.bubblesAfterSecond + techBubbles);
        world->Advance(100);
        member->EmitPoints(mrt::Str(Character::kDesignPoint), 1, 0);
        EXPECT_EQ(world->layer->sprites->Count(), c.bubblesAfterSecond + techBubbles) << "joined the second point's bubble";
        world->Advance(4000);
        EXPECT_EQ(world->company->currentProject->designPoints, 3);
        EXPECT_EQ(world->company->currentProject->techPoints, 1);
        EXPECT_EQ(world->layer->sprites->Count(), 0);
        EXPECT_EQ(member->pendingPoints->Count(), 0);
    }
}

TEST_F(HeadlessViewRegistryTest, OverTheHeadlessLayerABubbleOnlyFliesAndLeavesTheLayerAsItLands)
{
    // Nothing draws the headless office: a bubble gets its flight, whose
    // landing carries the points, and no fade or swell.
    mrt::Ref<Character> a = world->Hire(0, "a");
    mrt::Ref<CharacterView> v = world->ViewOf(a.Get());
    ASSERT_TRUE(v);
    EXPECT_FALSE(world->layer->DrawsBubbles());
    const int32_t before = Game::GameTimeScheduler::Running()->Count();
    v->ShowPointBubble(21, mrt::Str("design"), 1200, 0);
    EXPECT_EQ(Game::GameTimeScheduler::Running()->Count(), before + 1);
    ASSERT_EQ(world->layer->sprites->Count(), 1);
    const mrt::Ref<Game::PointBubbleSprite> sprite = (*world->layer->sprites)[0];
    world->Advance(1100);
    EXPECT_EQ(world->layer->sprites->Count(), 1);
    EXPECT_EQ(sprite->alpha, 0);
    EXPECT_EQ(sprite->scaleX, 5);
    world->Advance(200);
    EXPECT_EQ(world->company->currentProject->designPoints, 1);
    EXPECT_EQ(world->layer->sprites->Count(), 0);
    EXPECT_TRUE(sprite->finished);
    EXPECT_EQ(Game::GameTimeScheduler::Running()->Count(), before);
}

TEST_F(HeadlessViewRegistryTest, AfterAHireTheSeamMakesTheDirectorsStaffViewsAndPlacesTheNewOne)
{
    world->Hire(0, "a");
    const mrt::Ref<Game::IViewRegistry> seam = world->registry;
    seam->EnsureStaffViews();
    EXPECT_EQ(world->registry->views->Count(), 1) << "the director's company's staff";
    mrt::Ref<Character> b = world->Hire(5, "b");
    seam->PlaceNewView(b.Get());
    ASSERT_TRUE(world->registry->FindView(b.Get()));
    EXPECT_EQ(world->registry->views->Count(), 2);
    seam->EnsureStaffViews();
    EXPECT_EQ(world->registry->views->Count(), 2) << "one view per member";
}

TEST_F(HeadlessViewRegistryTest, RefreshingTheOfficeMakesAViewForEveryMemberOfTheRunningCompany)
{
    // A new game or a load refreshes the office: its staff get their views.
    world->Hire(0, "a");
    world->Hire(1, "b");
    world->registry->RefreshOfficeViews();
    EXPECT_EQ(world->registry->views->Count(), 2);
    world->registry->EnsureStaffViews();
    EXPECT_EQ(world->registry->views->Count(), 2) << "once per member";
}

TEST_F(HeadlessViewRegistryTest, TheTickRefreshesEveryViewAndShowsItsFrames)
{
    mrt::Ref<Character> a = world->Hire(0, "a");
    mrt::Ref<CharacterView> v = world->ViewOf(a.Get());
    auto* idle = static_cast<Game::CharacterViewGroup*>(v->idleFigure.Get());
    Game::ActivityFigure* leader = (*idle->parts)[0].Get();
    auto* shown = static_cast<Game::HeadlessSpriteView*>(leader->view.Get());
    for (int i = 1; i <= 3; ++i)
    {
        world->director->now = 100.0 * i;
        world->registry->Tick(100);
    }
    EXPECT_EQ(leader->stepCount, 2);
    EXPECT_EQ(shown->shownFrame, leader->frame);
    EXPECT_GE(shown->showCount, 3);
}

TEST_F(HeadlessViewRegistryTest, AViewLetGoOfDuringTheTickLivesUntilTheTickEnds)
{
    // A clip end in one member's view makes another member leave: his view
    // is off the list at once, refreshed with the others in this tick and
    // let go of as the tick ends.
    mrt::Ref<Character> a = world->Hire(0, "a");
    mrt::Ref<Character> b = world->Hire(1, "b");
    mrt::Ref<CharacterView> va = world->ViewOf(a.Get());
    mrt::WeakRef<CharacterView> vb(world->ViewOf(b.Get()));
    int32_t removals = 0;
    bool aliveAfterRemoval = false;
    va->foregroundFigure->onClipEvent = Game::ClipEventCallback::FromCallable(
        [&](Game::CharacterViewBase*, const mrt::Ref<mrt::String>&, bool, const mrt::Ref<Game::ClipNameList>&, const mrt::Ref<mrt::String>&) {
            if (removals++ > 0)
                return;
            world->registry->RemoveView(b.Get());
            aliveAfterRemoval = vb.IsAlive();
        });
    for (int i = 1; i <= 2000 && removals == 0; ++i)
    {
        world->director->now = 100.0 * i;
        world->registry->Tick(100);
    }
    ASSERT_EQ(removals, 1) << "the foreground loop came to its end";
    EXPECT_TRUE(aliveAfterRemoval);
    EXPECT_EQ(world->registry->views->Count(), 1);
    EXPECT_FALSE(vb.IsAlive()) << "nothing holds the view once the tick is done";
    world->director->now += 100;
    world->registry->Tick(100);
    EXPECT_FALSE(world->registry->FindOrCreateView(b.Get(), true));
}

TEST_F(HeadlessViewRegistryTest, TheTickLeavesTheFiguresNoScreenShowsAndNobodyHearsAsTheyStand)
{
    // The body parts behind the idle figure's leader and the foreground
    // figure are on views that draw nothing, and their clip ends reach no
    // one; a part given a listener steps with the leader.
    mrt::Ref<Character> a = world->Hire(0, "a");
    mrt::Ref<CharacterView> v = world->ViewOf(a.Get());
    auto* idle = static_cast<Game::CharacterViewGroup*>(v->idleFigure.Get());
    ASSERT_GE(idle->parts->Count(), 3);
    Game::ActivityFigure* leader = (*idle->parts)[0].Get();
    Game::ActivityFigure* heard = (*idle->parts)[1].Get();
    Game::ActivityFigure* unheard = (*idle->parts)[2].Get();
    auto* foreground = static_cast<Game::ActivityFigure*>(v->foregroundFigure.Get());
    heard->onClipsDone = Game::ClipsDoneCallback::FromCallable([](Game::CharacterViewBase*, const mrt::Ref<mrt::String>&) {});
    // A part is told its clips only while its steps reach anyone: the idle
    // loop is played again now that this one is listened to.
    idle->Play(mrt::Str("loop"));
    EXPECT_TRUE(heard->currentClip);
    EXPECT_FALSE(unheard->currentClip);
    const auto shows = [](Game::ActivityFigure* f) { return static_cast<Game::HeadlessSpriteView*>(f->view.Get())->showCount; };
    const int32_t unheardShows = shows(unheard);
    const int32_t foregroundShows = shows(foreground);
    for (int i = 1; i <= 3; ++i)
    {
        world->director->now = 100.0 * i;
        world->registry->Tick(100);
    }
    EXPECT_EQ(leader->stepCount, 2);
    EXPECT_EQ(heard->stepCount, 2);
    EXPECT_GE(shows(heard), 3);
    EXPECT_EQ(unheard->stepCount, 0);
    EXPECT_EQ(shows(unheard), unheardShows);
    EXPECT_EQ(foreground->stepCount, 0);
    EXPECT_EQ(shows(foreground), foregroundShows);
}

TEST_F(HeadlessViewRegistryTest, AFigurePutInAPoseAsAClipEndsInTheTickShowsItsFrameInThatTick)
{
    // A figure attached to the view ends its clip during the tick, and its
    // listener gives the foreground pose another figure (one listened to):
    // that figure's frame shows in the same tick, not a tick later.
    mrt::Ref<Character> a = world->Hire(0, "a");
    mrt::Ref<CharacterView> v = world->ViewOf(a.Get());
    mrt::Ref<Game::ActivityFigure> late = world->Figure(PoseAsset("late"));
    late->onClipsDone = Game::ClipsDoneCallback::FromCallable([](Game::CharacterViewBase*, const mrt::Ref<mrt::String>&) {});
    mrt::Ref<Game::ActivityFigure> ender = world->Figure(PoseAsset("ender"));
    CharacterView* view = v.Get();
    Game::ActivityFigure* given = late.Get();
    int32_t ends = 0;
    ender->onClipsDone = Game::ClipsDoneCallback::FromCallable([view, given, &ends](Game::CharacterViewBase*, const mrt::Ref<mrt::String>&) {
        if (++ends == 1)
            view->foregroundFigure = mrt::Ref<Game::CharacterViewBase>(given);
    });
    // Its one-frame clip ends at its first step.
    ender->PlaySequence(Names({"after"}));
    v->AttachFigure(ender.Get());
    int32_t tick = 0;
    while (ends == 0 && tick < 10)
    {
        ++tick;
        world->director->now = 100.0 * tick;
        world->registry->Tick(100);
    }
    ASSERT_EQ(ends, 1) << "the attached figure's clip ended within the ticks";
    const auto* shown = static_cast<Game::HeadlessSpriteView*>(late->view.Get());
    EXPECT_EQ(shown->showCount, 1);
    EXPECT_EQ(shown->shownFrame, late->frame);
    // The next tick, with no clip ending, shows it again from the lists as taken.
    world->director->now = 100.0 * (tick + 1);
    world->registry->Tick(100);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(shown->showCount, 2);
}

TEST_F(HeadlessViewRegistryTest, AFigureAttachedWhileTheTickStepsTheFiguresIsSteppedInThatTick)
{
    // An attached figure's clip ends as the tick steps it, and its listener
    // attaches a figure listened to and has the view take its lists again
    // at once: the stepping goes on through the lists as taken now, so the
    // new figure (after the ended one) takes the tick's time in that tick.
    mrt::Ref<Character> a = world->Hire(0, "a");
    mrt::Ref<CharacterView> v = world->ViewOf(a.Get());
    mrt::Ref<Game::ActivityFigure> late = world->Figure(PoseAsset("late"));
    late->onClipsDone = Game::ClipsDoneCallback::FromCallable([](Game::CharacterViewBase*, const mrt::Ref<mrt::String>&) {});
    late->PlaySequence(Names({"loop"}));
    mrt::Ref<Game::ActivityFigure> ender = world->Figure(PoseAsset("ender"));
    CharacterView* view = v.Get();
    Game::ActivityFigure* given = late.Get();
    int32_t ends = 0;
    ender->onClipsDone = Game::ClipsDoneCallback::FromCallable([view, given, &ends](Game::CharacterViewBase*, const mrt::Ref<mrt::String>&) {
        if (++ends == 1)
        {
            view->AttachFigure(given);
            view->RefreshFigures();
        }
    });
    ender->PlaySequence(Names({"after"}));
    v->AttachFigure(ender.Get());
    int32_t tick = 0;
    while (ends == 0 && tick < 10)
    {
        ++tick;
        world->director->now = 100.0 * tick;
        world->registry->Tick(100);
    }
    ASSERT_EQ(ends, 1) << "the attached figure's clip ended within the ticks";
    ASSERT_TRUE(late->lastTime.HasValue()) << "stepped in the tick it was attached in";
    EXPECT_EQ(late->lastTime.Value(), 100.0 * tick);
    EXPECT_EQ(late->stepCount, 0);
    // From the next tick on it plays with the others.
    world->director->now = 100.0 * (tick + 1);
    world->registry->Tick(100);
    EXPECT_EQ(late->stepCount, 1);
}

TEST_F(HeadlessViewRegistryTest, APartJoiningOrLeavingAGroupBetweenTicksIsShownFromTheNextTickOnly)
{
    // The figures stay the same, only the idle group's parts change: the
    // view's lists are taken again from the parts counted, not the figures.
    mrt::Ref<Character> a = world->Hire(0, "a");
    mrt::Ref<CharacterView> v = world->ViewOf(a.Get());
    auto* idle = static_cast<Game::CharacterViewGroup*>(v->idleFigure.Get());
    mrt::Ref<Game::ActivityFigure> joined = world->Figure(PoseAsset("joined"));
    joined->onClipsDone = Game::ClipsDoneCallback::FromCallable([](Game::CharacterViewBase*, const mrt::Ref<mrt::String>&) {});
    joined->PlaySequence(Names({"loop"}));
    const auto* shown = static_cast<Game::HeadlessSpriteView*>(joined->view.Get());
    int32_t tick = 0;
    const auto ticks = [&](int32_t n) {
        for (int32_t i = 0; i < n; ++i)
        {
            world->director->now = 100.0 * ++tick;
            world->registry->Tick(100);
        }
    };
    ticks(2);
    struct Case
    {
        const char* what;
        bool member;
        int32_t shows;
    };
    // Each row: the part's membership as the next ticks run and the shows it has after them.
    for (const Case& c : {Case{"joined", true, 2}, Case{"left", false, 2}, Case{"joined again", true, 4}})
    {
        if (c.member)
            idle->parts->Add(joined);
        else
            idle->parts->Remove(joined);
        ticks(2);
        EXPECT_EQ(shown->showCount, c.shows) << c.what;
    }
    EXPECT_EQ(shown->shownFrame, joined->frame);
}

TEST_F(HeadlessViewRegistryTest, TheInstallerKeepsWhatTheSceneProvides)
{
    mrt::Ref<injection::Container> c = mrt::New<injection::Container>();
    mrt::Ref<Game::HeadlessPointsDisplay> mine = mrt::New<Game::HeadlessPointsDisplay>();
    c->Bind<Game::IPointsDisplay>().ToInstance(mine);
    Game::InstallHeadlessOffice(*c);
    EXPECT_EQ(c->Resolve<Game::IPointsDisplay>(), mine);
    EXPECT_TRUE(c->HasBinding(mrt::TypeOf<Game::IViewRegistry>::Get()));
    EXPECT_TRUE(c->HasBinding(mrt::TypeOf<Game::IGameTimeScheduler>::Get()));
    // Installing twice binds nothing twice.
    Game::InstallHeadlessOffice(*c);
    EXPECT_TRUE(mrt::As<Game::HeadlessBubbleLayer>(c->Resolve<Game::IBubbleLayer>()));
}

TEST_F(HeadlessViewRegistryTest, TheHireSpotFollowsTheDesksOfTheOfficeLevel)
{
    struct Case
    {
        int32_t level;
        std::vector<int32_t> seats;
        bool shown;
        int32_t desk;
    };
    const Case cases[] = {
        {1, {0}, false, 0},             // the first office seats its founder only
        {2, {0}, true, 1},              // a move: the first free desk
        {3, {0, 1, 3}, true, 2},        // a gap is filled first
        {2, {0, 1, 2, 3, 4}, false, 0}, // five seats, all taken
        {4, {0, 1, 2, 3, 4}, true, 5},  // the largest office seats seven
        {4, {0, 1, 2, 3, 4, 5, 6}, false, 0},
        {3, {0, 1, 2, 3, 4, 5}, false, 0},          // past full (an older save): still no spot
        {4, {0, 1, 2, 3, 4, 5, 6, 7}, false, 0},
    };
    for (const Case& c : cases)
    {
        world->company->staff->Clear();
        world->company->officeLevel = c.level;
        int32_t n = 0;
        for (int32_t seat : c.seats)
            world->Hire(seat, ("m" + std::to_string(n++)).c_str());
        world->registry->RefreshOfficeViews();
        EXPECT_EQ(world->registry->hireSpotShown, c.shown) << "level " << c.level << ", " << c.seats.size() << " staff";
        if (c.shown)
        {
            EXPECT_EQ(world->registry->hireSpotLevel, c.level);
            EXPECT_EQ(world->registry->hireSpotDesk, c.desk) << "level " << c.level;
        }
    }
}

}  // namespace HeadlessViewRegistryTestsFile
