#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/foundation/core/StaticHelpers.h"
#include "game/foundation/core/TextFormat.h"
#include "game/ui/charts/ChartTexts.h"
#include "game/ui/charts/Tests/ChartTestSupport.h"
#include "managed/common-framework/Core/Logger.h"

namespace SalesChartBoardTestsFile
{
    using namespace ChartTest;
    using Game::SalesChartBoard;
    using TallowinCommonCore::LogCategory;

    class SalesChartBoardTest : public ChartFixture
    {
    protected:
        void SetUp() override
        {
            ChartFixture::SetUp();
            // From here on every line is heard with its category.
            logged.clear();
            TallowinCommonCore::Logger::Sink = TallowinCommonCore::LogSink::FromCallable(
                [this](LogCategory category, TallowinCommonCore::LogLevel level, mrt::Ref<mrt::String>, mrt::Ref<mrt::String> message) {
                    logged.push_back({level, mrt::ToUtf8(message)});
                    categories.push_back(category);
                });
            AddReleasedGame("game");
            AddPlatform("console");
            board = MakeBoard();
        }
        static mrt::Ref<mrt::List<double>> Values(std::initializer_list<double> values)
        {
            const mrt::Ref<mrt::List<double>> list = mrt::New<mrt::List<double>>();
            for (const double v : values)
                list->Add(v);
            return list;
        }
        mrt::Ref<Game::GameCard> Card(const char* id) { return board->FindCard(mrt::Str(id)); }
        static std::string Text(const mrt::Ref<MTX_CanvasText>& text) { return text->get_Text() ? mrt::ToUtf8(text->get_Text()) : ""; }

        // The board's own lines (a program's first test also hears the engine's start).
        std::vector<std::pair<LogCategory, std::string>> BoardLines() const
        {
            std::vector<std::pair<LogCategory, std::string>> out;
            for (size_t i = 0; i < logged.size(); ++i)
                if (logged[i].text.rfind("SalesChartBoard", 0) == 0)
                    out.emplace_back(categories[i], logged[i].text);
            return out;
        }

        mrt::Ref<SalesChartBoard> board;
        std::vector<LogCategory> categories;
    };

    // From the 30th week on the oldest column and value go: the chart and the
    // caller's list hold 29 weeks after every call.
    TEST_F(SalesChartBoardTest, TheChartKeepsAWindowOfTwentyNineWeeks)
    {
        const mrt::Ref<mrt::List<double>> weeks = Values({10});
        board->AddSingle(mrt::Str("game"), mrt::Str("Game"), 10.0, {}, 3, 0, 1, {});
        const mrt::Ref<Game::GameCard> card = Card("game");
        ASSERT_TRUE(card);
        for (int week = 2; week <= 33; ++week)
        {
            weeks->Add(week * 10.0);
            board->AddWeek(mrt::Str("game"), week * 10.0, weeks, nullptr, 100, 1, 2, {});
            const int expected = std::min(week, 29);
            ASSERT_EQ(weeks->Count(), expected) << week;
            ASSERT_EQ(card->markers->Count(), expected) << week;
            ASSERT_EQ(card->firstBars->Count(), expected) << week;
        }
        // The oldest of the values left is week 5.
        EXPECT_EQ((*weeks)[0], 50.0);
    }

    TEST_F(SalesChartBoardTest, AWeekForAnIdWithoutACardDoesNothing)
    {
        const mrt::Ref<mrt::List<double>> weeks = Values({1, 2});
        board->AddWeek(mrt::Str("game"), 2.0, weeks, nullptr, 10, 1, 1, {});
        EXPECT_EQ(board->GetActiveCount(), 0);
        EXPECT_EQ(weeks->Count(), 2);
        EXPECT_TRUE(BoardLines().empty());
    }

