/*
 * Tests the chart on a platform's card and the controller that feeds it: the scale of the bars,
 * the window of 29 weeks, the guide lines, and the momentum shown by the gauge. A record with the
 * platform's id carries the weeks; a test changes the record and then calls the controller, which
 * updates the chart and trims the record. The card must be on the board before the controller can
 * find its chart. Bars that grow need game frames to reach their height, while a chart built from
 * several weeks has its heights at once.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/ui/charts/Tests/ChartTestSupport.h"

namespace PlatformChartTestsFile
{
    using namespace ChartTest;
    using Game::PlatformChart;
    using Game::PlatformChartController;
    using Game::PlatformSalesRecord;

    // Each test gets one platform with its card already on the board, and the chart the controller
    // found on that card.
    class PlatformChartTest : public ChartFixture
    {
    protected:
        void SetUp() override
        {
            ChartFixture::SetUp();
            // Must be in the company before the card is added, because the id decides that the
            // card is a platform's, and only that template holds a chart.
            AddPlatform("console");
            board = MakeBoard();
            const mrt::Ref<VE::GameObject> go = UiObject("Controller");
            controller = go->AddComponent<PlatformChartController>();
            // Set before the frame, so the controller starts with its board.
            controller->board = board;
            Frame();
            // 50 is the board's divisor for platform entries.
            board->AddSingle(mrt::Str("console"), mrt::Str("Console"), 1.0, {}, 1, 0, 50, {});
            chart = controller->FindChart(mrt::Str("console"));
        }
        mrt::Ref<PlatformSalesRecord> Record(std::initializer_list<double> weekly, std::initializer_list<double> second = {})
        {
            const mrt::Ref<PlatformSalesRecord> r = mrt::New<PlatformSalesRecord>();
            r->id = mrt::Str("console");
            for (const double v : weekly)
                r->weeklyValues->Add(v);
            // Without second values the field stays as a new record has it, so a test can see that
            // Build fills it in.
            if (second.size() > 0)
            {
                r->secondValues = mrt::New<mrt::List<double>>();
                for (const double v : second)
                    r->secondValues->Add(v);
            }
            return r;
        }
        // The height of a guide line above the area's origin: 0 is the 66 line, 1 the 99 line.
        float Line(int i) { return (*chart->guideLines)[i]->get_anchoredPosition().y; }

        mrt::Ref<Game::SalesChartBoard> board;
        mrt::Ref<PlatformChartController> controller;
        mrt::Ref<PlatformChart> chart;
    };

    // The largest week, 50, is below the minimum scale of 99, so the bar ends at 50 / 99, about
    // 0.505, and not at full height. A single week is animated, hence the frames before the
    // heights are read.
    TEST_F(PlatformChartTest, OneWeekGrowsARedBarOnTheMinimumScale)
    {
        ASSERT_TRUE(chart);
        const mrt::Ref<PlatformSalesRecord> record = Record({50});
        controller->Build(record);
        ASSERT_EQ(chart->firstBars->Count(), 1);
        ASSERT_EQ(chart->secondBars->Count(), 1);
        EXPECT_EQ((*chart->firstBars)[0]->graphic->get_color(), PlatformChart::kFirstColour);
        EXPECT_EQ((*chart->secondBars)[0]->graphic->get_color(), PlatformChart::kSecondColour);
        GameFrames(40, 16);
        EXPECT_NEAR((*chart->firstBars)[0]->GetHeightScale(), 50.0 / 99.0, 1e-6);
        EXPECT_NEAR((*chart->firstBars)[0]->GetHeightScale(), 0.505, 0.001);
        // The week has no second value and counts as 0, yet it still gets its bar, so both bar
        // lists keep the same length.
        EXPECT_EQ((*chart->secondBars)[0]->GetHeightScale(), 0.0);
        // The chart area is 198 high.
        EXPECT_FLOAT_EQ(Line(0), 198.0f * 66 / 99);
        EXPECT_FLOAT_EQ(Line(1), 198.0f);
        ASSERT_TRUE(record->secondValues);
        // Build brings the second list to the length of the first.
        EXPECT_EQ(record->secondValues->Count(), 1);
    }

    TEST_F(PlatformChartTest, TheScaleIsTheLargerOfNinetyNineAndTheLargestWeek)
    {
        // 98 is just under 99, so the scale stays at 99 and the bar at 98 / 99 falls short of full
        // height.
        controller->Build(Record({98, 20}, {0, 10}));
        EXPECT_LT((*chart->firstBars)[0]->GetHeightScale(), 1.0);
        EXPECT_FLOAT_EQ(Line(1), 198.0f);
        // Empties the chart, so that index 0 below is the first bar of the new record.
        chart->Clear();
        controller->Build(Record({198, 99}, {0, 66}));
        EXPECT_FLOAT_EQ((*chart->firstBars)[0]->GetHeightScale(), 1.0f);
        EXPECT_FLOAT_EQ((*chart->firstBars)[1]->GetHeightScale(), 0.5f);
        EXPECT_FLOAT_EQ((*chart->secondBars)[1]->GetHeightScale(), 66.0f / 198.0f);
        // On a scale of 198 in an area 198 high, one unit of value is one unit of height, so the
        // lines lie at 66 and 99.
        EXPECT_FLOAT_EQ(Line(0), 66.0f);
        EXPECT_FLOAT_EQ(Line(1), 99.0f);
    }

    TEST_F(PlatformChartTest, TheThirtiethWeekDropsTheOldestFirst)
    {
        std::vector<double> weeks;
        // 29 weeks fill the window exactly, so the next one is the first to push a week out.
        for (int i = 1; i <= 29; ++i)
            weeks.push_back(i);
        const mrt::Ref<PlatformSalesRecord> record = Record({});
        record->secondValues = mrt::New<mrt::List<double>>();
        for (const double v : weeks)
        {
            record->weeklyValues->Add(v);
            record->secondValues->Add(v / 2);
        }
        controller->Build(record);
        ASSERT_EQ(chart->columns->Count(), 29);
        for (int week = 30; week <= 32; ++week)
        {
            // The caller appends the week and AddWeek trims. In week 30 the list grows to 30
            // values and loses the oldest, leaving 2 to 30, so the first value is 30 - 28 = 2.
            record->weeklyValues->Add(week);
            record->runningSecondValue = 7;
            controller->AddWeek(record);
            EXPECT_EQ(record->weeklyValues->Count(), 29);
            EXPECT_EQ(record->secondValues->Count(), 29);
            EXPECT_EQ(chart->columns->Count(), 29);
            EXPECT_EQ(chart->firstBars->Count(), 29);
            EXPECT_EQ(chart->secondBars->Count(), 29);
            EXPECT_EQ((*record->weeklyValues)[0], week - 28.0);
            // A new week starts its running second value afresh; the 7 set above must be gone.
            EXPECT_EQ(record->runningSecondValue, 0.0);
        }
        // A week already shown adds nothing.
        controller->AddWeek(record);
        // Nothing was appended, so the 29 columns already match the 29 weeks.
        EXPECT_EQ(chart->columns->Count(), 29);
    }

    // The week that pushes a peak out of the window still grows its bars on
    // the peak's scale; the guide lines then follow the weeks kept.
    TEST_F(PlatformChartTest, TheWeekThatDropsAPeakGrowsItsBarsOnThePeaksScale)
    {
        const mrt::Ref<PlatformSalesRecord> record = Record({});
        record->secondValues = mrt::New<mrt::List<double>>();
        for (int i = 0; i < 29; ++i)
        {
            // The peak of 198 is the oldest week, so it is the very one that the next week drops.
            record->weeklyValues->Add(i == 0 ? 198 : 66);
            record->secondValues->Add(0);
        }
        controller->Build(record);
        record->weeklyValues->Add(99);
        controller->AddWeek(record);
        GameFrames(60, 16);
        ASSERT_EQ(chart->firstBars->Count(), 29);
        // The peak's bar is gone, and index 0 is now a week of 66, still drawn on the old scale as
        // 66 / 198.
        EXPECT_NEAR((*chart->firstBars)[0]->GetHeightScale(), 66.0 / 198.0, 1e-6);
        // The new week grows to 99 / 198, half the height, although it is the largest week left.
        EXPECT_NEAR((*chart->firstBars)[28]->GetHeightScale(), 99.0 / 198.0, 1e-6);
        EXPECT_FLOAT_EQ(Line(1), 198.0f) << "the kept weeks' scale is 99";
    }

    TEST_F(PlatformChartTest, TheMomentumMovesByTheLifecycleBand)
    {
        struct Case
        {
            mrt::Nullable<double> figure;
            double dt;
            double change;
        };
        // Below 33 the momentum gains 0.04 per 500 ms, and from 33 to under 66 it gains 0.02. From
        // 66 to 99 it rests. Above 99 it loses 0.02 per 350 ms, and above 122 it loses 0.04.
        // Values on both sides of the borders show which band a border belongs to, and a record
        // without a figure does not move.
        for (const Case& c : {Case{10.0, 500, 0.04}, Case{32.99, 250, 0.02}, Case{33.0, 500, 0.02}, Case{65.9, 1000, 0.04},
                              Case{66.0, 500, 0}, Case{99.0, 500, 0}, Case{99.5, 350, -0.02}, Case{122.0, 700, -0.04},
                              Case{122.5, 350, -0.04}, Case{{}, 500, 0}})
        {
            const mrt::Ref<PlatformSalesRecord> record = Record({});
            record->lifecycleFigure = c.figure;
            record->momentum = 0.5;
            controller->TickOne(*record, c.dt);
            EXPECT_NEAR(record->momentum, 0.5 + c.change, 1e-12) << c.figure.GetValueOrDefault(-1);
        }
        const mrt::Ref<PlatformSalesRecord> record = Record({});
        record->lifecycleFigure = 0.0;
        record->momentum = 1.29;
        // 10000 ms would add 0.8 and reach 2.09, so the result has to stop at the upper limit.
        controller->TickOne(*record, 10000);
        EXPECT_EQ(record->momentum, PlatformChartController::kMaxMomentum);
        record->lifecycleFigure = 200.0;
        // The loss over this time would be more than 100, so only the lower limit can be left.
        controller->TickOne(*record, 1.0e6);
        EXPECT_EQ(record->momentum, PlatformChartController::kMinMomentum);
    }

    // Momentum above 1 keeps the gauge full; the director does not tick the
    // controller while the game stands still.
    TEST_F(PlatformChartTest, TheGaugeFollowsTheMomentumOnlyWhileTheGameRuns)
    {
        const mrt::Ref<PlatformSalesRecord> record = Record({10, 20}, {1, 2});
        record->momentum = 1.3;
        record->lifecycleFigure = 150.0;
        controller->Build(record);
        EXPECT_EQ(chart->gauge->get_fillAmount(), 1.0f);
        // -0.04 / 350 a game millisecond: 0.3 takes 2625 ms to wear off.
        GameFrames(100, 16);
        // 1600 ms have taken off about 0.18, so the momentum is near 1.12 and the gauge is still
        // full.
        EXPECT_EQ(chart->gauge->get_fillAmount(), 1.0f);
        EXPECT_LT(record->momentum, 1.3);
        director().PauseGame(true);
        const double paused = record->momentum;
        GameFrames(50, 16);
        EXPECT_EQ(record->momentum, paused);
        director().ResumeGame(true);
        GameFrames(100, 16);
        // With another 1600 ms of running time the loss is about 0.37, which leaves some 0.93.
        // From below 1 on, the gauge shows the momentum itself.
        EXPECT_LT(chart->gauge->get_fillAmount(), 1.0f);
        EXPECT_NEAR(chart->gauge->get_fillAmount(), record->momentum, 1e-6);
    }

    // At twice the speed the same real time moves the momentum twice as far.
    TEST_F(PlatformChartTest, TheMomentumMovesFasterAtAHigherSpeed)
    {
        const mrt::Ref<PlatformSalesRecord> record = Record({10, 20}, {1, 2});
        record->momentum = 0.5;
        record->lifecycleFigure = 10.0;
        controller->Build(record);
        GameFrames(1, 16);
        // Both measurements start from 0.5 and last 50 frames, so only the speed differs. At
        // normal speed 800 ms add 0.064, at double speed 0.128, and both stay clear of the upper
        // limit.
        record->momentum = 0.5;
        GameFrames(50, 16);
        const double normal = record->momentum - 0.5;
        director().set_GameSpeed(2.0);
        record->momentum = 0.5;
        GameFrames(50, 16);
        EXPECT_GT(normal, 0.0);
        EXPECT_NEAR(record->momentum - 0.5, 2 * normal, 1e-9);
    }

    TEST_F(PlatformChartTest, TheRunningWeekUpdatesTheLastGreenBar)
    {
        DirectorTest::SetText(u"chart_platform_status", "Market heat {0}");
        const mrt::Ref<PlatformSalesRecord> record = Record({10, 20}, {1, 2});
        record->lifecycleFigure = 70.0;
        controller->Build(record);
        // Half of 99, the scale in use, so the last bar must stand at 0.5. The value replaces the
        // 2 stored for the last week and does not add a new one.
        record->runningSecondValue = 49.5;
        controller->UpdateLast(record);
        EXPECT_EQ((*record->secondValues)[1], 49.5);
        EXPECT_FLOAT_EQ((*chart->secondBars)[1]->GetHeightScale(), 0.5f);
        // Looks for the words inside the text, so anything the chart writes around them does not
        // matter. The 70 is the lifecycle figure put into the placeholder.
        EXPECT_NE(mrt::ToUtf8(chart->statusText->get_Text()).find("Market heat 70"), std::string::npos);
        // Removing empties the chart and also makes the controller forget it.
        controller->Remove(record);
        EXPECT_EQ(chart->columns->Count(), 0);
        EXPECT_EQ(controller->charts->Count(), 0);
    }
}
