#include <gtest/gtest.h>

#include "game/foundation/core/GameConfig.h"
#include "game/foundation/ui/Tests/WidgetTestSupport.h"
#include "game/ui/lists/RunningGame.h"
#include "game/ui/widgets/GameAssetLookup.h"
#include "managed/engine/Graphics/Sprite.h"

namespace GameAssetLookupTestsFile
{
    using namespace WidgetTest;
    using Game::GameAssetLookup;

    class GameAssetLookupTest : public WidgetFixture
    {
    protected:
        // The scene's table: ids and sprites paired by position, the sprites named.
        mrt::Ref<GameAssetLookup> Lookup(const std::vector<std::pair<const char*, mrt::Ref<VE::Sprite>>>& table)
        {
            mrt::Ref<VE::GameObject> go = NewGameObject("Lookup");
            go->SetActive(false);
            mrt::Ref<GameAssetLookup> lookup = go->AddComponent<GameAssetLookup>();
            for (const auto& [id, sprite] : table)
            {
                lookup->ids->Add(mrt::Str(id));
                lookup->sprites->Add(sprite);
            }
            go->SetActive(true);
            return lookup;
        }
        static mrt::Ref<VE::Sprite> Named(const char* name)
        {
            mrt::Ref<VE::Sprite> sprite = NewSprite();
            sprite->set_name(mrt::Str(name));
            return sprite;
        }
    };

    // By id, by the sprite's own name, null for the unknown; a missing sprite
    // of the list is logged with the list's label and answers nothing; the
    // woken lookup answers for the running screens until it is destroyed.
    TEST_F(GameAssetLookupTest, SpritesAnswerByIdAndByNameAndTheSceneLookupServesTheScreens)
    {
        const mrt::Ref<VE::Sprite> category = Named("category_icon_3");
        const mrt::Ref<VE::Sprite> group = Named("kind_icon_contract");
        const mrt::Ref<GameAssetLookup> lookup = Lookup({{"3", category}, {"staff_group_icon_0", group}, {"gone", nullptr}});
        const mrt::Ref<Game::SpriteTable>& table = lookup->get_Table();
        ASSERT_TRUE(table);
        EXPECT_EQ(table->FindById(mrt::Str("3")).Get(), category.Get());
        EXPECT_EQ(table->FindById(mrt::Str("staff_group_icon_0")).Get(), group.Get());
        EXPECT_EQ(table->FindByFileName(mrt::Str("kind_icon_contract")).Get(), group.Get());
        EXPECT_FALSE(table->FindById(mrt::Str("category_icon_3"))) << "ids and names are two tables";
        EXPECT_FALSE(table->FindById(mrt::Str("gone")));
        EXPECT_FALSE(table->FindById(nullptr));
        EXPECT_EQ(Count(TallowinCommonCore::LogLevel::Error), 1);
        EXPECT_EQ(Game::GameAssetLookup::Current().Get(), table.Get());
        EXPECT_EQ(Game::RunningGame::Sprites().Get(), table.Get()) << "no running UI controller holds a lookup";
        VE::Object::DestroyImmediate(lookup->get_gameObject());
        EXPECT_FALSE(Game::GameAssetLookup::Current());
    }

    // The running game's lookup answers a file name through the settings'
    // file sprites, normalised (folder, ending and case), and not through the
    // scene's table by exact name; a file the settings lack is none, with an
    // error. Without settings the scene's table answers.
    TEST_F(GameAssetLookupTest, TheRunningLookupAnswersFileNamesThroughTheSettings)
    {
        const mrt::Ref<VE::Sprite> inTable = Named("platform_halcyon_arc");
        const mrt::Ref<GameAssetLookup> lookup = Lookup({{"halcyon", inTable}});
        const auto running = mrt::New<Game::SceneSpriteLookup>();
        EXPECT_EQ(running->FindByFileName(mrt::Str("platform_halcyon_arc")).Get(), inTable.Get()) << "no settings yet";

        const mrt::Ref<VE::GameObject> holder = NewGameObject("Settings");
        const mrt::Ref<Game::GameConfig> settings = holder->AddComponent<Game::GameConfig>();
        const mrt::Ref<VE::Sprite> file = Named("platform_halcyon_arc");
        settings->FileSprites->Add(file);
        EXPECT_EQ(running->FindByFileName(mrt::Str("Art/Platform_Halcyon-Arc@2x.png")).Get(), file.Get());
        EXPECT_EQ(running->FindByFileName(mrt::Str("platform_halcyon_arc")).Get(), file.Get());
        EXPECT_EQ(running->FindDefaultOrByFileName(mrt::Str("platform_halcyon_arc")).Get(), file.Get());
        EXPECT_EQ(Count(TallowinCommonCore::LogLevel::Error), 0);
        EXPECT_FALSE(running->FindByFileName(mrt::Str("platform_ostrand_grid")));
        EXPECT_EQ(Count(TallowinCommonCore::LogLevel::Error), 1);
        EXPECT_EQ(running->FindById(mrt::Str("halcyon")).Get(), inTable.Get()) << "ids stay the scene's";
        VE::Object::DestroyImmediate(holder);
        VE::Object::DestroyImmediate(lookup->get_gameObject());
    }
}
