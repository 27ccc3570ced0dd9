#include <gtest/gtest.h>

#include <string>

#include "game/model/data/GameDataRegistry.h"
#include "game/rules/WeeklyProcessor.h"
#include "game/ui/panels/DesignBudgetPanel.h"
#include "game/ui/panels/Tests/DevelopmentPanelSupport.h"

namespace DesignBudgetPanelTestsFile
{
    using namespace ScreenPanelTest;
    using Game::DesignBudgetPanel;
    using Game::ResearchItem;
    using TallowinCommonCore::LogLevel;

    TEST(DesignBudgetScale, TheScaleAddsOneToTwentyMillionAlongTheEase)
    {
        struct Case
        {
            double t, price;
        };
        // At 0.5 the ease is 0.234375 and the scale 5.453125.
        for (const Case c : {Case{0, 1e6}, Case{0.5, 5e6}, Case{0.75, 10e6}, Case{1, 20e6}})
            EXPECT_DOUBLE_EQ(DesignBudgetPanel::ScalePrice(c.t), c.price) << c.t;
    }

    class DesignBudgetPanelTest : public DevelopmentPanelFixture
    {
    protected:
        void SetUp() override
        {
            DevelopmentPanelFixture::SetUp();
            registry = world->weekly->Registry;
            company->gameData = registry;
            registry->AdvancedDevelopmentItem = TechItem("unlock", "graphics", 0);
            company->researched->Add(registry->AdvancedDevelopmentItem);
            audio = TechItem("audio_design", "Game Design", 4000);
            engineItem = TechItem("engine_design", "Engine Tech", 6000);
            for (const auto& item : {audio, engineItem})
            {
                item->OptionFlag = true;
                registry->AlwaysOfferedItems->Add(item);
            }

            panel = NewPanel<DesignBudgetPanel>("DesignBudgetPanel", false);
            const mrt::Ref<VE::GameObject> go = panel->get_gameObject();
            panel->runningGame = director;
            panel->pending = director->Pending;
            panel->featureSource = world->weekly;
            panel->categoryTitles = registry;
            GiveTickListParts(*panel);
            panel->steps = mrt::New<Game::SequentialViewSwitcher>();
            for (const char* name : {"Home", "Items", "Summary"})
            {
                const auto page = UiObject(name, go)->AddComponent<Game::SwitchableView>();
                page->isDefault = std::string(name) == "Home";
                page->appRoot = root;
                panel->stepPages->Add(page);
            }
            const mrt::Ref<VE::GameObject> bar = UiObject("BackBar", go);
            panel->backBar = bar->AddComponent<Game::PanelHeader>();
            panel->editor = UiObject("Editor", go)->AddComponent<Game::DesignEditor>();
            panel->editor->slider = UiObject("Scale", go)->AddComponent<VE::UI::Slider>();
            go->SetActive(true);
            Machine(panel, Game::UiStateNames::DesignBudget);
            company->cash = 1e9;
        }
        void TearDown() override
        {
            Game::ItemListBuilderCore::StopAll();
            panel = nullptr;
            DevelopmentPanelFixture::TearDown();
        }
        void Scale(float t) { panel->editor->slider->set_value(t); }

        mrt::Ref<Game::GameDataRegistry> registry;
        mrt::Ref<ResearchItem> audio, engineItem;
        mrt::Ref<DesignBudgetPanel> panel;
    };

    TEST_F(DesignBudgetPanelTest, TheHomePagePricesTheBaseAndTheScale)
    {
        Open(Game::UiStateNames::DesignBudget, QueuedRequest());
        EXPECT_TRUE(panel->IsHomeShown());
        EXPECT_FALSE(panel->backBar->get_gameObject()->get_activeSelf());
        ASSERT_EQ(panel->sections.size(), 4u);
        EXPECT_EQ(panel->sections[0]->get_CategoryId(), 6);
        EXPECT_EQ(panel->ItemsOfCategory(6)->Count(), 1);
        EXPECT_EQ(mrt::ToUtf8((*panel->ItemsOfCategory(3))[0]->Id), "audio_design");
        struct Case
        {
            float t;
            double price;
        };
        for (const Case c : {Case{0, 11e6}, Case{1, 30e6}, Case{0.5f, 15e6}, Case{0.75f, 20e6}})
        {
            Scale(c.t);
            EXPECT_DOUBLE_EQ(panel->Price(), c.price) << c.t;
        }
    }

