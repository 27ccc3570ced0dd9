/*
 * Checks how a price tag displays a cash and a points cost, colours what the company cannot pay,
 * and signals the shortage to two panels. The fixture installs a global root holding the
 * configuration, a director with one company and the panels, and gives the tag two labels. SetCost
 * and SetCosts only change labels, while CheckAffordable gives the answer and triggers the
 * signals. Both panels write into one journal, so a test can read the order and time of the
 * signals from a single list. TearDown clears the global root again.
 */
#include <gtest/gtest.h>

#include "game/foundation/core/GameConfig.h"
#include "game/flow/AppRoot.h"
#include "game/ui/widgets/PriceTag.h"
#include "game/foundation/core/TextFormat.h"
#include "game/ui/widgets/Tests/GameWidgetTestSupport.h"
#include "managed/common-framework/Localization/LocaData.h"
#include "managed/common-framework/Localization/Localization.h"
#include "managed/engine/Application/Time.h"

namespace PriceTagTestsFile
{
    using namespace WidgetTest;
    using namespace GameWidgetTest;
    using Game::PriceLabel;
    using Game::PriceTag;
    using TallowinCommonCore::LogCategory;

    class PriceTagTest : public WidgetFixture
    {
    protected:
        void SetUp() override
        {
            RegisterTestClasses();
            WidgetFixture::SetUp();
            root = mrt::New<Game::AppRoot>();
            Game::AppRoot::Set(root);
            root->Config = mrt::New<Game::GameConfig>();
            root->Config->InsufficientFundsColour = VE::Color(0.5f, 0.0f, 0.5f, 1.0f);
            director = mrt::New<OneCompanyDirector>();
            root->Director = director;
            panels = mrt::New<TwoPanels>();
            // The panels hold a plain pointer to the journal, so the journal has to outlive any
            // signal they may still receive. Sharing one keeps cash and points signals in the
            // order they came.
            panels->status->journal = &journal;
            panels->hud->journal = &journal;
            root->Panels = panels;
            // Set after the base set-up, so that this sink is the one in force. It fills both
            // lists together: entry i of categories belongs to entry i of logged.
            TallowinCommonCore::Logger::Sink = TallowinCommonCore::LogSink::FromCallable(
                [this](LogCategory category, TallowinCommonCore::LogLevel level, mrt::Ref<mrt::String>, mrt::Ref<mrt::String> message) {
                    logged.push_back({level, mrt::ToUtf8(message)});
                    categories.push_back(category);
                });

            mrt::Ref<VE::GameObject> go = UiObject("Price");
            tag = go->AddComponent<PriceTag>();
            tag->cashLabel = Line("Cash", go);
            tag->pointsLabel = Line("Points", go);
            // The figures the tests are built around: prices up to 2000 cash and 30 points are
            // affordable.
            director->company->cash = 2000;
            director->company->researchPoints = 30;
        }
        void TearDown() override
        {
            Game::AppRoot::Set(nullptr);
            WidgetFixture::TearDown();
        }
        mrt::Ref<PriceLabel> Line(const char* name, const mrt::Ref<VE::GameObject>& parent)
        {
            mrt::Ref<VE::GameObject> go = UiObject(name, parent);
            mrt::Ref<PriceLabel> label = go->AddComponent<PriceLabel>();
            label->text = go->AddComponent<MTX_CanvasText>();
            label->text->set_Color(VE::Color(1, 1, 1, 1));
            // Stores the white set just before as the label's base colour, which an affordable
            // price is drawn in. Caching before set_Color would store another colour.
            label->CacheColour();
            return label;
        }
        static std::string Text(const mrt::Ref<PriceLabel>& l) { return mrt::ToUtf8(l->text->get_Text()); }
        static bool Active(const mrt::Ref<PriceLabel>& l) { return l->get_gameObject()->get_activeSelf(); }

        mrt::Ref<Game::AppRoot> root;
        mrt::Ref<OneCompanyDirector> director;
        mrt::Ref<TwoPanels> panels;
        mrt::Ref<PriceTag> tag;
        SignalJournal journal;
        std::vector<LogCategory> categories;
    };

