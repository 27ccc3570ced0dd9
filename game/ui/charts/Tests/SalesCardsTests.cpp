#include <gtest/gtest.h>

#include <algorithm>

#include "game/ui/charts/SalesCards.h"
#include "game/ui/charts/Tests/ChartTestSupport.h"

namespace SalesCardsTestsFile
{
    using namespace ChartTest;

    class SalesCardsTest : public ChartFixture
    {
    protected:
        void SetUp() override
        {
            ChartFixture::SetUp();
            game = AddReleasedGame("game");
            answer = mrt::New<Game::SalesCardsAnswer>();
            answer->board = MakeBoard();
        }
        mrt::Ref<Game::SalesDisplayValues> Week(int weeks)
        {
            game->salesHistory = mrt::New<mrt::List<double>>();
            for (int i = 1; i <= weeks; ++i)
                game->salesHistory->Add(100.0 * i);
            game->weekRevenue = 100.0 * weeks;
            return Game::SalesDisplayValues::OfGame(*game);
        }
        // What waits for the board to show runs (the board's next frame).
        void ShowBoard() { answer->board->Update(); }
        mrt::Ref<Game::GameProject> game;
        mrt::Ref<Game::SalesCardsAnswer> answer;
    };

    // The last weeks the board gets are a copy of at most one more than its
    // window; a missing list stays missing.
    TEST_F(SalesCardsTest, TheBoardGetsACopyOfTheLastWeeks)
    {
        struct Case
        {
            int count;
            int kept;
        };
        for (const Case c : {Case{0, 0}, Case{1, 1}, Case{30, 30}, Case{45, 30}})
        {
            auto list = mrt::New<mrt::List<double>>();
            for (int i = 0; i < c.count; ++i)
                list->Add(i);
            const mrt::Ref<mrt::List<double>> last = Game::SalesCardsAnswer::LastWeeks(list);
            ASSERT_TRUE(last);
            EXPECT_NE(last.Get(), list.Get());
            ASSERT_EQ(last->Count(), c.kept) << c.count;
            if (c.kept > 0)
            {
                EXPECT_EQ((*last)[c.kept - 1], c.count - 1.0);
            }
        }
        EXPECT_FALSE(Game::SalesCardsAnswer::LastWeeks(nullptr));
    }

    // The first week makes a card of one column, a history of three one of
    // three; every later week adds a column up to the window of 29, and the
    // game's own history keeps every week.
    TEST_F(SalesCardsTest, WeeksGoOnTheBoardAndTheModelKeepsItsHistory)
    {
        // Before the board showed nothing goes on it; then it shows what
        // the company has (nothing on sale yet).
        answer->ShowValueEffect(Week(1));
        EXPECT_EQ(answer->board->GetActiveCount(), 0);
        ShowBoard();
        EXPECT_EQ(answer->board->GetActiveCount(), 0);

        answer->ShowValueEffect(Week(1));
        ASSERT_EQ(answer->board->GetActiveCount(), 1);
        EXPECT_EQ((*answer->board->active)[0]->markers->Count(), 1);
        answer->ShowEffectFor(game->id, false);
        EXPECT_EQ(answer->board->GetActiveCount(), 0);

        answer->ShowValueEffect(Week(3));
        ASSERT_EQ(answer->board->GetActiveCount(), 1);
        const mrt::Ref<Game::GameCard> card = (*answer->board->active)[0];
        EXPECT_EQ(card->markers->Count(), 3);
        for (int week = 4; week <= 35; ++week)
        {
            answer->ShowTextEffect(Week(week));
            ASSERT_EQ(game->salesHistory->Count(), week);
            ASSERT_EQ(card->markers->Count(), std::min(week, 29)) << week;
        }
    }

    // A game still selling when the board shows again (a load) comes back
    // with its whole window of weeks.
    TEST_F(SalesCardsTest, AGameStillSellingIsShownWithItsHistory)
    {
        Week(40);
        game->unitsSold = 10;
        game->unitsLimit = 100;
        answer->ShowTextEffect(Week(40));
        ShowBoard();
        ASSERT_EQ(answer->board->GetActiveCount(), 1);
        EXPECT_EQ((*answer->board->active)[0]->markers->Count(), 29);
        EXPECT_EQ(game->salesHistory->Count(), 40);
    }

