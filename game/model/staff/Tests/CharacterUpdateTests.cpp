/*
 * Runs the update of staff members over chosen stretches of time and checks efficiency, boost,
 * vacation, the idle figure's fading and the taking of work. Tick moves the clock on by the given
 * milliseconds and updates the members passed to it. A member's first update only sets the time to
 * measure from, which is why many tests begin with a Tick whose length does not count. State
 * Reserved is used where a member must not pick up work in the meantime.
 */
#include <gtest/gtest.h>

#include "game/foundation/core/Tests/GameTestSupport.h"
#include "game/model/staff/Tests/StaffTestSupport.h"
#include "game/model/DirectorSeams.h"

// This file's own names: its test program compiles as one unit.
namespace CharacterUpdateTestsFile
{

using Game::Character;
using StaffTest::Key;

namespace
{
    class CharacterUpdateTest : public EngineTest::EngineFixture
    {
    protected:
        StaffTest::Office office;
    };
}

TEST_F(CharacterUpdateTest, OnlyAnOverdueHireWithoutBoostDrainsEfficiency)
{
    struct Case
    {
        const char* what;
        bool founder;
        bool boost;
        double expected;
    };
    // 9000 ms move efficiency by 0.1 either way.
    for (const Case& k : {Case{"founder, long overdue", true, false, 0.6}, Case{"hire, overdue", false, false, 0.4},
                          Case{"hire, overdue, boosting", false, true, 0.6}})
    {
        // Each case gets an office of its own, so neither the clock nor a bubble carries over from
        // the one before.
        StaffTest::Office o;
        mrt::Ref<Character> c = k.founder ? o.Founder() : o.Hire();
        c->state = Game::StaffState::Reserved; // no work to do
        // A due time of 0 makes the vacation overdue from the start. For the founder that has no
        // effect: he recovers from 0.5 to 0.6, as does a hire with a running boost, while the
        // plain hire falls to 0.4.
        c->condition->vacationDueTime = 0;
        c->efficiency = 0.5;
        c->boostActive = k.boost;
        c->boostLevel = 0;
        c->boostGauge = 1.0;
        // The 1000 ms are not counted, as this is the first update; only the 9000 that follow move
        // the efficiency.
        o.Tick(1000, {c.Get()});
        o.Tick(9000, {c.Get()});
        EXPECT_NEAR(c->efficiency, k.expected, 1e-9) << k.what;
        EXPECT_EQ(c->condition->needsVacation, !k.founder && !k.boost) << k.what;
    }
}

TEST_F(CharacterUpdateTest, EfficiencyStaysInRangeAndTheBubbleFollowsIt)
{
    mrt::Ref<Character> c = office.Hire();
    c->AdjustEfficiency(-5);
    // The lower bound is just above zero, so efficiency never becomes 0 here.
    EXPECT_EQ(c->efficiency, 0.001);
    c->AdjustEfficiency(5);
    EXPECT_EQ(c->efficiency, 1.0);

    // Without a view nothing is made for the bubble.
    EXPECT_TRUE(office.views->made.empty());
    mrt::Ref<StaffTest::Bubble> bubble = office.views->Of(c.Get())->bubble;
    struct Case
    {
        int32_t shown;
        double efficiency;
        int32_t after;
    };
    // Symbol 4 follows low efficiency: it appears at 0.3, stays at 0.49 and goes at 0.5. Symbols 1
    // and 5 are not replaced by it, and are cleared only above 0.99, so 0.99 itself keeps them.
    for (const Case& k : {Case{4, 0.5, 0}, Case{4, 0.49, 4}, Case{0, 0.3, 4}, Case{1, 0.3, 1}, Case{5, 0.3, 5}, Case{1, 0.99, 1}, Case{1, 0.9900001, 0},
                          Case{5, 0.9899, 5}, Case{5, 1.0, 0}, Case{0, 0.7, 0}})
    {
        bubble->symbol = k.shown;
        c->efficiency = k.efficiency;
        // An adjustment by zero leaves the efficiency as set and still brings the bubble up to
        // date.
        c->AdjustEfficiency(0);
        EXPECT_EQ(bubble->symbol, k.after) << "shown " << k.shown << " at " << k.efficiency;
    }
}

TEST_F(CharacterUpdateTest, ARunOutBoostStepsDownALevelAtATimeThenEnds)
{
    mrt::Ref<Character> c = office.Hire();
    c->state = Game::StaffState::Reserved;
    // The activity matters, because on a break the gauge would fill and not drain.
    c->activity = Key(Character::kWork);
    c->boostActive = true;
    c->boostLevel = 2;
    c->boostMaxLevel = 3;
    c->boostGauge = 0.1;
    office.Tick(0, {c.Get()});
    // A running boost gives 1.25 plus 0.25 for each level, so level 2 is 1.75. Level 0 is still a
    // boost, with 1.25; only when it ends does the factor drop to 1.
    EXPECT_DOUBLE_EQ(c->GetBoostMultiplier(), 1.75);

    office.Tick(600, {c.Get()}); // 0.12 of a gauge
    EXPECT_EQ(c->boostLevel.Value(), 1);
    EXPECT_NEAR(c->boostGauge, 1.02, 1e-9) << "the next level starts full";
    EXPECT_DOUBLE_EQ(c->GetBoostMultiplier(), 1.5);

    // The gauge drains by 0.0002 a millisecond, so 5200 ms use up 1.04, which is more than it
    // holds, and the boost falls to level 0 but goes on.
    office.Tick(5200, {c.Get()});
    EXPECT_EQ(c->boostLevel.Value(), 0);
    EXPECT_TRUE(c->boostActive);
    EXPECT_DOUBLE_EQ(c->GetBoostMultiplier(), 1.25);

    // Empties the record of calls, so that the list below holds only what the end of the boost
    // causes.
    office.views->Of(c.Get())->TakeCalls();
    office.Tick(5500, {c.Get()});
    EXPECT_FALSE(c->boostActive);
    EXPECT_EQ(c->boostLevel.Value(), 0);
    EXPECT_EQ(c->GetBoostMultiplier(), 1.0);
    EXPECT_EQ(office.views->Of(c.Get())->TakeCalls(), std::vector<std::string>{"boost off"});
}

TEST_F(CharacterUpdateTest, DuringABreakARunningBoostChargesInsteadOfRunningDown)
{
    mrt::Ref<Character> c = office.Hire();
    c->state = Game::StaffState::Reserved;
    c->activity = Key(Character::kBreak);
    c->boostActive = true;
    c->boostLevel = 1;
    c->boostMaxLevel = 2;
    c->boostGauge = 0.5;
    office.Tick(0, {c.Get()});
    office.Tick(9000, {c.Get()});
    EXPECT_TRUE(c->boostActive);
    // A break charges 0.2 in 9000 ms.
    EXPECT_NEAR(c->boostGauge, 0.7, 1e-12);

    // A full gauge stores a level and starts again; at the maximum it stops charging.
    office.Tick(14000, {c.Get()});
    EXPECT_EQ(c->boostLevel.Value(), 2);
    EXPECT_EQ(c->boostGauge, 0.0);
    office.Tick(9000, {c.Get()});
    EXPECT_EQ(c->boostGauge, 0.0);
}

TEST_F(CharacterUpdateTest, ChargingIsHalvedWhileIdleAndNeedsAStoredLevel)
{
    mrt::Ref<Character> idle = office.Hire("a");
    mrt::Ref<Character> never = office.Hire("b");
    idle->boostLevel = 0;
    idle->boostMaxLevel = 1;
    // This member has a maximum but no stored level, which is not the same as level 0, and so does
    // not charge at all.
    never->boostMaxLevel = 1;
    office.Tick(0, {idle.Get(), never.Get()});
    office.Tick(9000, {idle.Get(), never.Get()});
    EXPECT_EQ(idle->state, Game::StaffState::Idle);
    // The same 9000 ms bring 0.2 on a break and 0.1 here.
    EXPECT_NEAR(idle->boostGauge, 0.1, 1e-12);
    EXPECT_EQ(never->boostGauge, 0.0);
}

TEST_F(CharacterUpdateTest, AVacationLastsUntilEnoughRestEvenAtFullEfficiency)
{
    mrt::Ref<Character> c = office.Hire();
    c->isWorking = true;
    c->outstandingDesign = 0.4;
    c->stageWork = mrt::New<Game::ResearchItem>();
    office.director->now = 1000;
    c->StartVacation();
    EXPECT_EQ(c->state, Game::StaffState::Vacation);
    EXPECT_FALSE(c->isWorking);
    EXPECT_FALSE(c->stageWork);
    EXPECT_EQ(c->outstandingDesign, 0.0);
    // The next vacation is counted from the start of this one: 1000 plus the interval of 216000.
    EXPECT_EQ(c->condition->vacationDueTime, 217000);

    // Efficiency is already full, so if that alone ended a vacation, it would be over at once.
    // What ends it is the rest gathered, which has to reach 0.3.
    c->efficiency = 1.0;
    c->speedSkill = 1.0;
    c->activity = Key(Character::kWork);
    office.Tick(0, {c.Get()});
    office.Tick(20, {c.Get()});
    EXPECT_EQ(c->condition->vacationRest, 0.0) << "no rest before the member stands idle";

    c->activity = Key(Character::kIdle);
    int steps = 0;
    // The limit on steps keeps a vacation that never ends from hanging the test.
    while (c->state == Game::StaffState::Vacation && steps < 1000)
    {
        office.Tick(20, {c.Get()});
        ++steps;
        if (c->state == Game::StaffState::Vacation)
        {
            ASSERT_LT(c->condition->vacationRest, 0.3);
        }
    }
    EXPECT_EQ(c->state, Game::StaffState::Idle);
    EXPECT_GE(steps, 300);
    // At 0.001 of rest a step, 300 steps make 0.3. Adding up fractions can fall a hair short of
    // it, which costs one more step.
    EXPECT_LE(steps, 301);
}

TEST_F(CharacterUpdateTest, TheShorterIntervalAppliesFromYearFifteenWhenSwitchedOn)
{
    mrt::Ref<Character> c = office.Hire();
    mrt::Ref<StaffTest::Bubble> bubble = office.views->Of(c.Get())->bubble;
    struct Case
    {
        bool shorter;
        double week;
        double interval;
    };
    // Year 15 begins at week 14 x 48.
    for (const Case& k : {Case{true, 14 * 48, 80000}, Case{true, 14 * 48 - 1, 216000}, Case{false, 20 * 48, 216000}})
    {
        office.config->ShorterVacations = k.shorter;
        office.company->week = k.week;
        // Cleared each time, so that symbol 5 is seen to come from this start and not from the
        // previous case.
        bubble->symbol = 0;
        c->StartVacation();
        EXPECT_EQ(c->condition->vacationDueTime, office.director->now + k.interval) << k.week;
        EXPECT_EQ(bubble->symbol, 5);
    }
}

TEST_F(CharacterUpdateTest, TheIdleFigureIsShownOnceAndFadesOverAVacation)
{
    mrt::Ref<Character> c = office.Hire();
    c->activity = Key(Character::kIdle);
    office.Tick(0, {c.Get()});
    mrt::Ref<StaffTest::View> view = office.views->Of(c.Get());
    EXPECT_EQ(view->idleOpacity, 1.0);
    EXPECT_TRUE(c->idleFigureShown);

    c->StartVacation();
    c->speedSkill = 0;
    office.Tick(750, {c.Get()});
    // Opacity falls by 0.25 in 750 ms. The next 3000 ms would take it below zero, but it stops at
    // 0.5, so the figure stays visible.
    EXPECT_NEAR(view->idleOpacity, 0.75, 1e-12);
    office.Tick(3000, {c.Get()});
    EXPECT_EQ(view->idleOpacity, 0.5);

    // Any state but a vacation would do; once it is over, the figure fades back at the same pace.
    c->state = Game::StaffState::Reserved;
    office.Tick(750, {c.Get()});
    EXPECT_NEAR(view->idleOpacity, 0.75, 1e-12);
    office.Tick(750, {c.Get()});
    EXPECT_EQ(view->idleOpacity, 1.0);
}

TEST_F(CharacterUpdateTest, AnIdleMemberTakesTheFirstWorkOnOffer)
{
    struct Case
    {
        const char* what;
        bool stage;
        bool engine;
        bool contract;
        int32_t state;
    };
    for (const Case& k : {Case{"stage first", true, true, true, 1}, Case{"engine next", false, true, true, 3},
                          Case{"contract last", false, false, true, 4}, Case{"nothing", false, false, false, 0}})
    {
        StaffTest::Office o;
        mrt::Ref<Character> c = o.Hire();
        if (k.stage)
            o.Stage(4000);
        o.director->engine = k.engine;
        // Set in every case, also where no engine is on offer: an amount left to produce does not
        // count as work by itself.
        o.director->engineToProduce = 10;
        if (k.contract)
        {
            o.director->contract = mrt::New<Game::ContractWork>();
            o.director->contract->active = true;
            o.director->contract->designNeeded = 1;
        }
        c->bugFixTime = 77;
        // This is the member's first update, which measures no time, yet work is already taken in
        // it.
        o.Tick(100, {c.Get()});
        EXPECT_EQ(c->state, k.state) << k.what;
        EXPECT_EQ(c->isWorking, k.state != 0) << k.what;
        EXPECT_EQ(static_cast<bool>(c->stageWork), k.stage) << k.what;
        // Only stage work resets the bug fixing time; the other kinds leave the 77 alone.
        EXPECT_EQ(c->bugFixTime, k.stage ? 0.0 : 77.0) << k.what;
        EXPECT_EQ(static_cast<bool>(c->engineWork), k.state == 3) << k.what;
    }
}

TEST_F(CharacterUpdateTest, TheFirstUpdateAfterALoadMeasuresNoTime)
{
    mrt::Ref<Character> c = office.Hire();
    c->state = Game::StaffState::Reserved;
    c->efficiency = 0.5;
    // Were the time counted from 0, these 50000 ms would add about 0.56 and lift the efficiency to
    // its limit of 1. It must stay at 0.5, and the 900 ms after it add just 0.01.
    office.director->now = 50000;
    c->Update();
    EXPECT_EQ(c->efficiency, 0.5);
    office.Tick(900, {c.Get()});
    EXPECT_NEAR(c->efficiency, 0.51, 1e-12);
}

}  // namespace CharacterUpdateTestsFile
