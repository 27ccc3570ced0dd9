/*
 * Pins the numbers behind a project's development: staff, size and platform factors, the three
 * point rates, costs, weeks done, and the quality credits that move the review score's cap. A test
 * builds its own RulesWorld, changes the project, staff, settings or balance in place and then
 * asks the rules, which read those objects at the time of the call. Expected values are mostly
 * written out as the formula's factors, so a changed rule shows which term moved. Where a rule
 * draws at random, the test seeds a second generator equally and repeats the draw, so the
 * company's generator has to be at the start of its sequence when the rule runs.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/rules/Tests/RulesTestSupport.h"
#include "game/model/data/SaveConversion.h"
#include "game/model/staff/Character.h"
#include "game/rules/ReviewCalculator.h"

// This file's own names: its test program compiles as one unit.
namespace DevelopmentRatesTestsFile
{

using FlowTest::RulesWorld;
using FlowTest::S;
using Game::WeeklyProcessor;

namespace
{
    class DevelopmentRatesTest : public EngineTest::EngineFixture
    {
    };
}

// The bonus is linear between neighbouring whole credits: 2.5 lies halfway between 7 at two
// credits and 10 at three, which gives 8.5. Outside the table the nearest end holds, 2 below zero
// and 40 from seven up, and a credit that is not a number takes the low end.
TEST_F(DevelopmentRatesTest, TheFeatureBonusBlendsBetweenWholeCreditsAndHoldsOutsideTheTable)
{
    RulesWorld w;
    // Whole credits, the blend between two entries, the last entry, and what
    // a damaged save can carry (the table holds its nearest entry).
    const std::pair<double, double> cases[] = {{0, 2},   {2, 7},    {2.5, 8.5}, {6.5, 35}, {7, 40},   {7.3, 40},
                                               {12, 40}, {-0.5, 2}, {-3, 2},    {1e300, 40}, {NAN, 2}};
    for (auto [credits, bonus] : cases)
    {
        w.project->details->QualityCredits = credits;
        EXPECT_DOUBLE_EQ(w.rules->GetFeatureBonus(w.project.Get()), bonus) << credits;
    }
}

TEST_F(DevelopmentRatesTest, TheStaffFactorPeaksAtFullWorkloadAndRewardsTheSpecialist)
{
    RulesWorld w;
    auto area = w.AddArea("graphics", 1, 1, 50);
    EXPECT_EQ(w.rules->GetStaffFactor(w.company.Get(), area.Get(), true), 1.0) << "no one assigned";
    // An assignment whose id matches no staff member differs from having no assignment: it lowers
    // the factor to 0.7 instead of leaving it at 1.0.
    w.project->details->AreaAssignments->Set(area->id, S("nobody"));
    EXPECT_EQ(w.rules->GetStaffFactor(w.company.Get(), area.Get(), true), 0.7) << "the assignee left";

    auto member = w.Hire("ada", 1.0, 100.0);
    member->condition->SpecialtyId = S("graphics");
    w.project->details->AreaAssignments->Set(area->id, member->id);
    // Size 2 keeps the workload as it is.
    EXPECT_DOUBLE_EQ(w.rules->GetStaffFactor(w.company.Get(), area.Get(), true), 1.25);
    // Straying from 100 costs more upwards than downwards. At 150 the factor loses 0.46875 and
    // ends at 0.78125; at 50 it loses a third of that, 0.15625, and ends at 1.09375.
    member->condition->workload = 150.0;
    EXPECT_DOUBLE_EQ(w.rules->GetStaffFactor(w.company.Get(), area.Get(), true), 1.25 - 0.75 * 0.5 * 1.25);
    member->condition->workload = 50.0;
    EXPECT_DOUBLE_EQ(w.rules->GetStaffFactor(w.company.Get(), area.Get(), true), 1.25 - 0.25 * 0.5 * 1.25);
    member->condition->SpecialtyId = S("sound");
    member->condition->workload = 100.0;
    member->techSkill = 0.5;
    // Here the member has another specialty and half the skill, and the expected sum is 0.8.
    EXPECT_DOUBLE_EQ(w.rules->GetStaffFactor(w.company.Get(), area.Get(), false), 0.25 + 0.5 + 0.05);
}

TEST_F(DevelopmentRatesTest, AWorkloadScalesWithTheSizeAndItsAbsenceIsNotANumber)
{
    RulesWorld w;
    auto member = w.Hire("ada", 1.0, 90.0);
    // The expected workloads equal 90 * rank / 3, with the ranks 1, 3, 5 and 6 that GetSizeRank
    // gives these sizes: large is 90 * 5 / 3 = 150. An unknown text counts as the smallest size.
    const std::pair<const char*, double> sizes[] = {{"casual", 30}, {"medium", 90}, {"large", 150}, {"huge", 180}, {"odd", 30}};
    for (auto [size, workload] : sizes)
    {
        w.project->categoryText = S(size);
        EXPECT_NEAR(w.rules->GetStaffWorkload(member.Get(), w.project.Get()).Value(), workload, 1e-9) << size;
    }
    // An absent workload does not make the result absent: Value() still succeeds and yields NaN.
    // Callers must test for it, because ordered comparisons with NaN are false.
    member->condition->workload = mrt::Nullable<double>();
    EXPECT_TRUE(std::isnan(w.rules->GetStaffWorkload(member.Get(), w.project.Get()).Value()));
}

TEST_F(DevelopmentRatesTest, ExtraPlatformsRaiseTheCostUnlessTheEngineEasesThem)
{
    RulesWorld w;
    w.rules->Settings->ExtraPlatformFactor = 1.4;
    EXPECT_EQ(w.rules->GetPlatformCountFactor(w.project.Get(), false), 1.0) << "no platform";
    EXPECT_EQ(w.rules->GetMultiPlatformFactor(w.project.Get()), 1.0);
    w.AddPlatforms(3);
    // The first platform is free and each further one multiplies: three platforms give 1.4 * 1.4 =
    // 1.96.
    EXPECT_DOUBLE_EQ(w.rules->GetPlatformCountFactor(w.project.Get(), false), 1.96);
    EXPECT_DOUBLE_EQ(w.rules->GetMultiPlatformFactor(w.project.Get()), 1.96);

    w.project->bundle = mrt::New<Game::ResearchBundle>();
    w.project->bundle->items->Add(RulesWorld::Item("multi_platform", u"research"));
    // The research item halves the surcharge per platform, not the whole factor: 1.4 becomes 1.2,
    // and 1.2 * 1.2 = 1.44.
    EXPECT_DOUBLE_EQ(w.rules->GetPlatformCountFactor(w.project.Get(), false), 1.44);
    EXPECT_DOUBLE_EQ(w.rules->GetPlatformCountFactor(w.project.Get(), true), 1.96) << "the discount can be ignored";
    // This factor eases differently from the one above: the full 1.96 is halved, giving 0.98, so
    // with the research item it can fall below 1.
    EXPECT_DOUBLE_EQ(w.rules->GetMultiPlatformFactor(w.project.Get()), 0.5 * 1.96);

    // An empty slot after the first counts for nothing.
    (*w.project->platforms)[2] = nullptr;
    EXPECT_DOUBLE_EQ(w.rules->GetPlatformCountFactor(w.project.Get(), true), 1.4);
}

TEST_F(DevelopmentRatesTest, FreshSettingsGiveTheSizeFactorsAndOtherTextsOne)
{
    RulesWorld w;
    // The columns are size text, cost factor, rate factor and rank. The three scales are
    // independent, so none can be derived from another, and the unknown "epic" falls back to the
    // values of "casual".
    const std::tuple<const char*, double, double, int> cases[] = {
        {"casual", 1, 1.0, 1}, {"medium", 2, 1.2, 3}, {"large", 3, 1.4, 5}, {"huge", 6, 1.8, 6}, {"epic", 1, 1.0, 1}};
    for (auto [size, cost, rate, rank] : cases)
    {
        w.project->categoryText = S(size);
        EXPECT_EQ(w.rules->GetFactorForText(S(size)), cost) << size;
        EXPECT_EQ(w.rules->GetSizeRateFactor(w.project.Get()), rate) << size;
        EXPECT_EQ(w.rules->GetSizeRank(w.project.Get()), rank) << size;
    }
    EXPECT_EQ(w.rules->GetFactorForText(nullptr), 1.0);
    EXPECT_EQ(w.rules->Settings->ExtraPlatformFactor, 1.45);
}

TEST_F(DevelopmentRatesTest, EachSizeTextIsReadForItselfWhateverWasAskedBefore)
{
    // The project's own text asked between others, and texts that go away
    // with others made after them.
    RulesWorld w;
    w.project->categoryText = S("large");
    // Repeats and returns to an earlier text are deliberate: a factor remembered from the previous
    // question, or by a string's address alone, would show up as a wrong number here.
    const std::pair<const char*, double> asked[] = {{"huge", 6}, {"large", 3}, {"large", 3}, {"medium", 2}, {"epic", 1}, {"huge", 6}};
    for (auto [size, cost] : asked)
    {
        EXPECT_EQ(w.rules->GetSizeRank(w.project.Get()), 5) << size;
        EXPECT_EQ(w.rules->GetFactorForText(S(size)), cost) << size;
        EXPECT_EQ(w.rules->GetFactorForText(w.project->categoryText), 3) << size;
    }
    w.project->categoryText = S("casual");
    EXPECT_EQ(w.rules->GetSizeRank(w.project.Get()), 1);
    // A project without a size text is rated like the smallest size instead of failing.
    w.project->categoryText = nullptr;
    EXPECT_EQ(w.rules->GetSizeRank(w.project.Get()), 1);
    EXPECT_EQ(w.rules->GetSizeRateFactor(w.project.Get()), 1.0);
}

TEST_F(DevelopmentRatesTest, TheThirdRateFallsWithEveryFurtherMemberAndEachStartedTwoHundredPoints)
{
    RulesWorld w;
    auto area = w.AddArea("graphics", 1, 1, 0);
    auto item = RulesWorld::Item("graphics", u"area");
    w.project->details->RateCBase = 10;
    w.rules->Balance->RateCFactor = 2;
    // The same draw as the rule's, from an equally seeded generator.
    const double draw = mrt::New<Game::MersenneTwister>(int32_t{7})->NextDouble();
    // Base 10 times factor 2 is 20, and the draw adds up to a tenth of that. The 1.2 in the checks
    // below is the rate factor of the medium size.
    const double base = 20 + 20 * draw * 0.1;
    EXPECT_DOUBLE_EQ(w.rules->GetPointsRateC(w.project.Get(), item.Get()), base * 1.2) << "one member, no points";

    for (const char* id : {"b", "c", "d"})
        w.Hire(id, 0.5, 100.0);
    // 350 points count as two started blocks of 200, and the three hires bring the staff to four,
    // three beyond the first. Together the rate is multiplied by 0.95 five times, to about 0.774.
    w.company->researchPoints = 350;
    // The first call used up a draw, so the generator is replaced by one with the same seed;
    // otherwise base would no longer match.
    w.company->random = mrt::New<Game::MersenneTwister>(int32_t{7});
    EXPECT_DOUBLE_EQ(w.rules->GetPointsRateC(w.project.Get(), item.Get()), base * 1.2 * std::pow(0.95, 3) * std::pow(0.95, 2));

    area->kind = S("fixed_a");
    EXPECT_EQ(w.rules->GetPointsRateC(w.project.Get(), item.Get()), 0) << "a fixed area earns none";
    EXPECT_EQ(w.rules->GetPointsRateC(w.project.Get(), RulesWorld::Item("graphics", u"research").Get()), 0);
}

TEST_F(DevelopmentRatesTest, ThePointsRateCombinesMarketBonusExperienceCoverageAndStaff)
{
    RulesWorld w;
    auto area = w.AddArea("graphics", 0.6, 0.4, 50);
    w.rules->Balance->RateBase = 10;
    auto item = RulesWorld::Item("graphics", u"area");
    // Genre fit 1.0 (the first genre), market 1.2 (no released games), bonus 2.
    const double core = (1.2 * 10 + 2.0 / 9) * 0.6 * (50 / 33.333333333333336);
    // With these numbers core is 12.222 * 0.6 * 1.5 = 11. The 0.6 is the area's first share, the
    // one used by rate A, and 1.5 is its rating of 50 measured against a third of 100.
    EXPECT_DOUBLE_EQ(w.rules->GetPointsRateA(w.project.Get(), item.Get()), core) << "no items of the area: coverage only";

    // Two researched items of the area at levels 2 and 3, no experience.
    w.project->features->Add(RulesWorld::Item("f1", u"research", 2));
    w.project->features->Add(RulesWorld::Item("f2", u"research", 3));
    for (const auto& f : *w.project->features)
        f->Category = S("graphics");
    // The levels add up to 5, so experience is 4. Coverage would come to 200 and is held at 100,
    // so the items add their full 4 and the rate becomes 15.
    const double experience = (2 + 3) * 0.8;
    const double coverage = std::min(100.0, 100.0 / (1.0 * 5 * 5) * 50);
    EXPECT_DOUBLE_EQ(w.rules->GetPointsRateA(w.project.Get(), item.Get()), core + experience * coverage / 100);

    w.project->genre = w.model.genres->genre4;
    // Rate B takes the area's second share, 0.4, in place of 0.6. The items' part stays 4 but now
    // lies inside the outer 0.6: 0.6 * (7.333 + 4) = 6.8.
    EXPECT_DOUBLE_EQ(w.rules->GetPointsRateB(w.project.Get(), item.Get()),
                     0.6 * ((1.2 * 10 + 2.0 / 9) * 0.4 * 1.5 + experience * coverage / 100));

    area->kind = S("fixed_b");
    // For this kind neither market, bonus nor items enter the expected value, which is 0.6 * 10 *
    // 0.5 = 3, although the two features are still on the project.
    EXPECT_DOUBLE_EQ(w.rules->GetPointsRateA(w.project.Get(), item.Get()), 0.6 * 10 * 0.5);
}

TEST_F(DevelopmentRatesTest, AnItemOfAnotherKindEarnsNothingAndIsLoggedOnlyWhenAsked)
{
    RulesWorld w;
    w.AddArea("graphics", 1, 1, 50);
    auto research = RulesWorld::Item("graphics", u"research");
    // The result is 0 whether or not logging is on; the setting decides about the message alone.
    // The silent call has to come first, before anything has been logged.
    EXPECT_EQ(w.rules->GetPointsRateA(w.project.Get(), research.Get()), 0);
    EXPECT_FALSE(Logged("no development area item"));
    w.rules->Settings->LogRuleErrors = true;
    EXPECT_EQ(w.rules->GetPointsRateB(w.project.Get(), research.Get()), 0);
    EXPECT_TRUE(Logged("no development area item"));
}

TEST_F(DevelopmentRatesTest, CoverageIsFullWithoutItemsAndWithoutLevels)
{
    RulesWorld w;
    EXPECT_EQ(w.rules->GetCoverageScore(w.project.Get(), {}, 50), 100);
    // An item without a level leaves nothing to divide by, so it counts as full coverage, just
    // like an empty list.
    EXPECT_EQ(w.rules->GetCoverageScore(w.project.Get(), {RulesWorld::Item("x", u"research")}, 50), 100);
    w.project->categoryText = S("huge");
    // The huge size scales the need by 0.4: 100 / (0.4 * 5 * 5) = 10 per point of rating, and a
    // rating of 4 covers 40.
    EXPECT_DOUBLE_EQ(w.rules->GetCoverageScore(w.project.Get(), {RulesWorld::Item("x", u"research", 5)}, 4), 100.0 / (0.4 * 5 * 5) * 4);
    // The levels are summed as 32-bit integers with a check, so INT32_MAX + 1 throws instead of
    // wrapping to a negative sum.
    EXPECT_THROW(w.rules->GetCoverageScore(w.project.Get(),
                                           {RulesWorld::Item("x", u"research", INT32_MAX), RulesWorld::Item("y", u"research", 1)}, 1),
                 mrt::OverflowException::Throwable);
}

TEST_F(DevelopmentRatesTest, ItemCostsFollowTheAreaKindRatingSizeAndPlatforms)
{
    RulesWorld w;
    w.rules->Balance->UnitAmount = 1000;
    w.rules->Balance->SpecialAreaCostA = 300;
    w.rules->Balance->SpecialAreaCostB = 700;
    auto plain = w.AddArea("graphics", 1, 1, 0);
    auto rated = w.AddArea("sound", 1, 1, 40);
    w.AddArea("engine", 1, 1, 0, "fixed_a");
    w.AddArea("story", 1, 1, 0, "fixed_b");
    w.AddPlatforms(2);
    const double factors = 2.0 * 1.45; // size 2, one extra platform
    // A rating of 0 does not make the area free: it costs the whole unit, 1000 * 2.9 = 2900. The
    // rated area below costs 3 percent of the unit per point, 1200 * 2.9 = 3480.
    EXPECT_DOUBLE_EQ(w.rules->GetItemCost(w.project.Get(), RulesWorld::Item("graphics", u"area").Get()), 1000 * factors);
    EXPECT_DOUBLE_EQ(w.rules->GetItemCost(w.project.Get(), RulesWorld::Item("sound", u"area").Get()), 1000.0 * 3 / 100 * 40 * factors);
    // The two fixed kinds take their own amounts from the balance instead of the unit, but size
    // and platforms still multiply them: 870 here and 2030 for the other.
    EXPECT_DOUBLE_EQ(w.rules->GetItemCost(w.project.Get(), RulesWorld::Item("engine", u"area").Get()), 300 * factors);
    EXPECT_DOUBLE_EQ(w.rules->GetItemCost(w.project.Get(), RulesWorld::Item("story", u"area").Get()), 700 * factors);
    EXPECT_EQ(w.rules->GetItemCost(w.project.Get(), RulesWorld::Item("graphics", u"other").Get()), 0);

    auto bought = RulesWorld::Item("r1", u"research", 2);
    // The item is listed in the model's data before its cost is asked; its base price then gets
    // the same size and platform factors as an area.
    w.model.data->researchItems->Add(bought);
    EXPECT_DOUBLE_EQ(w.rules->GetItemCost(w.project.Get(), bought.Get()), bought->get_BasePrice() * factors);
    (void)plain;
    (void)rated;
}

TEST_F(DevelopmentRatesTest, DevelopmentWeeksDoneScaleTheProgressByTheProjectsSize)
{
    RulesWorld w;
    w.director->progress = 0.5;
    w.rules->Balance->UnitAmount = 1000;
    w.AddPlatforms(1);
    // The whole project is 2 * 9000 = 18000 of work with a single platform. Half of it is 9000,
    // and at 4000 a week that makes 2.25 weeks.
    EXPECT_DOUBLE_EQ(w.rules->GetDevelopmentWeeksDone(w.project.Get()), 0.5 * 2 * (1000 * 9) * 1 / 4000);
}

}  // namespace DevelopmentRatesTestsFile

namespace DevelopmentRatesTestsFile
{

// The research base a project is confirmed with: by size and audience, and a
// share for each research item it carries; the third rate then yields points
// at the balance's rate for every size.
TEST_F(DevelopmentRatesTest, TheResearchBaseFollowsTheBalanceBySizeAudienceAndFeatures)
{
    RulesWorld w;
    Game::DevelopmentSettings& b = *w.rules->Balance;
    b.ResearchBaseSize1 = 2;
    b.ResearchBaseSize2 = 3;
    b.ResearchBaseSize3 = 4;
    b.ResearchBaseSize4 = 6;
    b.ResearchAudienceYoung = 0.5;
    b.ResearchAudienceMature = 1.5;
    b.ResearchPerFeature = 0.25;
    struct Case
    {
        const char* size;
        const char* audience;
        double base;
    };
    // The base is the size's value times the audience's: medium and young give 3 * 0.5 = 1.5,
    // large and mature 4 * 1.5 = 6. "everyone" and a missing audience leave it unchanged, and an
    // unknown size uses the first value.
    const Case cases[] = {{"casual", "everyone", 2}, {"medium", "young", 1.5}, {"large", "mature", 6}, {"huge", "everyone", 6}, {"other", nullptr, 2}};
    auto area = w.AddArea("graphics", 1, 1, 0);
    auto item = RulesWorld::Item("graphics", u"area");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.size);
        w.project->categoryText = S(c.size);
        w.project->audienceText = c.audience ? S(c.audience) : nullptr;
        const double base = w.rules->GetResearchBase(w.project.Get());
        EXPECT_DOUBLE_EQ(base, c.base);
        // GetPointsRateC reads the base from the project's details, so it has to be stored there
        // first. RateCFactor is left as built and has no term in the expected value, so a fresh
        // one must be 1.
        w.project->details->RateCBase = base;
        w.company->random = mrt::New<Game::MersenneTwister>(int32_t{7});
        const double draw = mrt::New<Game::MersenneTwister>(int32_t{7})->NextDouble();
        EXPECT_DOUBLE_EQ(w.rules->GetPointsRateC(w.project.Get(), item.Get()),
                         (base + base * draw * 0.1) * w.rules->GetSizeRateFactor(w.project.Get()));
    }
    w.project->categoryText = S("casual");
    w.project->audienceText = S("everyone");
    // A research item adds a flat 0.25 and not a quarter of the base: 2 + 0.25 + 0.25 = 2.5, where
    // a proportional share would give 3.
    w.project->features->Add(RulesWorld::Item("f1", u"research", 1));
    w.project->features->Add(RulesWorld::Item("f2", u"research", 1));
    w.project->features->Add(RulesWorld::Item("graphics", u"area"));
    EXPECT_DOUBLE_EQ(w.rules->GetResearchBase(w.project.Get()), 2.5) << "two research items, the area item counts nothing";
}

// A finished stage item earns credits when the area fits and got its weight,
// more with the area's specialist and for each research item of the area, and
// costs credits with weight on an area that does not fit; the project keeps
// within the balance's range, and the large sizes' cap moves with it.
TEST_F(DevelopmentRatesTest, StageCreditsRiseWithWellPlacedWorkAndLiftTheCapOfTheLargeSizes)
{
    RulesWorld w;
    Game::DevelopmentSettings& b = *w.rules->Balance;
    b.UnitAmount = 1000;
    b.CreditFittingStage = 1;
    b.CreditMisplacedStage = 0.5;
    b.CreditSpecialist = 0.5;
    b.CreditFeature = 0.25;
    // Zero keeps this setting out of the expected sums below.
    b.CreditBoost = 0;
    b.CreditMost = 7;
    auto fitting = w.AddArea("graphics", 1, 1, 50);
    auto poor = w.AddArea("sound", 1, 1, 50);
    // All six weights are 0.6, so the area is a poor fit whichever genre the project has.
    poor->genreWeights = mrt::New<Game::GenreWeightTable>(0.6, 0.6, 0.6, 0.6, 0.6, 0.6);
    w.project->categoryText = S("large");
    // A stage item as the director finishes it: its work is its weight
    // (the interview's rating) of a full stage.
    auto stage = [&](const char* id, double weight) {
        auto item = RulesWorld::Item(id, u"area");
        item->Assignee = S("step_task");
        // A full stage is 3 units times the size factor, 9000 for the large size, so a weight of
        // 0.6 is stored as 5400. The size text is read at each call, so stages made after the
        // switch to "huge" are scaled by 6.
        item->DurationOverride = weight * 3 * b.UnitAmount * w.rules->GetFactorForText(w.project->categoryText);
        return item;
    };
    const auto credits = [&] { return w.project->details->QualityCredits; };
    EXPECT_DOUBLE_EQ(w.rules->GetStageCredit(w.company.Get(), stage("graphics", 0.6).Get()), 1.0);
    EXPECT_DOUBLE_EQ(w.rules->GetStageCredit(w.company.Get(), stage("graphics", 0.2).Get()), 0.0) << "a fitting area left without weight";
    EXPECT_DOUBLE_EQ(w.rules->GetStageCredit(w.company.Get(), stage("sound", 0.6).Get()), -0.5) << "weight on an area that does not fit";
    EXPECT_DOUBLE_EQ(w.rules->GetStageCredit(w.company.Get(), RulesWorld::Item("graphics", u"research").Get()), 0.0);

    auto founder = (*w.company->staff)[0];
    founder->condition->SpecialtyId = S("graphics");
    w.project->details->AreaAssignments->Set(S("graphics"), founder->id);
    auto feature = RulesWorld::Item("sprites", u"research", 1);
    feature->Category = S("graphics");
    w.project->features->Add(feature);
    // The parts add up: 1 for the fitting stage, 0.5 for the specialist and 0.25 for the one
    // research item of this category.
    EXPECT_DOUBLE_EQ(w.rules->GetStageCredit(w.company.Get(), stage("graphics", 0.6).Get()), 1.75) << "specialist and a research item";

    // The range: no credits below none, none above the most.
    w.rules->AddStageCredit(w.company.Get(), stage("sound", 0.6).Get());
    // The misplaced stage is worth -0.5, but the sum is held at 0. Without that floor the two
    // stages below would reach 3.0 instead of 3.5.
    EXPECT_EQ(credits(), 0);
    const mrt::Ref<Game::ReviewCalculator> reviews = w.rules->Reviews.Lock();
    ASSERT_TRUE(reviews);
    EXPECT_DOUBLE_EQ(reviews->GetScoreCap(w.company.Get(), w.project.Get()), 7);
    w.rules->AddStageCredit(w.company.Get(), stage("graphics", 0.6).Get());
    w.rules->AddStageCredit(w.company.Get(), stage("graphics", 0.6).Get());
    EXPECT_DOUBLE_EQ(credits(), 3.5);
    EXPECT_DOUBLE_EQ(reviews->GetScoreCap(w.company.Get(), w.project.Get()), 10) << "three credits lift the third size's cap";
    w.project->categoryText = S("huge");
    // Without three matched specialists the fourth size stays below ten.
    EXPECT_DOUBLE_EQ(reviews->GetScoreCap(w.company.Get(), w.project.Get()), 10 - (1.5 + 0.6 * 3));
    // Six more stages at 1.75 would bring the sum to 14, and it is held at CreditMost, 7. Credits
    // beyond five do not make up for missing specialists, so the cap stays at 8.2.
    for (int i = 0; i < 6; ++i)
        w.rules->AddStageCredit(w.company.Get(), stage("graphics", 0.6).Get());
    EXPECT_DOUBLE_EQ(credits(), 7);
    EXPECT_DOUBLE_EQ(reviews->GetScoreCap(w.company.Get(), w.project.Get()), 10 - 0.6 * 3);
}

// The fourth size's cap: five credits and three fitting areas carried by
// their specialists reach ten; each missing credit or specialist costs.
TEST_F(DevelopmentRatesTest, TheFourthSizeReachesTenAtFiveCreditsWithThreeSpecialistsMatched)
{
    struct Case
    {
        double credits;
        int matched;
        double cap;
    };
    // The cap is 10, less 1 per credit short of five and 0.6 per specialist short of three. Two
    // credits with one match give 10 - 3 - 1.2 = 5.8, and seven credits with no match give 10 -
    // 1.8 = 8.2.
    for (const Case& c : {Case{5, 3, 10}, Case{4, 3, 9}, Case{5, 2, 9.4}, Case{7, 0, 8.2}, Case{2, 1, 5.8}})
    {
        SCOPED_TRACE(std::to_string(c.credits) + " credits, " + std::to_string(c.matched) + " matched");
        // A new world per case keeps areas, staff and assignments of the previous case from being
        // counted again.
        RulesWorld w;
        w.project->categoryText = S("huge");
        w.project->details->QualityCredits = c.credits;
        for (int i = 0; i < 3; ++i)
        {
            const std::string id = "area" + std::to_string(i);
            auto area = w.AddArea(id.c_str(), 1, 1, 50, "area");
            auto member = w.Hire(("member" + std::to_string(i)).c_str(), 0.8, 100.0);
            // Carried by its specialist, or by a member of another specialty.
            member->condition->SpecialtyId = S(i < c.matched ? id.c_str() : "elsewhere");
            w.project->details->AreaAssignments->Set(area->id, member->id);
        }
        const mrt::Ref<Game::ReviewCalculator> reviews = w.rules->Reviews.Lock();
        ASSERT_TRUE(reviews);
        EXPECT_NEAR(reviews->GetScoreCap(w.company.Get(), w.project.Get()), c.cap, 1e-12);
        // The flag needs two matches, one fewer than the full cap. It is read after GetScoreCap,
        // the one rule asked since the areas were assigned.
        EXPECT_EQ(w.project->details->SpecialistsMatched, c.matched >= 2);
    }
}

}  // namespace DevelopmentRatesTestsFile
