/*
 * Checks how well platforms suit a game's genres, audience and size. Weights from a platform's
 * tables are first turned into factors, then averaged over two genres or over several platforms.
 * Single conversions are tested first, and the combined results are then written out as sums of
 * those same factors. The combined calls take an explicit list, so their platforms need not be in
 * the catalogue.
 */
#include <gtest/gtest.h>

#include "game/rules/Tests/RulesTestSupport.h"
#include "game/rules/PlatformCatalog.h"

// This file's own names: its test program compiles as one unit.
namespace PlatformSuitabilityTestsFile
{

using FlowTest::RulesWorld;
using FlowTest::S;
using Game::PlatformCatalog;

namespace
{
    class PlatformSuitabilityTest : public EngineTest::EngineFixture
    {
    protected:
        // Only the first genre slot takes the given weight, so it shows up in tests that ask for
        // genre0. All three audiences get the same weight, which makes the audience asked for
        // irrelevant.
        static mrt::Ref<Game::Platform> WithWeights(double genreWeight, double audienceWeight)
        {
            auto p = mrt::New<Game::Platform>();
            p->GenreWeights = mrt::New<Game::GenreWeightTable>(genreWeight, 1, 1, 1, 1, 1);
            p->AudienceWeights = mrt::New<Game::AudienceWeights>(audienceWeight, audienceWeight, audienceWeight);
            return p;
        }
    };
}

TEST_F(PlatformSuitabilityTest, WeightsMapToFactorsAndBoosts)
{
    // The five known weights map to steps of 0.05 around 0.8, which is neutral. Other values are
    // not interpolated: 0.85 gives 1.0, not 1.025.
    const std::pair<double, double> factors[] = {{1.0, 1.1}, {0.9, 1.05}, {0.8, 1.0}, {0.7, 0.95}, {0.6, 0.9}, {0.85, 1.0}, {0, 1.0}};
    for (auto [w, f] : factors)
        EXPECT_EQ(PlatformCatalog::WeightToFactor(w), f) << w;
    // The boost grows with the weight: 0.65 gains 0.05, 0.7 and 0.75 gain 0.1, and 0.8 and 1.0
    // gain 0.2.
    const std::pair<double, double> boosts[] = {{0.7, 0.8}, {0.8, 1.0}, {0.65, 0.7}, {1.0, 1.2}, {0.75, 0.85}};
    for (auto [w, b] : boosts)
        EXPECT_DOUBLE_EQ(PlatformCatalog::BoostWeight(w), b) << w;
}

TEST_F(PlatformSuitabilityTest, GenreFactorsWeighThePrimaryGenreTwice)
{
    RulesWorld w;
    auto table = mrt::New<Game::GenreWeightTable>(1.0, 0.6, 0.8, 0.85, 0.7, 0.9);
    const auto& g = *w.model.genres;
    EXPECT_EQ(w.catalog->GetGenreFactor(table, g.genre0, nullptr), 1.1);
    EXPECT_EQ(w.catalog->GetGenreFactor(table, g.genre3, nullptr), 1.0) << "0.85 is none of the five weights";
    EXPECT_DOUBLE_EQ(w.catalog->GetGenreFactor(table, g.genre0, g.genre1), (0.9 + 2 * 1.1) / 3);
    EXPECT_EQ(w.catalog->GetGenreFactor(nullptr, g.genre0, g.genre1), 1.0);
    EXPECT_THROW(w.catalog->GetGenreFactor(table, nullptr, nullptr), mrt::ArgumentException::Throwable);
    EXPECT_THROW(w.catalog->GetGenreFactor(table, FlowTest::RulesWorld::Genre("unknown"), nullptr), mrt::ArgumentException::Throwable);
}

TEST_F(PlatformSuitabilityTest, AudienceFactorsAreRawOrBoosted)
{
    auto weights = mrt::New<Game::AudienceWeights>(0.6, 0.7, 0.8);
    EXPECT_EQ(PlatformCatalog::GetAudienceFactor(weights, S("young"), true), 0.6);
    EXPECT_DOUBLE_EQ(PlatformCatalog::GetAudienceFactor(weights, S("everyone"), false), 0.8);
    EXPECT_DOUBLE_EQ(PlatformCatalog::GetAudienceFactor(weights, S("mature"), false), 1.0);
    EXPECT_EQ(PlatformCatalog::GetAudienceFactor(nullptr, S("young"), true), 0.8);
    EXPECT_EQ(PlatformCatalog::GetAudienceFactor(weights, S(""), false), 1.0);
    EXPECT_THROW(PlatformCatalog::GetAudienceFactor(weights, S("elderly"), false), mrt::ArgumentException::Throwable);
}

// List order decides the influence: the first platform weighs most. With a decay of 0.6, two
// platforms weigh 0.6 and 0.4, and three weigh 0.6, 0.36 and 0.04, so the weights add up to 1 in
// each case.
TEST_F(PlatformSuitabilityTest, SeveralPlatformsWeighKThenKOfTheRestAndTheLastTakesWhatRemains)
{
    RulesWorld w;
    // Set explicitly so that the sums below do not depend on the default balancing.
    w.catalog->Balancing->PlatformWeightDecay = 0.6;
    auto platforms = mrt::New<PlatformCatalog::Platforms>();
    const auto& g = *w.model.genres;
    EXPECT_EQ(w.catalog->GetCombinedGenreFactor(platforms, g.genre0, nullptr), 0) << "no platform";
    platforms->Add(WithWeights(1.0, 1.0));
    EXPECT_DOUBLE_EQ(w.catalog->GetCombinedGenreFactor(platforms, g.genre0, nullptr), 1.1);
    platforms->Add(WithWeights(0.6, 0.6));
    EXPECT_DOUBLE_EQ(w.catalog->GetCombinedGenreFactor(platforms, g.genre0, nullptr), 0.6 * 1.1 + 0.4 * 0.9);
    EXPECT_DOUBLE_EQ(w.catalog->GetCombinedAudienceFactor(platforms, S("young"), true), 0.6 * 1.0 + 0.4 * 0.6);
    // The audience fit is the combined factor from raw weights: 0.6 * 1.0 + 0.4 * 0.6 = 0.84.
    EXPECT_DOUBLE_EQ(w.catalog->GetAudienceFit(platforms, S("young")), 0.6 * 1.0 + 0.4 * 0.6);
    platforms->Add(WithWeights(0.8, 0.8));
    // 0.66 + 0.324 + 0.04 = 1.024; the third platform's weight of 0.8 is the neutral factor 1.0.
    EXPECT_DOUBLE_EQ(w.catalog->GetCombinedGenreFactor(platforms, g.genre0, nullptr), 0.6 * 1.1 + 0.36 * 0.9 + (1 - 0.6 - 0.36) * 1.0);
    EXPECT_EQ(w.catalog->GetCombinedAudienceFactor(platforms, S(""), true), 1.0);
}

// The limit hangs on the platform's id, so changing the id on the same object lifts it. On a
// designated platform even the unlisted text "other" is refused.
TEST_F(PlatformSuitabilityTest, TheLargeSizesAreBarredFromTheDesignatedPlatforms)
{
    auto p = mrt::New<Game::Platform>();
    p->id = S("mobile_a");
    EXPECT_TRUE(PlatformCatalog::IsSizeAllowed(p.Get(), S("casual")));
    EXPECT_TRUE(PlatformCatalog::IsSizeAllowed(p.Get(), S("medium")));
    EXPECT_FALSE(PlatformCatalog::IsSizeAllowed(p.Get(), S("large")));
    EXPECT_FALSE(PlatformCatalog::IsSizeAllowed(p.Get(), S("other")));
    p->id = S("console");
    EXPECT_TRUE(PlatformCatalog::IsSizeAllowed(p.Get(), S("huge")));
}

}  // namespace PlatformSuitabilityTestsFile
