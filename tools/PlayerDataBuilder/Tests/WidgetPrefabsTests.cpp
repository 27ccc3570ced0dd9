/*
 * Loads the built widget prefabs by path in a started player and checks that their parts, texts
 * and references survived the trip through the data files. Each test starts the player on the
 * widget data, loads prefabs, walks to child objects by name and gets the managed script on them.
 * References are compared by address with the component found on the expected child, which shows
 * that a field points at the right object and not just at some object. The second test does the
 * same for the framework components and their default values.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/UI/CanvasGroup.h"
#include "game/foundation/ui/DisplayWidgets.h"
#include "game/foundation/ui/FrameworkComponents.h"
#include "game/foundation/ui/TextInputWidgets.h"
#include "game/foundation/ui/ToggleWidgets.h"
#include "managed/text-mesh/components/CanvasText.h"
#include "managed/ui/Controls/Button.h"
#include "managed/ui/Core/Image.h"
#include "tools/PlayerDataBuilder/Screens/Widgets/WidgetPrefabs.h"
#include "tools/PlayerDataBuilder/Tests/LoadedObjects.h"
#include "tools/PlayerDataBuilder/Tests/PlayerDataTestSupport.h"

namespace WidgetPrefabsTestsFile
{
    namespace VE = VezozEngine;
    namespace W = PlayerDataBuild::Widgets;
    using PlayerDataTest::Child;
    using PlayerDataTest::LoadPrefab;
    using PlayerDataTest::ScriptOn;

    std::string TextOf(GameObject* object)
    {
        const mrt::Ref<VE::TextMesh::MTX_CanvasText> text = ScriptOn<VE::TextMesh::MTX_CanvasText>(object);
        if (!text || !text->get_Text())
            return "<none>";
        EXPECT_TRUE(text->get_FontAsset()) << object->GetName();
        return text->get_Text()->ToUtf8();
    }

    // Every widget prefab loads by its path with its parts, texts and the
    // fields that tie the widget to them.
    TEST(WidgetPrefabs, EachPrefabReadsBackWithItsWidgetAndEveryFieldSet)
    {
        // Nothing below can load without a running player, so a failed start ends the test here.
        ASSERT_TRUE(StartPlayerOn(VZ_WIDGET_CHECK_DATA_DIR));

        GameObject* button = LoadPrefab(W::kButtonPath);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->QueryComponent<UI::RectTransform>()->GetSizeDelta(), Vector2f(200.0f, 56.0f));
        const mrt::Ref<VE::UI::Button> uiButton = ScriptOn<VE::UI::Button>(button);
        ASSERT_TRUE(uiButton);
        // The button tints the image on its own object, so both lookups must end at the same
        // instance.
        EXPECT_EQ(uiButton->get_targetGraphic().Get(), ScriptOn<VE::UI::Image>(button).Get());
        EXPECT_TRUE(ScriptOn<Game::ButtonWidget>(button));
        EXPECT_EQ(TextOf(Child(button, "Text")), "Hire");

        GameObject* toggle = LoadPrefab(W::kSwitchPath);
        ASSERT_NE(toggle, nullptr);
        const mrt::Ref<Game::SwitchButtonWidget> switchWidget = ScriptOn<Game::SwitchButtonWidget>(toggle);
        ASSERT_TRUE(switchWidget);
        GameObject* box = Child(toggle, "Box");
        ASSERT_NE(box, nullptr);
        // The mark sits two levels down, in "Box" and then "Check", so the box is asserted before
        // it is used as a parent.
        EXPECT_EQ(switchWidget->checkMark.Get(), ScriptOn<VE::UI::Image>(Child(box, "Check")).Get());
        EXPECT_EQ(TextOf(Child(toggle, "Text")), "Sound");

        GameObject* row = LoadPrefab(W::kRadioRowPath);
        ASSERT_NE(row, nullptr);
        const char* const options[] = {"Option 1", "Option 2", "Option 3"};
        const char* const texts[] = {"Slow", "Normal", "Fast"};
        // The two arrays run side by side: child "Option 2" must show "Normal". The names and
        // their order have to match what the prefab builder wrote.
        for (int i = 0; i < 3; ++i)
        {
            GameObject* option = Child(row, options[i]);
            ASSERT_NE(option, nullptr) << options[i];
            const mrt::Ref<Game::SelectableButtonWidget> widget = ScriptOn<Game::SelectableButtonWidget>(option);
            ASSERT_TRUE(widget) << options[i];
            // Asserted because the next line reads the marker's name through this reference.
            ASSERT_TRUE(widget->selectionMarker) << options[i];
            EXPECT_EQ(widget->selectionMarker->get_name()->ToUtf8(), "Marker");
            EXPECT_TRUE(ScriptOn<VE::UI::Button>(option));
            EXPECT_EQ(TextOf(Child(option, "Text")), texts[i]);
        }

        GameObject* input = LoadPrefab(W::kTextInputPath);
        ASSERT_NE(input, nullptr);
        const mrt::Ref<VE::TextMesh::MTX_TextInputField> field = ScriptOn<VE::TextMesh::MTX_TextInputField>(input);
        ASSERT_TRUE(field);
        GameObject* area = Child(input, "Text Area");
        ASSERT_NE(area, nullptr);
        EXPECT_TRUE(field->get_Viewport());
        // Label and placeholder are both texts under "Text Area"; comparing addresses catches the
        // two being swapped, which a mere null check would let through.
        EXPECT_EQ(field->get_Label().Get(), ScriptOn<VE::TextMesh::MTX_CanvasText>(Child(area, "Text")).Get());
        EXPECT_EQ(field->get_Placeholder().Get(), ScriptOn<VE::TextMesh::MTX_CanvasText>(Child(area, "Placeholder")).Get());
        EXPECT_EQ(field->get_GlobalFontSize(), 24.0f);
        EXPECT_EQ(TextOf(Child(area, "Placeholder")), "") << "no hint unless the screen gives one (every field read \"Company name\")";
        const mrt::Ref<Game::TextInputWidget> inputWidget = ScriptOn<Game::TextInputWidget>(input);
        ASSERT_TRUE(inputWidget);
        EXPECT_EQ(inputWidget->kind, 0);

        GameObject* bar = LoadPrefab(W::kFillBarPath);
        ASSERT_NE(bar, nullptr);
        EXPECT_NE(bar->QueryComponent<UI::CanvasGroup>(), nullptr);
        const mrt::Ref<Game::FillBar> fillBar = ScriptOn<Game::FillBar>(bar);
        ASSERT_TRUE(fillBar);
        const mrt::Ref<VE::UI::Image> glow = ScriptOn<VE::UI::Image>(Child(bar, "Glow"));
        EXPECT_EQ(fillBar->secondFill.Get(), glow.Get());
        // The glow and the fill both stand at 0.6, in keeping with the "60%" of the label; the
        // bar's secondFill must be the glow.
        EXPECT_EQ(glow->get_fillAmount(), 0.6f);
        EXPECT_EQ(ScriptOn<VE::UI::Image>(Child(bar, "Fill"))->get_fillAmount(), 0.6f);
        EXPECT_EQ(TextOf(Child(bar, "Text")), "Design 60%");

        GameObject* label = LoadPrefab(W::kLabelPath);
        ASSERT_NE(label, nullptr);
        const mrt::Ref<Game::LabelWidget> labelWidget = ScriptOn<Game::LabelWidget>(label);
        ASSERT_TRUE(labelWidget);
        // The icon reference must be set before its name can be read on the next line.
        ASSERT_TRUE(labelWidget->extra);
        EXPECT_EQ(labelWidget->extra->get_name()->ToUtf8(), "Icon");
        EXPECT_EQ(TextOf(Child(label, "Text")), "Week 3");
        StopPlayer();
    }

    // The framework's components under the game's types read back with
    // the values their bases' constructors give.
    TEST(WidgetPrefabs, TheFrameworkComponentsReadBackAsTheGamesTypesWithTheirBasesDefaults)
    {
        ASSERT_TRUE(StartPlayerOn(VZ_WIDGET_CHECK_DATA_DIR));
        GameObject* root = LoadPrefab(W::kFrameworkComponentsPath);
        ASSERT_NE(root, nullptr);

        const mrt::Ref<Game::CanvasGroupFader> fader = ScriptOn<Game::CanvasGroupFader>(Child(root, "CanvasGroupFader"));
        ASSERT_TRUE(fader);
        // These values come from no explicit setting in the test: they show that the defaults were
        // written into the data and read back. The curve has two keys, (0, 1) and (1, 0), so it
        // falls from 1 to 0 over a time of 1.
        EXPECT_EQ(fader->duration, 1.0f);
        ASSERT_TRUE(fader->curve);
        const auto keys = fader->curve->get_keys();
        ASSERT_EQ(keys->Length(), 2);
        EXPECT_EQ((*keys)[0].m_Time, 0.0f);
        EXPECT_EQ((*keys)[0].m_Value, 1.0f);
        EXPECT_EQ((*keys)[1].m_Time, 1.0f);
        EXPECT_EQ((*keys)[1].m_Value, 0.0f);

        const mrt::Ref<Game::EffectItem> item = ScriptOn<Game::EffectItem>(Child(root, "EffectItem"));
        ASSERT_TRUE(item);
        EXPECT_EQ(item->get_Duration(), 2.0f);
        EXPECT_TRUE(ScriptOn<Game::EffectPlayer>(Child(root, "EffectPlayer")));
        EXPECT_TRUE(ScriptOn<Game::EmptyMarker>(Child(root, "EmptyMarker")));

        const mrt::Ref<Game::LocalizedUiText> text = ScriptOn<Game::LocalizedUiText>(Child(root, "LocalizedUiText"));
        ASSERT_TRUE(text);
        // The string must exist and be empty, which are two separate checks: a null reference
        // would stop the test here, before ToUtf8 is called on it. The note and the startup data
        // below follow the same pattern.
        ASSERT_TRUE(text->key);
        EXPECT_EQ(text->key->ToUtf8(), "");
        ASSERT_TRUE(text->note);
        EXPECT_EQ(text->note->ToUtf8(), "");

        const mrt::Ref<Game::SceneStartup> startup = ScriptOn<Game::SceneStartup>(Child(root, "SceneStartup"));
        ASSERT_TRUE(startup);
        ASSERT_TRUE(startup->instructions);
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test; the rest of the instructions may change freely.
        EXPECT_EQ(startup->instructions->ToUtf8().rfind("List the scenes to load", 0), 0u);
        ASSERT_TRUE(startup->data);
        EXPECT_EQ(startup->data->ToUtf8(), "");
        ASSERT_TRUE(startup->startupScene);
        EXPECT_EQ(startup->startupScene->ToUtf8(), "Startup");
        StopPlayer();
    }
}
