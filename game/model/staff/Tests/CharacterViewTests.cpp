/*
 * Checks how a staff member's view flies points as bubbles and credits them, and how it switches,
 * saves and restores its figures. A point is first listed as pending on the staff and then shown
 * as a bubble; when the bubble lands, the point leaves that list and goes to the project, the
 * company, the director or the contract. Tests move time with world->Advance, so landings can be
 * checked to the millisecond or frame. The world's own layer draws nothing, while a test layer
 * counts as drawn, and two tests fly the same points over both and compare the frames. Figures are
 * groups, read through their first part.
 */
#include <gtest/gtest.h>

#include "game/flow/AppRoot.h"
#include "game/model/root/TutorialHints.h"

#include <algorithm>
#include <string>
#include <vector>

#include "game/model/staff/CharacterViewGroup.h"
#include "game/ui/headless/Tests/HeadlessOfficeTestSupport.h"
#include "game/model/DirectorSeams.h"
#include "testing/TestClasses.h"

// This file's own names: its test program compiles as one unit.
namespace CharacterViewTestsFile
{

using Game::Character;
using Game::CharacterView;
using Game::PointBubbleSprite;
using namespace OfficeTest;

namespace
{
    // A layer that something draws, holding its bubbles as the window's does.
    class DrawnBubbleLayer final : public Game::IBubbleLayer
    {
        MRT_CLASS(DrawnBubbleLayer, Game::IBubbleLayer)
    public:
        std::vector<mrt::Ref<PointBubbleSprite>> sprites;
        void Add(PointBubbleSprite* s) override { sprites.push_back(mrt::Ref<PointBubbleSprite>(s)); }
        // This may drop the last reference to the sprite, so a test that reads a bubble after its
        // landing keeps its own.
        void Remove(PointBubbleSprite* s) override { std::erase(sprites, mrt::Ref<PointBubbleSprite>(s)); }
    };

    // Counts the notices of landed research points and ignores the hints to be shown.
    class LandingHints final : public Game::ITutorialHints
    {
        MRT_CLASS(LandingHints, Game::ITutorialHints)
    public:
        void ShowHint(const mrt::Ref<mrt::String>&, double) override {}
        void OnResearchPointsLanded() override { ++landed; }
        int32_t landed = 0;
    };

    class CharacterViewTest : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            EngineFixture::SetUp();
            TestClasses::Register("CharacterViewTests.dll", [](mrt::Assembly& a) {
                a.Register<DrawnBubbleLayer>("Test", "DrawnBubbleLayer");
            });
            world = std::make_unique<ViewWorld>();
            staff = world->Hire(1);
            view = world->ViewOf(staff.Get());
        }
        // The references to the view and the staff member go before the world that made them.
        void TearDown() override
        {
            view = nullptr;
            staff = nullptr;
            world.reset();
            EngineFixture::TearDown();
        }
        // Lists a point without showing a bubble. The lifetime is 1200 whatever the bubble gets,
        // so a test that needs another one overwrites it on the entry.
        void Pending(int32_t id, const char16_t* kind)
        {
            mrt::Ref<Game::PendingPoint> p = mrt::New<Game::PendingPoint>();
            p->pointId = id;
            p->kind = mrt::Str(std::u16string_view(kind));
            p->lifetime = 1200;
            p->createdAt = world->director->now;
            staff->pendingPoints->Add(p);
        }
        // Emits a point as the staff model does: pending, then its bubble.
        void Emit(int32_t id, const char16_t* kind, double delay = 0)
        {
            Pending(id, kind);
            // The 1200 matches what Pending writes, so the list and the bubble agree on the
            // lifetime.
            view->ShowPointBubble(id, mrt::Str(std::u16string_view(kind)), 1200, delay);
        }
        // The cast is unchecked, so it may be used only on figures that were built as groups, such
        // as the view's work and idle figures.
        Game::CharacterViewGroup* Group(Game::CharacterViewBase* f) { return static_cast<Game::CharacterViewGroup*>(f); }
        Game::ActivityFigure* Leader(Game::CharacterViewBase* f) { return (*Group(f)->parts)[0].Get(); }

        std::unique_ptr<ViewWorld> world;
        mrt::Ref<Character> staff;
        mrt::Ref<CharacterView> view;
    };
}

