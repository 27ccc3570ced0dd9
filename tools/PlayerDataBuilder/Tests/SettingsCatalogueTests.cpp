#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "game/foundation/core/GameConfig.h"
#include "game/foundation/core/SpriteIds.h"
#include "game/flow/AppRoot.h"
#include "game/model/messages/MessageCatalog.h"
#include "game/model/staff/Character.h"
#include "game/ui/GameUiController.h"
#include "game/model/data/GameGenres.h"
#include "game/ui/lists/AchievementViews.h"
#include "game/ui/lists/GenreViews.h"
#include "game/ui/lists/RunningGame.h"
#include "game/ui/office/SpeechBubbleWidget.h"
#include "game/ui/widgets/GameAssetLookup.h"
#include "game/ui/widgets/ReleasedGameDetailView.h"
#include "game/ui/widgets/StaffStatsCard.h"
#include "managed/engine/Graphics/Sprite.h"
#include "tools/PlayerDataBuilder/Tests/LoadedObjects.h"

// The game settings' sprite catalogue as the built data fills it, and the
// screens that read the settings in the running game.
namespace SettingsCatalogueTestsFile
{
    namespace VE = VezozEngine;
    using Game::GameConfig;

    class SettingsCatalogue : public PlayerDataTest::FirstSceneTest
    {
    protected:
        static std::string NameOf(const mrt::Ref<VE::Sprite>& sprite) { return sprite ? sprite->get_name()->ToUtf8() : "<none>"; }
    };

    // Every look-up answers with the glyph the screens draw for it: the
    // running game's settings are the scene's, woken with their catalogues
    // indexed.
    TEST_F(SettingsCatalogue, TheSettingsAnswerEveryLookUpFromTheGeneratedArt)
    {
        const mrt::Ref<GameConfig> settings = Game::RunningGame::Settings();
        ASSERT_TRUE(settings) << "the scene's settings serve the running game";
        EXPECT_EQ(NameOf(settings->FindSpriteFor(mrt::Str("Action"))), "genre_icon_action");
        EXPECT_EQ(NameOf(settings->FindIconFor(mrt::Str("puzzle"))), "genre_icon_puzzle");
        EXPECT_EQ(NameOf(settings->FindSpriteAlt(mrt::Str("topic_pirates"))), "topic_icon_topic_pirates");
        EXPECT_EQ(NameOf(settings->FindIconForText(mrt::Str("technology"))), "stat_icon_tech");
        EXPECT_EQ(NameOf(settings->FindIconForText(mrt::Str("design"))), "stat_icon_design");
        EXPECT_EQ(NameOf(settings->FindSprite(mrt::Str("icon_cash"))), "icon_cash");
        EXPECT_EQ(NameOf(settings->FindPrefixed(mrt::Str("korvane_k8"))), "platform_korvane_k8");
        EXPECT_EQ(NameOf(settings->FindByFileName(mrt::Str("Art/Platform_Korvane_K8.png"))), "platform_korvane_k8");
        EXPECT_EQ(NameOf(settings->FindByFileName(mrt::Str("face_busy_7"))), "face_busy_7");
        EXPECT_EQ(NameOf(settings->FindByCleanName(mrt::Str("Sprites/achievement_icon_tribute.png"))), "achievement_icon_tribute");
        for (int32_t look : {0, 7, 12})
        {
            EXPECT_EQ(NameOf(settings->FindNumbered(false, look)), "face_" + std::to_string(look));
            EXPECT_EQ(NameOf(settings->FindNumbered(true, look)), "face_busy_" + std::to_string(look));
        }
        for (int i = 0; i < GameConfig::kKindCount; ++i)
            EXPECT_EQ(NameOf(settings->FindKindIcon(mrt::Str(GameConfig::kKinds[i]))), mrt::ToUtf8(mrt::Str(GameConfig::kKindIcons[i]))) << i;
        EXPECT_EQ(settings->SelectedColour, VE::Color(1.0f, 0.85f, 0.4f, 1.0f)) << "the scene's selection colour";
        ASSERT_EQ(settings->TargetGroupColours->Count(), GameConfig::kTargetGroupCount);
        EXPECT_EQ(settings->GetAudienceColour(mrt::Str("mature")), VE::Color(1, 0, 0, 1));
    }