    // An unknown entry is logged in the tables' category and gets no card,
    // so nothing of the call follows.
    TEST_F(SalesChartBoardTest, AnUnknownEntryLogsAndMakesNoCard)
    {
        board->AddSingle(mrt::Str("nothing"), mrt::Str("Nothing"), 5.0, 2.0, 1, 0, 1, {});
        board->AddSeries(mrt::Str("nothing"), mrt::Str("Nothing"), Values({1, 2}), Values({1, 1}), 1, 0, 1);
        EXPECT_EQ(board->GetActiveCount(), 0);
        EXPECT_EQ(board->pool->Count(), 0);
        const auto lines = BoardLines();
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0].first, LogCategory::Tables);
        EXPECT_NE(lines[0].second.find("nothing"), std::string::npos);
    }

    TEST_F(SalesChartBoardTest, TheKindAndTheBarColourFollowTheEntry)
    {
        AddReleasedGame("service", true);
        struct Case
        {
            const char* id;
            double divisor;
            int32_t kind;
            VE::Color colour;
        };
        for (const Case& c : {Case{"game", 1, 2, SalesChartBoard::kGreen}, Case{"service", 49.5, 1, SalesChartBoard::kGreen},
                              Case{"console", 50, 3, SalesChartBoard::kBlue}})
        {
            SCOPED_TRACE(c.id);
            board->AddSingle(mrt::Str(c.id), mrt::Str(c.id), 1.0, {}, 1, 0, c.divisor, {});
            const mrt::Ref<Game::GameCard> card = Card(c.id);
            ASSERT_TRUE(card);
            EXPECT_EQ(card->get_Kind(), c.kind);
            ASSERT_EQ(card->firstBars->Count(), 1);
            EXPECT_EQ((*card->firstBars)[0]->graphic->get_color(), c.colour);
        }
    }

    TEST_F(SalesChartBoardTest, APositionOfZeroOrLessShowsNoPositionText)
    {
        for (const double position : {0.0, -1.0, 4.0})
        {
            board->Clear();
            board->AddSingle(mrt::Str("game"), mrt::Str("Game"), {}, {}, position, 1500, 1, {});
            const std::string right = Text(mrt::Cast<MTX_CanvasText>(Card("game")->rightText));
            if (position > 0)
                EXPECT_EQ(right, mrt::ToUtf8(Game::StaticHelpers::LocaGet(mrt::Str(std::u16string_view(Game::ChartTexts::kPositionCaptionKey)))) + "4");
            else
                EXPECT_EQ(right, "") << position;
        }
    }

    // The bar and the total move on the game clock: a paused game holds them,
    // a doubled speed halves the time they take.
    TEST_F(SalesChartBoardTest, PausingFreezesTheAnimationsAndSpeedHurriesThem)
    {
        board->AddSingle(mrt::Str("game"), mrt::Str("Game"), 0.0, {}, 1, 0, 1, {});
        GameFrames(70, 16);
        const mrt::Ref<mrt::List<double>> weeks = Values({10, 20});
        board->AddWeek(mrt::Str("game"), 20.0, weeks, nullptr, 100, 1, 1, {});
        const mrt::Ref<Game::GameCard> card = Card("game");
        const mrt::Ref<Game::ChartBar> bar = (*card->firstBars)[1];
        GameFrames(25, 16);
        const double midway = bar->GetHeightScale();
        const double total = card->total;
        EXPECT_GT(midway, 0.2);
        EXPECT_LT(midway, 0.6);

        director().PauseGame(true);
        GameFrames(100, 16);
        EXPECT_EQ(bar->GetHeightScale(), midway);
        EXPECT_EQ(card->total, total);

        director().ResumeGame(true);
        director().set_GameSpeed(2.0);
        // 0.6 s of game time is left: 0.3 s of real time at twice the speed.
        GameFrames(21, 16);
        EXPECT_DOUBLE_EQ(bar->GetHeightScale(), 1.0);
        EXPECT_DOUBLE_EQ(card->total, 120.0);
    }

    // Three quarters into the week the first bar has a quarter of the
    // animation's time to grow.
    TEST_F(SalesChartBoardTest, AFirstWeekLateInTheWeekGrowsInTheTimeLeft)
    {
        // Three quarters of a game week gone; the next week stays ahead.
        director().ElapsedGameMs = 0.75 * Game::GameDirector::kWeekMs;
        company().week = 0.75;
        board->cardTweenDuration = 0.8f;
        board->AddSingle(mrt::Str("game"), mrt::Str("Game"), 40.0, {}, 1, 100, 2, {});
        const mrt::Ref<Game::ChartBar> bar = (*Card("game")->firstBars)[0];
        GameFrames(11, 16);
        EXPECT_LT(bar->GetHeightScale(), 1.0);
        EXPECT_GT(bar->GetHeightScale(), 0.7);
        GameFrames(3, 16);
        EXPECT_DOUBLE_EQ(bar->GetHeightScale(), 1.0);
        // The total takes the whole animation: 100 + 40 / 2.
        EXPECT_LT(Card("game")->total, 110.0);
        GameFrames(40, 16);
        EXPECT_DOUBLE_EQ(Card("game")->total, 120.0);
    }

    // Without this week's value the total aims at the given total.
    TEST_F(SalesChartBoardTest, AWeekWithoutItsValueAnimatesToTheGivenTotal)
    {
        board->AddSingle(mrt::Str("game"), mrt::Str("Game"), {}, {}, 1, 50, 1, {});
        board->AddWeek(mrt::Str("game"), {}, Values({3, 4}), nullptr, 80, 1, 1, {});
        GameFrames(80, 16);
        EXPECT_DOUBLE_EQ(Card("game")->total, 80.0);
    }

    // The texts are written only when they change: the text keeps its very
    // string while the figures stay.
    TEST_F(SalesChartBoardTest, TextsAreWrittenOnlyWhenTheyChange)
    {
        board->AddSingle(mrt::Str("game"), mrt::Str("Game"), {}, {}, 2, 500, 1, {});
        const mrt::Ref<Game::GameCard> card = Card("game");
        board->Tick(16);
        // Held, so that a new text cannot take the old one's place.
        const mrt::Ref<mrt::String> left = card->leftText->get_Text();
        const mrt::Ref<mrt::String> right = card->rightText->get_Text();
        board->Tick(16);
        board->Tick(16);
        EXPECT_EQ(card->leftText->get_Text().Get(), left.Get());
        EXPECT_EQ(card->rightText->get_Text().Get(), right.Get());
        card->total = 750;
        board->Tick(16);
        EXPECT_NE(card->leftText->get_Text().Get(), left.Get());
        EXPECT_EQ(card->rightText->get_Text().Get(), right.Get());
        EXPECT_NE(mrt::ToUtf8(card->leftText->get_Text()).find(mrt::ToUtf8(Game::TextFormat::ShortNumber(750))), std::string::npos);
    }

    // The board ticks with the game: its texts follow while the game runs
    // and stand while it is paused.
    TEST_F(SalesChartBoardTest, TheTextsFollowTheGameTicks)
    {
        board->AddSingle(mrt::Str("game"), mrt::Str("Game"), {}, {}, 2, 500, 1, {});
        const mrt::Ref<Game::GameCard> card = Card("game");
        // Past the total's animation, which would write it back.
        GameFrames(70, 16);
        const std::string before = Text(mrt::Cast<MTX_CanvasText>(card->leftText));
        director().PauseGame(true);
        card->total = 750;
        GameFrames(3, 16);
        EXPECT_EQ(Text(mrt::Cast<MTX_CanvasText>(card->leftText)), before);
        director().ResumeGame(true);
        GameFrames(2, 16);
        EXPECT_NE(Text(mrt::Cast<MTX_CanvasText>(card->leftText)).find(mrt::ToUtf8(Game::TextFormat::ShortNumber(750))), std::string::npos);
    }

    TEST_F(SalesChartBoardTest, ASeriesDrawsItsWeeksAtOnceAndASecondListInRed)
    {
        board->AddSeries(mrt::Str("game"), mrt::Str("Game"), Values({10, 40, 20}), Values({5, 0, 20}), 1, 0, 1);
        const mrt::Ref<Game::GameCard> card = Card("game");
        ASSERT_EQ(card->firstBars->Count(), 3);
        ASSERT_EQ(card->secondBars->Count(), 3);
        EXPECT_DOUBLE_EQ((*card->firstBars)[0]->GetHeightScale(), 0.25);
        EXPECT_DOUBLE_EQ((*card->firstBars)[1]->GetHeightScale(), 1.0);
        EXPECT_DOUBLE_EQ((*card->secondBars)[2]->GetHeightScale(), 0.5);
        EXPECT_EQ((*card->secondBars)[0]->graphic->get_color(), SalesChartBoard::kRed);
    }

    // Removed cards go back to the pool and come out again for the same kind.
    TEST_F(SalesChartBoardTest, RemovedCardsAreReused)
    {
        board->AddSingle(mrt::Str("game"), mrt::Str("Game"), 1.0, {}, 1, 0, 1, {});
        const mrt::Ref<Game::GameCard> first = Card("game");
        board->Remove(mrt::Str("game"), true);
        EXPECT_EQ(board->GetActiveCount(), 1);
        GameFrames(30, 16);
        EXPECT_EQ(board->GetActiveCount(), 0);
        EXPECT_FALSE(first->get_gameObject()->get_activeSelf());
        AddReleasedGame("second");
        board->AddSingle(mrt::Str("second"), mrt::Str("Second"), 1.0, {}, 1, 0, 1, {});
        EXPECT_EQ(Card("second").Get(), first.Get());
        EXPECT_EQ(first->markers->Count(), 1);
        board->Clear();
        EXPECT_EQ(board->GetActiveCount(), 0);
        EXPECT_EQ(board->pool->Count(), 1);
    }
}
