/*
 * Checks how a staff member's work turns into points, skill gains and research progress. The tests
 * drive a Character either through Office::Tick, which carries it through a stage, or by calling
 * one step method such as EngineStep or ContractStep directly. Results are read from the
 * character's own fields, from the test director, and from the view that records the points, gains
 * and calls it was sent. Random outcomes are pinned by searching for a seed whose first draws
 * satisfy a predicate, so the order in which the code draws numbers is part of what these tests
 * fix.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/foundation/core/Tests/GameTestSupport.h"
#include "game/model/company/GameProject.h"
#include "game/model/staff/Tests/StaffTestSupport.h"
#include "game/model/DirectorSeams.h"

// This file's own names: its test program compiles as one unit.
namespace CharacterWorkTestsFile
{

using Game::Character;
using StaffTest::Key;

namespace
{
    class CharacterWorkTest : public EngineTest::EngineFixture
    {
    protected:
        // Serves the tests that play a single scenario. Where a case leaves points, used-up draws
        // or clock time behind, the loop builds a fresh Office for it, so that no case sees the
        // traces of the one before.
        StaffTest::Office office;

        // A hire at the desk whose quality factor is 1 (bug threshold 0.94).
        mrt::Ref<Character> Worker(StaffTest::Office& o, const char* id = "hire-1")
        {
            // The rating and the skills together give the factor; with a rating of 0.2 and a
            // research skill of 0.5 the engine test gets 0.5 instead. The speed skill is not set
            // here, so tests that depend on speed set it themselves.
            mrt::Ref<Character> c = o.Hire(id);
            c->experienceRating = 0.7;
            c->designSkill = c->techSkill = c->researchSkill = 1.0;
            c->activity = Key(Character::kWork);
            return c;
        }

        // Runs one whole stage of the given duration in two steps.
        static void RunStage(StaffTest::Office& o, Character* c, double duration)
        {
            // The zero tick opens the stage without spending time, and the two halves complete it.
            // The last tick runs a full duration beyond the end, where nothing more may leave: the
            // caller still expects a progress of 1 and a single point.
            o.director->now = 1000;
            o.Stage(duration);
            o.Tick(0, {c});
            o.Tick(duration / 2, {c});
            o.Tick(duration / 2, {c});
            o.Tick(duration, {c});
        }

        static std::vector<double> Draws(int32_t seed, int n)
        {
            // A second generator on the same seed gives the numbers the office is going to draw
            // without using them up there, so a test can work out an expected amount beforehand.
            auto t = mrt::New<Game::MersenneTwister>(seed);
            std::vector<double> d;
            for (int i = 0; i < n; ++i)
                d.push_back(t->NextDouble());
            return d;
        }
    };
}

TEST_F(CharacterWorkTest, AHireRoundsAStageValueUpToAPointWhileTheFounderCarriesIt)
{
    // The one draw that matters lies below the bug threshold, so the rounded-up point leaves as a
    // design point and not as a bug.
    const int32_t seed = StaffTest::FindSeed([](const std::vector<double>& d) { return d[0] < 0.94; }, 1);
    for (bool founder : {false, true})
    {
        StaffTest::Office o;
        o.Seed(seed);
        mrt::Ref<Character> c = founder ? o.Founder() : Worker(o);
        // The founder does not come from Worker, so the skill and the activity are set here for
        // both kinds of member.
        c->designSkill = 1.0;
        c->activity = Key(Character::kWork);
        // Dividing by the quality factor cancels it out of the result, so both members do work
        // worth exactly 0.7 of a point, whatever their own factor is.
        o.shares->design = 0.7 / c->GetQualityFactor();
        RunStage(o, c.Get(), 1000);
        mrt::Ref<StaffTest::View> view = o.views->Of(c.Get());
        EXPECT_EQ(c->stageWork->Progress, 1.0);
        EXPECT_EQ(view->Count(StaffTest::Text(Character::kDesignPoint)), founder ? 0 : 1) << "founder " << founder;
        EXPECT_EQ(view->points.size(), founder ? 0u : 1u);
        // The hire's 0.7 became a whole point and leaves nothing behind. The founder's 0.7 is
        // below a whole point, so none leaves and the fraction stays in outstandingDesign.
        EXPECT_NEAR(c->outstandingDesign, founder ? 0.7 : 0.0, 1e-9) << "founder " << founder;
    }
}

TEST_F(CharacterWorkTest, AnIdleMemberMakesNoProgressAndItsStageTimeStandsStill)
{
    mrt::Ref<Character> c = Worker(office);
    office.shares->design = 5;
    office.director->now = 1000;
    office.Stage(1000);
    c->activity = Key(Character::kIdle);
    office.Tick(0, {c.Get()});
    ASSERT_EQ(c->state, Game::StaffState::Developing);
    // Taken after the zero tick, because that tick opens the stage and sets the start time.
    const double start = c->stageWork->StartTimeMs;
    for (int i = 0; i < 3; ++i)
        office.Tick(500, {c.Get()});
    // The start time moves along with the clock, three idle ticks of 500 ms making 1500. Time away
    // from the desk therefore never counts as elapsed stage time.
    EXPECT_EQ(c->stageWork->StartTimeMs, start + 1500);
    EXPECT_EQ(c->stageWork->Progress, 0.0);
    EXPECT_EQ(c->stageWork->WorkDone1, 0.0);
    EXPECT_TRUE(office.views->Of(c.Get())->points.empty());

    // Back at the desk the stage takes its whole duration from there.
    c->activity = Key(Character::kWork);
    // Half of the 1000 ms stage. Had the start time stood still during the idle ticks, 2000 ms
    // would have passed by now and the stage would already be over.
    office.Tick(500, {c.Get()});
    EXPECT_DOUBLE_EQ(c->stageWork->Progress, 0.5);
}

TEST_F(CharacterWorkTest, WholePointsOfOneStepLeaveOneAfterAnother)
{
    // Each point takes a bug draw and a bonus draw (no boost: never a bonus).
    const int32_t allGood = StaffTest::FindSeed([](const std::vector<double>& d) { return d[0] < 0.94 && d[2] < 0.94 && d[4] < 0.94; }, 6);
    // The bug draws sit at the even positions 0, 2 and 4, with the bonus draws between them. A
    // high d[2] therefore spoils the second point and leaves its neighbours good.
    const int32_t secondBad = StaffTest::FindSeed([](const std::vector<double>& d) { return d[0] < 0.94 && d[2] > 0.94 && d[4] < 0.94; }, 6);
    const std::string design = StaffTest::Text(Character::kDesignPoint);
    const std::string bug = StaffTest::Text(Character::kBugPoint);
    struct Case
    {
        int32_t seed;
        std::vector<std::string> kinds;
    };
    for (const Case& k : {Case{allGood, {design, design, design}}, Case{secondBad, {design, bug, design}}})
    {
        StaffTest::Office o;
        o.Seed(k.seed);
        mrt::Ref<Character> c = Worker(o);
        o.shares->design = 3;
        o.director->now = 1000;
        o.Stage(1000);
        o.Tick(0, {c.Get()});
        // One tick covers the whole stage, so all three points fall due in the same step and have
        // to be spread out by their delays: 0, 200 and 400 ms.
        o.Tick(1000, {c.Get()});
        const auto& points = o.views->Of(c.Get())->points;
        ASSERT_EQ(points.size(), 3u) << k.seed;
        for (size_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ(points[i].kind, k.kinds[i]) << k.seed << " point " << i;
            EXPECT_EQ(points[i].delay, 200.0 * static_cast<double>(i)) << k.seed << " point " << i;
        }
        EXPECT_EQ(c->pendingPoints->Count(), 3);
        // WorkTarget1 holds how much has been emitted so far, bugs included: the second seed also
        // reaches 3.
        EXPECT_EQ(c->stageWork->WorkTarget1, 3.0);
    }
}

TEST_F(CharacterWorkTest, TechnologyPointsStartAStepLaterAndResearchNeverTurnsIntoBugs)
{
    // The conditions cover just the bug draws of the two technology points. The draws after them
    // are left open, because a research point has to keep its kind whatever comes up.
    office.Seed(StaffTest::FindSeed([](const std::vector<double>& d) { return d[0] < 0.94 && d[2] < 0.94; }, 4));
    mrt::Ref<Character> c = Worker(office);
    office.shares->tech = 2;
    office.shares->research = 2;
    office.director->now = 1000;
    office.Stage(1000);
    office.Tick(0, {c.Get()});
    office.Tick(1000, {c.Get()});
    const auto& points = office.views->Of(c.Get())->points;
    ASSERT_EQ(points.size(), 4u);
    // Technology points are 180 ms apart and the first already waits one such step, giving 180 and
    // 360. Research points are 160 ms apart and begin at once, giving 0 and 160. The list holds
    // the order of emission, technology before research, and not the order of the delays.
    EXPECT_EQ(points[0].delay, 180.0);
    EXPECT_EQ(points[1].delay, 360.0);
    EXPECT_EQ(points[2].kind, StaffTest::Text(Character::kResearchPoint));
    EXPECT_EQ(points[2].delay, 0.0);
    EXPECT_EQ(points[3].delay, 160.0);
}

// A step emits the whole points between the floors of what was emitted and
// what is done, whatever the two hold: fractions, values below zero, values
// past the doubles' whole-number range, and no points for values that are no
// number or endless.
TEST_F(CharacterWorkTest, AStepEmitsTheWholePointsBetweenTheFloorsOfEmittedAndDone)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // From 2^52 on, doubles hold whole numbers only, and from 2^53 on only every second one.
    // Adding 1 to 2^53 gives 2^53 again, so a loop that counts up by one from the emitted value
    // would never reach 2^53 + 2.
    const double two52 = 4503599627370496.0;
    const double two53 = 9007199254740992.0;
    const struct
    {
        double emitted, done;
        int points;
    } cases[] = {
        {0, 0.99, 0},
        {0, 1, 1},
        {0, 3.5, 3},
        {0.5, 1.2, 1},
        {0.5, 1.6, 1},
        {2, 2.5, 0},
        {3, 2, 0},
        {-0.5, -0.1, 0},
        {-0.5, 0, 1},
        {-1.5, 0.2, 2},
        {two52 - 0.5, two52, 1},
        {two52, two52 + 1, 1},
        {two53, two53 + 2, 2},
        {two53, two53, 0},
        {-two53 - 2, -two53, 2},
        {nan, 5, 0},
        {0, nan, 0},
        {0, inf, 0},
        {inf, 5, 0},
        {-inf, 0, 0},
    };
    for (const auto& k : cases)
    {
        StaffTest::Office o;
        mrt::Ref<Character> c = Worker(o);
        o.director->now = 1000;
        o.Stage(1000);
        // Opens the stage first, so that the values written next are not overwritten when the
        // stage is set up.
        o.Tick(0, {c.Get()});
        // No research share: the step adds nothing to what is done.
        c->stageWork->WorkTarget3 = k.emitted;
        // WorkTarget3 is the research already emitted and WorkDone3 the research done. The next
        // tick compares the two.
        c->stageWork->WorkDone3 = k.done;
        o.Tick(500, {c.Get()});
        EXPECT_EQ(o.views->Of(c.Get())->Count(StaffTest::Text(Character::kResearchPoint)), k.points) << k.emitted << " to " << k.done;
    }
}

TEST_F(CharacterWorkTest, TheTeamShareFallsWhenMoreStaffWorkAStageThanItsSizeTakes)
{
    mrt::Ref<Character> c = Worker(office);
    auto item = mrt::New<Game::ResearchItem>();
    struct Case
    {
        int32_t staff;
        int32_t capacity;
        double share;
    };
    // The reduced shares for 5 on 3 and 12 on 6 lie midway between 1 and capacity over staff: (1 +
    // 3/5) / 2 = 0.8 and (1 + 6/12) / 2 = 0.75. A capacity of 1 is a case of its own: two members
    // get 1/2, not the 0.75 that the midpoint would give. Staff up to the capacity keep the full
    // share.
    for (const Case& k : {Case{5, 3, 0.8}, Case{2, 1, 0.5}, Case{1, 1, 1.0}, Case{3, 3, 1.0}, Case{2, 6, 1.0}, Case{12, 6, 0.75}})
    {
        office.director->staffOnStage = k.staff;
        office.shares->capacity = k.capacity;
        EXPECT_DOUBLE_EQ(c->GetTeamShare(item.Get()), k.share) << k.staff << " on capacity " << k.capacity;
    }
}

TEST_F(CharacterWorkTest, OldPendingPointsGoOnlyWhenANewPointLeaves)
{
    mrt::Ref<Character> c = Worker(office);
    office.director->now = 1000;
    c->EmitPoints(Key(Character::kDesignPoint), 1, 0);
    office.director->now = 2300;
    EXPECT_EQ(c->pendingPoints->Count(), 1) << "nothing leaves by itself";
    // The clock goes back from 2300 to 2199, one millisecond before the first point's 1200 ms are
    // over. Emitting at 2300 would already have dropped it.
    office.director->now = 2199;
    c->EmitPoints(Key(Character::kTechPoint), 1, 0);
    EXPECT_EQ(c->pendingPoints->Count(), 2) << "1199 ms old: still in flight";
    office.director->now = 2200;
    c->EmitPoints(Key(Character::kTechPoint), 1, 0);
    // The point from 1000 is now exactly 1200 ms old and goes, so the limit itself counts as
    // expired. The points from 2199 and 2200 remain, which is why the first entry is a technology
    // point.
    ASSERT_EQ(c->pendingPoints->Count(), 2);
    EXPECT_EQ(StaffTest::Text((*c->pendingPoints)[0]->kind), StaffTest::Text(Character::kTechPoint));
    for (const auto& p : *c->pendingPoints)
    {
        EXPECT_EQ(p->lifetime, 1200.0);
        EXPECT_GE(p->pointId, 0);
        EXPECT_LE(p->pointId, 65534);
    }

    // A delayed point stays until its delay has passed as well.
    c->pendingPoints->Clear();
    // Creation at 5000, a delay of 400 and a lifetime of 1200 put the end at 6600. The two
    // emissions that follow lie just before that moment and exactly on it.
    office.director->now = 5000;
    c->EmitPoints(Key(Character::kDesignPoint), 1, 400);
    office.director->now = 6599;
    c->EmitPoints(Key(Character::kTechPoint), 1, 0);
    EXPECT_EQ(c->pendingPoints->Count(), 2) << "landing at 6600";
    office.director->now = 6600;
    c->EmitPoints(Key(Character::kTechPoint), 1, 0);
    EXPECT_EQ(c->pendingPoints->Count(), 2);
    EXPECT_EQ((*c->pendingPoints)[0]->createdAt, 6599.0);

    const int32_t first = (*c->pendingPoints)[0]->pointId;
    c->RemovePendingPoint(first);
    EXPECT_EQ(c->pendingPoints->Count(), 1);
    TakeLog();
    // An id that is not in the list is logged as an error and leaves the list as it was.
    c->RemovePendingPoint(first == 7 ? 8 : 7);
    EXPECT_TRUE(Logged(Character::kMissingPointError));
    EXPECT_EQ(c->pendingPoints->Count(), 1);
}

TEST_F(CharacterWorkTest, EnginePointsAreCappedByWhatTheEngineStillNeeds)
{
    mrt::Ref<Character> c = Worker(office);
    c->experienceRating = 0.2; // quality 0.5
    c->researchSkill = 0.5;
    c->state = Game::StaffState::EngineWork;
    c->isWorking = true;
    // The two counters are separate. engineToProduce limits what may still be emitted, while
    // engineToDeliver decides when the member may stop.
    office.director->engineToProduce = 3;
    office.director->engineToDeliver = 3;
    c->EngineStep(10000); // 5 engine points of work, 2.5 of research
    const auto view = office.views->Of(c.Get());
    // Five points of work meet a need of three, so three leave. Research has no such cap, and its
    // 2.5 gives two whole points.
    EXPECT_EQ(view->Count(StaffTest::Text(Character::kEnginePoint)), 3);
    EXPECT_EQ(view->Count(StaffTest::Text(Character::kResearchPoint)), 2);
    EXPECT_EQ(office.director->engineToProduce, 0.0);
    c->EngineStep(10000);
    // Nothing is left to produce, yet the member stays at work until the delivery count reaches
    // zero. Ending earlier would free the member while engine points are still on their way.
    EXPECT_TRUE(c->isWorking) << "points still to deliver";
    office.director->engineToDeliver = 0;
    c->EngineStep(10000);
    EXPECT_FALSE(c->isWorking);
    EXPECT_EQ(view->Count(StaffTest::Text(Character::kEnginePoint)), 3);
}

TEST_F(CharacterWorkTest, AContractNeedingOnlyTechnologyRunsFasterAndEmitsNoMoreThanItNeeds)
{
    const int32_t seed = 5;
    double techParts[2] = {0, 0};
    for (int onlyTech = 0; onlyTech < 2; ++onlyTech)
    {
        StaffTest::Office o;
        o.Seed(seed);
        mrt::Ref<Character> c = Worker(o);
        c->state = Game::StaffState::ContractWork;
        auto contract = mrt::New<Game::ContractWork>();
        contract->active = true;
        // With no design needed the contract calls for technology alone, which is the case that
        // works at 1.4 times the speed.
        contract->designNeeded = onlyTech ? 0 : 10;
        contract->techNeeded = 10;
        contract->designToEmit = 1;
        contract->techToEmit = 1;
        o.director->contract = contract;
        // Both runs take their technology draw from the same position.
        if (onlyTech)
            o.company->NextRandom();
        // A contract that needs design draws a number for it before the technology draw. Without
        // design that draw is missing, so the line above takes it by hand; otherwise the two
        // technology parts would come from different numbers and their ratio would say nothing.
        c->ContractStep(5000);
        techParts[onlyTech] = c->contractWork->techPart;
        EXPECT_EQ(c->contractWork->designPart > 0, !onlyTech);
        EXPECT_EQ(contract->techToEmit, 0.0);
        EXPECT_EQ(contract->techEmitted, 1.0);
        EXPECT_EQ(o.views->Of(c.Get())->Count(StaffTest::Text(Character::kTechPoint)), 1) << "capped at what is still to emit";
    }
    // Shows that the cap was really at work: more than one point was done, yet just one left.
    ASSERT_GT(techParts[0], 1.0);
    EXPECT_NEAR(techParts[1] / techParts[0], 1.4, 1e-12);

    StaffTest::Office o;
    mrt::Ref<Character> c = Worker(o);
    // A member without a contract must not stay marked as working, so the step clears the flag.
    c->isWorking = true;
    c->ContractStep(100);
    EXPECT_FALSE(c->isWorking) << "no contract";
}

TEST_F(CharacterWorkTest, TrainingGainsComeEveryTwoSecondsOfProgressAndShrinkWhenRepeated)
{
    // A first draw above 0.5 keeps the gain well above zero: even the smallest factor below, 0.5,
    // gives at least floor(0.5 * 100 * 0.5) = 25.
    const int32_t seed = StaffTest::FindSeed([](const std::vector<double>& d) { return d[0] > 0.5; }, 1);
    const double r1 = Draws(seed, 1)[0];
    struct Case
    {
        const char* what;
        const char* lastId;
        const char* previousId;
        double trainedAgo;
        int releasedWeeksAgo;
        double factor;
    };
    // Recent training costs 0.2. The same training costs a further 0.3 if it was the last one, or
    // 0.1 if it was the one before. After 50000 ms none of this applies. A last release 23 weeks
    // back also costs 0.2, while 22 weeks is still free. A release age of -1 means that no game
    // was released.
    for (const Case& k : {Case{"fresh", nullptr, nullptr, 0, -1, 1.0}, Case{"repeated", "train", nullptr, 1000, -1, 1.0 - 0.2 - 0.3},
                          Case{"repeated after another", "other", "train", 1000, -1, 1.0 - 0.2 - 0.1},
                          Case{"same long ago", "train", "train", 50000, -1, 1.0}, Case{"released 23 weeks ago", nullptr, nullptr, 0, 23, 1.0 - 0.2},
                          Case{"released 22 weeks ago", nullptr, nullptr, 0, 22, 1.0}})
    {
        StaffTest::Office o;
        o.Seed(seed);
        mrt::Ref<Character> c = Worker(o);
        c->techSkill = 0.1;
        auto def = mrt::New<Game::TrainingDefinition>();
        def->id = mrt::Str("train");
        def->baseAmount = 100;
        def->techFactor = 1;
        def->skillCap = 500;
        o.trainings->definitions->Add(def);
        o.director->now = 100000;
        c->condition->lastTrainingId = k.lastId ? mrt::Str(k.lastId) : nullptr;
        c->condition->previousTrainingId = k.previousId ? mrt::Str(k.previousId) : nullptr;
        c->condition->lastTrainingTime = k.trainedAgo ? o.director->now - k.trainedAgo : 0;
        o.company->week = 100;
        if (k.releasedWeeksAgo >= 0)
        {
            auto game = mrt::New<Game::GameProject>();
            game->releaseWeek = 100 - k.releasedWeeksAgo;
            o.company->releasedGames->Add(game);
        }
        auto item = mrt::New<Game::ResearchItem>();
        item->Id = mrt::Str("train");
        item->IsTraining = true;
        // Two seconds are 0.2 of this duration, so the progress values 0.2 and 0.4 each bring a
        // gain, and the values between them bring none.
        item->DurationOverride = 10000;
        std::vector<size_t> gainsAfter;
        for (double progress : {0.0, 0.1, 0.2, 0.3, 0.4})
        {
            item->Progress = progress;
            c->TrainingStep(item.Get(), 100);
            gainsAfter.push_back(o.views->Of(c.Get())->gains.size());
        }
        EXPECT_EQ(gainsAfter, (std::vector<size_t>{0, 0, 1, 1, 2})) << k.what;
        const auto& gains = o.views->Of(c.Get())->gains;
        ASSERT_FALSE(gains.empty());
        // With r1 = 0.65, the repeated training gives floor(0.5 * 100 * 0.65) = 32. The lower
        // bound of 0.3 is not reached by these cases, whose smallest factor is 0.5.
        EXPECT_EQ(gains[0]->amount, std::floor(std::max(0.3, k.factor) * 100 * r1)) << k.what;
        EXPECT_EQ(StaffTest::Text(gains[0]->kind), StaffTest::Text(Character::kTechPoint));
    }
}

TEST_F(CharacterWorkTest, ASkillAtTheTrainingsCapGainsOnlyInTheLuckyCase)
{
    // The first draw sets the size of the gain and the fifth decides whether a capped skill may
    // still grow. Both seeds share the condition on the first, so the fifth alone separates the
    // outcomes.
    const int32_t lucky = StaffTest::FindSeed([](const std::vector<double>& d) { return d[0] > 0.5 && d[4] < 0.1; }, 5);
    const int32_t unlucky = StaffTest::FindSeed([](const std::vector<double>& d) { return d[0] > 0.5 && d[4] >= 0.1; }, 5);
    for (int32_t seed : {lucky, unlucky})
    {
        StaffTest::Office o;
        o.Seed(seed);
        mrt::Ref<Character> c = Worker(o);
        // A gain of 500 stands for a skill of 1.0, as 50 raises a skill by 0.1. The cap of 200 is
        // therefore a skill of 0.4, and this member stands exactly on it.
        c->techSkill = 0.4;
        auto def = mrt::New<Game::TrainingDefinition>();
        def->id = mrt::Str("train");
        def->baseAmount = 100;
        def->techFactor = 1;
        def->skillCap = 200;
        o.trainings->definitions->Add(def);
        auto item = mrt::New<Game::ResearchItem>();
        item->Id = def->id;
        item->DurationOverride = 10000;
        item->LastTrainingApplied = 0.0;
        // Progress jumps by 5000 ms, more than two gain intervals, but one call hands out at most
        // one gain.
        item->Progress = 0.5;
        c->TrainingStep(item.Get(), 100);
        EXPECT_EQ(o.views->Of(c.Get())->gains.size(), seed == lucky ? 1u : 0u) << seed;
    }
}

TEST_F(CharacterWorkTest, AppliedGainsRaiseTheirSkillAndReachTheBubble)
{
    mrt::Ref<Character> c = Worker(office);
    c->speedSkill = 0.2;
    mrt::Ref<StaffTest::Bubble> bubble = office.views->Of(c.Get())->bubble;
    auto gain = mrt::New<Game::SkillGain>();
    gain->kind = Key(Character::kSpeedPoint);
    gain->amount = 50;
    c->ApplySkillGain(gain);
    // An amount of 50 is 50 / 500 = 0.1 of skill. The bubble gets the value before, the value
    // after and the difference, so the old value has to be read before the skill is changed.
    EXPECT_DOUBLE_EQ(c->speedSkill, 0.3);
    ASSERT_EQ(bubble->events.size(), 1u);
    EXPECT_EQ(bubble->events[0]->oldValue, 0.2);
    EXPECT_DOUBLE_EQ(bubble->events[0]->newValue, 0.3);
    EXPECT_DOUBLE_EQ(bubble->events[0]->delta, 0.1);
    EXPECT_EQ(mrt::As<mrt::String>(bubble->events[0]->style)->ToUtf8(), "speed") << "the popup's icon is the kind's";

    gain->kind = Key(Character::kBugPoint);
    c->ApplySkillGain(gain);
    EXPECT_DOUBLE_EQ(c->speedSkill, 0.3);
    EXPECT_EQ(bubble->events.size(), 2u) << "shown though no skill changes";
    EXPECT_EQ(mrt::As<mrt::String>(bubble->events[1]->style)->ToUtf8(), "bug");
}

TEST_F(CharacterWorkTest, ResearchAdvancesByEfficiencyAndBoostOnlyAtTheDesk)
{
    mrt::Ref<Character> c = Worker(office);
    c->state = Game::StaffState::Researching;
    c->isWorking = true;
    c->efficiency = 0.5;
    c->boostActive = true;
    c->boostLevel = 0;
    auto item = mrt::New<Game::ResearchItem>();
    item->DurationOverride = 3000;
    c->assignedItem = item;
    c->ResearchStep(1000);
    ASSERT_EQ(office.director->advanced.size(), 1u);
    // At efficiency 0.5 the 1000 ms count as 750, a quarter of the 3000 ms duration. The boost at
    // level 0 multiplies that by 1.25, giving 0.3125.
    EXPECT_DOUBLE_EQ(office.director->advanced[0], 750.0 / 3000.0 * 1.25);

    c->activity = Key(Character::kBreak);
    c->ResearchStep(1000);
    c->activity = Key(Character::kIdle);
    // Discards what the break step sent to the view, so that the list checked below holds the
    // calls of the idle step alone.
    office.views->Of(c.Get())->TakeCalls();
    c->ResearchStep(1000);
    EXPECT_EQ(office.director->advanced.size(), 1u);
    EXPECT_EQ(office.views->Of(c.Get())->TakeCalls(), std::vector<std::string>{"resume " + StaffTest::Text(Character::kIdle)});

    // The second work pose counts as being at the desk too. Without an item the step logs an error
    // but still reports to the director, hence the second entry.
    c->activity = Key(Character::kWorkAlt);
    c->assignedItem = nullptr;
    TakeLog();
    c->ResearchStep(1000);
    EXPECT_TRUE(Logged(Character::kMissingItemError));
    EXPECT_EQ(office.director->advanced.size(), 2u);
}

TEST_F(CharacterWorkTest, AFinishedBugFixEndsOnceNoBubbleIsInFlight)
{
    mrt::Ref<Character> c = Worker(office);
    office.company->currentProject = mrt::New<Game::GameProject>();
    office.Stage(1000, "stage_bugfix");
    // Ties the id written as text above to the constant the code compares with. If they drifted
    // apart, the tick would treat this as an ordinary stage.
    ASSERT_EQ(StaffTest::Text(office.director->stage->Id), StaffTest::Text(Character::kBugFixStageId));
    office.director->bugFixingComplete = true;
    office.director->bubblesInFlight = 2;
    office.director->now = 1000;
    office.Tick(0, {c.Get()});
    office.Tick(100, {c.Get()});
    // All bugs are fixed, but two bubbles are still in flight, so the stage must stay open. It
    // ends in the first tick that finds the count at zero, and ends once.
    EXPECT_EQ(office.director->bugFixingEnded, 0);
    office.director->bubblesInFlight = 0;
    office.Tick(100, {c.Get()});
    EXPECT_EQ(office.director->bugFixingEnded, 1);
}

TEST_F(CharacterWorkTest, AStageOfNoLengthAndAZeroWorkDivisorProduceNoEndlessNumbers)
{
    office.Seed(StaffTest::FindSeed([](const std::vector<double>& d) { return d[0] < 0.94 && d[2] < 0.94; }, 4));
    mrt::Ref<Character> c = Worker(office);
    office.shares->design = 2;
    office.director->now = 1000;
    // Elapsed time over a length of zero would be no usable number, so such a stage counts as
    // complete at once: progress 1, with its two planned points emitted.
    office.Stage(0);
    office.Tick(0, {c.Get()});
    office.Tick(100, {c.Get()});
    EXPECT_EQ(c->stageWork->Progress, 1.0);
    EXPECT_EQ(office.views->Of(c.Get())->points.size(), 2u) << "the planned points, no more";

    // A second member keeps the counts apart, since points are recorded per view and the first
    // view already holds two.
    mrt::Ref<Character> e = Worker(office, "hire-2");
    e->state = 3;
    e->isWorking = true;
    // Time divided by zero would give endless work, which the need of five would cap at five
    // points. Expecting none shows that a zero divisor yields no work at all.
    office.balancing->WorkTimeDivisor = 0;
    office.director->engineToProduce = 5;
    e->EngineStep(1000);
    EXPECT_EQ(office.views->Of(e.Get())->points.size(), 0u);
}

TEST_F(CharacterWorkTest, PolishingWithoutBugsPaysPointsEarlyAndUsesUpTheBonusLate)
{
    // A step of 500 ms at speed 1; the polish chance (0.25) and the bug draw both pass.
    const int32_t seed = StaffTest::FindSeed([](const std::vector<double>& d) { return d[0] < 0.25 && d[1] <= 0.94; }, 2);
    struct Case
    {
        const char* what;
        double startedAgo;
        int points;
        double bonusAfter;
    };
    for (const Case& k : {Case{"early", 1000, 1, 3}, Case{"late", 20000, 0, 2}})
    {
        StaffTest::Office o;
        o.Seed(seed);
        mrt::Ref<Character> c = Worker(o);
        c->speedSkill = 1;
        auto project = mrt::New<Game::GameProject>();
        project->bonus = 3;
        o.director->now = 50000;
        // Places the start of polishing in the past. After 1000 ms a successful step still pays a
        // point and leaves the bonus at 3; after 20000 ms it pays nothing and takes the bonus down
        // to 2.
        o.director->bugFixStart = o.director->now - k.startedAgo;
        c->BugFixStep(project.Get(), 499);
        EXPECT_TRUE(o.views->Of(c.Get())->points.empty()) << "not yet 500 ms of work";
        // The single millisecond fills up the 499 kept in bugFixTime. The step then runs once and
        // the stored time returns to zero.
        c->BugFixStep(project.Get(), 1);
        EXPECT_EQ(o.views->Of(c.Get())->points.size(), static_cast<size_t>(k.points)) << k.what;
        EXPECT_EQ(project->bonus, k.bonusAfter) << k.what;
        EXPECT_EQ(c->bugFixTime, 0.0);
    }

    StaffTest::Office o;
    mrt::Ref<Character> c = Worker(o);
    c->speedSkill = 1;
    auto project = mrt::New<Game::GameProject>();
    o.director->now = 7000;
    c->BugFixStep(project.Get(), 500);
    EXPECT_EQ(o.director->bugFixStart, 7000.0) << "polishing starts with the first step without bugs";
}

}  // namespace CharacterWorkTestsFile
