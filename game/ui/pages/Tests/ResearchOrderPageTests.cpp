/*
 * Checks how a research order is offered, priced, refused and bought, with a session that records
 * started items instead of running them. The fixture places the page and its price widget side by
 * side and gives them a slider, buttons and a company with known cash. Tests choose an option,
 * move the slider and call the page's continue or buy step. They then read the price, the cash,
 * the cash log and the started item. Refusals show up as shakes, which live in a list shared
 * beyond one test, so the fixture counts from a baseline and lets them run out before it tears
 * down.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "game/foundation/core/TextFormat.h"
#include "game/foundation/core/TimedRoutines.h"
#include "game/foundation/ui/ButtonWidget.h"
#include "game/foundation/ui/Tests/WidgetTestSupport.h"
#include "game/foundation/ui/TextInputWidgets.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/data/ModelRecords.h"
#include "game/model/data/ResearchItem.h"
#include "game/flow/AppRoot.h"
#include "game/ui/pages/ResearchOrderPage.h"
#include "game/ui/pages/Tests/PageTestSupport.h"
#include "managed/common-framework/Localization/LocaData.h"
#include "managed/common-framework/Localization/Localization.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/text-mesh/components/CanvasText.h"
#include "managed/ui/Controls/Slider.h"

namespace ResearchOrderPageTestsFile
{
    using namespace WidgetTest;
    using Game::ResearchOption;
    using Game::ResearchOrderPage;
    using Game::ResearchPriceWidget;

    // Keeps what the page hands it to start.
    class OrderDirector final : public Game::IGameSession
    {
        MRT_CLASS(OrderDirector, Game::IGameSession)
    public:
        mrt::Ref<Game::Company> GetCompany() override { return company; }
        mrt::Ref<mrt::String> NewGuidString() override { return mrt::Str("guid"); }
        double GetGameTimeMs() override { return 0; }
        double GetDevelopmentProgress() override { return 0; }
        void StartResearchItem(const mrt::Ref<Game::ResearchItem>& item) override { started.push_back(item); }
        mrt::Ref<Game::Company> company;
        std::vector<mrt::Ref<Game::ResearchItem>> started;
    };

    // Reduces the options to tier and variant pairs in their shown order, so one comparison checks
    // both the choice and the order.
    std::vector<std::pair<int, int>> TiersAndVariants(const mrt::Ref<ResearchOrderPage::Options>& options)
    {
        std::vector<std::pair<int, int>> out;
        for (const auto& o : *options)
            out.emplace_back(o->tier, o->variant);
        return out;
    }

    class ResearchOrderPageTest : public WidgetFixture
    {
    protected:
        void SetUp() override
        {
            // SetUp runs before each test, but a function's static is initialised once, so the
            // class is registered a single time. This comes before the first New of the class.
            static const bool s_Registered = [] {
                mrt::Registry::Get().FindAssembly(Game::kGameAssembly)->Register<OrderDirector>("GameTests", "OrderDirector");
                return true;
            }();
            (void)s_Registered;
            WidgetFixture::SetUp();
            director = mrt::New<OrderDirector>();
            director->company = mrt::New<Game::Company>();
            director->company->progress = mrt::New<Game::CompanyProgress>();
            // Chosen against the prices below: an order at 50 % costs exactly this much, so one
            // step to either side crosses the limit.
            director->company->cash = 100000;
            const mrt::Ref<VE::GameObject> panel = UiObject("Order Panel");
            page = UiObject("Order Page", panel)->AddComponent<ResearchOrderPage>();
            page->director = director;
            page->amountSlider = UiObject("Amount", page->get_gameObject())->AddComponent<VE::UI::Slider>();
            page->buyButton = ButtonObject("BuyButton")->AddComponent<Game::ButtonWidget>();
            page->continueButton = ButtonObject("ContinueButton")->AddComponent<Game::ButtonWidget>();
            // The widget beside the page: the page finds it there.
            price = UiObject("Price", panel)->AddComponent<ResearchPriceWidget>();
            // With these two values an order costs 70,000 at 20 %, 75,000 at 25 % and 110,000 at
            // 60 %, the amounts the tests rely on.
            price->basePrice = 50000;
            price->pricePerPercent = 1000;
            price->priceText = UiObject("PriceText", panel)->AddComponent<VE::TextMesh::MTX_CanvasText>();
            price->confirmGroup = UiObject("Confirm", panel);
            price->confirmGroup->SetActive(false);
            switcher = PageTest::SwitcherOf(page, shown);
            // Known texts let the tests compare whole strings; {0} is where the order's name or
            // the price goes in.
            Say("research_order_default_name", "Custom Research");
            Say("research_order_cash_log", "Research order: {0}");
            Say("research_order_price", "Price: {0}");
            // Read last in the setup: the list of shaking transforms is shared, and entries
            // already in it must not count for this test.
            shakesBefore = Shaking();
        }
        // Puts a text under the key in the current language's table, so call it before the page or
        // widget looks the key up.
        static void Say(const char* key, const char* text)
        {
            auto entry = mrt::New<TallowinCommonCore::LocaEntry>();
            entry->Text = mrt::Str(text);
            TallowinCommonCore::Localization::get_CurrentTable()->Set(mrt::Str(key), entry);
        }
        // The shakes end before their buttons go.
        void TearDown() override
        {
            // 60 frames of 0.01 s give the shakes 0.6 s to finish.
            for (int i = 0; i < 60; ++i)
                TimedFrame(0.01);
            WidgetFixture::TearDown();
        }
        // Runs no frames: the tests read the options and the price right after it, so the page
        // must be ready when Select returns.
        void Show() { switcher->Select(page, 0); }
        void Complete(std::initializer_list<int> tiers)
        {
            auto& flags = director->company->progress->ResearchOrderTiers;
            flags = mrt::New<mrt::Dictionary<mrt::Ref<mrt::String>, bool>>();
            for (int t : tiers)
                flags->Set(ResearchOrderPage::TierKey(t), true);
        }
        // The value is a fraction, not a percentage: 0.25 stands for 25 %.
        void Slide(float value) { page->amountSlider->set_value(value); }
        // Shakes started in this test.
        int Shaking() const { return Game::TimedRoutines::ShakingTransforms()->Count() - shakesBefore; }
        // The index counts from 0 while an option's position counts from 1, so Option(4) is the
        // one at position 5.
        mrt::Ref<ResearchOption> Option(int index) { return (*page->get_ShownOptions())[index]; }

        mrt::Ref<OrderDirector> director;
        mrt::Ref<ResearchOrderPage> page;
        mrt::Ref<ResearchPriceWidget> price;
        mrt::Ref<Game::PlainViewSwitcher> switcher;
        int shown = 0;
        int shakesBefore = 0;
    };

    // The options by completed tiers: at most six, the last tier with two
    // variants; all four done opens them all again (and says so in the record).
    TEST_F(ResearchOrderPageTest, TheOptionsFollowTheCompletedTiers)
    {
        using Pairs = std::vector<std::pair<int, int>>;
        // Each completed list is a set of finished tiers. With 1 and 3 done, the open tiers are 2
        // and 4, which give three and two variants, five options in all.
        const struct
        {
            const char* what;
            std::vector<int> completed;
            Pairs options;
        } cases[] = {
            {"none completed", {}, {{1, 1}, {1, 2}, {1, 3}, {2, 1}, {2, 2}, {2, 3}}},
            {"tier 1 completed", {1}, {{2, 1}, {2, 2}, {2, 3}, {3, 1}, {3, 2}, {3, 3}}},
            {"tiers 1 and 3 completed", {1, 3}, {{2, 1}, {2, 2}, {2, 3}, {4, 1}, {4, 2}}},
            {"tiers 1 to 3 completed", {1, 2, 3}, {{4, 1}, {4, 2}}},
            {"all completed: reset", {1, 2, 3, 4}, {{1, 1}, {1, 2}, {1, 3}, {2, 1}, {2, 2}, {2, 3}}},
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.what);
            // A reference to the record's own field, so the assignment below gives the company a
            // fresh dictionary and no flag from the previous case carries over.
            auto& flags = director->company->progress->ResearchOrderTiers;
            flags = mrt::New<mrt::Dictionary<mrt::Ref<mrt::String>, bool>>();
            for (int t : c.completed)
                flags->Set(ResearchOrderPage::TierKey(t), true);
            EXPECT_EQ(TiersAndVariants(ResearchOrderPage::BuildOptions(director)), c.options);
        }
        // Reads the record that the last case left behind, so the reset case must stay at the end
        // of the table.
        for (int t = 1; t <= 4; ++t)
        {
            // Starts as true, so a lookup that wrote nothing could not pass for an open tier. The
            // reset keeps the keys and sets them to false.
            bool done = true;
            EXPECT_TRUE(director->company->progress->ResearchOrderTiers->TryGetValue(ResearchOrderPage::TierKey(t), done));
            EXPECT_FALSE(done) << "tier " << t << " is open again after the reset";
        }
        // A record without the dictionary has every tier open; a false flag is open too.
        director->company->progress->ResearchOrderTiers = nullptr;
        EXPECT_EQ(ResearchOrderPage::BuildOptions(director)->Count(), 6);
        EXPECT_EQ(ResearchOrderPage::BuildOptions(nullptr)->Count(), 6) << "without a company nothing is completed";
        EXPECT_EQ(mrt::ToUtf8(ResearchOrderPage::TierKey(3)), "research_order_tier_3_completed");
    }

    // Showing the page resets the choice, the name and the slider and
    // numbers the options from 1; continue is not interactable until an
    // option is chosen, and a price equal to the cash is affordable.
    TEST_F(ResearchOrderPageTest, ContinueNeedsAnOptionAndAPriceWithinTheCash)
    {
        Show();
        ASSERT_EQ(page->get_ShownOptions()->Count(), 6);
        EXPECT_EQ(Option(0)->position, 1);
        EXPECT_EQ(Option(5)->position, 6);
        EXPECT_EQ(price->get_Price(), 50000);
        // The price of 50,000 is within the cash, so the missing option alone holds the button
        // back.
        EXPECT_FALSE(page->continueButton->IsInteractable()) << "no option chosen, enough cash";
        page->ChooseOption(Option(1));
        EXPECT_TRUE(page->continueButton->IsInteractable());
        // 50,000 + 1,000 a percent: 50 % is exactly the cash.
        Slide(0.5f);
        EXPECT_EQ(price->get_Price(), 100000);
        EXPECT_EQ(mrt::ToUtf8(price->priceText->get_Text()), "Price: " + mrt::ToUtf8(Game::TextFormat::ShortNumber(100000)));
        EXPECT_TRUE(page->continueButton->IsInteractable()) << "a price equal to the cash";
        // 50,000 + 51 x 1,000 is 101,000, one step above the cash. Rounding to whole thousands
        // removes the small error that 0.51 has as a float.
        Slide(0.51f);
        EXPECT_EQ(price->get_Price(), 101000);
        EXPECT_FALSE(page->continueButton->IsInteractable());
        // Called directly, past the button that is not interactable, so the step's own check has
        // to refuse.
        page->OnContinue();
        EXPECT_FALSE(price->get_IsConfirming()) << "a refused continue only shakes";
        EXPECT_EQ(Shaking(), 1);
        // 70,000 is within the cash and the option is still chosen, so the same call now opens the
        // confirmation.
        Slide(0.2f);
        page->OnContinue();
        EXPECT_TRUE(price->get_IsConfirming());
        // Shown again: nothing chosen, slider and price back at the start.
        Show();
        EXPECT_FALSE(page->get_SelectedOption());
        EXPECT_EQ(page->amountSlider->get_value(), 0.0f);
        EXPECT_EQ(price->get_Price(), 50000);
        EXPECT_FALSE(page->continueButton->IsInteractable());
    }

    // A buy above the cash shakes the buy button and changes nothing; a buy
    // charges the widget's price under the name and starts an item built
    // from the order: its duration from the listed items' average level,
    // its number after the company's own platforms, the listed ids required.
    TEST_F(ResearchOrderPageTest, ABuyChargesThePriceAndStartsTheOrderedItem)
    {
        const mrt::Ref<Game::AppRoot> root = Game::AppRoot::Get();
        ASSERT_TRUE(root);
        // The root was not made by this test, so its list is kept here and put back at the end.
        const auto listedBefore = root->ExtraItems;
        root->ExtraItems = mrt::New<mrt::List<mrt::Ref<Game::ResearchItem>>>();
        // A level of -1 marks an item whose Level is left unset, which is different from a level
        // of 0.
        for (const auto& [id, level] : std::vector<std::pair<const char*, int>>{{"cpu", 3}, {"case", -1}, {"gpu", 4}})
        {
            auto item = mrt::New<Game::ResearchItem>();
            item->Id = mrt::Str(id);
            if (level >= 0)
                item->Level = level;
            root->ExtraItems->Add(item);
        }
        director->company->ownPlatforms = mrt::New<Game::Company::Platforms>();
        // Two of the three platforms are custom. Only those count for the order's number, so the
        // new one is 2 + 1 = 3.
        for (const bool own : {true, false, true})
        {
            auto platform = mrt::New<Game::Platform>();
            platform->IsCustom = own;
            director->company->ownPlatforms->Add(platform);
        }
        Show();
        // With no tier completed, index 4 is tier 2, variant 2, the pair checked on the item
        // below.
        page->ChooseOption(Option(4));
        // 50,000 + 60 x 1,000 is 110,000, which is 10,000 more than the company has.
        Slide(0.6f);
        ASSERT_EQ(price->get_Price(), 110000);
        page->OnBuy();
        EXPECT_EQ(director->company->cash, 100000) << "above the cash";
        EXPECT_TRUE(director->started.empty());
        EXPECT_EQ(Shaking(), 1);

        Slide(0.25f);
        // Puts the widget into its confirming state first, so that the last price check can show
        // that the buy ended it.
        price->Confirm();
        page->OnBuy();
        // 100,000 less the 75,000 for 25 %.
        EXPECT_EQ(director->company->cash, 25000);
        ASSERT_GT(director->company->cashLog->Count(), 0);
        // Takes the newest entry, at the end of the log, so entries from before the buy would not
        // matter. The charge is stored as a negative amount.
        const auto& entry = (*director->company->cashLog)[director->company->cashLog->Count() - 1];
        EXPECT_EQ(entry->amount, -75000);
        EXPECT_EQ(mrt::ToUtf8(entry->label), "Research order: Custom Research");
        ASSERT_EQ(director->started.size(), 1u);
        const mrt::Ref<Game::ResearchItem>& item = director->started[0];
        EXPECT_EQ(mrt::ToUtf8(item->Id), "custom_research_order");
        EXPECT_EQ(mrt::ToUtf8(item->Name), "Custom Research");
        // Levels 3 and 4 (the one without a level left out): 3.5 x 500.
        EXPECT_EQ(item->DurationOverride.Value(), 1750);
        // The average of 3.5 loses its fraction for the level, while the duration above is worked
        // out from the full 3.5.
        EXPECT_EQ(item->Level.Value(), 3);
        ASSERT_TRUE(item->Order);
        EXPECT_EQ(item->Order->Tier, 2);
        EXPECT_EQ(item->Order->Variant, 2);
        EXPECT_EQ(mrt::ToUtf8(item->Order->OptionText), mrt::ToUtf8(Option(4)->text));
        // The order keeps the slider's fraction, not the percentage.
        EXPECT_DOUBLE_EQ(item->Order->Amount, 0.25);
        EXPECT_EQ(item->Order->Sequence, 3) << "two own platforms before it";
        // The item without a level is left out of the average but is still required, so all three
        // ids are there in list order.
        ASSERT_EQ(item->Order->RequiredIds->Count(), 3);
        EXPECT_EQ(mrt::ToUtf8((*item->Order->RequiredIds)[2]), "gpu");
        EXPECT_FALSE(price->get_IsConfirming()) << "the completion step ends the confirmation";
        root->ExtraItems = listedBefore;
    }

    // Nothing listed: level 0, so the item takes no time; without a chosen
    // option a buy is refused like one above the cash.
    TEST_F(ResearchOrderPageTest, WithoutListedItemsTheLevelIsZeroAndWithoutAnOptionNothingIsBought)
    {
        // A missing list and an empty one both give 0, so the average never divides by a count of
        // zero.
        EXPECT_EQ(ResearchOrderPage::AverageLevel(nullptr), 0.0);
        EXPECT_EQ(ResearchOrderPage::AverageLevel(mrt::New<mrt::List<mrt::Ref<Game::ResearchItem>>>()), 0.0);
        Show();
        // The starting price of 50,000 is within the cash, so the refusal can come only from the
        // missing option.
        page->OnBuy();
        EXPECT_TRUE(director->started.empty());
        EXPECT_EQ(director->company->cash, 100000);
        EXPECT_EQ(Shaking(), 1);
    }

    // The price: base plus the amount's share, in whole thousands.
    TEST(ResearchPriceWidgetPrice, IsRoundedToWholeThousands)
    {
        // The last argument is a percentage from 0 to 100, unlike the slider's fraction.
        EXPECT_EQ(ResearchPriceWidget::PriceOf(50000, 9500, 0), 50000);
        EXPECT_EQ(ResearchPriceWidget::PriceOf(50000, 9500, 100), 1000000);
        // 9,500 x 33.3 is 316,350; with the base that makes 366,350, which becomes 366,000.
        EXPECT_EQ(ResearchPriceWidget::PriceOf(50000, 9500, 33.3f), 366000);
    }
}