    TEST_F(PriceTagTest, ACashOnlyPriceShowsItsShortFormAndHidesThePointsLine)
    {
        // A points cost of 0 hides its line, while 1500 is below the 2000 in cash and leaves the
        // colour white.
        tag->SetCosts(1500, 0);
        EXPECT_TRUE(Active(tag->cashLabel));
        EXPECT_FALSE(Active(tag->pointsLabel));
        EXPECT_EQ(Text(tag->cashLabel), mrt::ToUtf8(Game::TextFormat::ShortNumber(1500)));
        EXPECT_EQ(tag->cashLabel->text->get_Color().g, 1.0f) << "affordable: the base colour";
    }

    TEST_F(PriceTagTest, ExactlyTheCashIsAffordableAndMoreIsDrawnInTheShortColour)
    {
        // Costs equal to what the company owns are still affordable, on both lines.
        tag->SetCosts(2000, 30);
        EXPECT_EQ(tag->cashLabel->text->get_Color().g, 1.0f);
        EXPECT_EQ(tag->pointsLabel->text->get_Color().g, 1.0f);
        EXPECT_TRUE(tag->CheckAffordable(2000, 30));
        // Neither drawing a price nor a check that succeeds sends a signal.
        EXPECT_TRUE(journal.entries.empty());

        // Index 0 is cash and 1 is points. Half a unit above 2000 is already too much, so the
        // amounts are compared unrounded.
        tag->SetCost(0, 2000.5);
        EXPECT_EQ(tag->cashLabel->text->get_Color().r, 0.5f) << "the configured colour";
        // Without the configured colour the warning is plain red, (1, 0, 0).
        tag->useConfigColour = false;
        tag->SetCost(1, 31);
        const VE::Color c = tag->pointsLabel->text->get_Color();
        EXPECT_EQ(c.r, 1.0f);
        EXPECT_EQ(c.g, 0.0f);
        EXPECT_EQ(c.b, 0.0f);
        tag->SetCost(1, 0);
        EXPECT_FALSE(Active(tag->pointsLabel));
        EXPECT_EQ(tag->pointsLabel->text->get_Color().g, 0.0f) << "a hidden line keeps its last colour";
    }

    TEST_F(PriceTagTest, BothShortSignalsCashAtOnceAndPointsAQuarterSecondLater)
    {
        const double start = VE::Time::get_time();
        EXPECT_FALSE(tag->CheckAffordable(5000, 50));
        // Checked before any frame runs: the cash signal is sent inside the call, the points
        // signal is still waiting.
        ASSERT_EQ(journal.entries.size(), 1u);
        EXPECT_EQ(journal.entries[0].first, "cash");
        for (int i = 0; i < 30; ++i)
            TimedFrame(0.01);
        ASSERT_EQ(journal.entries.size(), 2u);
        EXPECT_EQ(journal.entries[1].first, "points");
        // The delay can only end on a frame, and frames are 0.01 s long, so the signal may come up
        // to one frame late; 0.011 allows for that and for rounding.
        EXPECT_NEAR(journal.entries[1].second - start, 0.25, 0.011);
    }

    TEST_F(PriceTagTest, OnlyPointsShortSignalsPointsAtOnceAndAZeroPointCostNeverDoes)
    {
        // Cash is sufficient here, so there is no cash signal to wait for and points are signalled
        // without the quarter second.
        EXPECT_FALSE(tag->CheckAffordable(100, 50));
        ASSERT_EQ(journal.entries.size(), 1u);
        EXPECT_EQ(journal.entries[0].first, "points");

        // With a balance of -5 even a cost of 0 is more than the company has. A zero cost must
        // count as affordable all the same.
        director->company->researchPoints = -5;
        journal.entries.clear();
        EXPECT_TRUE(tag->CheckAffordable(100, 0));
        // 0.3 s of frames, longer than the points delay, so a signal sent late would be noticed
        // too.
        for (int i = 0; i < 30; ++i)
            TimedFrame(0.01);
        EXPECT_TRUE(journal.entries.empty());
    }