TEST_F(CharacterViewTest, PointsEmittedWhileABubbleRisesMergeIntoItAndLandTogether)
{
    Emit(100, Character::kDesignPoint);
    world->Advance(200);
    for (int32_t i = 1; i <= 10; ++i)
        Emit(100 + i, Character::kDesignPoint);
    ASSERT_EQ(world->layer->sprites->Count(), 1);
    PointBubbleSprite* bubble = (*world->layer->sprites)[0].Get();
    // The ten later points join the first one: 1 + 10 = 11 on a single sprite, which keeps every
    // id so that each pending entry can be settled at the landing.
    EXPECT_EQ(bubble->count, 11);
    EXPECT_EQ(bubble->sizeX, 2.0f);
    EXPECT_EQ(bubble->sizeY, 2.0f);
    EXPECT_EQ(bubble->ids->Count(), 11);
    // Counts points and not bubbles: eleven are in flight on one sprite, and none is credited yet.
    EXPECT_EQ(world->director->inFlight, 11);
    EXPECT_EQ(world->company->currentProject->designPoints, 0);

    // 200 + 1000 ms makes up the first point's lifetime of 1200. The ten that joined at 200 land
    // with it, only 1000 ms after they were emitted.
    world->Advance(1000);
    EXPECT_EQ(world->company->currentProject->designPoints, 11);
    EXPECT_EQ(staff->pendingPoints->Count(), 0);
    EXPECT_EQ(world->director->inFlight, 0);
    // The display is bumped once for the landing, not once for each of the eleven points.
    EXPECT_EQ(world->display->BumpsOf("design"), 1);
    EXPECT_EQ(world->layer->sprites->Count(), 0);
}

TEST_F(CharacterViewTest, ARisenBubbleTakesNoMoreAndMergingCanBeSwitchedOff)
{
    Emit(1, Character::kTechPoint);
    // The rise takes half the lifetime; after it a new point flies on its own.
    world->Advance(700);
    // At 700 ms the first bubble is past 600, half of its 1200, so it no longer takes points.
    Emit(2, Character::kTechPoint);
    EXPECT_EQ(world->layer->sprites->Count(), 2);

    // The second bubble was emitted at this same moment and is still rising, so only the switch
    // keeps the third point from joining it.
    world->config->MergeBubbles = false;
    Emit(3, Character::kTechPoint);
    EXPECT_EQ(world->layer->sprites->Count(), 3);
    // 1300 ms outlasts the 1200 of the newest bubbles, so all three have landed by then.
    world->Advance(1300);
    EXPECT_EQ(world->company->currentProject->techPoints, 3);
}

// Research points that land while a development stage other than the bug
// fixing runs tell the tutorial; other points, and no stage, do not.
TEST_F(CharacterViewTest, ResearchPointsLandingDuringAStageTellTheTutorial)
{
    // A static initializer runs once in the process, so the class is not registered again if the
    // test is repeated.
    static const bool s_Registered = [] {
        TestClasses::Register("CharacterViewHintTests.dll", [](mrt::Assembly& a) { a.Register<LandingHints>("Test", "LandingHints"); });
        return true;
    }();
    (void)s_Registered;
    // The root is global, so the previous one is held here and put back at the end. The checks in
    // the loop are EXPECT and not ASSERT, so a failed one still lets that last line run.
    const mrt::Ref<Game::AppRoot> previous = Game::AppRoot::Get();
    const auto root = mrt::New<Game::AppRoot>();
    const auto hints = mrt::New<LandingHints>();
    root->tutorial = hints;
    Game::AppRoot::Set(root);
    struct Case
    {
        const char* stage;
        const char16_t* kind;
        int32_t told;
    };
    // Each later row changes one thing from the first: the kind of point, the stage, or whether
    // there is a stage at all.
    const Case cases[] = {{"stage_design", Character::kResearchPoint, 1},
                          {"stage_design", Character::kTechPoint, 0},
                          {"stage_bugfix", Character::kResearchPoint, 0},
                          {nullptr, Character::kResearchPoint, 0}};
    int32_t id = 20;
    for (const Case& c : cases)
    {
        // The rows share one hints object, so the count starts over for each.
        hints->landed = 0;
        world->director->stage = nullptr;
        if (c.stage)
        {
            world->director->stage = mrt::New<Game::ResearchItem>();
            world->director->stage->Id = mrt::Str(c.stage);
        }
        Emit(id++, c.kind);
        // Longer than the 1200 ms lifetime, so the point lands before the next row changes the
        // stage.
        world->Advance(1300);
        EXPECT_EQ(hints->landed, c.told) << (c.stage ? c.stage : "no stage");
    }
    Game::AppRoot::Set(previous);
}

