/*
 * Checks the adapters that hand the weekly rules to release and review code. The fixture wires a
 * WeeklyReleaseRules to one RulesWorld, so what the adapter returns can be compared with the
 * world's own rules, tables and balance. One test runs a whole ReviewCalculator on that adapter,
 * and another covers WeeklyStageShares, which it connects to the same weekly rules. Tests change
 * the world's project directly between calls, and the adapters read it afresh.
 */
#include <gtest/gtest.h>

#include "game/rules/ReleaseRules.h"
#include "game/rules/Tests/RulesTestSupport.h"
#include "game/foundation/ui/AudienceWeights.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/Topic.h"
#include "game/model/staff/Character.h"
#include "game/rules/ReviewCalculator.h"
#include "game/services/ServiceDefaults.h"

// This file's own names: its test program compiles as one unit.
namespace ReleaseRulesTestsFile
{

using FlowTest::S;

namespace
{
    class ReleaseRulesTest : public EngineTest::EngineFixture
    {
    protected:
        // The adapter is given the world's own objects, not new ones, so a change a test makes in
        // the world is seen through the adapter. The world must exist before the wiring starts.
        void SetUp() override
        {
            EngineFixture::SetUp();
            world = std::make_unique<FlowTest::RulesWorld>();
            adapter = mrt::New<Game::WeeklyReleaseRules>();
            adapter->Weekly = world->rules;
            adapter->Platforms = world->catalog;
            adapter->ItemCatalog = world->rules->ItemCatalog;
            adapter->Genres = world->model.genres;
            adapter->Balance = world->rules->Balance;
        }
        // Runs in the reverse order of SetUp: the adapter lets go of the world's objects first,
        // then the world goes, and the engine fixture is taken down last.
        void TearDown() override
        {
            adapter = nullptr;
            world.reset();
            EngineFixture::TearDown();
        }
        std::unique_ptr<FlowTest::RulesWorld> world;
        mrt::Ref<Game::WeeklyReleaseRules> adapter;
    };
}

// The numbers start at 1 because 0 is the answer for a text that is no known size, and for null.
TEST_F(ReleaseRulesTest, SizesAreNumberedSmallestFirst)
{
    const std::pair<const char16_t*, int> cases[] = {{Game::WeeklyProcessor::kSize1, 1}, {Game::WeeklyProcessor::kSize2, 2},
                                                     {Game::WeeklyProcessor::kSize3, 3}, {Game::WeeklyProcessor::kSize4, 4},
                                                     {u"tiny", 0}};
    for (const auto& [text, number] : cases)
        EXPECT_EQ(adapter->GetSizeNumber(mrt::String::New(text)), number);
    EXPECT_EQ(adapter->GetSizeNumber(nullptr), 0);
}

// Both values come from the project's topic. The flag decides whether the second genre counts; if
// it does, the primary genre weighs double: (2 * 1.0 + 0.6) / 3 is about 0.867. Without the flag
// the primary weight stands alone.
TEST_F(ReleaseRulesTest, TopicFitsAndAudienceWeightsComeFromTheTopicsTables)
{
    auto& project = *world->project;
    EXPECT_DOUBLE_EQ(adapter->GetTopicGenreFit(&project, true), 1.0);
    project.secondGenre = world->model.genres->genre4;
    EXPECT_DOUBLE_EQ(adapter->GetTopicGenreFit(&project, true), (2 * 1.0 + 0.6) / 3);
    EXPECT_DOUBLE_EQ(adapter->GetTopicGenreFit(&project, false), 1.0);

    // No table, or no audience: 1.0; a text that is none of the three is refused.
    EXPECT_EQ(adapter->GetTopicAudienceWeight(&project), 1.0);
    project.topic->AudienceWeights = mrt::New<Game::AudienceWeights>(0.5, 0.7, 0.9);
    project.audienceText = mrt::String::New(Game::PlatformCatalog::kAudience2);
    // kAudience2 selects the third weight of the table.
    EXPECT_EQ(adapter->GetTopicAudienceWeight(&project), 0.9);
    project.audienceText = mrt::String::Empty();
    EXPECT_EQ(adapter->GetTopicAudienceWeight(&project), 1.0);
    project.audienceText = S("aliens");
    EXPECT_THROW(adapter->GetTopicAudienceWeight(&project), mrt::Thrown<mrt::ArgumentException>);
}

TEST_F(ReleaseRulesTest, TheSpecialtyAndTheUnitAmountAreTheStaffsAndTheSettings)
{
    auto member = mrt::New<Game::Character>();
    member->condition->SpecialtyId = S("graphics");
    EXPECT_EQ(adapter->GetSpecialtyId(member.Get())->ToUtf8(), "graphics");
    EXPECT_EQ(adapter->GetUnitAmount(), world->rules->Balance->UnitAmount);
}

// The review on the game's own rules: replayable, and in range.
TEST_F(ReleaseRulesTest, AReviewOnTheGamesRulesReplaysFromTheSameDraws)
{
    auto review = [this](int32_t seed) {
        // A new generator alone is not enough: the draw count, the review value and the counter
        // also live on the company and would carry over into the second run.
        world->company->random = mrt::New<Game::MersenneTwister>(seed);
        world->company->randomDraws = 0;
        world->company->reviewValueA = 0;
        world->company->reviewCounter = 0;
        auto platform = mrt::New<Game::Platform>();
        platform->id = S("pc");
        platform->Generation = 2;
        world->project->platforms->Clear();
        world->project->platforms->Add(platform);
        world->project->techPoints = 30;
        world->project->designPoints = 25;
        world->project->bugs = 3;
        // Fresh details and an emptied review list keep the first run's results out of the second.
        world->project->details = mrt::New<Game::GameProjectDetails>();
        world->project->reviews->Clear();
        auto calc = mrt::New<Game::ReviewCalculator>();
        calc->weeklyProcessor = adapter;
        calc->notificationBuilder = mrt::New<Game::DefaultReviewMail>();
        calc->gameDirector = world->director;
        calc->genres = world->model.genres;
        const auto reviews = calc->CalculateScore(world->company.Get());
        // Collects the overall score and each review's score and text, so a difference in wording
        // fails the comparison as well as one in numbers.
        std::string out = std::to_string(world->project->score);
        for (const auto& r : *reviews)
        {
            EXPECT_GE(r->score, 1);
            EXPECT_LE(r->score, 10);
            out += "|" + std::to_string(r->score) + r->text->ToUtf8();
        }
        EXPECT_GE(world->project->score, 1);
        EXPECT_LE(world->project->score, 10);
        return out;
    };
    const std::string first = review(9);
    EXPECT_EQ(review(9), first);
}

// What a staff member's stage work earns: technology by the first points
// rate, design by the second, research by the third; nothing for a stage the
// rates cannot read.
TEST_F(ReleaseRulesTest, StageSharesAreThePointsRatesAndTheTeamGrowsWithTheSize)
{
    FlowTest::RulesWorld& w = *world;
    w.AddArea("graphics", 0.6, 0.4, 50);
    auto shares = mrt::New<Game::WeeklyStageShares>();
    shares->Weekly = w.rules;
    auto stage = FlowTest::RulesWorld::Item("graphics", u"area");
    Game::GameProject* project = w.project.Get();
    EXPECT_DOUBLE_EQ(shares->GetTechShare(project, stage.Get()), w.rules->GetPointsRateA(project, stage.Get()));
    EXPECT_DOUBLE_EQ(shares->GetDesignShare(project, stage.Get()), w.rules->GetPointsRateB(project, stage.Get()));
    EXPECT_GT(shares->GetTechShare(project, stage.Get()), shares->GetDesignShare(project, stage.Get()));

    // Three ways to be unreadable: an area that was never added, a known id under the wrong kind,
    // and no item at all.
    const mrt::Ref<Game::ResearchItem> unreadable[] = {FlowTest::RulesWorld::Item("no_such_area", u"area"),
                                                        FlowTest::RulesWorld::Item("graphics", u"research"), nullptr};
    for (const auto& other : unreadable)
    {
        EXPECT_EQ(shares->GetTechShare(project, other.Get()), 0);
        EXPECT_EQ(shares->GetResearchShare(project, other.Get()), 0);
    }
    // A missing project also earns nothing instead of failing.
    EXPECT_EQ(shares->GetDesignShare(nullptr, stage.Get()), 0);

    // Capacity does not rise evenly with the size, and an unknown text falls back to 1, as a
    // missing project does. It is never 0 here, so the fit value keeps a usable factor.
    const std::pair<const char16_t*, int32_t> capacities[] = {{Game::WeeklyProcessor::kSize1, 1}, {Game::WeeklyProcessor::kSize2, 3},
                                                              {Game::WeeklyProcessor::kSize3, 5}, {Game::WeeklyProcessor::kSize4, 6},
                                                              {u"tiny", 1}};
    for (const auto& [size, capacity] : capacities)
    {
        project->categoryText = mrt::String::New(size);
        EXPECT_EQ(shares->GetTeamCapacity(project), capacity);
        EXPECT_DOUBLE_EQ(shares->GetSizeFactor(project), w.rules->GetFactorForText(project->categoryText));
    }
    EXPECT_EQ(shares->GetTeamCapacity(nullptr), 1);

    // The fit: the member's workload x capacity / 3, none without a workload.
    auto member = mrt::New<Game::Character>();
    member->condition = mrt::New<Game::CharacterCondition>();
    // A new condition has no workload, and the result is then empty, which callers must tell apart
    // from 0.
    EXPECT_FALSE(shares->GetFitValue(member.Get(), project).HasValue());
    member->condition->workload = 120.0;
    // The loop above left the size at "tiny", with capacity 1, which would give 120 * 1 / 3 = 40.
    // The second size has capacity 3, so the workload comes back unchanged.
    project->categoryText = mrt::String::New(Game::WeeklyProcessor::kSize2);
    EXPECT_DOUBLE_EQ(shares->GetFitValue(member.Get(), project).Value(), 120.0);
}

}  // namespace ReleaseRulesTestsFile
