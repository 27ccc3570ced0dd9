/*
 * Builds the widget-check data twice in memory, compares the two results with each other and with
 * the files on disk, then starts the player on that folder and reads the authored objects back.
 * The second test needs no player: it authors objects directly in a Build, sets their fields by
 * name, reads them through their typed managed classes and then checks the message left by each
 * refused value. In the first test the engine is stopped before the player is started, and the
 * scene is loaded before any object is looked up.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/SceneManager/PlayerSceneLoading.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "managed/text-mesh/components/CanvasText.h"
#include "managed/ui/Core/GraphicRaycaster.h"
#include "managed/ui/Core/Image.h"
#include "managed/ui/EventSystems/EventSystem.h"
#include "managed/ui/EventSystems/StandaloneInputModule.h"
#include "managed/ui/Layout/CanvasScaler.h"
#include "managed/ui/Text/Text.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Graphics/Texture2D.h"
#include "game/flow/CameraHolder.h"
#include "game/ui/widgets/IconRegistry.h"
#include "tools/PlayerDataBuilder/GeneratedArt.h"
#include "tools/PlayerDataBuilder/PlayerDataBuild.h"
#include "tools/PlayerDataBuilder/SceneAuthoring.h"
#include "tools/PlayerDataBuilder/Tests/LoadedObjects.h"
#include "tools/PlayerDataBuilder/Tests/PlayerDataTestSupport.h"

namespace SceneAuthoringTestsFile
{
    namespace VE = VezozEngine;
    using namespace PlayerDataBuild;

    using PlayerDataTest::FindLoaded;
    using PlayerDataTest::ScriptOn;

    std::string ToLower(std::string text)
    {
        // Only the letters A to Z are shifted and every other byte stays as it is, whatever the
        // locale: "Icon_2" becomes "icon_2". The text is taken by value, so the caller's string is
        // left alone.
        for (char& c : text)
            c = (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c;
        return text;
    }

    // The folders come from macros fixed when the tests are compiled. Each build gets a new set of
    // options from here, so both start from equal input.
    PlayerDataOptions WidgetCheckOptions()
    {
        PlayerDataOptions options;
        options.contentFolder = VZ_GAME_CONTENT_DIR;
        options.shaderFolder = VZ_ENGINE_SHADER_DIR;
        options.widgetCheck = true;
        return options;
    }

    // The widget-check data builds alike twice, as the build wrote it, and
    // every object it authors reads back from the player's loading with the
    // values it was given: the screen, the rect layouts, the canvas and its
    // scaler, and the stored fields of the image, the UI text and the mesh
    // text (the font asset among them).
    TEST(SceneAuthoring, WidgetCheckDataBuildsAlikeAndReadsBackWithEveryFieldSet)
    {
        ASSERT_TRUE(StartEngine(PlayerDataEngineOptions()));
        std::vector<PlayerDataFile> first, second;
        std::string error;
        EXPECT_TRUE(BuildPlayerDataFiles(WidgetCheckOptions(), first, error)) << error;
        EXPECT_TRUE(BuildPlayerDataFiles(WidgetCheckOptions(), second, error)) << error;
        // Both builds run in one engine session. Their results are plain names and bytes, so they
        // can still be compared once the engine has stopped.
        StopEngine();
        // The loop indexes both lists with the same i, so unequal lengths have to end the test
        // first.
        ASSERT_EQ(first.size(), second.size());
        for (size_t i = 0; i < first.size(); ++i)
        {
            // Files are paired by their place in the list, so the same files in another order
            // would fail here as well.
            EXPECT_EQ(first[i].bytes, second[i].bytes) << first[i].name;
            // Binary mode keeps line ends from being translated on Windows. A file that cannot be
            // opened reads as empty, so it fails the comparison below whenever the build produced
            // bytes for it.
            std::ifstream in(std::string(VZ_WIDGET_CHECK_DATA_DIR) + "/" + first[i].name, std::ios::binary);
            // The extra parentheses around the first iterator keep the line from being parsed as
            // the declaration of a function.
            const std::vector<uint8_t> written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_EQ(written, first[i].bytes) << first[i].name << " differs from the build's folder";
        }

        ASSERT_TRUE(StartPlayerOn(VZ_WIDGET_CHECK_DATA_DIR));
        // The player settings can already be read here, before any scene is loaded.
        EXPECT_EQ(GetPlayerSettings().defaultScreenWidth, kWidgetCheckScreenWidth);
        EXPECT_EQ(GetPlayerSettings().defaultScreenHeight, kWidgetCheckScreenHeight);
        // The look-ups by object name below depend on this load.
        PlayerLoadFirstSceneIfAllowed(false);

        GameObject* camera = FindLoaded("Main Camera");
        ASSERT_NE(camera, nullptr);
        ASSERT_NE(camera->QueryComponent<Camera>(), nullptr);
        EXPECT_EQ(camera->QueryComponent<Camera>()->GetBackgroundColor(), kWidgetCheckBackground);
        GameObject* events = FindLoaded("EventSystem");
        EXPECT_TRUE(ScriptOn<VE::UI::EventSystem>(events));
        EXPECT_TRUE(ScriptOn<VE::UI::StandaloneInputModule>(events));

        GameObject* canvas = FindLoaded("Canvas");
        ASSERT_NE(canvas, nullptr);
        ASSERT_NE(canvas->QueryComponent<UI::Canvas>(), nullptr);
        EXPECT_EQ(canvas->QueryComponent<UI::Canvas>()->GetStoredRenderMode(), UI::kRenderModeOverlay);
        const mrt::Ref<VE::UI::CanvasScaler> scaler = ScriptOn<VE::UI::CanvasScaler>(canvas);
        ASSERT_TRUE(scaler);
        EXPECT_EQ(scaler->get_uiScaleMode(), VE::UI::CanvasScaler::ScaleMode::ScaleWithScreenSize);
        EXPECT_EQ(scaler->get_referenceResolution(), VE::Vector2(256.0f, 144.0f));
        // The numbers compared exactly here, 256, 144 and 0.5, have exact binary forms, so no
        // tolerance is needed.
        EXPECT_EQ(scaler->get_matchWidthOrHeight(), 0.5f);
        EXPECT_TRUE(ScriptOn<VE::UI::GraphicRaycaster>(canvas));

        GameObject* swatch = FindLoaded("Swatch");
        ASSERT_NE(swatch, nullptr);
        UI::RectTransform* rect = swatch->QueryComponent<UI::RectTransform>();
        ASSERT_NE(rect, nullptr);
        // Both anchors sit on the parent's top left corner, so the size delta below is the size
        // itself, 32 by 32. With the pivot at the swatch's own top left corner, the position (8,
        // -8) puts that corner 8 to the right of the parent's corner and 8 below it.
        EXPECT_EQ(rect->GetAnchorMin(), Vector2f(0.0f, 1.0f));
        EXPECT_EQ(rect->GetAnchorMax(), Vector2f(0.0f, 1.0f));
        EXPECT_EQ(rect->GetPivot(), Vector2f(0.0f, 1.0f));
        EXPECT_EQ(rect->GetAnchoredPosition(), Vector2f(8.0f, -8.0f));
        EXPECT_EQ(rect->GetSizeDelta(), Vector2f(32.0f, 32.0f));
        EXPECT_NE(swatch->QueryComponent<UI::CanvasRenderer>(), nullptr);
        const mrt::Ref<VE::UI::Image> image = ScriptOn<VE::UI::Image>(swatch);
        ASSERT_TRUE(image);
        const ColorRGBAf& swatchColor = kWidgetCheckSwatchColor;
        // The authored colour is the runtime's type and the image returns the managed one, so it
        // is rebuilt channel by channel for the comparison.
        EXPECT_EQ(image->get_color(), VE::Color(swatchColor.r, swatchColor.g, swatchColor.b, swatchColor.a));

        const mrt::Ref<VE::UI::Text> caption = ScriptOn<VE::UI::Text>(FindLoaded("Caption"));
        ASSERT_TRUE(caption);
        ASSERT_TRUE(caption->get_text());
        EXPECT_EQ(caption->get_text()->ToUtf8(), "Caption");
        // The font is a reference to another object, so it is asserted before its name is read;
        // the name then shows that the reference leads to the intended font.
        ASSERT_TRUE(caption->get_font());
        EXPECT_EQ(caption->get_font()->get_name()->ToUtf8(), "Arial.ttf");
        EXPECT_EQ(caption->get_fontSize(), 14);
        EXPECT_EQ(caption->get_alignment(), VE::TextAnchor::MiddleCenter);

        const mrt::Ref<VE::TextMesh::MTX_CanvasText> label = ScriptOn<VE::TextMesh::MTX_CanvasText>(FindLoaded("Label"));
        ASSERT_TRUE(label);
        ASSERT_TRUE(label->get_Text());
        EXPECT_EQ(label->get_Text()->ToUtf8(), "Label");
        ASSERT_TRUE(label->get_FontAsset());
        EXPECT_EQ(label->get_FontAsset()->get_name()->ToUtf8(), "DejaVu Sans SDF");
        EXPECT_EQ(label->get_FontSize(), 18.0f);
        EXPECT_EQ(label->get_Alignment(), 514);
        EXPECT_EQ(label->get_Color(), VE::Color(1.0f, 1.0f, 1.0f, 1.0f));

        // The art row's images show the generated sprites, found by path too.
        const mrt::Ref<VE::UI::Image> rounded = ScriptOn<VE::UI::Image>(FindLoaded("RoundedRect"));
        ASSERT_TRUE(rounded);
        ASSERT_TRUE(rounded->get_sprite());
        // The rect, the border and the texture are read from the native sprite, which is reached
        // from the managed one by its instance ID.
        Sprite* sprite = PPtr<Sprite>(rounded->get_sprite()->GetInstanceID()).ResolveChecked();
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->GetRect().width, 64.0f);
        EXPECT_EQ(sprite->GetBorder(), Vector4f(16.0f, 16.0f, 16.0f, 16.0f));
        Texture2D* atlas = sprite->GetRenderData().ResolveTexture();
        ASSERT_NE(atlas, nullptr);
        EXPECT_STREQ(atlas->GetName(), "Generated Art");
        // Only sampled: once on the device the player keeps no copy of the
        // atlas's texels.
        EXPECT_FALSE(atlas->IsReadable());
        EXPECT_EQ(atlas->GetTextureData(), nullptr);
        for (const GeneratedArt::Shape& shape : GeneratedArt::Shapes())
        {
            const std::string path = "art/" + ToLower(shape.name);
            // The result is a pair of iterators, and equal ends mean that nothing is stored under
            // the path. Names are looked up in lower case, so a shape called "RoundedRect" would
            // be sought as "art/roundedrect".
            ResourceManager::Range found = GetResourceManager()->GetContainerRange(path.c_str());
            EXPECT_NE(found.first, found.second) << path;
        }

        // The prefab loads by its resource path, its child and fields with it.
        ResourceManager::Range range = GetResourceManager()->GetContainerRange("widgetcheck/badge");
        // An empty range has no first element, so this must hold before the next line reads one.
        ASSERT_NE(range.first, range.second);
        // The static_cast checks nothing; it relies on the GameObject type handed to the resolving
        // call.
        GameObject* badge = static_cast<GameObject*>(PPtrResolveChecked(range.first->second.GetInstanceID(), GameObject::GetTypeStatic()));
        ASSERT_NE(badge, nullptr);
        EXPECT_STREQ(badge->GetName(), "Badge");
        EXPECT_EQ(badge->QueryComponent<UI::RectTransform>()->GetSizeDelta(), Vector2f(48.0f, 20.0f));
        EXPECT_TRUE(ScriptOn<VE::UI::Image>(badge));
        // The count is asserted so that child 0 below is sure to exist, and so that an extra child
        // would fail too.
        ASSERT_EQ(badge->QueryTransform()->GetChildrenCount(), 1u);
        GameObject* count = badge->QueryTransform()->GetChild(0)->GetGameObjectPtr();
        const mrt::Ref<VE::UI::Text> countText = ScriptOn<VE::UI::Text>(count);
        ASSERT_TRUE(countText);
        EXPECT_EQ(countText->get_text()->ToUtf8(), "3");
        ASSERT_TRUE(countText->get_font());
        EXPECT_EQ(countText->get_font()->get_name()->ToUtf8(), "Arial.ttf");
        StopPlayer();
    }

    // The field setters by name: each kind of value lands in its field,
    // a dotted path reaches a field's object, and a value the field cannot
    // hold is refused with the class and field named (the first fault kept).
    TEST(SceneAuthoring, FieldsAreSetByNameAndAWrongValueIsRefusedWithItsField)
    {
        ASSERT_TRUE(StartEngine(PlayerDataEngineOptions()));
        {
            // These objects live in a block of their own that closes before StopEngine, so the
            // build, the scene and the managed references are gone while the engine is still
            // running.
            PlayerDataMonoManager scripting;
            PlayerDataOptions options;
            Build build(options);
            std::string error;
            // The scene reports its faults into error, which is declared before it and so outlives
            // it.
            SceneAuthoring scene(build, error);
            GameObject* object = scene.UIObject("Field Check", nullptr, RectLayout::Stretch(4.0f, 8.0f, 12.0f, 16.0f));
            UI::RectTransform* rect = object->QueryComponent<UI::RectTransform>();
            EXPECT_EQ(rect->GetAnchorMin(), Vector2f(0.0f, 0.0f));
            EXPECT_EQ(rect->GetAnchorMax(), Vector2f(1.0f, 1.0f));
            // The anchors span the whole parent, so the size delta is minus the margins of each
            // axis: -(4 + 12) = -16 across and -(8 + 16) = -24 upward. The position below is half
            // the difference of the margins, with the pivot in the middle: (4 - 12) / 2 = -4 and
            // (8 - 16) / 2 = -4.
            EXPECT_EQ(rect->GetSizeDelta(), Vector2f(-16.0f, -24.0f));
            EXPECT_EQ(rect->GetAnchoredPosition(), Vector2f(-4.0f, -4.0f));

            MonoBehaviour* text = scene.Graphic(*object, UIScript("Text"));
            MonoBehaviour* scaler = scene.Script(*object, UIScript("CanvasScaler"));
            ASSERT_NE(text, nullptr);
            ASSERT_NE(scaler, nullptr);
            // An unknown script name gives null and must not count as a fault, since scene.ok() is
            // still expected to hold further down.
            EXPECT_EQ(scene.Script(*object, UIScript("NoSuchControl")), nullptr);
            scene.fields.SetText(text, "m_Text", "Staff");
            scene.fields.SetNumber(text, "m_FontData.m_FontSize", 30);
            scene.fields.SetBool(text, "m_RaycastTarget", false);
            scene.fields.SetColor(text, "m_Color", VE::Color(0.5f, 0.25f, 1.0f, 1.0f));
            // Enumerations have a setter of their own. The 1 reads back below as
            // ScaleWithScreenSize, while SetNumber with the same 1 on this field is one of the
            // refused cases.
            scene.fields.SetEnum(scaler, "m_UiScaleMode", 1);
            scene.fields.SetVector(scaler, "m_ReferenceResolution", VE::Vector2(1280.0f, 720.0f));
            scene.fields.SetNumber(scaler, "m_MatchWidthOrHeight", 0.25);
            // A field the class does not have yet is passed over.
            scene.fields.SetNumber(text, "m_NotThereYet", 1);
            // Lists of texts and of any objects.
            MonoBehaviour* icons = scene.Script(*object, GameScript("IconRegistry"));
            MonoBehaviour* row = scene.Script(*object, UIScript("HorizontalLayoutGroup"));
            ASSERT_NE(icons, nullptr);
            ASSERT_NE(row, nullptr);
            scene.fields.SetTexts(icons, "iconNames", {"Info", "Notice"});
            scene.fields.SetObjects(icons, "iconSprites", {});
            // This covers every set call so far, including the one on the absent field, so passing
            // over a field must not leave a fault.
            EXPECT_TRUE(scene.ok()) << error;
            // The values are read through the typed managed object behind the behaviour, so the
            // check does not lean on the look-up by name that the setters use.
            const auto iconObject = mrt::As<Game::IconRegistry>(icons->GetInstance());
            ASSERT_EQ(iconObject->iconNames->Count(), 2);
            EXPECT_EQ((*iconObject->iconNames)[1]->ToUtf8(), "Notice");
            EXPECT_EQ(iconObject->iconSprites->Count(), 0);
            // A list of vectors: the office camera's presets.
            MonoBehaviour* holder = scene.Script(*object, GameScript("CameraHolder"));
            ASSERT_NE(holder, nullptr);
            scene.fields.SetVectors(holder, "Presets", {VE::Vector2(1.5f, -2.0f), VE::Vector2(0.0f, 3.25f)});
            // Asserting nothing but the state of the scene, this tells a refused list from one
            // that was stored with wrong elements, which the lines below would catch.
            EXPECT_TRUE(scene.ok()) << error;
            const auto holderObject = mrt::As<Game::CameraHolder>(holder->GetInstance());
            ASSERT_EQ(holderObject->Presets->Count(), 2);
            EXPECT_EQ((*holderObject->Presets)[0], VE::Vector2(1.5f, -2.0f));
            EXPECT_EQ((*holderObject->Presets)[1], VE::Vector2(0.0f, 3.25f));

            const auto textObject = mrt::As<VE::UI::Text>(text->GetInstance());
            EXPECT_EQ(textObject->get_text()->ToUtf8(), "Staff");
            EXPECT_EQ(textObject->get_fontSize(), 30);
            EXPECT_FALSE(textObject->get_raycastTarget());
            EXPECT_EQ(textObject->get_color(), VE::Color(0.5f, 0.25f, 1.0f, 1.0f));
            const auto scalerObject = mrt::As<VE::UI::CanvasScaler>(scaler->GetInstance());
            EXPECT_EQ(scalerObject->get_uiScaleMode(), VE::UI::CanvasScaler::ScaleMode::ScaleWithScreenSize);
            EXPECT_EQ(scalerObject->get_referenceResolution(), VE::Vector2(1280.0f, 720.0f));
            EXPECT_EQ(scalerObject->get_matchWidthOrHeight(), 0.25f);

            // One call that must be refused, with the exact message it must leave. The call takes
            // the SceneFields as a parameter so that each case can run on a new one.
            struct Wrong
            {
                std::function<void(SceneFields&)> set;
                const char* message;
            };
            // The lambdas capture by reference, so the table is only usable while the behaviours
            // and the object above are in scope. The font size took 30 earlier but refuses 14.5,
            // which has a fraction, and 1e12, which is whole but too large for 32 bits. Other
            // cases pair a field with the setter of another kind, or a list with elements it does
            // not hold. Each message carries the class and the full dotted path.
            const Wrong wrongs[] = {
                {[&](SceneFields& f) { f.SetNumber(text, "m_FontData.m_FontSize", 14.5); }, "Text.m_FontData.m_FontSize: not a number field that holds the value"},
                {[&](SceneFields& f) { f.SetNumber(text, "m_FontData.m_FontSize", 1e12); }, "Text.m_FontData.m_FontSize: not a number field that holds the value"},
                {[&](SceneFields& f) { f.SetNumber(scaler, "m_UiScaleMode", 1); }, "CanvasScaler.m_UiScaleMode: not a number field that holds the value"},
                {[&](SceneFields& f) { f.SetEnum(text, "m_FontData.m_FontSize", 1); }, "Text.m_FontData.m_FontSize: not an enumeration field that holds the value"},
                {[&](SceneFields& f) { f.SetBool(text, "m_Text", true); }, "Text.m_Text: the value is not of the field's type"},
                {[&](SceneFields& f) { f.SetText(text, "m_Color", "red"); }, "Text.m_Color: not a text field"},
                {[&](SceneFields& f) { f.SetVector(scaler, "m_ReferenceResolution", VE::Vector3(1.0f, 2.0f, 3.0f)); },
                 "CanvasScaler.m_ReferenceResolution: the value is not of the field's type"},
                {[&](SceneFields& f) { f.SetObject(text, "m_FontData.m_Font", object); }, "Text.m_FontData.m_Font: the value is not of the field's type"},
                {[&](SceneFields& f) { f.SetObjects(icons, "iconSprites", {object}); }, "IconRegistry.iconSprites: an element is not of the list's type"},
                {[&](SceneFields& f) { f.SetTexts(text, "m_Text", {"a"}); }, "Text.m_Text: not a list"},
                {[&](SceneFields& f) { f.SetVectors(icons, "iconNames", {VE::Vector2(1.0f, 2.0f)}); }, "IconRegistry.iconNames: not a list of Vector2"},
                {[&](SceneFields& f) { f.SetEnum(row, "m_ChildAlignment", 4); },
                 "HorizontalLayoutGroup.m_ChildAlignment: the field's type has no managed class in this build"},
            };
            for (const Wrong& wrong : wrongs)
            {
                std::string why;
                // The first fault is kept, so a SceneFields shared between cases would go on
                // showing the message of the first one; each case therefore gets its own, writing
                // into its own string.
                SceneFields fields(why);
                wrong.set(fields);
                // A second refused call on the same SceneFields. Its own message would be about
                // Text.m_Text, so for the font size cases the comparison below fails if a later
                // fault replaces the first.
                fields.SetBool(text, "m_Text", true);
                EXPECT_EQ(why, wrong.message);
            }
        }
        StopEngine();
    }
}
