/*
 * Checks how FeatureBuildPanel sorts items into category pages, adds up the ticked costs, and
 * starts an engine or backs out. The fixture puts three priced items into the registry shared by
 * the weekly processor, the company and the panel, then wires the panel to the director and a
 * state machine. Most tests open the panel with a queued request and then tick items, either
 * through the panel's handlers or by clicking list entries. The results are read from the
 * director, the company's cash and log, and the notification queue.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/flow/DirectorScreenLinks.h"
#include "game/flow/DirectorState.h"
#include "game/model/data/GameDataRegistry.h"
#include "game/model/data/SaveConversion.h"
#include "game/rules/WeeklyProcessor.h"
#include "game/ui/panels/FeatureBuildPanel.h"
#include "game/ui/panels/Tests/DevelopmentPanelSupport.h"

namespace FeatureBuildPanelTestsFile
{
    using namespace ScreenPanelTest;
    using Game::FeatureBuildPanel;
    using Game::ResearchItem;

    class FeatureBuildPanelTest : public DevelopmentPanelFixture
    {
    protected:
        void SetUp() override
        {
            DevelopmentPanelFixture::SetUp();
            registry = world->weekly->Registry;
            ASSERT_TRUE(registry);
            // Company, panel and weekly processor must share one registry, or the items added
            // below would not be the ones the panel lists.
            company->gameData = registry;
            registry->AdvancedDevelopmentItem = TechItem("unlock", "graphics", 0);
            company->researched->Add(registry->AdvancedDevelopmentItem);
            graphics = TechItem("shader", "graphics", 30000);
            tool = TechItem("level_editor", "graphics", 20000);
            // The kind outranks the category: this item is created under "graphics" but must be
            // listed under category 3.
            tool->Kind = mrt::Str(FeatureBuildPanel::kDesignKind);
            engine = TechItem("physics", "Engine Tech", 50000);
            for (const auto& item : {graphics, tool, engine})
                registry->AlwaysOfferedItems->Add(item);

            // Left inactive until the director, the desk, the sources and the list parts are
            // assigned.
            panel = NewPanel<FeatureBuildPanel>("FeatureBuildPanel", false);
            panel->runningGame = director;
            panel->researchDesk = Game::ResearchDeskOf(*director);
            panel->pending = director->Pending;
            panel->featureSource = world->weekly;
            panel->categoryTitles = registry;
            GiveTickListParts(*panel);
            panel->get_gameObject()->SetActive(true);
            Machine(panel, Game::UiStateNames::FeatureBuild);
            // Short fixed patterns let the tests compare whole strings, such as "Cost: 0" and
            // "Engine 1", without a language file.
            DirectorTest::SetText(FeatureBuildPanel::kCostKey, "Cost: {0}");
            DirectorTest::SetText(FeatureBuildPanel::kNameKey, "Engine {0}");
        }
        void TearDown() override
        {
            // The list building is stopped through a static call, so it is ended here before the
            // panel and the world under it are released.
            Game::ItemListBuilderCore::StopAll();
            panel = nullptr;
            DevelopmentPanelFixture::TearDown();
        }
        // Each id is followed by a space, also the last one, which is why the expected strings end
        // in a space.
        std::string Ids(const mrt::Ref<FeatureBuildPanel::Items>& items) const
        {
            std::string out;
            for (const auto& i : *items)
                out += mrt::ToUtf8(i->Id) + " ";
            return out;
        }

        mrt::Ref<Game::GameDataRegistry> registry;
        mrt::Ref<ResearchItem> graphics, tool, engine;
        mrt::Ref<FeatureBuildPanel> panel;
    };

    TEST_F(FeatureBuildPanelTest, EveryCategoryGetsItsPageInOrderAndTheDesignKindIsListedUnderGameDesign)
    {
        Open(Game::UiStateNames::FeatureBuild, QueuedRequest());
        EXPECT_TRUE(director->IsPausedBy(true));
        ASSERT_EQ(panel->sections.size(), 9u) << "a category without items still gets its page";
        // Pages do not follow the category numbers: category 3 comes first and category 6 eighth.
        EXPECT_EQ(panel->sections[0]->get_CategoryId(), 3);
        EXPECT_EQ(panel->sections[7]->get_CategoryId(), 6);
        EXPECT_EQ(Ids(panel->ItemsOfCategory(3)), "level_editor ");
        EXPECT_EQ(Ids(panel->ItemsOfCategory(0)), "shader ") << "the tool is not under its registry category";
        EXPECT_EQ(Ids(panel->ItemsOfCategory(6)), "physics ");
    }

    TEST_F(FeatureBuildPanelTest, NothingTickedCostsNothingAndShakesAndATotalEqualToTheCashBuilds)
    {
        // Exactly the price of shader and physics, 30000 + 50000. Adding the level editor's 20000
        // makes 100000 and goes over the cash.
        company->cash = 80000;
        Open(Game::UiStateNames::FeatureBuild, QueuedRequest());
        EXPECT_EQ(mrt::ToUtf8(panel->costText->get_Text()), "Cost: 0");
        EXPECT_FALSE(panel->confirmButton->IsInteractable());
        // The handler is called directly, as the button is not interactable. It must refuse by
        // shaking instead of building.
        panel->OnConfirmClicked();
        EXPECT_TRUE(IsShaking(panel->confirmButton));
        Frames(2, 0.5);

        panel->OnItemAdded(graphics);
        panel->OnItemAdded(engine);
        EXPECT_TRUE(panel->confirmButton->IsInteractable());
        EXPECT_EQ(panel->costText->get_Color().r, 0.2f) << "the designed colour at exactly the cash";
        panel->OnItemAdded(tool);
        EXPECT_FALSE(panel->confirmButton->IsInteractable());
        EXPECT_NE(panel->costText->get_Color().r, 0.2f);
        panel->OnItemRemoved(tool);

        // The count taken before building is also the index of the entry that building appends.
        const int32_t logged = company->cashLog->Count();
        panel->OnConfirmClicked();
        ASSERT_TRUE(director->EngineInDevelopment);
        EXPECT_EQ(director->EngineInDevelopment->items->Count(), 2);
        EXPECT_EQ(director->Pending->featureIds->Count(), 2) << "the ids are left for the flow";
        EXPECT_DOUBLE_EQ(company->cash, 0);
        ASSERT_EQ(company->cashLog->Count(), logged + 1);
        EXPECT_EQ(mrt::ToUtf8((*company->cashLog)[logged]->label), "Engine 1") << "the default name without a name field";
        // The state change shows after a frame. The request must then be finished exactly once,
        // with its notice gone and the pause lifted.
        Frames(1);
        EXPECT_EQ(State(), "InGame");
        EXPECT_FALSE(company->notificationQueue->Contains(notice));
        EXPECT_EQ(done, 1);
        EXPECT_FALSE(director->IsPausedBy(true));
    }

    TEST_F(FeatureBuildPanelTest, TheDefaultNameCountsTheEnginesBuiltSoFar)
    {
        // Two finished bundles make the next engine number 3, one more than the count.
        company->researchBundles->Add(mrt::New<Game::ResearchBundle>());
        company->researchBundles->Add(mrt::New<Game::ResearchBundle>());
        EXPECT_EQ(mrt::ToUtf8(panel->DefaultName()), "Engine 3");
    }

    TEST_F(FeatureBuildPanelTest, BackingOutBuildsNothingButConsumesTheNotificationOnce)
    {
        // With ample cash and an item ticked, a build would be possible, so it is backing out
        // alone that keeps the engine from starting.
        company->cash = 1e9;
        Open(Game::UiStateNames::FeatureBuild, QueuedRequest());
        panel->OnItemAdded(graphics);
        PressBack(*panel);
        Frames(1);
        EXPECT_EQ(State(), "InGame");
        EXPECT_FALSE(director->EngineInDevelopment);
        EXPECT_FALSE(company->notificationQueue->Contains(notice));
        EXPECT_EQ(done, 1);
    }
}

namespace FeatureBuildPanelTestsFile
{
    TEST_F(FeatureBuildPanelTest, TappingAnEntryTicksItAndASecondTapUnticksItWithoutTouchingTheOthers)
    {
        Open(Game::UiStateNames::FeatureBuild, QueuedRequest());
        // The entries are looked up only after some frames have passed, to give the builder time
        // to create them under their pages.
        Frames(3);
        const auto* views = panel->builder->ItemsUnder(panel->sections[5]->get_transform());
        ASSERT_TRUE(views);
        ASSERT_EQ(views->size(), 1u) << "the graphics page holds the shader";
        const auto* design = panel->builder->ItemsUnder(panel->sections[0]->get_transform());
        ASSERT_TRUE(design && design->size() == 1u);
        (*views)[0]->OnClick();
        (*design)[0]->OnClick();
        EXPECT_EQ(Ids(panel->selection), "shader level_editor ") << "in ticking order";
        (*views)[0]->OnClick();
        // Unticking the first item keeps the second, although it sits on another page: the
        // selection is one list across all pages.
        EXPECT_EQ(Ids(panel->selection), "level_editor ");
    }
}
