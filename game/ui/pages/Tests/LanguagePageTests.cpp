/*
 * The language page is given a short list of languages and a counting resource source, and its
 * filtering and its handling of a choice are checked. Set-up fills the root's supported ids and
 * the config's languages, then initialises the page, after which the unsupported entry is gone
 * from the config. Choose stands in for a tap on an entry; its effects are read from the root's
 * language code, the save store, the pages opened and the number of unloaded assets.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/2D/SpriteAtlas/SpriteAtlas.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "game/rules/ResourceAssetLoader.h"
#include "game/ui/pages/LanguagePage.h"
#include "game/ui/pages/SettingsPage.h"
#include "game/ui/pages/Tests/MenuPageTestSupport.h"
#include "game/ui/widgets/AtlasUnloader.h"
#include "managed/engine/Application/SystemLanguage.h"

namespace LanguagePageTestsFile
{
    using namespace PageTest;
    using Game::LanguageEntry;
    using Game::LanguagePage;
    using VezozEngine::SystemLanguage;

    // Only single asset unloads are counted; loading gives null and the sweep of unused assets
    // does nothing.
    class CountingUnloads final : public Game::IResourceSource
    {
        MRT_CLASS(CountingUnloads, Game::IResourceSource)
    public:
        mrt::Ref<Game::IResourceLoad> LoadAsync(const mrt::Ref<mrt::String>&, const mrt::Ref<mrt::Type>&) override { return nullptr; }
        void UnloadAsset(const mrt::Ref<VezozEngine::Object>&) override { ++unloads; }
        void UnloadUnusedAssets() override {}
        int unloads = 0;
    };

    class LanguagePageTest : public PageFixture
    {
    protected:
        void SetUp() override
        {
            PageFixture::SetUp();
            // The static makes the registration run once per test program, although SetUp runs for
            // each test. It must come before the first mrt::New of the class below.
            static const bool s_Registered = [] {
                mrt::Registry::Get().FindAssembly(Game::kGameAssembly)->Register<CountingUnloads>("PageTest", "CountingUnloads");
                return true;
            }();
            (void)s_Registered;
            root->supportedLanguageIds->Clear();
            for (SystemLanguage l : {SystemLanguage::English, SystemLanguage::German, SystemLanguage::ChineseSimplified, SystemLanguage::ChineseTraditional})
                root->supportedLanguageIds->Add(static_cast<int32_t>(l));
            config = mrt::New<Game::GameConfig>();
            config->Languages->Clear();
            // Id 14 is the one entry missing from the supported ids above, so filtering leaves 10,
            // 15, 40 and 41.
            for (auto [id, name] : std::initializer_list<std::pair<int32_t, const char*>>{{10, "English"}, {14, "Francais"}, {15, "Deutsch"}, {40, "Jianti"}, {41, "Fanti"}})
                config->Languages->Add(mrt::New<LanguageEntry>(id, mrt::Str(name)));

            page = NewPage<LanguagePage>("Language");
            page->config = config;
            page->returnPage = NewPage<Game::SettingsPage>("Settings");
            unloader = UiObject("Atlases")->AddComponent<Game::AtlasUnloader>();
            resources = mrt::New<CountingUnloads>();
            unloader->resources = resources;
            // The atlas is a native object reached through its managed wrapper, since the
            // unloader's list holds managed references.
            const auto atlas = [] { return mrt::Cast<VE::U2D::SpriteAtlas>(ScriptingWrapperForObject(CreateObjectOfType<::SpriteAtlas>())); };
            unloader->largeAtlases = mrt::New<Game::AtlasUnloader::Atlases>();
            // With exactly one atlas in the list, one choice of a language should give exactly one
            // unload.
            unloader->largeAtlases->Add(atlas());
            page->atlasLoader = unloader;
            InitPage(page);
        }
        void TearDown() override
        {
            // The language is put back to English while root still names the world's root; the
            // base TearDown switches root back to the fixture's own.
            root->SetLanguage(mrt::Str("en"));
            page = nullptr;
            PageFixture::TearDown();
        }
        // Builds an entry view holding the config's entry for the id and passes it to the page's
        // click handler. An id that is not in the list, such as the filtered 14, would leave the
        // view without data.
        void Choose(int32_t id)
        {
            const mrt::Ref<Game::LanguageEntryView> view = UiObject("Entry")->AddComponent<Game::LanguageEntryView>();
            for (const mrt::Ref<LanguageEntry>& e : *config->Languages)
                if (e->languageId == id)
                    view->set_Data(e);
            page->OnLanguageClicked(view);
        }
        std::vector<int32_t> Listed()
        {
            std::vector<int32_t> ids;
            for (const mrt::Ref<LanguageEntry>& e : *config->Languages)
                ids.push_back(e->languageId);
            return ids;
        }

        mrt::Ref<LanguagePage> page;
        mrt::Ref<Game::GameConfig> config;
        mrt::Ref<Game::AtlasUnloader> unloader;
        mrt::Ref<CountingUnloads> resources;
    };

    TEST_F(LanguagePageTest, UnsupportedLanguagesAreTakenOutOfTheSharedListOnce)
    {
        EXPECT_EQ(Listed(), (std::vector<int32_t>{10, 15, 40, 41}));
        EXPECT_EQ(config->Languages.Get(), page->config->Languages.Get()) << "filtered in place";
    }

    TEST_F(LanguagePageTest, BothChineseIdsApplyTheSameCode)
    {
        Choose(40);
        // The code and the stored value are kept from the first choice, so the test asks only that
        // 40 and 41 agree, not which code they give.
        const std::string first = mrt::ToUtf8(root->get_LanguageCode());
        const std::string stored = mrt::ToUtf8(saves->Read(mrt::Str(Game::GameDirector::kLanguageKey)));
        Choose(41);
        EXPECT_EQ(mrt::ToUtf8(root->get_LanguageCode()), first);
        EXPECT_EQ(mrt::ToUtf8(saves->Read(mrt::Str(Game::GameDirector::kLanguageKey))), stored);
        // Without this, two empty stored values would count as agreement.
        EXPECT_FALSE(stored.empty());
    }

    TEST_F(LanguagePageTest, ChoosingTheActiveLanguageStillStoresItRaisesTheChangeReturnsAndUnloads)
    {
        // The first choice makes German active; what it caused is then cleared or measured off, so
        // the checks see the second choice alone.
        Choose(15);
        int changes = 0;
        const auto listener = mrt::Action<>::FromCallable([&] { ++changes; });
        root->LanguageChanged.Add(listener);
        opened.clear();
        // A wrong value is put in the store, so finding "de" there afterwards proves that the
        // second choice wrote it again.
        saves->Write(mrt::Str(Game::GameDirector::kLanguageKey), mrt::Str("xx"), false);
        const int before = resources->unloads;
        Choose(15);
        // The listener refers to a local counter, so it must be gone before the test ends and
        // TearDown sets the language again.
        root->LanguageChanged.Remove(listener);
        EXPECT_EQ(changes, 1);
        EXPECT_EQ(mrt::ToUtf8(saves->Read(mrt::Str(Game::GameDirector::kLanguageKey))), "de");
        EXPECT_EQ(opened, (std::vector<Game::PageBase*>{page->returnPage.Get()}));
        EXPECT_EQ(resources->unloads - before, 1);
        EXPECT_TRUE(sound->played.empty()) << "no click";
    }
}
