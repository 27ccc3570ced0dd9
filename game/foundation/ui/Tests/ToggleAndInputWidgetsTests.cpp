/*
 * Tests toggles and text inputs, mostly by calling their lifecycle methods by hand in the order a
 * frame would. The toggle tests look at the marker or check mark that the player sees. The input
 * tests move focus into and out of a real field and then update the widget, which compares the
 * field's state with what it saw before. They need a current event system and a font, because a
 * field does not take focus without them.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/foundation/ui/TextInputWidgets.h"
#include "game/foundation/ui/ToggleWidgets.h"
#include "game/foundation/ui/Tests/WidgetTestSupport.h"
#include "Modules/TextRendering/Font.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "managed/engine/PlayerPrefs.h"
#include "managed/engine/TextRendering/TextRendering.h"
#include "managed/text-mesh/assets/FontAsset.h"
#include "managed/ui/EventSystems/EventSystem.h"

namespace ToggleAndInputWidgetsTestsFile
{
    using namespace WidgetTest;
    using Game::InputFieldRestorer;
    using Game::SelectableButtonWidget;
    using Game::SwitchButtonWidget;
    using Game::TextInputWidget;
    using TallowinCommonCore::LogLevel;
    using MeshField = VezozEngine::TextMesh::MTX_TextInputField;

    class ToggleWidgetsTest : public WidgetFixture
    {
    protected:
        // Makes a button with its marker as a child. The marker is assigned before Awake, so the
        // widget has it from its first call on.
        mrt::Ref<SelectableButtonWidget> Member(const char* name)
        {
            mrt::Ref<VE::GameObject> go = ButtonObject(name);
            mrt::Ref<SelectableButtonWidget> widget = go->AddComponent<SelectableButtonWidget>();
            widget->selectionMarker = UiObject("Marker", go);
            widget->Awake();
            return widget;
        }
        // Reads the state from the markers and not from the widgets' own flags, so the tests check
        // what is shown, in row order.
        static std::vector<bool> Looks(const std::vector<mrt::Ref<SelectableButtonWidget>>& widgets)
        {
            std::vector<bool> looks;
            for (const auto& w : widgets)
                looks.push_back(w->selectionMarker->get_activeSelf());
            return looks;
        }
    };

    TEST_F(ToggleWidgetsTest, ARadioGroupShowsExactlyTheChosenMemberAndCannotBeEmptied)
    {
        std::vector<mrt::Ref<SelectableButtonWidget>> row = {Member("A"), Member("B"), Member("C")};
        mrt::Ref<SelectableButtonWidget::Group> group = mrt::New<SelectableButtonWidget::Group>();
        // Membership has two sides: the group must hold the widget to update it, and the widget
        // must know the group to tell it about a selection. The stranger below gets only the
        // second.
        for (const auto& w : row)
        {
            group->Add(w);
            w->SetGroup(group);
        }
        row[1]->SetSelected(true);
        EXPECT_EQ(Looks(row), (std::vector<bool>{false, true, false}));
        row[2]->SetSelected(true);
        EXPECT_EQ(Looks(row), (std::vector<bool>{false, false, true}));

        // Switching off the chosen member would leave the group with no choice, so the call is
        // refused, the look stays and one warning is logged.
        row[2]->SetSelected(false);
        EXPECT_EQ(Looks(row), (std::vector<bool>{false, false, true}));
        EXPECT_EQ(Count(LogLevel::Warning), 1);
        EXPECT_EQ(logged.back().text, SelectableButtonWidget::kCannotDeselectWarning);

        // Outside the group it holds, a widget changes only its own look.
        mrt::Ref<SelectableButtonWidget> stranger = Member("Stranger");
        stranger->SetGroup(group);
        stranger->SetSelected(true);
        EXPECT_TRUE(stranger->selectionMarker->get_activeSelf());
        EXPECT_EQ(Looks(row), (std::vector<bool>{false, false, true}));

        // Without a group: the unselected look, no warning.
        mrt::Ref<SelectableButtonWidget> alone = Member("Alone");
        alone->SetGroup(nullptr);
        alone->SetSelected(false);
        EXPECT_FALSE(alone->selectionMarker->get_activeSelf());
        // Still the one warning from the group above, so neither the stranger nor the lone widget
        // added another.
        EXPECT_EQ(Count(LogLevel::Warning), 1);
    }

    TEST_F(ToggleWidgetsTest, ASwitchShowsItsCheckMarkAndOnlyAStoredOneReadsAsOn)
    {
        mrt::Ref<VE::GameObject> go = ButtonObject("Switch");
        mrt::Ref<SwitchButtonWidget> widget = go->AddComponent<SwitchButtonWidget>();
        widget->checkMark = UiObject("Check", go)->AddComponent<VUI::Image>();
        widget->SetChecked(false);
        EXPECT_FALSE(widget->checkMark->get_enabled());
        widget->SetChecked(true);
        EXPECT_TRUE(widget->checkMark->get_enabled());

        const mrt::Ref<mrt::String> key = mrt::Str("widget_test_switch");
        struct Case
        {
            int stored;
            bool on;
        };
        // Just 1 reads as on; 2 and -1 do not, although they are not zero. The default passed
        // below is 1, so the cases that read as off also prove that a stored value wins over it.
        for (Case c : {Case{1, true}, Case{0, false}, Case{2, false}, Case{-1, false}})
        {
            SwitchButtonWidget::SetPref(key, c.stored);
            EXPECT_EQ(SwitchButtonWidget::GetPrefBool(key, 1), c.on) << c.stored;
        }
        // Removes the stored value so that the default decides from here on, and leaves no entry
        // behind for other tests.
        VE::PlayerPrefs::DeleteKey(key);
        EXPECT_TRUE(SwitchButtonWidget::GetPrefBool(key, 1)) << "the default when nothing is stored";
        EXPECT_FALSE(SwitchButtonWidget::GetPrefBool(key, 0));
    }

    class TextInputWidgetTest : public WidgetFixture
    {
    protected:
        void SetUp() override
        {
            WidgetFixture::SetUp();
            // Fields take focus through the current event system.
            NewGameObject("EventSystem")->AddComponent<VUI::EventSystem>();
        }
        // A face of a few glyphs: a field takes focus only with a font.
        mrt::Ref<VezozEngine::TextMesh::MTX_FontAssetData> Font()
        {
            namespace TM = VezozEngine::TextMesh;
            if (font)
                return font;
            font = VE::ScriptableObject::CreateInstance<TM::MTX_FontAssetData>();
            font->faceMetrics = mrt::New<TM::MTX_FaceMetrics>();
            // 24 above the baseline and 8 below it make up the design size of 32.
            font->faceMetrics->ascent = 24.0f;
            font->faceMetrics->descent = -8.0f;
            font->faceMetrics->designSize = 32.0f;
            for (int32_t code = 32; code < 127; ++code)
            {
                const mrt::Ref<TM::MTX_GlyphRecord> glyph = mrt::New<TM::MTX_GlyphRecord>();
                glyph->code = code;
                glyph->width = 16.0f;
                glyph->advance = 16.0f;
                font->glyphList->Add(glyph);
            }
            // The dictionary is built from the glyph list, so this has to follow the loop that
            // fills it.
            font->BuildGlyphDictionary();
            return font;
        }
        mrt::Ref<VezozEngine::TextMesh::MTX_FontAssetData> font;

        // Builds a field with its label and font, then adds the widget and starts it by hand once
        // its kind is set. The field is stored in the fixture, so Focus and Leave act on the field
        // of the newest input: with two inputs alive, passing the older widget would pair it with
        // the wrong field.
        mrt::Ref<TextInputWidget> NewInput(int32_t kind = 0)
        {
            mrt::Ref<VE::GameObject> go = UiObject("Name");
            mrt::Ref<MeshField> meshField = go->AddComponent<MeshField>();
            mrt::Ref<MTX_CanvasText> label = UiObject("Text", go)->AddComponent<MTX_CanvasText>();
            label->set_FontAsset(Font());
            meshField->set_Label(label);
            mrt::Ref<TextInputWidget> widget = go->AddComponent<TextInputWidget>();
            widget->kind = kind;
            widget->Awake();
            widget->Start();
            field = widget->GetField();
            return widget;
        }
        void Focus(const mrt::Ref<TextInputWidget>& widget)
        {
            // The field takes focus in its LateUpdate, not at the request. The widget's Update
            // comes last, because that is where it notices the focus; before that, the proposed
            // text would still be there.
            field->RequestActivation();
            field->LateUpdate();
            ASSERT_TRUE(field->get_HasFocus());
            widget->Update();
        }
        // The player leaves the field with this text in it.
        void Leave(const mrt::Ref<TextInputWidget>& widget, const char* text)
        {
            // The text goes in before the field loses focus, so that the widget finds it there
            // when its Update sees that the edit is over.
            field->set_Text(mrt::Str(text));
            field->Deactivate();
            widget->Update();
        }
        mrt::Ref<MeshField> field;
    };

    TEST_F(TextInputWidgetTest, AProposedTextClearsOnFocusAndComesBackWhenLeftBlank)
    {
        mrt::Ref<TextInputWidget> widget = NewInput();
        int focused = 0, ended = 0;
        widget->Focused = TextInputWidget::Callback::FromCallable([&]() { ++focused; });
        widget->EditEnded = TextInputWidget::Callback::FromCallable([&]() { ++ended; });
        widget->SetText(mrt::Str("Pixel Forge"));
        Focus(widget);
        // The text set by code is a proposal, so focus clears it to let the player type at once.
        // The widget keeps it for the case that nothing is entered.
        EXPECT_EQ(mrt::ToUtf8(widget->GetText()), "");
        Leave(widget, "");
        EXPECT_EQ(mrt::ToUtf8(widget->GetText()), "Pixel Forge");
        Focus(widget);
        // Spaces alone count as blank here, so the proposal returns just as it does for an empty
        // text.
        Leave(widget, "   ");
        EXPECT_EQ(mrt::ToUtf8(widget->GetText()), "Pixel Forge");
        // Two rounds of focus and leave have run, and each raised either callback once.
        EXPECT_EQ(focused, 2);
        EXPECT_EQ(ended, 2);

        // A name the player typed stays, also through the next focus.
        Focus(widget);
        Leave(widget, "Bitwise");
        EXPECT_EQ(mrt::ToUtf8(widget->GetText()), "Bitwise");
        Focus(widget);
        EXPECT_EQ(mrt::ToUtf8(widget->GetText()), "Bitwise");
        Leave(widget, "Bitwise");

        // Set by code again, it is a proposal again.
        widget->SetText(mrt::Str("Studio"));
        Focus(widget);
        EXPECT_EQ(mrt::ToUtf8(widget->GetText()), "");
        Leave(widget, "");

        // A null text is reported as an error, and the field then reads as empty.
        widget->SetText(nullptr);
        EXPECT_EQ(mrt::ToUtf8(widget->GetText()), "");
        ASSERT_EQ(Count(LogLevel::Error), 1);
        EXPECT_EQ(logged.back().text, TextInputWidget::kNullTextError);
    }

    TEST_F(TextInputWidgetTest, TheKindChoosesTheLimitFromTheSettings)
    {
        mrt::Ref<Game::GameConfig> config = NewGameObject("Settings")->AddComponent<Game::GameConfig>();
        // The settings may come with limits of their own; clearing them makes the positions below
        // match the six values added here.
        config->TextInputLimits->Clear();
        for (int32_t limit : {20, 30, 40, 50, 60, -5})
            config->TextInputLimits->Add(limit);
        struct Case
        {
            int32_t kind;
            int32_t limit;
        };
        // Kind 0 reads entry 0, kind 1 has no limit, and from kind 2 on the entry is the kind less
        // one: kind 5 reads entry 4, which is 60. Kind 6 reads -5, which becomes 0. Kind 9 would
        // need entry 8 of a list of six, so it has no limit either, which the field expresses as
        // INT32_MAX.
        for (Case c : {Case{0, 20}, Case{1, INT32_MAX}, Case{2, 30}, Case{5, 60}, Case{6, 0}, Case{9, INT32_MAX}})
        {
            mrt::Ref<VE::GameObject> go = UiObject("Field");
            mrt::Ref<MeshField> meshField = go->AddComponent<MeshField>();
            mrt::Ref<TextInputWidget> widget = go->AddComponent<TextInputWidget>();
            // Settings and kind are both in place before Awake and Start, since the limit is
            // checked right after them with no further update.
            widget->config = config;
            widget->kind = c.kind;
            widget->Awake();
            widget->Start();
            EXPECT_EQ(meshField->get_MaxLength(), c.limit) << "kind " << c.kind;
        }

        // The listener replaces the ones before it.
        mrt::Ref<TextInputWidget> widget = NewInput();
        std::vector<std::string> seen;
        using Listener = TextInputWidget::TextListener;
        widget->SetValueChangedListener(Listener::FromCallable([&](mrt::Ref<mrt::String>) { seen.push_back("first"); }));
        widget->SetValueChangedListener(Listener::FromCallable([&](mrt::Ref<mrt::String> s) { seen.push_back(mrt::ToUtf8(s)); }));
        // Raises the event directly, without typing. Had the first listener stayed, "first" would
        // be in the list as well.
        field->get_ValueChanged()->Invoke(mrt::Str("x"));
        EXPECT_EQ(seen, (std::vector<std::string>{"x"}));
    }

    TEST_F(TextInputWidgetTest, TheRestorerKeepsSpacesAndRestoresOnlyAnEmptyText)
    {
        mrt::Ref<VE::GameObject> go = UiObject("Old");
        mrt::Ref<VUI::InputField> uiField = go->AddComponent<VUI::InputField>();
        mrt::Ref<VUI::Text> text = UiObject("Text", go)->AddComponent<VUI::Text>();
        // Focus needs a font; nothing is drawn.
        text->set_font(mrt::Cast<VE::Font>(ScriptingWrapperForObject(CreateObjectOfType<TextRendering::Font>(kMemFont))));
        uiField->set_textComponent(text);
        mrt::Ref<InputFieldRestorer> restorer = go->AddComponent<InputFieldRestorer>();
        restorer->Awake();
        restorer->Start();
        uiField->set_text(mrt::Str("Old name"));
        uiField->ActivateInputField();
        uiField->LateUpdate();
        ASSERT_TRUE(uiField->get_isFocused());
        // The restorer sees the new focus in its Update, remembers the old name and clears the
        // field.
        restorer->Update();
        EXPECT_EQ(mrt::ToUtf8(uiField->get_text()), "");
        // The field's end of an edit.
        uiField->get_onEndEdit()->Invoke(mrt::Str(""));
        EXPECT_EQ(mrt::ToUtf8(uiField->get_text()), "Old name");
        // Two spaces are not an empty text, so they stay. The other input widget treats such a
        // text as blank and brings its proposal back.
        uiField->set_text(mrt::Str("  "));
        uiField->get_onEndEdit()->Invoke(mrt::Str("  "));
        EXPECT_EQ(mrt::ToUtf8(uiField->get_text()), "  ");
    }
}
