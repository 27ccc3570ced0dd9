// Runs after the mesh-buffer tests, which must hear the mesh entry points
// before any UI text rebuild caches them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Modules/IMGUI/GUIState.h"
#include "Runtime/Input/InputEvent.h"
#include "managed/engine/IMGUI/Event.h"
#include "managed/engine/IMGUI/GUI.h"
#include "managed/engine/IMGUI/GUISkin.h"
#include "managed/engine/IMGUI/IMGUIModule.h"
#include "managed/text-mesh/Tests/TextMeshTestSupport.h"
#include "managed/text-mesh/rtl/ArabicTextDemo.h"
#include "managed/text-mesh/rtl/RtlTextConverter.h"
#include "managed/text-mesh/rtl/RtlTextSetter.h"
#include "managed/ui/InputField/InputField.h"
#include "managed/ui/Text/Tests/TextTestSupport.h"

namespace TextMeshTest
{
    namespace
    {
        // The UI text world (a fixed font whose glyphs advance 12) with the
        // package's script classes known to the engine.
        class RtlUiText : public TextTest::TextFixture
        {
        protected:
            // The classes are registered before the base world is set up, and the assembly names
            // go to the script manager last, the same order TextMeshFixture uses.
            void SetUp() override
            {
                RegisterClassesOnce();
                TextFixture::SetUp();
                // The package's scripts and the GUI's skin are made by the engine.
                AddScriptAssemblies({TM::kTextMeshAssembly, VE::kIMGUIModuleAssembly});
            }

            // Wrapped at 70: "ab cd " on the first line, "ef" on the second.
            mrt::Ref<VE::UI::Text> WrappedText(const char* value)
            {
                // At 12 a glyph "ab cd" takes 60 of the 70 units, while "ab cd ef" would need 96,
                // so the break falls before "ef". Changing the width or the font moves the break
                // and with it the expected strings below.
                mrt::Ref<VE::UI::Text> text = NewText("Text", NewCanvas("Canvas"), FixedFont(), 70.0f, 100.0f);
                text->set_fontSize(32);
                text->set_text(mrt::Str(value));
                return text;
            }
        };
    }

    TEST_F(RtlUiText, ConvertUiTextLinesMovesTheSecondLinesWordUp)
    {
        const mrt::Ref<VE::UI::Text> text = WrappedText("ab cd ef");
        const mrt::Ref<mrt::String> converted = TM::RtlTextConverter::ConvertUiTextLines(text, 1);
        // The expected string rests on this wrap: with a single line there would be no second line
        // to move up. The two spaces in the result are the one added after "ef" and the first
        // line's own trailing space, which reversal put at its front.
        ASSERT_EQ(text->get_cachedTextGenerator()->get_lines()->Count(), 2) << "the fixture wraps into two lines";
        // Line 1 " cd ab" takes "ef" at its front and a space after it; the
        // emptied second line goes.
        EXPECT_EQ(converted->ToUtf8(), "ef  cd ab");
        // The mode is static on the converter, so the digit mode passed to a call is still there
        // after it returns.
        EXPECT_EQ(TM::RtlTextConverter::mode, 1);

        const mrt::Ref<VE::UI::Text> empty = WrappedText("");
        // An empty text is valid input and gives an empty string, whereas a null text throws.
        EXPECT_EQ(TM::RtlTextConverter::ConvertUiTextLines(empty, 0)->ToUtf8(), "");
        EXPECT_THROW(TM::RtlTextConverter::ConvertUiTextLines(nullptr, 0), mrt::Thrown<mrt::NullReferenceException>);
    }

    // Runs the component variants for a UI text and for an input field. The first converts what
    // the text shows; the second converts its own stored copy, which CaptureText takes from the
    // field.
    TEST_F(RtlUiText, UiTextAndInputFieldVariants)
    {
        const mrt::Ref<VE::UI::Text> text = WrappedText("ab cd ef");
        const mrt::Ref<TM::RtlUiTextComponent> onText = text->get_gameObject()->AddComponent<TM::RtlUiTextComponent>();
        onText->Apply();
        // The test assigns no target, so Apply must have found the text on the component's own
        // object.
        EXPECT_EQ(onText->target, text);
        EXPECT_EQ(text->get_text()->ToUtf8(), "ef  cd ab");
        EXPECT_EQ(TM::RtlTextConverter::mode, 1);

        const mrt::Ref<VE::GameObject> fieldObject = NewGameObject("Field");
        const mrt::Ref<VE::UI::InputField> field = fieldObject->AddComponent<VE::UI::InputField>();
        field->set_text(mrt::Str("typed"));
        const mrt::Ref<TM::RtlInputFieldComponent> onField = fieldObject->AddComponent<TM::RtlInputFieldComponent>();
        // Apply writes from the stored text and not from the field, so without a capture it
        // overwrites "typed" with the empty string.
        onField->Apply();
        EXPECT_EQ(field->get_text()->ToUtf8(), "") << "before a capture the stored text is empty";
        field->set_text(mrt::Str("ab 12"));
        // Capture comes before Apply: it copies the field's text into storedText, and Apply then
        // writes the converted copy back to the field.
        onField->CaptureText();
        EXPECT_EQ(onField->storedText->ToUtf8(), "ab 12");
        onField->Apply();
        // The two words change places, but the digits of 12 keep their order: U+0661 is one and
        // U+0662 is two.
        EXPECT_EQ(field->get_text()->View(), u"\u0661\u0662 ab") << "converted with digit mode 1";
    }

