/*
 * Sends a progress record and a game's details through the JSON serializer and back, and compares
 * the copies with what was put in. Besides the values that were set, it looks at fields left
 * alone, which must return in their unset state. The same progress record is saved twice, with a
 * current trend and without one.
 */
#include <gtest/gtest.h>

#include "Platform/JsonSerializer/JsonSerializer.h"
#include "game/foundation/core/Tests/GameTestSupport.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/company/GameProject.h"
#include "game/model/company/TrendState.h"

namespace
{
    class TrendStateTest : public EngineTest::EngineFixture
    {
    };
}

// The trend and the release's flags travel in the progress record, the
// review's facts in the game's details: both saved whole.
TEST_F(TrendStateTest, TheTrendAndTheReviewFactsSurviveASave)
{
    auto progress = mrt::New<Game::CompanyProgress>();
    progress->trendState = mrt::New<Game::TrendState>();
    progress->trendState->NextChangeMs = 123456.5;
    progress->trendState->Current = mrt::New<Game::MarketTrendRecord>();
    progress->trendState->Current->Kind = mrt::Str("target_group");
    progress->trendState->Current->TargetGroup = mrt::Str("young");
    progress->trendState->Current->Strength = 1.0;
    // Two flags are set and NamedGameFlagA is left off, so a save that mixes up the two named
    // flags shows below.
    progress->ReleaseNoticesOff = true;
    progress->NamedGameFlagB = true;

    jsonser::JsonSerializer s;
    auto back = mrt::Cast<Game::CompanyProgress>(s.Deserialize(s.Serialize(progress), mrt::TypeOf<Game::CompanyProgress>::Get()));
    // Stops the test if a level of the nested record was lost, since the checks below read through
    // all of them.
    ASSERT_TRUE(back && back->trendState && back->trendState->Current);
    EXPECT_EQ(back->trendState->NextChangeMs, 123456.5);
    EXPECT_EQ(back->trendState->Current->Kind->ToUtf8(), "target_group");
    EXPECT_EQ(back->trendState->Current->TargetGroup->ToUtf8(), "young");
    // The genre was not set for this trend and must come back as null.
    EXPECT_FALSE(back->trendState->Current->GenreId);
    EXPECT_TRUE(back->ReleaseNoticesOff);
    EXPECT_FALSE(back->NamedGameFlagA);
    EXPECT_TRUE(back->NamedGameFlagB);

    // Between trends the state has none, and a new record has no state at all.
    progress->trendState->Current = nullptr;
    // The state object itself must survive without a trend: it is read through on the next line,
    // and it also holds the time of the next change.
    back = mrt::Cast<Game::CompanyProgress>(s.Deserialize(s.Serialize(progress), mrt::TypeOf<Game::CompanyProgress>::Get()));
    EXPECT_FALSE(back->trendState->Current);
    EXPECT_FALSE(mrt::New<Game::CompanyProgress>()->trendState);

    auto details = mrt::New<Game::GameProjectDetails>();
    details->TopHit = true;
    details->ScoreBeforeRaise = 4.5;
    details->TrendFactor = 1.2;
    details->EventAmount = 3.0;
    // New details already own an empty list, so an id can be added without making one first.
    details->TopGameStaffIds->Add(mrt::Str("m1"));
    auto d = mrt::Cast<Game::GameProjectDetails>(s.Deserialize(s.Serialize(details), mrt::TypeOf<Game::GameProjectDetails>::Get()));
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->TopHit);
    EXPECT_FALSE(d->BenchmarkReset);
    EXPECT_EQ(d->ScoreBeforeRaise, 4.5);
    // 1.2 has no exact binary form, so equality holds only if the written text keeps enough digits
    // to restore the same double.
    EXPECT_EQ(d->TrendFactor, 1.2);
    // The amount must be present before its value is read, so this check ends the test if it is
    // missing.
    ASSERT_TRUE(d->EventAmount.HasValue());
    EXPECT_EQ(d->EventAmount.Value(), 3.0);
    ASSERT_EQ(d->TopGameStaffIds->Count(), 1);
    EXPECT_EQ((*d->TopGameStaffIds)[0]->ToUtf8(), "m1");
    // New details have no amount at all, which keeps "no event" distinct from an amount of 0.
    EXPECT_FALSE(mrt::New<Game::GameProjectDetails>()->EventAmount.HasValue());
}
