/*
 * Plays the event result panel through its timed presentation and checks the gains, the counter,
 * the gain rows and the stream of points at chosen moments. The gains are applied at opening; the
 * show after it has an intro of 1 s, then the counter, and gain rows from 3.5 s on, half a second
 * apart. Open books a stand and queues a notice that carries the figure as text, and Run moves the
 * panel's own clock. A derived fixture swaps the plain counter text for a rolling number and steps
 * timed frames instead.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/flow/DirectorState.h"
#include "game/flow/Tests/DirectorTestSupport.h"
#include "game/foundation/core/TextFormat.h"
#include "game/foundation/ui/ButtonWidget.h"
#include "game/model/company/Company.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/ResearchItem.h"
#include "game/model/messages/Notification.h"
#include "game/ui/GameUiController.h"
#include "game/ui/panels/Tests/ScreenPanelSupport.h"
#include "game/ui/panels/YearlyEventResultPanel.h"
#include "game/ui/widgets/EventResultWidgets.h"
#include "managed/engine/Scripting/RectTransform.h"

namespace YearlyEventResultPanelTestsFile
{
    using namespace ScreenPanelTest;
    using Game::ButtonWidget;
    using Game::GainRowWidget;
    using Game::YearlyEventResultPanel;

    // SetUp leaves the panel awake but closed, so a test can add released games or change the
    // booking before opening it.
    class YearlyEventResultPanelTest : public WorldPanelFixture
    {
    protected:
        void SetUp() override
        {
            WorldPanelFixture::SetUp();
            // With no released game and no platform there is nothing to boost, so the sales row
            // has no gain unless a test adds a game itself.
            company->releasedGames->Clear();
            company->availablePlatforms->Clear();
            company->audience = 100000;
            company->currentProject = mrt::New<Game::GameProject>();
            // A game part way through its development: the bonus row shows
            // its points scaled by the project's factor, as the HUD counts them.
            company->currentProject->categoryText = mrt::Str("casual");
            company->currentProject->features = mrt::New<mrt::List<mrt::Ref<Game::ResearchItem>>>();
            for (int i = 0; i < 2; ++i)
            {
                auto item = mrt::New<Game::ResearchItem>();
                item->DurationOverride = kWorkDuration;
                item->Progress = 1;
                company->currentProject->features->Add(item);
            }
            company->RefreshOfferTexts();

            // Built inactive and woken only once the counter, rows, point template and tiers below
            // are wired.
            panel = NewPanel<YearlyEventResultPanel>("Result", false);
            const mrt::Ref<VE::GameObject> go = panel->get_gameObject();
            panel->runningGame = world->director;
            UiObject("TierText", go)->AddComponent<MTX_CanvasText>();
            const mrt::Ref<VE::GameObject> next = ButtonObject("ContinueButton");
            next->get_transform()->SetParent(go->get_transform(), false);
            panel->continueButton = next->AddComponent<ButtonWidget>();
            panel->figureCounter = UiObject("Figure", go)->AddComponent<MTX_CanvasText>();
            panel->gainsArea = UiObject("Gains", go);
            // The rows are read by position: 0 is the bonus, 1 the fans and 2 the sales boost.
            for (int i = 0; i < 3; ++i)
            {
                const mrt::Ref<VE::GameObject> r = UiObject("Row", panel->gainsArea);
                auto row = r->AddComponent<GainRowWidget>();
                row->labelText = UiObject("Label", r)->AddComponent<MTX_CanvasText>();
                row->valueText = UiObject("Value", r)->AddComponent<MTX_CanvasText>();
                panel->gainRows->Add(row);
            }
            panel->pointTemplate = UiObject("Point", go)->AddComponent<VUI::Image>();
            for (int i = 0; i < 4; ++i)
            {
                const mrt::Ref<VE::GameObject> t = UiObject("Tier", go);
                auto tier = t->AddComponent<Game::EventTierWidget>();
                tier->area = mrt::Cast<VE::RectTransform>(UiObject("Area", t)->get_transform());
                tier->area->set_sizeDelta(VE::Vector2(100, 40));
                tier->pointContainer = UiObject("Points", t)->get_transform();
                tier->sideThreshold = 20;
                panel->tierWidgets->Add(tier);
            }
            go->SetActive(true);
            Frame();
            // Paused up front, so that a cleared pause at the end of a test shows that closing
            // resumed the game.
            world->director->PauseGame(true);
        }
        void TearDown() override
        {
            panel = nullptr;
            WorldPanelFixture::TearDown();
        }
        // Tiers count from 1 and the options from 0, so tier 2 takes index 1. The booking is
        // stored as the option's value and must be set before the panel opens, because that is
        // when it looks the stand up. The figure stays text, which lets a test pass one that is no
        // number.
        void Open(const char* figure, int32_t tier = 2)
        {
            company->officeOffer = (*company->eventOptions)[tier - 1]->Value;
            OpenInMachine(panel, QueuedRequest("", mrt::New<Game::Notification>(mrt::Str("Games Show results"), mrt::Str(""), mrt::Str(figure))));
        }
        // Runs whole steps of 1/60 s and rounds up: 0.5 s is 30 steps, while 0.02 s takes two and
        // so advances about 0.033 s. The small margin keeps a sum that lands just under the target
        // from adding one more step in short runs.
        void Run(float seconds)
        {
            const float step = 1.0f / 60.0f;
            for (float t = 0; t < seconds - 1e-6f; t += step)
                panel->Advance(step);
        }
        mrt::Ref<GainRowWidget> Row(int i) { return (*panel->gainRows)[i]; }
        // Takes the expected text from the director's own scaling, so the test checks that the
        // panel applies it and not what the factor is.
        std::string ShownBonus(double points) { return "+" + std::to_string(world->director->GetValueGain(points)); }
        static constexpr double kWorkDuration = 4500.0;
        static bool Active(const mrt::Ref<GainRowWidget>& row) { return row->get_gameObject()->get_activeSelf(); }

        mrt::Ref<YearlyEventResultPanel> panel;
    };

    TEST_F(YearlyEventResultPanelTest, TheEffectsComeAtOpeningAndTheRowsCountInOrder)
    {
        // A released game gives the sales row something to act on. Its limit of 1000 makes the 10
        // percent boost easy to see: 1000 becomes 1100.
        auto game = mrt::New<Game::GameProject>();
        game->unitsLimit = 1000;
        game->releaseWeek = 1;
        company->week = 400;
        company->releasedGames->Add(game);
        // Read before Open, because opening already adds the 200 points.
        const double bonusBefore = company->currentProject->bonus;
        Open("1000000");
        EXPECT_EQ(company->currentProject->bonus, bonusBefore + 200) << "applied before any presentation";
        EXPECT_EQ(company->pendingAudienceChange, 1000);
        ASSERT_TRUE(panel->get_BookedOffer());
        EXPECT_EQ(panel->get_BookedOffer()->get_tier(), 2);
        EXPECT_FALSE(panel->get_IsContinueShown());

        Run(1.0f + 0.55f);
        // The count does not grow evenly: six even steps out of ten would show 600000, but 250000
        // is expected here.
        EXPECT_EQ(panel->get_CounterValue(), 1000000 / 4) << "six of the ten steps 0.5 s after the intro";
        Run(0.5f);
        EXPECT_EQ(panel->get_CounterValue(), 1000000) << "the counter ends on the full figure";
        // Brings the clock to about 3.51 s, just past the 3.5 s at which the gains appear and the
        // first row starts. The second row is not due until 4 s.
        Run(1.46f);
        EXPECT_TRUE(panel->gainsArea->get_activeSelf());
        EXPECT_FALSE(Active(Row(1))) << "the rows start half a second apart";
        // The last row starts at 4.5 s and counts for 8 s.
        Run(9.0f);
        const int32_t shown = world->director->GetValueGain(200);
        // These two checks guard the next one: with a factor of nought or one, the scaled bonus
        // could not be told from an empty or a raw value.
        ASSERT_GT(shown, 0);
        ASSERT_LT(shown, 200) << "the fixture's project is part way through";
        EXPECT_EQ(mrt::ToUtf8(Row(0)->get_ValueText()), ShownBonus(200)) << "the points as the project counts them, not the raw 200";
        EXPECT_EQ(mrt::ToUtf8(Row(1)->get_ValueText()), "+" + mrt::ToUtf8(Game::TextFormat::ShortNumber(1000)));
        EXPECT_EQ(mrt::ToUtf8(Row(2)->get_ValueText()), "+" + mrt::ToUtf8(Game::TextFormat::Percent(10)));
        EXPECT_GT(Row(0)->get_PulseCount(), 1) << "a pulse per changed text";
        EXPECT_NEAR(game->unitsLimit, 1100, 1e-9) << "the game on sale got its boost";
        EXPECT_TRUE(panel->get_IsContinueShown());

        panel->OnContinue();
        Frame();
        EXPECT_EQ(CurrentScreen(), "InGame");
        EXPECT_EQ(done, 1);
        EXPECT_FALSE(company->get_NotificationQueue()->Contains(notice));
        EXPECT_FALSE(world->director->IsPausedByInterface);
        // Closing hides the pooled points rather than removing them, so the pool can still be
        // walked here.
        for (const auto& point : panel->get_PointPool())
            EXPECT_FALSE(point->get_gameObject()->get_activeSelf());
    }

    TEST_F(YearlyEventResultPanelTest, ARowOfNoGainIsSkippedWithoutAWaitAndContinueComesAfterTheLastHalfSecond)
    {
        // Nothing on sale, no platform on the market: no sales row.
        Open("250000");
        EXPECT_EQ(panel->get_Gains().salesBoostPercent, 0);
        Run(1.0f + 2.0f + 0.5f + 0.01f);  // the bonus row starts
        Run(0.5f);                         // the fans row starts
        // The fans row starts at about 4 s and two waits of half a second follow, so the button is
        // due at about 5 s. This stops just short of it, and the next short run crosses it. A wait
        // for the skipped sales row would move it to about 5.5 s and fail the test.
        Run(0.98f);
        EXPECT_FALSE(panel->get_IsContinueShown()) << "the fans row's wait and the final one";
        Run(0.02f);
        EXPECT_TRUE(panel->get_IsContinueShown()) << "no wait for the skipped sales row";
        EXPECT_FALSE(Active(Row(2)));
    }

    TEST_F(YearlyEventResultPanelTest, ATapOutsideEndsTheCountUpsInHalfASecondAndTheStreamInAFewTenths)
    {
        Open("1000000");
        panel->OnOutsideTap(1);
        EXPECT_EQ(panel->get_SpeedFactor(), 16.0f);
        // At sixteen-fold speed the 3.5 s before the first row shrink to about 0.22 s; the 0.01 s
        // takes the clock just past that.
        Run((1.0f + 2.0f + 0.5f) / 16 + 0.01f);
        EXPECT_TRUE(panel->gainsArea->get_activeSelf());
        // Half a second at this speed is 8 s of the show, the full count-up of the first row.
        Run(0.5f);
        EXPECT_EQ(mrt::ToUtf8(Row(0)->get_ValueText()), ShownBonus(200)) << "8 s of count-up at sixteen-fold speed";
        // One point per 5000 of the figure plus the first one: 200 + 1 = 201. As the pool stops at
        // 200, at least one point has been used twice.
        EXPECT_EQ(panel->get_PointsSpawned(), 1000000 / 5000 + 1) << "the stream of 4.8 s has run in 0.3 s";
        EXPECT_EQ(panel->get_PointPool().size(), 200u) << "the pool never holds more than 200";
    }

    // The stream's visitors come in clear and darken to a quarter black
    // over 0.3 s (they stayed clear: the stream showed nothing).
    TEST_F(YearlyEventResultPanelTest, TheStreamsPointsFadeInToAQuarterBlack)
    {
        Open("1000000");
        // Just past the intro, so the first point exists but its fade of 0.3 s has barely begun.
        // Its alpha must lie strictly between 0 and 0.25.
        Run(1.0f + 0.02f);
        ASSERT_FALSE(panel->get_PointPool().empty()) << "the intro's end spawns the first point";
        const mrt::Ref<VUI::Image> first = panel->get_PointPool().front();
        EXPECT_GT(first->get_color().a, 0.0f);
        EXPECT_LT(first->get_color().a, 0.25f);
        // A full fade length on top of the time already passed, so the alpha must have stopped at
        // 0.25 and not run on.
        Run(0.3f);
        EXPECT_FLOAT_EQ(first->get_color().a, 0.25f);
        EXPECT_EQ(first->get_color().r, 0.0f);
    }

    TEST_F(YearlyEventResultPanelTest, AFigureThatIsNoNumberGivesNothingButOnePoint)
    {
        Open("many");
        EXPECT_EQ(panel->get_ResultFigure(), 0);
        EXPECT_EQ(panel->get_Gains().bonusGain, 0);
        // Far longer than the show needs, so a missing row was skipped and is not merely late.
        Run(12.0f);
        // A figure of 0 gives 0 / 5000 + 1 = 1, the point that the end of the intro spawns for any
        // figure.
        EXPECT_EQ(panel->get_PointsSpawned(), 1);
        EXPECT_TRUE(panel->get_IsContinueShown());
        for (int i = 0; i < 3; ++i)
            EXPECT_FALSE(Active(Row(i)));
    }

    TEST_F(YearlyEventResultPanelTest, AGameLoadedSinceTheBookingFindsItsStandAgain)
    {
        // The value is copied out before the list is cleared, as the option is read from that
        // list. Index 2 is tier 3, which the panel has to find again from the value alone.
        const double value = (*company->eventOptions)[2]->Value;
        company->eventOptions->Clear();  // as a loaded company has them
        company->officeOffer = value;
        notice = mrt::New<Game::Notification>(mrt::Str("Games Show results"), mrt::Str(""), mrt::Str("500000"));
        OpenInMachine(panel, mrt::New<Game::NoticeArgs>(notice, nullptr));
        ASSERT_TRUE(panel->get_BookedOffer());
        EXPECT_EQ(panel->get_BookedOffer()->get_tier(), 3);
        // The stand was found, so the error for a missing offer must not be logged.
        EXPECT_EQ(CountWith(TallowinCommonCore::LogLevel::Error, Game::YearlyEvent::kNoOfferError), 0);
    }

    TEST_F(YearlyEventResultPanelTest, OpenedWithoutARequestItRunsAndTheCloseStillResumes)
    {
        company->officeOffer = (*company->eventOptions)[0]->Value;
        // A null argument brings no notice and so no figure, which then reads as 0. The close
        // still has to leave the panel and lift the pause without a request to complete.
        OpenInMachine(panel, nullptr);
        EXPECT_EQ(panel->get_ResultFigure(), 0);
        panel->Close();
        Frame();
        EXPECT_EQ(CurrentScreen(), "InGame");
        EXPECT_FALSE(world->director->IsPausedByInterface);
    }

    // The figure counter as the screen has it: a rolling number of seven digits.
    class RollingFigureTest : public YearlyEventResultPanelTest
    {
    protected:
        void SetUp() override
        {
            // The base fixture wires a plain text as the counter and wakes the panel; the rolling
            // number replaces it before any test opens the panel.
            YearlyEventResultPanelTest::SetUp();
            number = RollingCounter(panel->get_gameObject(), 7);
            panel->figureCounter = number;
        }
        void TearDown() override
        {
            // Released first, because the number was built under the panel that the base lets go.
            number = nullptr;
            YearlyEventResultPanelTest::TearDown();
        }
        std::string Digits() const { return DigitsOf(number); }
        // Uses timed frames of 0.02 s instead of Advance, because the digits roll on frame time
        // and would stand still if only the panel were stepped.
        void Frames(float seconds)
        {
            for (float t = 0; t < seconds - 1e-6f; t += 0.02f)
                TimedFrame(0.02);
        }
        mrt::Ref<Game::RollingNumber> number;
    };

    TEST_F(RollingFigureTest, TheDigitsRollThroughTheStepsAndRestOnTheFullFigure)
    {
        Open("1000000");
        EXPECT_EQ(Digits(), "0000000") << "the counter starts at nought";
        // Half a second after the intro the counter is between steps, so at least one digit is on
        // the move.
        Frames(1.0f + 0.5f);
        EXPECT_TRUE(number->AnyDigitRolling()) << "the steps roll, they do not jump";
        // Leaves time for the remaining steps and for the roll that the last of them starts.
        Frames(6.0f);
        EXPECT_EQ(panel->get_CounterValue(), 1000000);
        EXPECT_FALSE(number->AnyDigitRolling());
        EXPECT_EQ(Digits(), "1000000") << "the last roll ends on the full figure";
    }

    TEST_F(RollingFigureTest, ClosingStopsTheRollAndReopeningStartsFromNought)
    {
        Open("1000000");
        // Closes in the middle of the count, 0.3 s after the intro, so that there is a roll to
        // stop.
        Frames(1.3f);
        panel->Close();
        Frames(0.1f);
        EXPECT_FALSE(number->AnyDigitRolling()) << "the close stops the counter's rolls";
        // Open books the stand anew and queues a new notice for the same panel. The digits must
        // not keep what the broken-off count left in them.
        Open("250000");
        EXPECT_EQ(Digits(), "0000000");
        Frames(8.0f);
        // Seven digits are shown in full, so a six-digit figure keeps a leading nought.
        EXPECT_EQ(Digits(), "0250000");
    }
}
