/*
 * Checks how experience points turn into levels, thresholds, progress within a level and bonus
 * factors, and how experience is looked up for research and for items by key. Every test gets its
 * own level table and registry from the fixture, so a test may replace them freely. The fixture
 * also diverts the logger into a list of error texts, which the lookup test reads to tell a
 * reported failure from a silent one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/foundation/core/Tests/GameTestSupport.h"
#include "game/model/data/ExperienceLevels.h"
#include "game/model/data/GameDataRegistry.h"
#include "managed/common-framework/Core/Logger.h"

// This file's own names: its test program compiles as one unit.
namespace ExperienceLevelsTestsFile
{

using Game::ExperienceLevels;
using TallowinCommonCore::LogCategory;
using TallowinCommonCore::Logger;
using TallowinCommonCore::LogLevel;
using TallowinCommonCore::LogSink;

namespace
{
    class ExperienceLevelsTest : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            EngineFixture::SetUp();
            levels = mrt::New<ExperienceLevels>();
            levels->registry = mrt::New<Game::GameDataRegistry>();
            // The sink captures the fixture and writes to its error list, so it must not outlive
            // the test. Other log levels are dropped.
            Logger::Sink = LogSink::FromCallable([this](LogCategory, LogLevel l, mrt::Ref<mrt::String>, mrt::Ref<mrt::String> m) {
                if (l == LogLevel::Error)
                    errors.push_back(m ? m->ToUtf8() : "");
            });
        }
        void TearDown() override
        {
            // Detached before the base tears down, so that nothing logged from here on reaches a
            // fixture that is going away.
            Logger::Sink = nullptr;
            EngineFixture::TearDown();
        }
        mrt::Ref<ExperienceLevels> levels;
        std::vector<std::string> errors;
    };
}

TEST_F(ExperienceLevelsTest, LevelsBeginAtTheirThresholds)
{
    struct Case
    {
        mrt::Nullable<double> experience;
        double level;
    };
    // No value, zero and negative experience all give level 1. A threshold belongs to the level it
    // opens: 349.999 is still level 1, 350 is level 2. Beyond 100000 the level stays at 15.
    const Case cases[] = {{{}, 1}, {0.0, 1}, {-5.0, 1}, {349.999, 1}, {350.0, 2}, {899.0, 2}, {900.0, 3},
                          {59999.0, 13}, {60000.0, 14}, {100000.0, 15}, {1e9, 15}};
    for (const Case& c : cases)
        EXPECT_EQ(levels->GetLevel(c.experience), c.level) << (c.experience.HasValue() ? c.experience.Value() : -1);

    // Levels outside the table are clamped: 0 answers like level 1, and 99 like level 15.
    EXPECT_EQ(levels->GetLevelThreshold(0), 0);
    EXPECT_EQ(levels->GetLevelThreshold(1), 0);
    EXPECT_EQ(levels->GetLevelThreshold(2), 350);
    EXPECT_EQ(levels->GetLevelThreshold(14), 60000);
    EXPECT_EQ(levels->GetLevelThreshold(15), 100000);
    EXPECT_EQ(levels->GetLevelThreshold(99), 100000);
}

TEST_F(ExperienceLevelsTest, LevelIsThatOfTheLastThresholdReachedInTheTablesOrder)
{
    struct Case
    {
        double experience;
        double level;
    };
    // Not-a-number compares false with every threshold, so none counts as reached and the lowest
    // level results.
    EXPECT_EQ(levels->GetLevel(std::nan("")), 1);
    // A table out of order, as a data file may hold it.
    levels->thresholds = mrt::New<mrt::List<double>>();
    for (double t : {100.0, 50.0, 400.0, 200.0})
        levels->thresholds->Add(t);
    // The level is the index of the last reached threshold plus 2. For 250 the reached ones are
    // 100, 50 and 200, the last at index 3, hence level 5; merely counting them would give 4.
    // Likewise 50 reaches only index 1 and is level 3.
    const Case cases[] = {{10.0, 1}, {50.0, 3}, {60.0, 3}, {150.0, 3}, {250.0, 5}, {500.0, 5}};
    for (const Case& c : cases)
        EXPECT_EQ(levels->GetLevel(c.experience), c.level) << c.experience;
}

TEST_F(ExperienceLevelsTest, AFractionBelowLevelFiveScalesTheNextLevelsOwnThreshold)
{
    EXPECT_EQ(levels->GetThresholdAt(3.0), 900);
    // Adds half of level 3's threshold to that of level 2: 350 + 0.5 * 900 = 800. This is not the
    // midpoint between the two, which would be 625.
    EXPECT_EQ(levels->GetThresholdAt(2.5), 800);
    EXPECT_EQ(levels->GetThresholdAt(4.5), 2800);
    EXPECT_EQ(levels->GetThresholdAt(5.5), 2400) << "the fraction is ignored from level 5 on";
    EXPECT_EQ(levels->GetThresholdAt(6.5), 3400);
}

TEST_F(ExperienceLevelsTest, ProgressInsideALevelAndTheBonus)
{
    // Level 2 runs from 350 to 900, so 625 is 275 of 550 points in, or 50 percent. The fractional
    // level adds that to the level as 2.5.
    EXPECT_DOUBLE_EQ(levels->GetLevelProgress(625.0), 50);
    EXPECT_DOUBLE_EQ(levels->GetFractionalLevel(625.0), 2.5);
    EXPECT_EQ(levels->GetLevelProgress(0.0), 0);
    EXPECT_DOUBLE_EQ(levels->GetLevelProgress(349.0), 349.0 / 350.0 * 100.0);
    EXPECT_EQ(levels->GetLevelProgress(100000.0), 0) << "the highest level has no next threshold";
    EXPECT_EQ(levels->GetLevelProgress(5e6), 0);
    EXPECT_EQ(levels->GetNextThreshold(625.0), 900) << "level 3 begins at 900";

    EXPECT_EQ(levels->GetBonusFactor(100), 1.0);
    // Each level above the first adds 0.05: level 2 gives 1.05, and the top level 15 gives 1 + 14
    // * 0.05 = 1.7.
    EXPECT_DOUBLE_EQ(levels->GetBonusFactor(350), 1.05);
    EXPECT_DOUBLE_EQ(levels->GetBonusFactor(14000), 1.5);
    EXPECT_DOUBLE_EQ(levels->GetBonusFactor(1e7), 1.7);
}

TEST_F(ExperienceLevelsTest, FillSumsConsecutiveBandsAndEndsAboveTheLastThreshold)
{
    // Band 3 leads from level 2 to level 3, 350 to 900. With 2000 points bands 3 and 4 are full
    // and band 5, from 1600 to 2400, is half full: 100 + 100 + 50.
    EXPECT_DOUBLE_EQ(levels->GetFillAcrossLevels(3, 2000), 250);
    EXPECT_DOUBLE_EQ(levels->GetFillAcrossLevels(3, 700), 100.0 * (700 - 350) / 550) << "one band only";
    EXPECT_DOUBLE_EQ(levels->GetBandFill(3, 625), 50);
    EXPECT_EQ(levels->GetBandFill(1, -10), 0);

    // Above the last threshold every band past level 15 is empty; the sum is
    // the full bands from the start up to level 15.
    EXPECT_DOUBLE_EQ(levels->GetFillAcrossLevels(14, 200000), 200);
    // Bands 2 to 15 are fourteen full bands of 100 each.
    EXPECT_DOUBLE_EQ(levels->GetFillAcrossLevels(2, 1e9), 1400);
}

TEST_F(ExperienceLevelsTest, ResearchExperienceComesFromTheRegistryAndAMissingIdIsReported)
{
    auto item = mrt::New<Game::ResearchItem>();
    item->Id = mrt::Str("engine");
    item->ExperiencePoints = 950;
    levels->registry->researchItems->Add(item);

    // The company may be null here; the points come from the registry's item with that id.
    EXPECT_EQ(levels->GetResearchExperience(nullptr, mrt::Str("engine")), 950);
    EXPECT_EQ(levels->GetResearchLevel(nullptr, mrt::Str("engine")), 3);
    EXPECT_TRUE(errors.empty());

    // A missing id is first logged with its name and then thrown, so both traces are checked.
    EXPECT_THROW(levels->GetResearchLevel(nullptr, mrt::Str("ghost")), mrt::Thrown<mrt::Exception>);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("ghost"), std::string::npos);

    errors.clear();
    // The Try form turns the failure into 0, a value that GetLevel does not give in these tests,
    // since levels there start at 1.
    EXPECT_EQ(levels->TryGetResearchLevel(nullptr, mrt::Str("ghost")), 0);
    EXPECT_EQ(errors.size(), 2u) << "the lookup's error and the absorbed failure";

    EXPECT_THROW(levels->GetLevelByKey(mrt::Str("x")), mrt::Thrown<mrt::Exception>);
    // The lookup by key works only once this function is set; before that it throws. Level 4
    // begins at 1600.
    levels->itemExperienceByKey = [](const mrt::Ref<mrt::String>&) { return 1600.0; };
    EXPECT_EQ(levels->GetLevelByKey(mrt::Str("x")), 4);
}

}  // namespace ExperienceLevelsTestsFile