TEST_F(CharacterViewTest, APointLandsOneLifetimeAfterItsDelayAndCreditsItsKind)
{
    // The delay is added to the lifetime: 300 + 1200 = 1500 ms. Nothing is credited at 1400, and
    // the point is there at 1500.
    Emit(7, Character::kResearchPoint, 300);
    world->Advance(1400);
    EXPECT_EQ(world->company->researchPoints, 0);
    world->Advance(100);
    EXPECT_EQ(world->company->researchPoints, 1);

    // Two kinds in flight at once go to different places: the engine point to the director, the
    // bug to the project.
    Emit(8, Character::kEnginePoint);
    Emit(9, Character::kBugPoint);
    world->Advance(1200);
    EXPECT_EQ(world->director->enginePoints, 1);
    EXPECT_EQ(world->company->currentProject->bugs, 1);

    // Without a game, technology and design go to the contract.
    world->company->currentProject = nullptr;
    world->director->contract = mrt::New<Game::ContractWork>();
    world->director->contract->techToDeliver = 5;
    Emit(10, Character::kTechPoint);
    world->Advance(1200);
    // A contract counts down what is still owed, so one tech point takes 5 to 4.
    EXPECT_EQ(world->director->contract->techToDeliver, 4);
}

TEST_F(CharacterViewTest, ABubbleOfAnEarlierGameCreditsNothing)
{
    Emit(5, Character::kDesignPoint);
    world->Advance(300);
    // The stamp changes in mid-flight, as when another game is loaded. The bubble still runs past
    // its 1200 ms, but its landing neither credits the project nor takes the point off the pending
    // list.
    world->director->loadStamp = 0.75;
    world->Advance(1000);
    EXPECT_EQ(world->company->currentProject->designPoints, 0);
    EXPECT_EQ(staff->pendingPoints->Count(), 1);
}

TEST_F(CharacterViewTest, ABubbleShownAgainForAPendingPointTakesTheSamePath)
{
    // Only a bubble that is drawn has a path.
    mrt::Ref<DrawnBubbleLayer> drawn = mrt::New<DrawnBubbleLayer>();
    // Records the position at the start and after each of six steps of 200 ms, which add up to the
    // 1200 ms lifetime. The result is 14 numbers, x and y in turn.
    auto path = [&](mrt::Ref<CharacterView> v) {
        v->bubbleLayer = drawn;
        v->ShowPointBubble(4242, mrt::Str("design"), 1200, 0);
        // Held: the bubble leaves the layer when it lands.
        const mrt::Ref<PointBubbleSprite> s = drawn->sprites.back();
        std::vector<double> p{s->x, s->y};
        for (int i = 0; i < 6; ++i)
        {
            world->Advance(200);
            p.push_back(s->x);
            p.push_back(s->y);
        }
        return p;
    };
    Pending(4242, Character::kDesignPoint);
    std::vector<double> first = path(view);
    // A loaded game: a new stamp and a new view of the same member.
    world->director->loadStamp = 0.9;
    world->registry->RemoveView(staff.Get());
    mrt::Ref<CharacterView> again = world->ViewOf(staff.Get());
    std::vector<double> second = path(again);
    // Compared exactly: the stamp and the view have both changed, so the path may depend on
    // neither. The point's id, kind and lifetime are the same in both flights.
    EXPECT_EQ(first, second);
    // Entries 1 and 3 are the first two y values. A bubble that never moved would also give two
    // equal lists, and this rules it out.
    EXPECT_NE(first[1], first[3]);
}

