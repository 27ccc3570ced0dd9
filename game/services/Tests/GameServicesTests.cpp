/*
 * Checks the counted random generator and the services that an AppRoot starts with. The first test
 * compares a seeded generator with a plain MersenneTwister, then rebuilds its state from the seed
 * and the number of draws. The second calls the default services through the current root and then
 * exchanges that root. The root is shared by the whole process, so the fixture clears it after
 * each test.
 */
#include <gtest/gtest.h>

#include "game/foundation/core/Tests/GameTestSupport.h"
#include "game/model/data/MersenneTwister.h"
#include "game/model/data/EngineRandom.h"
#include "game/model/root/AchievementService.h"
#include "game/model/root/AnalyticsService.h"
#include "game/flow/AppRoot.h"
#include "game/model/root/PlatformAccount.h"
#include "game/model/root/PriceFactors.h"
#include "game/model/staff/StaffViews.h"
#include "game/services/ServiceDefaults.h"

// This file's own names: its test program compiles as one unit.
namespace GameServicesTestsFile
{

using Game::EngineRandom;

namespace
{
    class GameServicesTest : public EngineTest::EngineFixture
    {
    protected:
        void TearDown() override
        {
            // Comes before the base tear-down, so the root is let go while the base fixture's
            // set-up still stands.
            Game::AppRoot::Set(nullptr);
            EngineFixture::TearDown();
        }
    };
}

TEST_F(GameServicesTest, ASeededRunDrawsFromItsOwnCountedGenerator)
{
    auto r = mrt::New<EngineRandom>();
    EXPECT_FALSE(r->IsSeeded());
    const float engine = r->get_value();
    EXPECT_GE(engine, 0.0f);
    EXPECT_LE(engine, 1.0f);
    EXPECT_EQ(r->draws, 0) << "the engine's draws are not counted";

    r->Seed(42);
    auto twin = mrt::New<Game::MersenneTwister>(uint64_t{42});
    EXPECT_EQ(r->NextDouble(), twin->NextDouble());
    for (int i = 0; i < 200; ++i)
    {
        const int32_t n = r->Range(3, 8);
        EXPECT_GE(n, 3);
        EXPECT_LT(n, 8);
        // The first bound is included and the second is not, in either direction: Range(3, 8)
        // gives 3 to 7, and Range(8, 3) gives 4 to 8.
        const int32_t down = r->Range(8, 3);
        EXPECT_GT(down, 3);
        EXPECT_LE(down, 8);
        const float f = r->Range(-1.0f, 1.0f);
        EXPECT_GE(f, -1.0f);
        EXPECT_LE(f, 1.0f);
    }
    EXPECT_EQ(r->Range(5, 5), 5);
    // One NextDouble and three ranges in each of 200 rounds make 1 + 600 = 601 draws. Range(5, 5)
    // has a single possible answer and uses no draw.
    EXPECT_EQ(r->draws, 601);

    // A restore replays the saved draws: the next value is the same.
    auto resumed = mrt::New<EngineRandom>();
    // The seed and the count are the whole state to save: 601 draws from seed 42 lead to the same
    // place in the sequence.
    resumed->Restore(42, r->draws);
    EXPECT_EQ(resumed->draws, r->draws);
    EXPECT_EQ(resumed->NextDouble(), r->NextDouble());
    r->Unseed();
    EXPECT_FALSE(r->IsSeeded());
}

TEST_F(GameServicesTest, TheRootStartsWithDefaultsThatDoNothingObservable)
{
    const mrt::Ref<Game::AppRoot>& root = Game::AppRoot::Get();
    EXPECT_FALSE(root->achievements->Report(mrt::Str("any")));
    EXPECT_FALSE(root->platformAccount->GetPlayerAlias());
    EXPECT_FALSE(root->viewRegistry->FindOrCreateView(nullptr, false));
    root->analytics->Send(mrt::Str("started"), nullptr);
    // The default analytics keeps what it is sent, so the cast gives the test a list to read.
    auto recording = mrt::Cast<Game::RecordingAnalytics>(root->analytics);
    ASSERT_TRUE(recording);
    ASSERT_EQ(recording->sent.size(), 1u);
    EXPECT_EQ(recording->sent[0]->ToUtf8(), "started");
    EXPECT_EQ(root->weeklyProcessor->GetFactorForText(nullptr), 1.0);
    EXPECT_TRUE(root->logger->DebugEnabled);

    auto other = mrt::New<Game::AppRoot>();
    Game::AppRoot::Set(other);
    EXPECT_EQ(Game::AppRoot::Get().Get(), other.Get());
    // The local variable still holds the other root, so its address cannot be reused and the
    // comparison below is meaningful.
    Game::AppRoot::Set(nullptr);
    EXPECT_NE(Game::AppRoot::Get().Get(), other.Get());
}

}  // namespace GameServicesTestsFile
