#include <gtest/gtest.h>

#include <climits>

#include "game/foundation/core/GameConfig.h"
#include "game/foundation/core/SpriteIds.h"
#include "game/foundation/core/Tests/GameTestSupport.h"
#include "game/foundation/ui/Tests/WidgetTestSupport.h"
#include "game/model/data/Topic.h"

// This file's own names: its test program compiles as one unit.
namespace GameConfigTestsFile
{

using Game::GameConfig;

namespace
{
    class GameConfigTest : public EngineTest::EngineFixture
    {
    };
}

TEST_F(GameConfigTest, TextInputLimitsByKindAndTheLargestIntForOthers)
{
    auto config = mrt::New<GameConfig>();
    const std::pair<int32_t, int32_t> cases[] = {{0, 64}, {1, INT_MAX}, {2, 20}, {4, 35}, {6, 20}, {7, INT_MAX}, {-1, INT_MAX}};
    for (auto [kind, limit] : cases)
        EXPECT_EQ(config->GetTextInputLimit(kind), limit) << kind;
    EXPECT_FALSE(config->SkipHints);
    EXPECT_FLOAT_EQ(config->SpeechBubbleMilliseconds(), 2000);
}

TEST_F(GameConfigTest, FilePathsAreLookedUpByTheirLastPart)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Art/Icons/Logo", "logo"},
        {"Logo", "logo"},
        {"a/b/", ""},
        {"UI/Big Button-Red@2x.png", "big_button_red"},
        {"Art/platform_Halcyon (Arc)_hd.png", "platform_halcyon_arc"},
    };
    for (auto [path, key] : cases)
        EXPECT_EQ(GameConfig::FileSpriteKey(mrt::Str(path))->ToUtf8(), key) << path;
    EXPECT_FALSE(GameConfig::FileSpriteKey(nullptr));
    EXPECT_FALSE(GameConfig::FileSpriteKey(mrt::Str("")));
}

namespace
{
    namespace VE = VezozEngine;

    // The catalogue's look-ups, with a log that counts the errors.
    class GameConfigLookupTest : public WidgetTest::WidgetFixture
    {
    protected:
        static mrt::Ref<VE::Sprite> Named(const char* name)
        {
            mrt::Ref<VE::Sprite> sprite = NewSprite();
            sprite->set_name(mrt::Str(name));
            return sprite;
        }
        // A woken component whose lists hold the given sprites.
        mrt::Ref<GameConfig> Config(const std::vector<std::pair<mrt::Ref<GameConfig::Sprites> GameConfig::*, mrt::Ref<VE::Sprite>>>& entries)
        {
            const mrt::Ref<VE::GameObject> go = NewGameObject("GameConfig");
            go->SetActive(false);
            const mrt::Ref<GameConfig> config = go->AddComponent<GameConfig>();
            for (const auto& [list, sprite] : entries)
                ((*config).*list)->Add(sprite);
            go->SetActive(true);
            return config;
        }
        int Errors() const { return Count(TallowinCommonCore::LogLevel::Error); }
        // Any game record with an id text.
        using RecordWithId = Game::Topic;
        static mrt::Ref<RecordWithId> Record(const char* id) { return mrt::New<RecordWithId>(mrt::Str(id), nullptr); }
    };
}

// The two named catalogues: a later sprite of a name wins; a missing entry
// is reported once when the component wakes; sprites answer null quietly,
// icons with an error; the prefixed forms lower-case the id first and the
// record forms read the record's id.
TEST_F(GameConfigLookupTest, NamedCataloguesAnswerByNameAndByPrefixedId)
{
    const auto first = Named("genre_icon_action");
    const auto later = Named("genre_icon_action");
    const auto topic = Named("topic_icon_space");
    const auto icon = Named("genre_icon_action");
    const auto counter = Named("stat_icon_tech");
    const mrt::Ref<GameConfig> config = Config({{&GameConfig::NamedSpritesA, first},
                                                {&GameConfig::NamedSpritesA, nullptr},
                                                {&GameConfig::NamedSpritesA, later},
                                                {&GameConfig::NamedSpritesA, topic},
                                                {&GameConfig::NamedSpritesB, icon},
                                                {&GameConfig::NamedSpritesB, counter}});
    EXPECT_EQ(Errors(), 1) << "the missing entry of the first catalogue";
    EXPECT_EQ(config->FindSprite(mrt::Str("genre_icon_action")).Get(), later.Get());
    EXPECT_EQ(config->FindSpriteFor(mrt::Str("Action")).Get(), later.Get());
    EXPECT_EQ(config->FindSpriteForRecord(Record("ACTION")).Get(), later.Get());
    EXPECT_EQ(config->FindSpriteAlt(mrt::Str("Space")).Get(), topic.Get());
    EXPECT_EQ(config->FindIconFor(mrt::Str("action")).Get(), icon.Get()) << "icons come from the second catalogue";
    EXPECT_EQ(config->FindIconForRecord(Record("Action")).Get(), icon.Get());
    EXPECT_EQ(config->FindIconForText(mrt::Str("technology")).Get(), counter.Get()) << "the renamed text";
    EXPECT_EQ(config->FindIconForText(mrt::Str("Tech")).Get(), counter.Get());
    EXPECT_EQ(config->FindIconForTextRecord(Record("tech")).Get(), counter.Get());
    EXPECT_EQ(Errors(), 1);
    // Quiet misses: sprites, and the record forms of a missing record.
    EXPECT_FALSE(config->FindSprite(nullptr));
    EXPECT_FALSE(config->FindSprite(mrt::Str("")));
    EXPECT_FALSE(config->FindSprite(mrt::Str("stat_icon_tech"))) << "the catalogues are apart";
    EXPECT_FALSE(config->FindSpriteFor(mrt::Str("puzzle")));
    EXPECT_FALSE(config->FindSpriteForRecord(mrt::Ref<RecordWithId>()));
    EXPECT_FALSE(config->FindIconForRecord(mrt::Ref<RecordWithId>()));
    EXPECT_EQ(Errors(), 1);
    // Reported misses: an unknown icon, an unknown text's icon, no text record.
    EXPECT_FALSE(config->FindIcon(mrt::Str("topic_icon_space")));
    EXPECT_FALSE(config->FindIconFor(nullptr));
    EXPECT_FALSE(config->FindIconForText(mrt::Str("speed")));
    EXPECT_FALSE(config->FindIconForTextRecord(mrt::Ref<RecordWithId>()));
    EXPECT_EQ(Errors(), 5);
}

