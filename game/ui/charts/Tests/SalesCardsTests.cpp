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
}
