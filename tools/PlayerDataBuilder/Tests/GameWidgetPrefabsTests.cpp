/*
 * Starts the player on a built data directory, loads the shared widget prefabs from it by path and
 * checks what arrives. The first test walks through the prefabs one after another, comparing
 * references, names, texts and numbers with the expected values. The second takes the animator
 * controller out of the loaded counter prefab, puts it on a fresh scene object and steps animation
 * frames by hand to watch the scale change. Both depend on the player running before the first
 * load, and on it being stopped only once the loaded objects are no longer needed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Director/Animation/Animator.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/UI/CanvasGroup.h"
#include "game/ui/widgets/HudCounter.h"
#include "game/ui/widgets/PanelHeader.h"
#include "game/ui/widgets/PriceTag.h"
#include "game/ui/widgets/SmallWidgets.h"
#include "game/ui/widgets/StaffCard.h"
#include "game/ui/widgets/TextWidgets.h"
#include "managed/engine/Animation/AnimationModule.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/text-mesh/components/CanvasText.h"
#include "testing/AnimatorControllerInCode.h"
#include "managed/ui/Controls/Button.h"
#include "managed/ui/Core/Image.h"
#include "tools/PlayerDataBuilder/Screens/Widgets/GameWidgetPrefabs.h"
#include "tools/PlayerDataBuilder/Tests/LoadedObjects.h"
#include "tools/PlayerDataBuilder/Tests/PlayerDataTestSupport.h"

namespace GameWidgetPrefabsTestsFile
{
    namespace VE = VezozEngine;
    namespace W = PlayerDataBuild::Widgets;
    using PlayerDataTest::Child;
    using PlayerDataTest::LoadPrefab;
    using PlayerDataTest::ScriptOn;
    using VE::TextMesh::MTX_CanvasText;

    // Finds the widget script of type T on the prefab's root object. Because it returns a value it
    // can't use ASSERT_NE, which needs a void function, so a failed load is recorded with its path
    // and execution carries on. Callers therefore assert on the returned reference before reading
    // its fields.
    template <class T> mrt::Ref<T> Loaded(const char* path)
    {
        GameObject* root = LoadPrefab(path);
        EXPECT_NE(root, nullptr) << path;
        return ScriptOn<T>(root);
    }

    // Each of the shared widgets' prefabs loads by its path with its widget
    // and the fields that tie the widget to its parts.
    TEST(GameWidgetPrefabs, EachPrefabReadsBackWithItsWidgetAndItsParts)
    {
        ASSERT_TRUE(StartPlayerOn(VZ_WIDGET_CHECK_DATA_DIR));

        const mrt::Ref<Game::PanelHeader> header = Loaded<Game::PanelHeader>(W::kPanelHeaderPath);
        ASSERT_TRUE(header);
        // These are asserted rather than expected because the next lines dereference both.
        ASSERT_TRUE(header->titleText && header->backButton);
        EXPECT_EQ(header->titleText->get_Text()->ToUtf8(), "Staff");
        EXPECT_TRUE(header->titleText->get_FontAsset());
        EXPECT_EQ(header->backButton->get_name()->ToUtf8(), "Back Button");

        const mrt::Ref<Game::PriceTag> tag = Loaded<Game::PriceTag>(W::kPriceTagPath);
        ASSERT_TRUE(tag && tag->cashLabel && tag->pointsLabel);
        EXPECT_TRUE(tag->useConfigColour);
        // Exact comparison works here, since 1.0 has an exact float representation.
        EXPECT_EQ(tag->shortColour.r, 1.0f);
        EXPECT_EQ(tag->cashLabel->text->get_Text()->ToUtf8(), "1.5K");
        EXPECT_EQ(tag->pointsLabel->get_name()->ToUtf8(), "Points");

        const mrt::Ref<Game::StaffCard> card = Loaded<Game::StaffCard>(W::kStaffCardPath);
        ASSERT_TRUE(card);
        // The braces form an initializer list, so all eight fields must share one type for the
        // loop to compile. EXPECT lets the loop go on after a missing part.
        for (const auto& part : {card->nameText, card->levelText, card->skillOneText, card->skillTwoText, card->skillThreeText, card->skillFourText,
                                 card->salaryCaptionText, card->salaryAmountText})
            EXPECT_TRUE(part);
        EXPECT_TRUE(card->portraitImage && card->silhouetteImage && card->contentRoot && card->fireButton);

        const mrt::Ref<Game::HudCounter> counter = Loaded<Game::HudCounter>(W::kHudCounterPath);
        ASSERT_TRUE(counter);
        EXPECT_TRUE(counter->numberText && counter->icon && counter->background && counter->infoButton && counter->labelText);
        ASSERT_TRUE(counter->infoPopup);
        EXPECT_EQ(counter->infoPopup->get_name()->ToUtf8(), "Info Popup");
        EXPECT_FLOAT_EQ(counter->infoDuration, 1.5f);
        // The canvas group is looked up as a native component on the prefab root, unlike the
        // widget, which is reached through its script.
        EXPECT_NE(LoadPrefab(W::kHudCounterPath)->QueryComponent<UI::CanvasGroup>(), nullptr);

        const mrt::Ref<Game::CountUpNumber> count = Loaded<Game::CountUpNumber>(W::kCountUpNumberPath);
        ASSERT_TRUE(count);
        EXPECT_TRUE(count->captionText && count->numberText && count->numberObject);
        EXPECT_FLOAT_EQ(count->countDelay, 0.25f);

        const mrt::Ref<Game::KindRow> row = Loaded<Game::KindRow>(W::kKindRowPath);
        ASSERT_TRUE(row);
        ASSERT_TRUE(row->headerText && row->valueText && row->icon);
        // The icons are the generated glyphs of their keys.
        ASSERT_TRUE(row->icon->get_sprite());
        EXPECT_EQ(row->icon->get_sprite()->get_name()->ToUtf8(), "kind_icon_game");
        // The icon was only expected above, and that doesn't stop the test, so it is asserted
        // again before its sprite is read.
        ASSERT_TRUE(counter->icon && counter->icon->get_sprite());
        EXPECT_EQ(counter->icon->get_sprite()->get_name()->ToUtf8(), "icon_points");
        // Goes down the hierarchy by name, root to "Content" to "Silhouette", so this also pins
        // the child names and nesting, which the card's own reference doesn't show.
        const mrt::Ref<VE::UI::Image> silhouette = ScriptOn<VE::UI::Image>(Child(Child(LoadPrefab(W::kStaffCardPath), "Content"), "Silhouette"));
        ASSERT_TRUE(silhouette && silhouette->get_sprite());
        EXPECT_EQ(silhouette->get_sprite()->get_name()->ToUtf8(), "silhouette_first");

        const mrt::Ref<Game::StarBar> stars = Loaded<Game::StarBar>(W::kStarBarPath);
        ASSERT_TRUE(stars && stars->bar);
        EXPECT_FLOAT_EQ(stars->starWidth, 22.0f);

        const mrt::Ref<Game::SkillPopup> popup = Loaded<Game::SkillPopup>(W::kSkillPopupPath);
        ASSERT_TRUE(popup);
        EXPECT_TRUE(popup->icon && popup->valueText && popup->gainText);

        const mrt::Ref<Game::ThreeLineText> lines = Loaded<Game::ThreeLineText>(W::kThreeLineTextPath);
        ASSERT_TRUE(lines);
        EXPECT_TRUE(lines->lineOne && lines->lineTwo && lines->lineThree);
        EXPECT_EQ(lines->lineTwo->get_name()->ToUtf8(), "Line Two");

        // The root is kept here because the row is checked in two places: its widget on the root
        // and the selectable item script on the "Content" child.
        GameObject* listRow = LoadPrefab(W::kListRowPath);
        const mrt::Ref<Game::ListRow> rowWidget = ScriptOn<Game::ListRow>(listRow);
        ASSERT_TRUE(rowWidget);
        EXPECT_TRUE(ScriptOn<Game::SelectableListItemBase>(Child(listRow, "Content")));
        StopPlayer();
    }

    // The counter's bump: its prefab carries the animator the widget fires,
    // and the trigger swells the counter for a moment, then lets it settle
    // back to size.
    TEST(GameWidgetPrefabs, AHudCountersBumpSwellsItAndItSettlesBack)
    {
        // Stops the player on every way out, including an ASSERT that returns early. Being
        // declared first, it is destroyed last, after the references below have been released.
        struct Stop
        {
            ~Stop() { StopPlayer(); }
        } stop;
        ASSERT_TRUE(StartPlayerOn(VZ_WIDGET_CHECK_DATA_DIR));
        GameObject* prefab = LoadPrefab(W::kHudCounterPath);
        ASSERT_NE(prefab, nullptr);
        Animator* written = prefab->QueryComponent<Animator>();
        ASSERT_NE(written, nullptr);
        const mrt::Ref<Game::HudCounter> loaded = ScriptOn<Game::HudCounter>(prefab);
        ASSERT_TRUE(loaded && loaded->animator) << "the widget knows its animator";
        RuntimeAnimatorController* controller = written->GetRuntimeAnimatorController();
        ASSERT_NE(controller, nullptr);
        EXPECT_STREQ(controller->GetName(), "HUD Counter Bump");

        // A counter of its own in the scene, with the loaded controller.
        const mrt::Ref<VE::GameObject> object = VE::GameObject::New(mrt::Str("Counter"));
        const mrt::Ref<VE::Animator> animator = object->AddComponent<VE::Animator>();
        // The controller was fetched from the native animator, while this setter takes the managed
        // type, so it goes through its scripting wrapper and a cast.
        animator->set_runtimeAnimatorController(
            mrt::As<VE::RuntimeAnimatorController>(mrt::Ref<mrt::Object>(ScriptingWrapperForObject(controller).Get())));
        const mrt::Ref<Game::HudCounter> counter = object->AddComponent<Game::HudCounter>();
        // This counter was built by hand, not from the prefab, so its animator reference has to be
        // set before Bump can fire anything.
        counter->animator = animator;
        // Advances animation in fixed steps of 0.02 seconds, so play(10) covers 0.2 seconds
        // whatever the real frame rate.
        const auto play = [](int frames) {
            for (int i = 0; i < frames; ++i)
                testing_controllers::DirectorAnimationFrame(0.02f);
        };
        const auto scale = [&object] { return object->get_transform()->get_localScale().x; };
        // Lets the state machine run first, so the bump starts from a confirmed "Rest" state at
        // scale 1.
        play(10);
        EXPECT_EQ(animator->GetCurrentStateInfo(0).m_Name, VE::Animator::StringToHash(mrt::Str(u"Rest")));
        EXPECT_NEAR(scale(), 1.0f, 1e-4f);
        counter->Bump();
        // Keeps the peak over eight single frames, 0.16 seconds in all. Reading the scale only
        // once at the end could miss the peak if the counter were already shrinking.
        float largest = 0;
        for (int i = 0; i < 8; ++i)
        {
            play(1);
            largest = std::max(largest, scale());
        }
        EXPECT_GT(largest, 1.1f) << "the bump swells the counter";
        // Another 0.6 seconds for the way back. State and scale are checked separately, since
        // returning to "Rest" doesn't by itself show that the size was restored.
        play(30);
        EXPECT_EQ(animator->GetCurrentStateInfo(0).m_Name, VE::Animator::StringToHash(mrt::Str(u"Rest")));
        EXPECT_NEAR(scale(), 1.0f, 1e-4f);

        // Without an animator the bump does nothing.
        counter->animator = nullptr;
        // No expectation follows: the call passes by returning normally with a null animator.
        counter->Bump();
        VE::Object::DestroyImmediate(object);
    }
}