TEST_F(CharacterViewTest, ABubbleNothingDrawsIsNeverSteppedAndLandsOnTheFrameADrawnOneLands)
{
    // The frame (of 60 a second) on which each bubble credits its point and
    // the one on which it leaves its layer, drawn and not.
    const struct
    {
        const char* name;
        double delay;
        double lifetime;
        bool bugFixed;
    } cases[] = {
        {"a point at once", 0, 1200, false},
        {"a point after a delay between frames", 333.3, 1000.1, false},
        {"a point of no lifetime", 50, 0, false},
        {"a fixed bug after a delay", 250, 900.7, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        struct Flight
        {
            int credited = -1;
            int left = -1;
            int stepped = 0;
        };
        // Flies one point over the drawn or the undrawn layer and returns the frames at which it
        // was credited and left the layer, with the number of states its sprite took.
        auto fly = [&](bool drawnLayer) {
            mrt::Ref<DrawnBubbleLayer> drawn = mrt::New<DrawnBubbleLayer>();
            view->bubbleLayer = drawnLayer ? mrt::Ref<Game::IBubbleLayer>(drawn) : mrt::Ref<Game::IBubbleLayer>(world->layer);
            const int32_t id = drawnLayer ? 501 : 502;
            Pending(id, c.bugFixed ? Character::kBugFixedPoint : Character::kDesignPoint);
            if (c.bugFixed)
                view->ShowBugFixedBubble(id, c.lifetime, c.delay);
            else
                view->ShowPointBubble(id, mrt::Str(std::u16string_view(Character::kDesignPoint)), c.lifetime, c.delay);
            // The newest sprite on the layer is the one just shown. It is held so that its step
            // count can still be read after it has left.
            mrt::Ref<PointBubbleSprite> sprite = drawnLayer ? drawn->sprites.back() : (*world->layer->sprites)[world->layer->sprites->Count() - 1];
            Flight f;
            // Stops once both frames are known. The limit of 200 frames is about 3333 ms, well
            // over the longest row's 333.3 + 1000.1 = 1333.4 ms.
            for (int frame = 1; frame <= 200 && (f.credited < 0 || f.left < 0); ++frame)
            {
                world->Advance(1000.0 / 60, 1000.0 / 60);
                // An empty list can stand for the landing because only one point is pending at a
                // time.
                if (f.credited < 0 && staff->pendingPoints->Count() == 0)
                    f.credited = frame;
                const bool listed = drawnLayer ? !drawn->sprites.empty() : world->layer->sprites->Contains(sprite);
                if (f.left < 0 && !listed)
                    f.left = frame;
            }
            f.stepped = sprite->statesApplied;
            // Whatever is still running is the drawn bubble's fade.
            Game::GameTimeScheduler::Running()->Clear();
            return f;
        };
        const Flight drawn = fly(true);
        const Flight undrawn = fly(false);
        // The frame stays -1 if the point never lands, and two flights that both failed would
        // compare as equal, so the drawn one is checked on its own first.
        EXPECT_GT(drawn.credited, 0);
        EXPECT_EQ(undrawn.credited, drawn.credited);
        EXPECT_EQ(undrawn.left, undrawn.credited) << "it leaves the layer as it lands";
        // Shows that the counter does move for a drawn bubble, which gives the zero below its
        // meaning.
        EXPECT_GT(drawn.stepped, 0);
        EXPECT_EQ(undrawn.stepped, 0);
        EXPECT_EQ(world->director->inFlight, 0);
    }
}

// Bubbles nothing draws fly one after another, some merging, some after a
// delay: each point is credited on the frame a drawn bubble credits it,
// though the landed ones fly the later points again in place of new ones.
TEST_F(CharacterViewTest, BubblesNothingDrawsLandEachPointOnTheDrawnFrameWhenFlownAgain)
{
    // At 60 frames a second 1200 ms is 72 frames, so the first bubble has landed before frame 80.
    // A delay of 333.3 ms is about 20 frames, so the bubble of 603 waits until about frame 100,
    // and 605, emitted at 95, can still join it.
    const struct
    {
        int frame; // emitted before this frame's step
        int32_t id;
        const char16_t* kind;
        double delay;
        double lifetime;
    } points[] = {
        {0, 601, Character::kDesignPoint, 0, 1200},
        {3, 602, Character::kDesignPoint, 0, 1200},  // merges into 601's
        {80, 603, Character::kTechPoint, 333.3, 1200},
        {90, 604, Character::kDesignPoint, 0, 1000.1},
        {95, 605, Character::kTechPoint, 0, 1200},  // 603's still waits: merges
        {200, 606, Character::kDesignPoint, 50, 0},
        {230, 607, Character::kResearchPoint, 16.7, 900.7},
        {231, 608, Character::kBugPoint, 0, 1200},
    };
    struct Flown
    {
        std::vector<int> creditedAt;
        // Held, so that no later sprite can take a freed one's address.
        std::vector<mrt::Ref<PointBubbleSprite>> sprites;
    };
    auto fly = [&](bool drawnLayer) {
        mrt::Ref<DrawnBubbleLayer> drawn = mrt::New<DrawnBubbleLayer>();
        view->bubbleLayer = drawnLayer ? mrt::Ref<Game::IBubbleLayer>(drawn) : mrt::Ref<Game::IBubbleLayer>(world->layer);
        Flown flown;
        flown.creditedAt.assign(std::size(points), -1);
        // 400 frames cover the whole table: the last point is emitted at 231 and needs 72 frames,
        // so it is down by about 303.
        for (int frame = 0; frame < 400; ++frame)
        {
            for (const auto& p : points)
                if (p.frame == frame)
                {
                    Pending(p.id, p.kind);
                    (*staff->pendingPoints)[staff->pendingPoints->Count() - 1]->lifetime = p.lifetime;
                    view->ShowPointBubble(p.id, mrt::Str(std::u16string_view(p.kind)), p.lifetime, p.delay);
                    const mrt::Ref<PointBubbleSprite> s = drawnLayer ? drawn->sprites.back() : (*world->layer->sprites)[world->layer->sprites->Count() - 1];
                    // For a merged point the newest sprite is already in the list, and so is a
                    // landed one that flies again. The list therefore counts distinct sprites, not
                    // flights.
                    if (std::find(flown.sprites.begin(), flown.sprites.end(), s) == flown.sprites.end())
                        flown.sprites.push_back(s);
                }
            world->Advance(1000.0 / 60, 1000.0 / 60);
            for (size_t i = 0; i < std::size(points); ++i)
            {
                bool pending = false;
                for (const mrt::Ref<Game::PendingPoint>& p : *staff->pendingPoints)
                    pending = pending || p->pointId == points[i].id;
                // The check on the emission frame is needed because a point not yet emitted is
                // missing from the pending list too, and would pass for credited.
                if (flown.creditedAt[i] < 0 && points[i].frame <= frame && !pending)
                    flown.creditedAt[i] = frame;
            }
        }
        Game::GameTimeScheduler::Running()->Clear();
        return flown;
    };
    const Flown drawn = fly(true);
    const Flown undrawn = fly(false);
    for (size_t i = 0; i < std::size(points); ++i)
    {
        SCOPED_TRACE(points[i].id);
        // This also fails for a point that never landed, whose entry is still -1.
        EXPECT_GT(drawn.creditedAt[i], points[i].frame);
        EXPECT_EQ(undrawn.creditedAt[i], drawn.creditedAt[i]);
    }
    EXPECT_EQ(undrawn.creditedAt[1], undrawn.creditedAt[0]) << "merged points land together";
    EXPECT_EQ(undrawn.creditedAt[4], undrawn.creditedAt[2]);
    // Six bubbles flew (two points merged), on fewer sprites than that: the landed ones flew again.
    EXPECT_EQ(drawn.sprites.size(), 6u);
    EXPECT_LT(undrawn.sprites.size(), drawn.sprites.size());
    EXPECT_EQ(world->director->inFlight, 0);
    EXPECT_EQ(world->layer->sprites->Count(), 0);
}

TEST_F(CharacterViewTest, TheEfficiencyBarShowsOnlyBelowFull)
{
    // The headless bubble keeps the values it was given, and the checks read those in place of a
    // picture.
    auto* bubble = static_cast<Game::HeadlessSymbolBubble*>(view->bubble.Get());
    staff->efficiency = 1;
    view->Refresh();
    EXPECT_EQ(bubble->efficiencyOpacity, 0);
    staff->efficiency = 0.99;
    view->Refresh();
    // Just below full the bar is already at full opacity; it does not fade in as the value drops.
    EXPECT_EQ(bubble->efficiencyOpacity, 1);
    EXPECT_EQ(bubble->efficiencyValue, 0.99);
}

TEST_F(CharacterViewTest, ABubbleAskedForInMillisecondsShowsItsTextForThatLongOrTheDefault)
{
    auto* bubble = static_cast<Game::HeadlessSymbolBubble*>(view->bubble.Get());
    // Milliseconds are divided by 1000, so 2000 gives 2 seconds. No value gives the default of
    // 0.8, while zero is a value of its own and gives 0, not the default.
    const struct
    {
        mrt::Nullable<double> ms;
        double seconds;
    } cases[] = {{2000.0, 2.0}, {{}, 0.8}, {0.0, 0.0}};
    for (const auto& c : cases)
    {
        view->ShowBubble(mrt::Str("Nearly there"), c.ms);
        ASSERT_TRUE(bubble->speech);
        EXPECT_EQ(bubble->speech->ToUtf8(), "Nearly there");
        EXPECT_DOUBLE_EQ(bubble->speechSeconds, c.seconds);
    }
}

TEST_F(CharacterViewTest, TheStatusCheckWarnsOnlyWhileTheItemCarriesItsDebugMark)
{
    int warnings = 0;
    // The sink is shared by the whole program and this one refers to a local counter, so it has to
    // be cleared before the test returns.
    TallowinCommonCore::Logger::Sink = TallowinCommonCore::LogSink::FromCallable(
        [&](TallowinCommonCore::LogCategory, TallowinCommonCore::LogLevel level, mrt::Ref<mrt::String>, mrt::Ref<mrt::String>) {
            warnings += level == TallowinCommonCore::LogLevel::Warning ? 1 : 0;
        });
    // Three checks follow: with no item, with an unmarked item and with a marked one. Only the
    // last may warn, hence the total of 1.
    view->CheckState();
    staff->assignedItem = mrt::New<Game::ResearchItem>();
    view->CheckState();
    staff->assignedItem->DebugFlag = true;
    view->CheckState();
    TallowinCommonCore::Logger::Sink = nullptr;
    EXPECT_EQ(warnings, 1);
}

TEST_F(CharacterViewTest, ABugFixedBubbleRemovesABugWhereItLands)
{
    Pending(77, Character::kBugFixedPoint);
    view->ShowBugFixedBubble(77, 1200, 0);
    EXPECT_EQ(world->director->inFlight, 1);
    // A fixed bug lands after half its lifetime, 600 of 1200 ms, where an ordinary point takes the
    // whole of it.
    world->Advance(600);
    EXPECT_EQ(world->director->bugsRemoved, 1);
    EXPECT_EQ(world->display->BumpsOf("bug_fixed"), 1);
    EXPECT_EQ(staff->pendingPoints->Count(), 0);
    EXPECT_EQ(world->director->inFlight, 0);
}

TEST_F(CharacterViewTest, SkillGainsLandAfterTheirAnimationAndAreKept)
{
    staff->designSkill = 0.2;
    mrt::Ref<Game::SkillGain> gain = mrt::New<Game::SkillGain>();
    gain->amount = 5;
    gain->kind = mrt::Str("design");
    mrt::Ref<mrt::List<mrt::Ref<Game::SkillGain>>> gains = mrt::New<mrt::List<mrt::Ref<Game::SkillGain>>>();
    gains->Add(gain);
    view->ShowSkillGains(gains);
    // The previous value is on the scale of the gain: a skill of 0.2 stands for 100, so 1.0 is
    // 500. A gain of 5 is then 5 / 500 = 0.01, which takes the skill to 0.21.
    EXPECT_EQ(gain->previousValue, 100);
    EXPECT_EQ(view->pointTweens->Count(), 1);
    ASSERT_TRUE(view->gainSequence);
    // The skill itself waits for the animation: it is unchanged at 600 ms and has risen by 700,
    // when the tween is gone from the list as well.
    world->Advance(600);
    EXPECT_DOUBLE_EQ(staff->designSkill, 0.2);
    world->Advance(100);
    EXPECT_DOUBLE_EQ(staff->designSkill, 0.21);
    EXPECT_EQ(view->pointTweens->Count(), 0);
}

TEST_F(CharacterViewTest, TheFiguresStartIdleAndShowOnePoseAtATime)
{
    EXPECT_EQ(view->idleFigure->opacity, 1);
    EXPECT_EQ(view->workFigure->opacity, 0);
    EXPECT_TRUE(view->deskFigure);
    EXPECT_TRUE(view->foregroundFigure);
    view->ShowActivity(mrt::Str("work"));
    EXPECT_EQ(view->workFigure->opacity, 1);
    EXPECT_EQ(view->idleFigure->opacity, 0);
    EXPECT_EQ(mrt::ToUtf8(Leader(view->workFigure.Get())->currentClipName), "intro");
    EXPECT_FALSE(Leader(view->workFigure.Get())->stopped);
    // The hidden figure is stopped as well as made transparent, so it does not go on playing
    // unseen.
    EXPECT_TRUE(Leader(view->idleFigure.Get())->stopped);
    view->ShowActivity(mrt::Str("work_alt"));
    // This pose is shown without the foreground figure.
    EXPECT_EQ(view->foregroundFigure->opacity, 0);
    view->SetBoostMarks(true);
    EXPECT_TRUE(view->idleFigure->boostMarks && view->deskFigure->boostMarks);
}

TEST_F(CharacterViewTest, LeavingTheDeskReportsAtTheLoopAndTheOutroAndThenAtEveryIdleLoop)
{
    // The model's fields are set by hand to match the pose, since the test calls the view directly
    // and the view acts on them as clips end.
    staff->activity = mrt::Str("work");
    staff->isWorking = true;
    world->director->nearCompletion = true;
    view->ShowActivity(mrt::Str("work"));
    // 400 ms is enough to play the intro of three frames and enter the loop.
    world->Advance(400);
    EXPECT_EQ(mrt::ToUtf8(Leader(view->workFigure.Get())->currentClipName), "loop");

    // Clearing the flag does not cut the loop short: it plays to its end, reports once and gives
    // way to the outro. The end of the outro is the second report, and with it the staff member
    // turns idle.
    staff->isWorking = false;
    world->Advance(200);
    EXPECT_EQ(world->director->workFinished, 1);
    EXPECT_EQ(mrt::ToUtf8(Leader(view->workFigure.Get())->currentClipName), "outro");
    world->Advance(200);
    EXPECT_EQ(world->director->workFinished, 2);
    EXPECT_EQ(mrt::ToUtf8(staff->activity), "idle");
    EXPECT_EQ(view->idleFigure->opacity, 1);
    // Intro (3 frames), then every loop of 2 frames reports once more.
    world->Advance(400);
    EXPECT_EQ(world->director->workFinished, 3);
    world->Advance(200);
    EXPECT_EQ(world->director->workFinished, 4);
}

TEST_F(CharacterViewTest, TheViewStateCarriesEveryFigureToANewView)
{
    staff->state = 2;
    view->ShowActivity(mrt::Str("work"));
    // Leaves the work figure inside its intro, so the state is taken from a clip still under way.
    world->Advance(300);
    view->bubble->SetSymbol(3);
    mrt::Ref<Game::CharacterViewFigures> saved = view->GetFigureState();
    EXPECT_EQ(saved->symbol, 3);
    EXPECT_EQ(mrt::ToUtf8(saved->work->clipName), "intro");
    EXPECT_TRUE(saved->idle->stopped);
    EXPECT_FALSE(saved->extra);

    // The fixture's reference keeps the removed view alive, so its work figure can be compared
    // with the new one's at the end.
    world->registry->RemoveView(staff.Get());
    mrt::Ref<CharacterView> again = world->ViewOf(staff.Get());
    // A null state is accepted and leaves the new view's symbol at 0, so the 3 read afterwards can
    // only come from the saved state.
    again->ApplyFigureState(nullptr);
    EXPECT_EQ(again->bubble->GetSymbol(), 0);
    again->ApplyFigureState(saved);
    EXPECT_EQ(again->bubble->GetSymbol(), 3);
    Game::ActivityFigure* work = Leader(again->workFigure.Get());
    EXPECT_EQ(mrt::ToUtf8(work->currentClipName), "intro");
    // The clip goes on from the frame it had reached and does not start over.
    EXPECT_EQ(work->clipFrame, Leader(view->workFigure.Get())->clipFrame);
    EXPECT_TRUE(Leader(again->idleFigure.Get())->stopped);
}

}  // namespace CharacterViewTestsFile