// The searched lists: file names normalised to their key, prefixed names
// compared lower-cased, clean names with the folder and ending removed,
// faces by variant and number; an unknown file or prefixed name reports.
TEST_F(GameConfigLookupTest, SearchedListsAnswerByTheirComposedNames)
{
    const auto file = Named("big_button_red");
    const auto platform = Named("Platform_Halcyon_Arc");
    const auto medal = Named("achievement_icon_tribute");
    const auto face = Named("face_3");
    const auto busy = Named("face_busy_3");
    const mrt::Ref<GameConfig> config = Config({{&GameConfig::FileSprites, file},
                                                {&GameConfig::PrefixedSprites, platform},
                                                {&GameConfig::CleanNameSprites, medal},
                                                {&GameConfig::NumberedSprites, face},
                                                {&GameConfig::NumberedSprites, busy}});
    EXPECT_EQ(config->FindByFileName(mrt::Str("UI/Big Button-Red@2x.png")).Get(), file.Get());
    EXPECT_EQ(config->FindPrefixed(mrt::Str("halcyon_ARC")).Get(), platform.Get());
    EXPECT_EQ(config->FindByCleanName(mrt::Str("Sprites/achievement_icon_tribute.png")).Get(), medal.Get());
    EXPECT_EQ(config->FindByCleanName(mrt::Str("achievement_icon_tribute")).Get(), medal.Get());
    EXPECT_EQ(config->FindNumbered(false, 3).Get(), face.Get());
    EXPECT_EQ(config->FindNumbered(true, 3).Get(), busy.Get());
    EXPECT_EQ(Errors(), 0);
    EXPECT_FALSE(config->FindNumbered(false, 30));
    EXPECT_FALSE(config->FindByCleanName(mrt::Str("Sprites/achievement_icon_other")));
    EXPECT_FALSE(config->FindByFileName(nullptr));
    EXPECT_EQ(Errors(), 0) << "numbered, clean and empty file names miss quietly";
    EXPECT_FALSE(config->FindByFileName(mrt::Str("Art/missing.png")));
    EXPECT_FALSE(config->FindPrefixed(mrt::Str("ostrand_grid")));
    EXPECT_EQ(Errors(), 2);
}

// Kinds map to their icons and target groups to their colours; any other
// text is reported and gets nothing or white.
TEST_F(GameConfigLookupTest, KindIconsAndTargetGroupColours)
{
    std::vector<std::pair<mrt::Ref<GameConfig::Sprites> GameConfig::*, mrt::Ref<VE::Sprite>>> icons;
    for (const char16_t* name : GameConfig::kKindIcons)
        icons.push_back({&GameConfig::NamedSpritesB, Named(mrt::ToUtf8(mrt::Str(name)).c_str())});
    const mrt::Ref<GameConfig> config = Config(icons);
    for (int i = 0; i < GameConfig::kKindCount; ++i)
        EXPECT_EQ(config->FindKindIcon(mrt::Str(GameConfig::kKinds[i])).Get(), icons[static_cast<size_t>(i)].second.Get()) << i;
    EXPECT_EQ(Errors(), 0);
    EXPECT_FALSE(config->FindKindIcon(mrt::Str("platform")));
    EXPECT_FALSE(config->FindKindIcon(nullptr));
    EXPECT_EQ(Errors(), 2);

    const VE::Color set[3] = {VE::Color(0.1f, 0.2f, 0.3f, 1), VE::Color(0.4f, 0.5f, 0.6f, 1), VE::Color(0.7f, 0.8f, 0.9f, 1)};
    for (int i = 0; i < 3; ++i)
        (*config->TargetGroupColours)[i] = set[i];
    for (int i = 0; i < GameConfig::kTargetGroupCount; ++i)
        EXPECT_EQ(config->GetAudienceColour(mrt::Str(GameConfig::kTargetGroups[i])), set[i]) << i;
    EXPECT_EQ(config->GetAudienceColour(mrt::Str("Young")), VE::Color(1, 1, 1, 1)) << "texts compare exactly";
    EXPECT_EQ(config->GetAudienceColour(nullptr), VE::Color(1, 1, 1, 1));
    EXPECT_EQ(Errors(), 4);
    EXPECT_EQ(mrt::New<GameConfig>()->SelectedColour, VE::Color(0, 1, 0, 1));
}

