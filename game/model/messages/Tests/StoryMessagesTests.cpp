#include <gtest/gtest.h>

#include <string>

#include "game/foundation/core/Tests/GameTestSupport.h"
#include "game/model/company/Company.h"
#include "game/model/company/GameProject.h"
#include "game/model/messages/StoryMessages.h"

// This file's own names: its test program compiles as one unit.
namespace StoryMessagesTestsFile
{

using Game::StoryMessages;

namespace
{
    class StoryMessagesTest : public EngineTest::EngineFixture
    {
    };

    std::u16string Word(const char16_t* key) { return key; }
}

TEST_F(StoryMessagesTest, ScoreWordsAndSummaryKeysByTheirThresholds)
{
    EXPECT_EQ(Word(StoryMessages::GetSequelScoreWordKey(9)), StoryMessages::kScoreWords[1]);
    EXPECT_EQ(Word(StoryMessages::GetSequelScoreWordKey(9.01)), StoryMessages::kScoreWords[0]);
    EXPECT_EQ(Word(StoryMessages::GetSequelScoreWordKey(3)), StoryMessages::kScoreWords[4]);
    EXPECT_EQ(Word(StoryMessages::GetSalesScoreWordKey(8)), StoryMessages::kScoreWords[5]);
    EXPECT_EQ(Word(StoryMessages::GetSalesScoreWordKey(8.5)), StoryMessages::kScoreWords[0]);
    EXPECT_EQ(Word(StoryMessages::GetSalesScoreWordKey(6)), StoryMessages::kScoreWords[2]);

    const std::pair<double, int32_t> summary[] = {{0, 0}, {3, 0}, {3.01, 1}, {5.6, 1}, {5.61, 2}, {10, 2}};
    for (auto [score, index] : summary)
        EXPECT_EQ(StoryMessages::GetReviewSummaryIndex(score), index) << score;

    auto company = mrt::New<Game::Company>();
    company->name = mrt::Str("Acme");
    auto game = mrt::New<Game::GameProject>();
    game->name = mrt::Str("Rocket");
    game->score = 5.61;
    EXPECT_EQ(StoryMessages::GetReviewSummaryText(*company, *game)->ToUtf8(), "review_summaryreview_summary_high");
}

TEST_F(StoryMessagesTest, MonthsSinceReleaseRoundHalfToEven)
{
    EXPECT_DOUBLE_EQ(StoryMessages::GetMonthsSinceRelease(110, 100), 2.5);
    EXPECT_DOUBLE_EQ(StoryMessages::GetMonthsSinceRelease(109, 100), 2.2) << "2.25 goes to the even neighbour";
    EXPECT_DOUBLE_EQ(StoryMessages::GetMonthsSinceRelease(100.4, 100), 0.1);
}

}  // namespace StoryMessagesTestsFile