    namespace
    {
        // One control as the GUI reported it. The text is copied into a string of its own, so a
        // record stays readable after the call that brought it has ended.
        struct DrawnControl
        {
            std::string control;
            float x, y, width, height;
            std::u16string text;
        };
        // Watch is a free function with no object to write to, so its records gather here. The
        // list outlives a test and must be cleared before the observer is set.
        std::vector<DrawnControl> s_Drawn;
        void Watch(const VE::GUI::SeamCall& call)
        {
            // A control without text is recorded with an empty string, so the comparison needs no
            // null case.
            s_Drawn.push_back({call.control, call.position.get_x(), call.position.get_y(), call.position.get_width(), call.position.get_height(),
                               call.text ? std::u16string(call.text->View()) : std::u16string()});
        }
    }

    TEST_F(RtlUiText, ArabicTextDemoDrawsItsControlsThroughTheConverter)
    {
        // A current event has to exist first, because the clip state below is begun with that
        // event's native half.
        VE::Event::Internal_MakeMasterEventCurrent(0);
        GetGUIState().m_OnGUIDepth = 1;
        GetGUIState().m_CanvasGUIState.m_GUIClipState.Begin(*static_cast<InputEvent*>(VE::Event::get_current()->m_NativeEvent));
        // A layout event: the controls are placed, nothing is painted.
        VE::Event::get_current()->set_type(VE::EventType::Layout);
        const mrt::Ref<VE::GUISkin> skin = VE::ScriptableObject::CreateInstance<VE::GUISkin>();
        skin->OnEnable();
        VE::GUI::ApplySkin(skin);
        s_Drawn.clear();
        // The observer, the skin, the GUI depth and the clip state are all global. They are put
        // back right after DrawGui, so that no later test draws into this list or with this skin.
        VE::GUI::s_SeamObserver = &Watch;
        const mrt::Ref<TM::ArabicTextDemo> demo = NewGameObject("Demo")->AddComponent<TM::ArabicTextDemo>();
        demo->demoText = mrt::Str("Hello world");
        demo->DrawGui();
        VE::GUI::s_SeamObserver = nullptr;
        VE::GUI::ApplySkin(nullptr);
        GetGUIState().m_OnGUIDepth = 0;
        GetGUIState().m_CanvasGUIState.m_GUIClipState.Clear();

        // The three captions are expected as the converter itself gives them, so those rows check
        // the call and the rectangle. The literal "world Hello" is the row that pins the word
        // order.
        const auto converted = [](std::u16string_view caption) { return TM::RtlTextConverter::Convert(caption, 0); };
        const std::vector<DrawnControl> expected = {
            {"Box", 10, 10, 100, 90, converted(TM::ArabicTextDemo::kBoxCaption)},
            {"Button", 20, 40, 80, 20, converted(TM::ArabicTextDemo::kFirstButtonCaption)},
            {"Button", 20, 70, 80, 20, converted(TM::ArabicTextDemo::kSecondButtonCaption)},
            {"TextField", 150, 10, 180, 70, u"world Hello"},
        };
        // This has to stop the test on a mismatch, since the loop indexes both lists by the
        // expected count.
        ASSERT_EQ(s_Drawn.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
        {
            EXPECT_EQ(s_Drawn[i].control, expected[i].control) << i;
            EXPECT_EQ(s_Drawn[i].x, expected[i].x) << i;
            EXPECT_EQ(s_Drawn[i].y, expected[i].y) << i;
            EXPECT_EQ(s_Drawn[i].width, expected[i].width) << i;
            EXPECT_EQ(s_Drawn[i].height, expected[i].height) << i;
            EXPECT_EQ(s_Drawn[i].text, expected[i].text) << i;
        }
        EXPECT_NE(s_Drawn[0].text, std::u16string(TM::ArabicTextDemo::kBoxCaption)) << "the caption comes out shaped";
    }
}