// The id lists answer the first entry of an id; the first two stay quiet on a
// miss, the third reports an id without an entry and an entry without a
// sprite apart.
TEST_F(GameConfigLookupTest, IdListsAnswerTheFirstEntryOfAnId)
{
    const mrt::Ref<GameConfig> config = Config({});
    const auto first = Named("first");
    const auto second = Named("second");
    using Game::CategoryIconEntry;
    using Game::KindIconEntry;
    for (const auto& [id, sprite] : {std::pair{3, first}, {3, second}, {5, mrt::Ref<VE::Sprite>()}, {0, second}})
    {
        config->IdSpritesA->Add(mrt::New<CategoryIconEntry>(id, sprite));
        config->IdSpritesB->Add(mrt::New<KindIconEntry>(id, sprite));
        config->IdSpritesC->Add(mrt::New<KindIconEntry>(id, sprite));
    }
    config->IdSpritesA->Insert(0, nullptr);
    config->IdSpritesB->Insert(0, nullptr);
    config->IdSpritesC->Insert(0, nullptr);
    struct Case
    {
        int32_t id;
        VE::Sprite* sprite;
        int errors;  // of the third list
    };
    const Case cases[] = {{3, first.Get(), 0}, {0, second.Get(), 0}, {5, nullptr, 1}, {4, nullptr, 1}, {-3, nullptr, 1}};
    for (const Case& c : cases)
    {
        const int before = Errors();
        EXPECT_EQ(config->FindById(c.id).Get(), c.sprite) << c.id;
        EXPECT_EQ(config->FindByIdB(c.id).Get(), c.sprite) << c.id;
        EXPECT_EQ(Errors(), before) << c.id;
        EXPECT_EQ(config->FindByIdC(c.id).Get(), c.sprite) << c.id;
        EXPECT_EQ(Errors(), before + c.errors) << c.id;
    }
    // The lists are apart: an id only the third list holds.
    config->IdSpritesC->Add(mrt::New<KindIconEntry>(8, first));
    EXPECT_FALSE(config->FindById(8));
    EXPECT_FALSE(config->FindByIdB(8));
    EXPECT_EQ(config->FindByIdC(8).Get(), first.Get());
}

// Empty first and second lists get one entry per value of their enumeration,
// in value order, without sprites; a list that holds entries, and the third
// list, are kept as they are, and a second fill changes nothing.
TEST_F(GameConfigLookupTest, FillIdListsGivesEmptyListsEveryValue)
{
    const auto kept = Named("kept");
    const auto ids = [](const auto& list) {
        std::vector<int32_t> out;
        for (const auto& entry : *list)
        {
            out.push_back(entry->id);
            EXPECT_FALSE(entry->sprite) << entry->id;
        }
        return out;
    };
    const std::vector<int32_t> categories = {0, 2, 3, 4, 5, 6, 7, 9, 10, 11};
    const std::vector<int32_t> groups = {0, 1, 2, 3, 4};

    const mrt::Ref<GameConfig> empty = Config({});
    empty->FillIdLists();
    empty->FillIdLists();
    EXPECT_EQ(ids(empty->IdSpritesA), categories);
    EXPECT_EQ(ids(empty->IdSpritesB), groups);
    EXPECT_EQ(empty->IdSpritesC->Count(), 0);
    EXPECT_FALSE(empty->FindById(static_cast<int32_t>(Game::ResearchCategory::HardwareLab)));

    const mrt::Ref<GameConfig> filled = Config({});
    filled->IdSpritesA->Add(mrt::New<Game::CategoryIconEntry>(7, kept));
    filled->IdSpritesB->Add(mrt::New<Game::KindIconEntry>(2, kept));
    const mrt::Ref<GameConfig> half = Config({});
    half->IdSpritesA->Add(mrt::New<Game::CategoryIconEntry>(7, kept));
    filled->FillIdLists();
    half->FillIdLists();
    EXPECT_EQ(filled->IdSpritesA->Count(), 1);
    EXPECT_EQ(filled->IdSpritesB->Count(), 1);
    EXPECT_EQ(filled->FindById(7).Get(), kept.Get());
    EXPECT_EQ(filled->FindByIdB(2).Get(), kept.Get());
    EXPECT_EQ(half->IdSpritesA->Count(), 1) << "each list is filled on its own";
    EXPECT_EQ(ids(half->IdSpritesB), groups);
    EXPECT_EQ(Errors(), 0);
}

}  // namespace GameConfigTestsFile
