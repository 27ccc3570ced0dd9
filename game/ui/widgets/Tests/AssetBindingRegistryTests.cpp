/*
 * Checks how an AssetBindingRegistry collects the asset bindings below its object, and how a
 * single material binding sets itself up. The registry tests build a small hierarchy of images
 * with keyed sprite bindings, call Build, and then look at the groups, the report and the log.
 * Assets are pushed by calling Apply on the bindings, while releases go through the registry's own
 * handler. The log is cleared before a step whose messages are counted, so that messages from
 * wiring the objects stay out.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/foundation/ui/AssetBindings.h"
#include "game/foundation/ui/Tests/WidgetTestSupport.h"
#include "game/flow/AppRoot.h"
#include "game/ui/widgets/AssetBindingRegistry.h"
#include "managed/common-framework/Flow/GenericSingleton.h"
#include "managed/engine/Graphics/Renderer.h"

namespace AssetBindingRegistryTestsFile
{
    using namespace WidgetTest;
    using Game::AssetBindingRegistry;
    using Game::MaterialTextureBinding;
    using Game::SpriteAssetBinding;
    using TallowinCommonCore::LogLevel;

    class AssetBindingRegistryTest : public WidgetFixture
    {
    protected:
        // A sprite binding of the key on a new image under the parent.
        mrt::Ref<SpriteAssetBinding> Binding(const char* name, const char* key, const mrt::Ref<VE::GameObject>& parent)
        {
            // The image is added before the binding, and the binding's own image reference is left
            // for the set-up in Build to fill.
            mrt::Ref<VE::GameObject> go = UiObject(name, parent);
            go->AddComponent<VUI::Image>();
            mrt::Ref<SpriteAssetBinding> b = go->AddComponent<SpriteAssetBinding>();
            b->key = mrt::Str(key);
            return b;
        }
        // Builds the list type that the registry's availability and release handlers take.
        static mrt::Ref<AssetBindingRegistry::KeyList> Keys(std::initializer_list<const char*> keys)
        {
            mrt::Ref<AssetBindingRegistry::KeyList> list = mrt::New<AssetBindingRegistry::KeyList>();
            for (const char* k : keys)
                list->Add(mrt::Str(k));
            return list;
        }
        static std::vector<std::string> Names(const AssetBindingRegistry::Bindings* bindings)
        {
            // Object names make the order of a group visible in a failure message. The pointer is
            // dereferenced unchecked, so the key must have bindings.
            std::vector<std::string> names;
            for (const auto& b : *bindings)
                names.push_back(mrt::ToUtf8(b->get_gameObject()->get_name()));
            return names;
        }
    };

    TEST_F(AssetBindingRegistryTest, BindingsAreGroupedByKeyInactiveOnesIncludedAndSceneAssetsAreReportedAndTakenOut)
    {
        mrt::Ref<VE::GameObject> root = UiObject("Screen");
        // The root and one child are inactive, so a search that covered active objects alone would
        // find none of the three bindings.
        root->SetActive(false);
        mrt::Ref<VE::GameObject> hidden = UiObject("Hidden", root);
        hidden->SetActive(false);
        mrt::Ref<SpriteAssetBinding> logo = Binding("Logo", "atlas_a", root);
        mrt::Ref<SpriteAssetBinding> badge = Binding("Badge", "atlas_a", hidden);
        mrt::Ref<SpriteAssetBinding> held = Binding("Held", "atlas_b", root);
        // Held is the one binding whose image already has a sprite before Build, so it alone must
        // turn up in the report.
        held->get_gameObject()->GetComponent<VUI::Image>()->set_sprite(NewSprite());
        mrt::Ref<AssetBindingRegistry> registry = root->AddComponent<AssetBindingRegistry>();

        logged.clear();
        registry->Build();
        EXPECT_EQ(logo->image.Get(), logo->get_gameObject()->GetComponent<VUI::Image>().Get()) << "set up";
        ASSERT_TRUE(badge->image) << "an inactive binding is set up too";
        // One key's bindings in hierarchy order: Hidden comes before Logo.
        EXPECT_EQ(Names(registry->BindingsOf(mrt::Str("atlas_a"))), (std::vector<std::string>{"Badge", "Logo"}));
        // One warning covers the whole build, and the single line break checked below shows that
        // it lists one object.
        EXPECT_EQ(Count(LogLevel::Warning), 1);
        EXPECT_FALSE(held->get_HasAsset()) << "the scene's sprite was taken out";
        const std::string report = mrt::ToUtf8(registry->report);
        // A match at position 0 means that the report starts with the prefix and the object's
        // name. What follows the colon is left open.
        EXPECT_EQ(report.rfind(std::string(AssetBindingRegistry::kReportPrefix) + "Held: ", 0), 0u) << report;
        EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1);

        // No loader answers in this world: pushes are tested through Apply.
        mrt::Ref<VE::Sprite> sprite = NewSprite();
        const AssetBindingRegistry::Bindings* atlasA = registry->BindingsOf(mrt::Str("atlas_a"));
        for (const auto& b : *atlasA)
            b->Apply(sprite);
        EXPECT_EQ(logo->GetAsset().Get(), sprite.Get());
        EXPECT_EQ(badge->GetAsset().Get(), sprite.Get());
        // Another class clears; a release clears its key's bindings only.
        held->Apply(sprite->get_texture());
        // The texture comes from the very sprite that fits, so it is the class of the asset that
        // decides here.
        EXPECT_FALSE(held->get_HasAsset());
        // Filled again, so that the release below has an asset under another key to leave alone.
        held->Apply(sprite);
        // Mixes a key that has bindings with one that has none: the unknown key must not keep
        // atlas_a from being released.
        registry->OnAssetsReleased(Keys({"atlas_a", "unused"}));
        EXPECT_FALSE(logo->get_HasAsset());
        EXPECT_FALSE(badge->get_HasAsset());
        EXPECT_TRUE(held->get_HasAsset());
        // An announced key without bindings changes nothing.
        registry->OnAssetsAvailable(Keys({"unused"}));
        EXPECT_TRUE(held->get_HasAsset());
    }

    TEST_F(AssetBindingRegistryTest, WithoutALiveRootBeginDoesNothing)
    {
        mrt::Ref<VE::GameObject> screen = UiObject("Screen");
        // A sprite set in the scene gives Build something to report, so Begin has a report at hand
        // and still must not show it.
        Binding("Held", "atlas_b", screen)->get_gameObject()->GetComponent<VUI::Image>()->set_sprite(NewSprite());
        mrt::Ref<AssetBindingRegistry> registry = screen->AddComponent<AssetBindingRegistry>();
        registry->Build();
        // Checks the precondition first: a root left behind by another test would make the result
        // below meaningless.
        ASSERT_EQ(TallowinCommonCore::GenericSingleton<Game::AppRoot>::get_Instance().Get(), nullptr);
        registry->Begin();
        EXPECT_EQ(Game::AppRoot::Get()->debugText.Get(), nullptr);
    }

    TEST_F(AssetBindingRegistryTest, AMaterialBindingTakesItsSuffixAtSetupAndReportsNoAssetWithoutAMatchingMaterial)
    {
        mrt::Ref<VE::GameObject> go = NewGameObject("Board");
        go->AddComponent<VE::MeshRenderer>();
        mrt::Ref<MaterialTextureBinding> binding = go->AddComponent<MaterialTextureBinding>();
        binding->key = mrt::Str("board");
        binding->materialFilter = mrt::Str("Chalk");
        // Set-up rewrites the key from "board" to "board_texture", so the key has to be assigned
        // before it.
        binding->Setup();
        EXPECT_EQ(mrt::ToUtf8(binding->key), "board_texture");
        ASSERT_TRUE(binding->renderer);
        // The renderer is found but has no material that matches "Chalk". The binding then has to
        // answer with no material and no asset.
        EXPECT_EQ(binding->get_Material().Get(), nullptr);
        EXPECT_FALSE(binding->get_HasAsset());

        // Set-up errors name the object.
        mrt::Ref<MaterialTextureBinding> bare = NewGameObject("Bare")->AddComponent<MaterialTextureBinding>();
        bare->key = mrt::Str("");
        logged.clear();
        bare->ValidateReferences();
        // Exactly three errors are required, and the assertion stops the test before the index
        // below could run past the log. The missing filter comes second, so the order of the
        // checks matters here.
        ASSERT_EQ(Count(LogLevel::Error), 3);
        EXPECT_EQ(logged[1].text, std::string(MaterialTextureBinding::kNoFilterError) + "Bare");
    }
}
