/*
 * Checks which atlases an AtlasUnloader hands to the resource source, and in what order. A
 * recording source stands in for the engine and notes each object passed to UnloadAsset, so the
 * tests can compare whole call sequences. The fixture gives the unloader that source, while each
 * test fills the atlas lists it needs.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/2D/SpriteAtlas/SpriteAtlas.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "game/GameAssembly.h"
#include "game/foundation/ui/Tests/WidgetTestSupport.h"
#include "game/rules/ResourceAssetLoader.h"
#include "game/ui/widgets/AtlasUnloader.h"
#include "managed/engine/Graphics/Sprite.h"

namespace AtlasUnloaderTestsFile
{
    using namespace WidgetTest;
    using Game::AtlasUnloader;
    using Atlas = mrt::Ref<VE::U2D::SpriteAtlas>;

    // Records what the unloader hands the engine.
    class RecordingResources final : public Game::IResourceSource
    {
        MRT_CLASS(RecordingResources, Game::IResourceSource)
    public:
        // Loading and the sweep of unused assets do nothing here, as only single unloads are
        // recorded.
        mrt::Ref<Game::IResourceLoad> LoadAsync(const mrt::Ref<mrt::String>&, const mrt::Ref<mrt::Type>&) override { return nullptr; }
        void UnloadAsset(const mrt::Ref<VezozEngine::Object>& asset) override { unloaded.push_back(asset.Get()); }
        void UnloadUnusedAssets() override {}
        // Raw pointers serve to compare identity and order. They keep no atlas alive.
        std::vector<VezozEngine::Object*> unloaded;
    };

    class AtlasUnloaderTest : public WidgetFixture
    {
    protected:
        void SetUp() override
        {
            // SetUp runs for each test, but the static initializer registers the class once per
            // process, ahead of the first mrt::New of it.
            static const bool s_Registered = [] {
                mrt::Registry::Get().FindAssembly(Game::kGameAssembly)->Register<RecordingResources>("GameWidgetTests", "RecordingResources");
                return true;
            }();
            (void)s_Registered;
            WidgetFixture::SetUp();
            unloader = NewGameObject("Atlases")->AddComponent<AtlasUnloader>();
            resources = mrt::New<RecordingResources>();
            unloader->resources = resources;
        }
        void TearDown() override
        {
            // Lets go of the component before the base fixture tears its world down.
            unloader = nullptr;
            WidgetFixture::TearDown();
        }
        // Creates a native atlas and returns its managed wrapper, the type that the unloader's
        // lists hold.
        static Atlas NewAtlas()
        {
            ::SpriteAtlas* atlas = CreateObjectOfType<::SpriteAtlas>();
            return mrt::Cast<VE::U2D::SpriteAtlas>(ScriptingWrapperForObject(atlas));
        }
        static mrt::Ref<AtlasUnloader::Atlases> List(std::initializer_list<Atlas> atlases)
        {
            auto list = mrt::New<AtlasUnloader::Atlases>();
            for (const Atlas& a : atlases)
                list->Add(a);
            return list;
        }

        mrt::Ref<AtlasUnloader> unloader;
        mrt::Ref<RecordingResources> resources;
    };

    TEST_F(AtlasUnloaderTest, BothListsUnloadInOrderSkippingMissingAndDestroyedAtlasesAndStayForTheNextCall)
    {
        const Atlas shared = NewAtlas();
        const Atlas gone = NewAtlas();
        const Atlas language = NewAtlas();
        // Covers both kinds of gap: an entry that was never set, and one whose atlas is destroyed
        // below while the list still refers to it.
        unloader->largeAtlases = List({shared, nullptr, gone});
        unloader->largeLanguageAtlases = List({language});
        VE::Object::DestroyImmediate(gone);

        unloader->UnloadLargeAtlases();
        // Of the four entries two remain, with the large atlases ahead of the language ones.
        const std::vector<VezozEngine::Object*> once{shared.Get(), language.Get()};
        EXPECT_EQ(resources->unloaded, once);
        EXPECT_EQ(unloader->largeAtlases->Count(), 3) << "the lists keep their entries";

        unloader->UnloadLargeAtlases();
        // The record is not cleared between the calls, so the second call must append the same
        // pair again.
        const std::vector<VezozEngine::Object*> twice{shared.Get(), language.Get(), shared.Get(), language.Get()};
        EXPECT_EQ(resources->unloaded, twice) << "art loaded again is let go of again";
    }

    TEST_F(AtlasUnloaderTest, WithoutListsNothingIsUnloaded)
    {
        // One list is empty and the other is left as the component created it, so both states have
        // to be tolerated.
        unloader->largeLanguageAtlases = List({});
        unloader->UnloadLargeAtlases();
        EXPECT_TRUE(resources->unloaded.empty());
    }
}
