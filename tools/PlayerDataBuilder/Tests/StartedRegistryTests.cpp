#include <gtest/gtest.h>

#include "game/model/company/Company.h"
#include "game/model/data/GameDataRegistry.h"
#include "game/model/data/ResearchItem.h"
#include "game/model/root/AppRoot.h"
#include "tools/PlayerDataBuilder/Tests/LoadedObjects.h"

// The game data as the started player wires them.
namespace StartedRegistryTestsFile
{
    class StartedRegistry : public PlayerDataTest::FirstSceneTest
    {
    };

    // The unlock pass leaves the development items to the weekly
    // processing: once the development unlock is researched, the three
    // always-offered items never come through the pass (nor its notice),
    // whatever their own conditions say.
    TEST_F(StartedRegistry, TheUnlockPassLeavesTheDevelopmentItemsToTheWeeklyProcessing)
    {
        // The start-up's own load, as the start-up panel runs it.
        const mrt::Ref<Game::AppRoot>& root = Game::AppRoot::Get();
        ASSERT_TRUE(root->LoadGameData()) << root->LoadError;
        const mrt::Ref<Game::GameDataRegistry> data = root->DataRegistry;
        ASSERT_TRUE(data && data->D2) << "the game data are loaded";
        ASSERT_TRUE(data->handledResearchItems) << "the start-up wires the registry to the weekly processing";
        ASSERT_EQ(data->AlwaysOfferedItems->Count(), 3);

        auto company = mrt::New<Game::Company>();
        company->gameData = data;
        company->researched = mrt::New<Game::GameDataRegistry::Items>();
        EXPECT_EQ(data->handledResearchItems(company.Get())->Count(), 0) << "nothing before the development unlock";
        company->researched->Add(data->D2);
        const mrt::Ref<Game::GameDataRegistry::Items> handled = data->handledResearchItems(company.Get());
        ASSERT_GE(handled->Count(), 3);
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ((*handled)[i].Get(), (*data->AlwaysOfferedItems)[i].Get()) << i;

        // Their conditions hold now, as if the weekly processing had not offered them.
        for (const mrt::Ref<Game::ResearchItem>& item : *data->AlwaysOfferedItems)
            item->Requirement = [](Game::Company*) { return true; };
        data->UnlockNewResearchItems(company.Get());
        for (const mrt::Ref<Game::ResearchItem>& item : *data->AlwaysOfferedItems)
            EXPECT_FALSE(company->availableResearch->Contains(item)) << item->Id->ToUtf8();
    }
}