    // Every picture the game asks the settings for by its file name, the
    // content's (the news and the founder's letters name theirs) and the
    // screens' fixed ones (the notices', the office bubbles' symbols, a topic's), is in the settings' file sprites under that
    // name: a missing one left its side entry with the type's icon.
    TEST_F(SettingsCatalogue, EveryFileNameTheContentAndTheScreensAskForIsInTheFileSprites)
    {
        const mrt::Ref<GameConfig> settings = Game::RunningGame::Settings();
        ASSERT_TRUE(settings);
        std::set<std::string> names = {mrt::ToUtf8(mrt::Str(Game::MessageCatalog::kFounderIcon)), "icon_founder", "icon_rating", "icon_sponsor",
                                       "platform_alt_pc"};
        for (int32_t symbol = 1; symbol <= Game::SpeechBubbleWidget::kSymbolCount; ++symbol)
            names.insert(mrt::ToUtf8(Game::SpeechBubbleWidget::SymbolGraphicName(symbol)));
        // A found topic's notice names its topic's picture.
        names.insert(mrt::ToUtf8(GameConfig::TopicIconName(mrt::Str("topic_pirates"))));
        std::ifstream file(std::string(VZ_SOURCE_DIR) + "/data/game/tables/MessageCatalog.json");
        ASSERT_TRUE(file.good());
        std::stringstream text;
        text << file.rdbuf();
        const std::string data = text.str();
        const std::regex icon("\"icon\": *\"([A-Za-z0-9_./ -]+)\"");
        for (auto it = std::sregex_iterator(data.begin(), data.end(), icon); it != std::sregex_iterator(); ++it)
            names.insert((*it)[1]);
        ASSERT_GT(names.size(), 20u) << "the content names its pictures";
        for (const std::string& name : names)
            EXPECT_EQ(NameOf(settings->FindByFileName(mrt::Str(name.c_str()))), mrt::ToUtf8(GameConfig::FileSpriteKey(mrt::Str(name.c_str()))))
                << "the file name " << name;
    }

    // The id lists: every research category and every staff action group
    // has its glyph; the third list is empty.
    TEST_F(SettingsCatalogue, TheIdListsHoldAnEntryForEveryValue)
    {
        const mrt::Ref<GameConfig> settings = Game::RunningGame::Settings();
        ASSERT_TRUE(settings);
        ASSERT_EQ(settings->IdSpritesA->Count(), static_cast<int32_t>(std::size(Game::kResearchCategories)));
        for (const Game::ResearchCategory category : Game::kResearchCategories)
        {
            const int32_t id = static_cast<int32_t>(category);
            EXPECT_EQ(NameOf(settings->FindById(id)), "category_icon_" + std::to_string(id));
        }
        ASSERT_EQ(settings->IdSpritesB->Count(), static_cast<int32_t>(std::size(Game::kStaffActionGroups)));
        for (int32_t i = 0; i < settings->IdSpritesB->Count(); ++i)
        {
            const int32_t id = static_cast<int32_t>(Game::kStaffActionGroups[i]);
            EXPECT_EQ((*settings->IdSpritesB)[i]->id, id) << i;
            EXPECT_NE(NameOf(settings->FindByIdB(id)), "<none>") << i;
        }
        // The lab's and research's groups wear the glyphs of their categories.
        EXPECT_EQ(NameOf(settings->FindByIdB(static_cast<int32_t>(Game::StaffActionGroup::Lab))), "category_icon_11");
        EXPECT_EQ(NameOf(settings->FindByIdB(static_cast<int32_t>(Game::StaffActionGroup::Research))), "category_icon_7");
        EXPECT_EQ(settings->IdSpritesC->Count(), 0);
    }

    // A member's face comes from the settings' faces even through a lookup
    // that holds none, as do the genre rows' glyphs and the achievements'
    // medals, and the audience badge follows the settings' colours.
    TEST_F(SettingsCatalogue, FacesGlyphsMedalsAndAudienceColoursOnScreenComeFromTheSettings)
    {
        const mrt::Ref<GameConfig> settings = Game::RunningGame::Settings();
        ASSERT_TRUE(settings);
        auto member = mrt::New<Game::Character>();
        member->condition = mrt::New<Game::CharacterCondition>();
        member->condition->appearanceA = 5;
        const mrt::Ref<VE::Sprite> face = Game::FaceCatalogue::FaceOf(mrt::New<Game::SpriteTable>(), member);
        EXPECT_EQ(NameOf(face), member->IsBusy() ? "face_busy_5" : "face_5");
        EXPECT_EQ(face.Get(), settings->FindNumbered(member->IsBusy(), 5).Get());

        auto genre = mrt::New<Game::GameGenreType>(mrt::Str("strategy"), mrt::Str("genre_strategy"));
        EXPECT_EQ(NameOf(Game::GetGenreIcon(mrt::New<Game::SpriteTable>().Get(), genre.Get())), "genre_icon_strategy");
        EXPECT_EQ(NameOf(mrt::New<Game::AchievementView>()->FindMedal(mrt::Str("achievement_icon_million_seller"))), "achievement_icon_million_seller");

        const VE::Color young(0.2f, 0.6f, 1.0f, 1.0f);
        (*settings->TargetGroupColours)[0] = young;
        EXPECT_EQ(Game::ReleasedGameDetailView::GetEnumColor(mrt::Str("young")), young);
        EXPECT_EQ(Game::ReleasedGameDetailView::GetEnumColor(mrt::Str("everyone")), VE::Color(1, 0.92f, 0.016f, 1));
    }
}