    TEST_F(PriceTagTest, AnIndexOtherThanCashAndPointsIsATableErrorAndShowsNothing)
    {
        tag->SetCost(2, 100);
        EXPECT_EQ(tag->GetLabel(-1), nullptr);
        // One message each for index 2 and index -1. The size is asserted first because
        // categories[0] is read next.
        ASSERT_EQ(categories.size(), 2u);
        EXPECT_EQ(categories[0], LogCategory::Tables);
        // An unknown index is not affordable even at a cost of 0.
        EXPECT_FALSE(tag->IsAffordable(2, 0));
        EXPECT_TRUE(Active(tag->cashLabel));
        EXPECT_EQ(Text(tag->cashLabel), "");
    }

    TEST_F(PriceTagTest, ALabelWithAFormatSwitchUsesThePricePattern)
    {
        TallowinCommonCore::Localization::ResetForTests();
        auto entry = mrt::New<TallowinCommonCore::LocaEntry>();
        entry->Text = mrt::Str("costs {0}");
        TallowinCommonCore::Localization::get_CurrentTable()->Set(mrt::Str("widget_price"), entry);
        // With the switch set, the number goes through the "widget_price" pattern, so 250 becomes
        // "costs 250". The table is static, hence the reset on both sides of the test.
        tag->cashLabel->formatSwitch = mrt::Str("on");
        tag->SetCost(0, 250);
        EXPECT_EQ(Text(tag->cashLabel), "costs 250");
        TallowinCommonCore::Localization::ResetForTests();
    }

    // A row copied from its template is filled before its labels start: the
    // warning colour is drawn in the text's own colour, an affordable price
    // after it takes back the designed colour (not an unset one), and the
    // start-up message does not take the warning for the design.
    TEST_F(PriceTagTest, ALabelFilledBeforeItStartsKeepsItsDesignedColour)
    {
        mrt::Ref<VE::GameObject> go = UiObject("Fresh");
        mrt::Ref<PriceLabel> fresh = go->AddComponent<PriceLabel>();
        // CacheColour is deliberately not called here, unlike in Line, so the label has no stored
        // base colour when the first price arrives.
        fresh->text = go->AddComponent<MTX_CanvasText>();
        const VE::Color designed(0.9f, 0.7f, 0.2f, 1.0f);
        fresh->text->set_Color(designed);
        tag->cashLabel = fresh;

        tag->SetCosts(5000, 0);
        EXPECT_EQ(fresh->text->get_Color().r, 0.5f) << "drawn in the warning colour";
        // Start runs while the text shows the warning colour. If it cached what it sees, the
        // affordable price below would be drawn in that colour.
        fresh->Start();
        tag->SetCosts(1000, 0);
        const VE::Color shown = fresh->text->get_Color();
        EXPECT_EQ(shown.r, designed.r);
        EXPECT_EQ(shown.g, designed.g);
        EXPECT_EQ(shown.a, 1.0f) << "not the unset colour";
    }

    // A handed root is read in place of the running one: its company, its
    // warning colour and its panels.
    TEST_F(PriceTagTest, AHandedRootIsReadInPlaceOfTheRunningOne)
    {
        auto handed = mrt::New<Game::AppRoot>();
        handed->Config = mrt::New<Game::GameConfig>();
        handed->Config->InsufficientFundsColour = VE::Color(0.25f, 0.0f, 0.0f, 1.0f);
        auto poor = mrt::New<OneCompanyDirector>();
        // 1500 is affordable with the running root's 2000 but not with 10, and the two warning
        // colours differ in red, 0.25 against 0.5. Each check thus tells which root was read.
        poor->company->cash = 10;
        handed->Director = poor;
        SignalJournal handedJournal;
        auto handedPanels = mrt::New<TwoPanels>();
        handedPanels->status->journal = &handedJournal;
        handedPanels->hud->journal = &handedJournal;
        handed->Panels = handedPanels;
        tag->appRoot = handed;

        tag->SetCosts(1500, 0);
        EXPECT_EQ(tag->cashLabel->text->get_Color().r, 0.25f) << "short of the handed root's cash, in its colour";
        EXPECT_FALSE(tag->CheckAffordable(1500, 0));
        ASSERT_EQ(handedJournal.entries.size(), 1u);
        EXPECT_EQ(handedJournal.entries[0].first, "cash");
        EXPECT_TRUE(journal.entries.empty()) << "the running root's panels hear nothing";
    }
}
