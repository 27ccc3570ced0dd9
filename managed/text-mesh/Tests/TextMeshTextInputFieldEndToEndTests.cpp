/*
 * Runs one tap and one typed entry through the whole chain: scripted touch, input module,
 * raycaster, field, on-screen keyboard and back to the label. The module reads its input from a
 * ScriptedFinger, which the fixture's Touch fills for a single frame. The finger therefore has to
 * be created and set as the module's override before Touch is called. From then on the test acts
 * only through the finger and the fake keyboard's state, and frames carry each change to the
 * field.
 */
#include <gtest/gtest.h>

#include "managed/text-mesh/Tests/TextInputFieldTestSupport.h"
#include "managed/ui/Core/GraphicRaycaster.h"
#include "managed/ui/EventSystems/BaseInput.h"
#include "managed/ui/EventSystems/StandaloneInputModule.h"

namespace TextInputFieldEndToEndTestsFile
{
    using namespace TextInputFieldTest;

    // One finger as the test sets it, no mouse.
    class ScriptedFinger final : public VUI::BaseInput
    {
        MRT_CLASS(ScriptedFinger, VUI::BaseInput)
    public:
        // Read afresh on each query; an empty list means no finger is down. GetTouch throws for an
        // index outside the list.
        std::vector<VE::Touch> touches;
        bool get_mousePresent() override { return false; }
        bool GetMouseButtonDown(int32_t) override { return false; }
        bool GetMouseButtonUp(int32_t) override { return false; }
        bool GetMouseButton(int32_t) override { return false; }
        bool get_touchSupported() override { return true; }
        int32_t get_touchCount() override { return static_cast<int32_t>(touches.size()); }
        VE::Touch GetTouch(int32_t index) override { return touches.at(static_cast<size_t>(index)); }
    };

    inline void RegisterFinger(mrt::Assembly& a) { a.Register<ScriptedFinger>("TextInputFieldTest", "ScriptedFinger"); }

    class TextInputFieldEndToEnd : public TextInputFieldFixture
    {
    protected:
        void SetUp() override
        {
            TextInputFieldFixture::SetUp();
            // The runtime has to know the class before the test adds it as a component.
            RegisterTestClasses(&RegisterFinger);
            HostState().platform = kPhone;
            screen.width = 256;
            screen.height = 128;
        }
        void Touch(VE::Vector2 at, int32_t phase)
        {
            VE::Touch t{};
            t.m_FingerId = 0;
            t.m_Position = at;
            t.m_RawPosition = at;
            t.m_Phase = phase;
            // The finger is there for exactly one frame. Left in the list, the same phase would be
            // reported again in later frames.
            finger->touches = {t};
            PumpFrame(0.1f);
            finger->touches.clear();
        }
        mrt::Ref<ScriptedFinger> finger;
    };

    // A tap on a whole-number field of a 256 x 128 canvas through the event
    // system's standalone module; the keyboard types "12a", reports done
    // and closes.
    TEST_F(TextInputFieldEndToEnd, ATapThenTheKeyboardFillsTheField)
    {
        const mrt::Ref<VE::Canvas> overlay = NewCanvas("Overlay", VE::RenderMode::ScreenSpaceOverlay, 256.0f, 128.0f);
        overlay->get_gameObject()->AddComponent<VUI::GraphicRaycaster>();
        // The screen's bottom-left corner is the canvas's.
        const mrt::Ref<VE::RectTransform> rect = mrt::As<VE::RectTransform>(overlay->get_transform());
        rect->set_pivot(VE::Vector2(0.0f, 0.0f));
        rect->set_anchoredPosition(VE::Vector2(0.0f, 0.0f));
        // The raycaster sits on the overlay, so the field has to be built under this canvas; the
        // swap must come before BuildField.
        canvas = overlay;
        const mrt::Ref<Field> field = BuildField(200.0f, 32.0f, Field::ContentKind::WholeNumber);
        // The field's background, which the raycaster hits.
        field->get_gameObject()->AddComponent<VE::CanvasRenderer>();
        field->set_targetGraphic(field->get_gameObject()->AddComponent<UiTest::TestGraphic>());
        // Drawn, as the canvas's batching would mark it.
        UiTest::NativeOf<::UI::CanvasRenderer>(field->get_targetGraphic()->get_canvasRenderer())->SetAbsoluteDepth(false, 1);
        const mrt::Ref<VUI::StandaloneInputModule> module = system->get_gameObject()->AddComponent<VUI::StandaloneInputModule>();
        finger = system->get_gameObject()->AddComponent<ScriptedFinger>();
        module->set_inputOverride(finger);
        PumpFrame(0.1f);

        // The middle of the field, on the screen.
        const VE::Vector3 middle = field->get_transform()->TransformPoint(VE::Vector3(100.0f, 16.0f, 0.0f));
        // Screen and canvas are both 256 x 128 with a shared corner, so the world x and y serve
        // directly as the touch position.
        const VE::Vector2 at(middle.x, middle.y);
        Touch(at, 0);
        Touch(at, 3);
        // The press only requests activation; this further frame makes sure the field has the
        // focus and its keyboard before the checks.
        PumpFrame(0.1f);
        ASSERT_TRUE(field->get_HasFocus());
        ASSERT_TRUE(field->keyboard);
        raised.all.clear();

        keyboard.text = "12a";
        PumpFrame(0.1f);
        EXPECT_EQ(TextOf(field), "12");
        // Inactive with status 1 means the user finished, so the field submits the text and gives
        // up the focus.
        keyboard.active = false;
        keyboard.status = 1;
        PumpFrame(0.1f);
        EXPECT_FALSE(field->get_HasFocus());
        // The label holds a zero-width space, three bytes in UTF-8, behind the text; the field's
        // own text does not include it.
        EXPECT_EQ(LabelOf(field), "12\xE2\x80\x8B");
        EXPECT_EQ(raised.Of("submitted"), std::vector<std::string>{"12"});
        EXPECT_EQ(raised.Of("ended"), std::vector<std::string>{"12"});
    }
}