    // A loaded game's card counts its computed week as its card did before
    // the save and as its detail view does: booked units and the pending
    // week's, at the game's price and before a contract's share.
    TEST_F(SalesCardsTest, ALoadedGamesCardCountsTheWeekItHadComputed)
    {
        const mrt::Ref<Game::GameProject> shared = AddReleasedGame("shared");
        shared->details->ProjectTermValue = 0.5;
        for (const mrt::Ref<Game::GameProject>& g : {game, shared})
        {
            g->salesHistory = mrt::New<mrt::List<double>>();
            for (int i = 1; i <= 40; ++i)
                g->salesHistory->Add(100.0 * i);
            g->salesScore = 1000;
            g->salesScoreUnit = 8;
            g->weekRevenue = 4000.0;
            g->unitsSold = 10;
            g->unitsLimit = 100;
        }
        // Heard before the board showed: the board shows the company, as after a load.
        answer->ShowTextEffect(Game::SalesDisplayValues::OfGame(*game));
        ShowBoard();
        ASSERT_EQ(answer->board->GetActiveCount(), 2);
        for (const mrt::Ref<Game::GameCard>& card : *answer->board->active)
        {
            const bool own = mrt::ToUtf8(card->gameId) == "game";
            EXPECT_EQ(card->total, own ? 1000 + 4000 / 8 : 1000 + 4000 / 0.5 / 8) << mrt::ToUtf8(card->gameId);
            EXPECT_EQ(card->total, (own ? game : shared)->GetSalesFigures().units) << mrt::ToUtf8(card->gameId);
        }
    }

    // An own platform's chart follows its support: a weekly update adds the
    // week (the support reached), a point the lab takes lowers what is left
    // of the week, the end of its sales takes the chart away while its card
    // stays on the board.
    TEST_F(SalesCardsTest, AnOwnPlatformsChartFollowsItsSupport)
    {
        const mrt::Ref<Game::Platform> platform = AddPlatform("console");
        platform->SalesHistoryB->Add(40);
        platform->SupportScore = 40.0;
        // Heard before the board showed: it waits for the board.
        answer->ShowOnStage(platform.Get());
        ShowBoard();
        answer->charts = UiObject("Controller")->AddComponent<Game::PlatformChartController>();
        answer->charts->board = answer->board;
        Frame();
        answer->board->AddSingle(mrt::Str("console"), mrt::Str("Console"), 1.0, {}, 1, 0, 50, {});
        const mrt::Ref<Game::PlatformChart> chart = answer->charts->FindChart(mrt::Str("console"));
        ASSERT_TRUE(chart);
        const auto height = [](const mrt::Ref<Game::PlatformChart::Bars>& bars, int i) { return (*bars)[i]->GetHeightScale(); };

        answer->ShowOnStage(platform.Get());
        ASSERT_EQ(chart->columns->Count(), 1);
        EXPECT_NE(mrt::ToUtf8(chart->statusText->get_Text()), "");
        platform->SupportScore = 39.0;
        answer->ShowOnStage(platform.Get());
        EXPECT_EQ(chart->columns->Count(), 1) << "a point taken is no new week";
        EXPECT_NEAR(height(chart->secondBars, 0), 39.0 / 99, 1e-6);

        platform->SalesHistoryB->Add(60);
        platform->SupportScore = 60.0;
        answer->ShowOnStage(platform.Get());
        GameFrames(40, 16);
        ASSERT_EQ(chart->columns->Count(), 2);
        EXPECT_NEAR(height(chart->firstBars, 0), 40.0 / 99, 1e-6);
        EXPECT_NEAR(height(chart->firstBars, 1), 60.0 / 99, 1e-6);
        EXPECT_NEAR(height(chart->secondBars, 1), 60.0 / 99, 1e-6);

        answer->HighlightOnStage(platform.Get());
        EXPECT_EQ(chart->columns->Count(), 0);
        EXPECT_EQ(answer->board->GetActiveCount(), 1);
    }
}