    TEST_F(DesignBudgetPanelTest, AnItemPageAddsAHundredTimesTheTickedValuesAndNothingTickedKeepsConfirmOff)
    {
        Open(Game::UiStateNames::DesignBudget, QueuedRequest());
        panel->UpdatePrice();
        EXPECT_FALSE(panel->confirmButton->IsInteractable()) << "nothing ticked, whatever the price";
        panel->OnItemAdded(audio);
        panel->OnItemAdded(engineItem);
        EXPECT_DOUBLE_EQ(panel->Price(), 11e6) << "the home page leaves the items out";
        EXPECT_TRUE(panel->confirmButton->IsInteractable());
        panel->NextStep();
        EXPECT_FALSE(panel->IsHomeShown());
        EXPECT_TRUE(panel->backBar->get_gameObject()->get_activeSelf());
        EXPECT_DOUBLE_EQ(panel->Price(), 11e6 + 100 * (4000 + 6000));
        ASSERT_EQ(director->Pending->designItemIds->Count(), 2) << "the page change copies the ids";
        company->cash = 11e6;
        panel->UpdatePrice();
        EXPECT_FALSE(panel->confirmButton->IsInteractable()) << "the item page's price is above the cash";
        panel->BackToHome();
        EXPECT_TRUE(panel->IsHomeShown());
        EXPECT_TRUE(panel->confirmButton->IsInteractable());
    }

    // A page change prices again only when it lands on the home page: an
    // item page shows the price it was entered with until an item changes.
    TEST_F(DesignBudgetPanelTest, OnlyTheHomePageIsPricedAgainAfterAPageChange)
    {
        Open(Game::UiStateNames::DesignBudget, QueuedRequest());
        panel->OnItemAdded(audio);
        company->cash = 11e6;
        panel->UpdatePrice();
        ASSERT_TRUE(panel->confirmButton->IsInteractable());
        panel->NextStep();
        EXPECT_TRUE(panel->confirmButton->IsInteractable()) << "not priced again on the item page";
        panel->OnItemAdded(engineItem);
        EXPECT_FALSE(panel->confirmButton->IsInteractable()) << "an item change prices the page";
        panel->BackToHome();
        EXPECT_TRUE(panel->confirmButton->IsInteractable()) << "home is priced again";
    }

    TEST_F(DesignBudgetPanelTest, ConfirmingPaysNothingLeavesTheIdsAndConsumesTheNotification)
    {
        Open(Game::UiStateNames::DesignBudget, QueuedRequest());
        const double cash = company->cash;
        panel->OnItemAdded(audio);
        panel->OnConfirmClicked();
        Frames(1);
        EXPECT_EQ(State(), "InGame");
        EXPECT_DOUBLE_EQ(company->cash, cash);
        ASSERT_EQ(director->Pending->designItemIds->Count(), 1);
        EXPECT_EQ(mrt::ToUtf8((*director->Pending->designItemIds)[0]), "audio_design");
        EXPECT_FALSE(company->notificationQueue->Contains(notice));
        EXPECT_EQ(done, 1);
        EXPECT_FALSE(director->IsPausedBy(true));
    }

    TEST_F(DesignBudgetPanelTest, EachOpeningStartsAtHomeWithAResetEditorAndANewListAndStepsPastTheLastOnlyWarn)
    {
        Open(Game::UiStateNames::DesignBudget, QueuedRequest());
        panel->OnItemAdded(audio);
        Scale(1);
        panel->NextStep();
        panel->NextStep();
        panel->NextStep();
        EXPECT_EQ(CountWith(LogLevel::Warning, "no view after the last one"), 1);
        PressBack(*panel);
        EXPECT_TRUE(panel->IsHomeShown()) << "the back key goes home first";
        PressBack(*panel);
        Frames(1);
        EXPECT_EQ(State(), "InGame");
        Open(Game::UiStateNames::DesignBudget, QueuedRequest());
        EXPECT_TRUE(panel->IsHomeShown());
        EXPECT_FLOAT_EQ(panel->editor->slider->get_value(), 0);
        EXPECT_EQ(Game::AppRoot::Get()->designSelection->Count(), 0);
        EXPECT_TRUE(panel->AddResearched(audio));
        EXPECT_FALSE(panel->AddResearched(audio));
    }
}
