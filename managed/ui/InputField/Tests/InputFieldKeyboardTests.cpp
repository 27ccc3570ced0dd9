#include <gtest/gtest.h>

#include "managed/ui/InputField/Tests/InputFieldTestSupport.h"

namespace InputFieldKeyboardTestsFile
{
    using namespace InputFieldTest;
    using CT = Field::ContentType;
    using LT = Field::LineType;
    using VE::Color;

    class OnScreenKeyboard : public InputFieldFixture
    {
    protected:
        void SetUp() override
        {
            // The platform is written after the base set-up, so nothing the base does there can
            // replace it. A test may still overwrite it in its own body.
            InputFieldFixture::SetUp();
            HostState().platform = kPhone;
        }
        mrt::Ref<Field> Editing(const char* text, CT type = CT::Standard)
        {
            // Assigning the text raises a change event, so the list is cleared last and a test
            // then sees just the events of the editing itself. The focus check is an EXPECT
            // because the ASSERT macros need a function that returns void.
            const mrt::Ref<Field> field = NewField(300.0f, 30.0f, type);
            field->set_text(mrt::Str(text));
            Focus(field);
            EXPECT_TRUE(field->get_isFocused());
            events.changed.clear();
            return field;
        }
        // The event has a button but no position set, which is enough where a test cares about the
        // press and not about the place in the text.
        mrt::Ref<VUI::PointerEventData> Tap()
        {
            const mrt::Ref<VUI::PointerEventData> p = mrt::New<VUI::PointerEventData>(system);
            p->button = VUI::PointerEventData::InputButton::Left;
            return p;
        }
        // Turns on what the device keyboard can report about its selection.
        static void AllowSelection(const mrt::Ref<VE::TouchScreenKeyboard>& k)
        {
            *static_cast<bool*>(k->GetClass()->FindField("m_CanGetSelection")->AddressIn(k.Get())) = true;
            *static_cast<bool*>(k->GetClass()->FindField("m_CanSetSelection")->AddressIn(k.Get())) = true;
        }
    };

    TEST_F(OnScreenKeyboard, ATapSelectsTheFieldAndTheNextLateUpdateOpensTheKeyboard)
    {
        struct Case
        {
            CT type;
            LT line;
            int32_t keyboardType;
            bool multiline, secure, autocorrection;
        };
        // The keyboard number follows the content type and the multiline flag follows the line
        // type: rows two and three differ from the first in that flag alone. Password and
        // autocorrected fields keep keyboard 0 and differ in one flag each.
        const Case cases[] = {
            {CT::Standard, LT::SingleLine, 0, false, false, false},
            {CT::Standard, LT::MultiLineSubmit, 0, true, false, false},
            {CT::Standard, LT::MultiLineNewline, 0, true, false, false},
            {CT::IntegerNumber, LT::SingleLine, 4, false, false, false},
            {CT::Password, LT::SingleLine, 0, false, true, false},
            {CT::Autocorrected, LT::SingleLine, 0, false, false, true},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(static_cast<int>(c.type) * 10 + static_cast<int>(c.line));
            const mrt::Ref<Field> field = NewField(300.0f, 30.0f, c.type);
            field->set_lineType(c.line);
            field->set_text(mrt::Str("12345"));
            // The counter belongs to the fixture and runs on across rows. Without the reset the
            // check for exactly one opening would fail from the second row on.
            keyboard.shows = 0;
            field->OnPointerDown(Tap());
            EXPECT_EQ(system->get_currentSelectedGameObject().Get(), field->get_gameObject().Get());
            // The press makes the field the selected object but does not start editing yet. A
            // change that opened the keyboard inside OnPointerDown would fail here.
            EXPECT_FALSE(field->get_isFocused());
            EXPECT_EQ(keyboard.shows, 0);
            field->LateUpdate();
            EXPECT_TRUE(field->get_isFocused());
            ASSERT_EQ(keyboard.shows, 1);
            EXPECT_EQ(keyboard.request.text, "12345");
            EXPECT_EQ(keyboard.request.keyboardType, c.keyboardType);
            EXPECT_EQ(keyboard.request.multiline, c.multiline);
            EXPECT_EQ(keyboard.request.secure, c.secure);
            EXPECT_EQ(keyboard.request.autocorrection, c.autocorrection);
            // The caret stands behind the five characters of "12345", with both ends of the
            // selection at 5, so nothing is selected.
            EXPECT_EQ(field->get_selectionAnchorPosition(), 5);
            EXPECT_EQ(field->get_selectionFocusPosition(), 5);
            // Deselecting ends editing, so the next row starts with no field selected or focused.
            system->SetSelectedGameObject(nullptr);
            EXPECT_FALSE(field->get_isFocused());
        }
    }

    TEST_F(OnScreenKeyboard, TypedTextComesBackThroughValidation)
    {
        const mrt::Ref<Field> field = Editing("12", CT::IntegerNumber);
        // Validation drops the letter from "12a", and the result "12" is also written back to the
        // keyboard, so that both sides agree again. One change event is raised although the field
        // held "12" before and after: a differing report is enough.
        keyboard.text = "12a";
        field->LateUpdate();
        EXPECT_EQ(TextOf(field), "12");
        EXPECT_EQ(keyboard.text, "12");
        EXPECT_EQ(events.changed, std::vector<std::string>{"12"});

        keyboard.text = "123";
        field->LateUpdate();
        EXPECT_EQ(TextOf(field), "123");
        // The accepted digit moves the caret along to the new end, 3.
        EXPECT_EQ(field->get_caretPosition(), 3);
    }

    TEST_F(OnScreenKeyboard, ALineBreakEndsAMultiLineSubmitFieldWithTheTextBeforeIt)
    {
        // Editing() would focus the field before the line type could be set, so the steps are done
        // by hand. No text is assigned either, so the event list needs no clearing.
        const mrt::Ref<Field> field = NewField();
        field->set_lineType(LT::MultiLineSubmit);
        Focus(field);
        keyboard.text = "ab\ncd";
        field->LateUpdate();
        EXPECT_FALSE(field->get_isFocused());
        EXPECT_EQ(TextOf(field), "ab");
        EXPECT_EQ(events.ended, std::vector<std::string>{"ab"});
        // The text "ab" is announced through the end event alone. What follows the break, "cd", is
        // dropped.
        EXPECT_TRUE(events.changed.empty());
    }

    TEST_F(OnScreenKeyboard, CancellingRestoresTheTextFromBeforeEditing)
    {
        const mrt::Ref<Field> field = Editing("orig");
        // Text and status arrive in the same update. The field first takes over "typed" and then
        // puts "orig" back, hence two change events in that order, and the end event carries the
        // restored text.
        keyboard.text = "typed";
        keyboard.status = 2;
        field->LateUpdate();
        EXPECT_FALSE(field->get_isFocused());
        EXPECT_EQ(TextOf(field), "orig");
        EXPECT_EQ(events.changed, (std::vector<std::string>{"typed", "orig"}));
        EXPECT_EQ(events.ended, std::vector<std::string>{"orig"});
        EXPECT_TRUE(field->get_wasCanceled());
        EXPECT_FALSE(keyboard.active);

        // The cancelled flag outlives further updates, so that a caller can still ask for it after
        // editing has ended. Focusing the field again clears it.
        field->LateUpdate();
        EXPECT_TRUE(field->get_wasCanceled());
        Focus(field);
        EXPECT_FALSE(field->get_wasCanceled());
    }

    TEST_F(OnScreenKeyboard, AKeyboardThatIsDoneEndsEditingInTheNextLateUpdate)
    {
        const mrt::Ref<Field> field = Editing("abc");
        keyboard.status = 1;
        // The status alone changes nothing; the field notices it when LateUpdate polls the
        // keyboard. It then also lets go of its keyboard object, as the last check shows.
        EXPECT_TRUE(field->get_isFocused());
        field->LateUpdate();
        EXPECT_FALSE(field->get_isFocused());
        EXPECT_FALSE(field->get_wasCanceled());
        EXPECT_EQ(events.ended, std::vector<std::string>{"abc"});
        EXPECT_FALSE(field->get_touchScreenKeyboard());
    }

    TEST_F(OnScreenKeyboard, AReadOnlyFieldForcesItsTextBackEveryFrame)
    {
        const mrt::Ref<Field> field = Editing("fixed");
        // Set after focusing, so the keyboard is already open when the field becomes read-only.
        field->set_readOnly(true);
        // Two rounds show that the correction is repeated for every report and is not done just
        // once.
        for (int frame = 0; frame < 2; ++frame)
        {
            keyboard.text = "fixedx";
            field->LateUpdate();
            EXPECT_EQ(keyboard.text, "fixed");
        }
        EXPECT_EQ(TextOf(field), "fixed");
        EXPECT_TRUE(events.changed.empty());
    }

    TEST_F(OnScreenKeyboard, TheCaretFollowsTheKeyboardsOwnLineAndRestartsTheBlink)
    {
        const mrt::Ref<Field> field = Editing("hello");
        // The helper writes into the keyboard object, so it has to run after Editing() has opened
        // one.
        AllowSelection(field->get_touchScreenKeyboard());
        PumpFrame(0.3f);
        keyboard.selectionStart = 1;
        keyboard.selectionLength = 2;
        field->LateUpdate();
        // Start 1 and length 2 become anchor 1 and focus 1 + 2 = 3, which selects "el".
        EXPECT_EQ(field->get_selectionAnchorPosition(), 1);
        EXPECT_EQ(field->get_selectionFocusPosition(), 3);
        EXPECT_TRUE(field->get_caretVisible());

        // With the line hidden the field hands its own selection over, forwards.
        field->set_shouldHideMobileInput(true);
        // The ends are given as 4 and 2. The keyboard receives the smaller one as its start, 2,
        // and the distance between them as its length, 2.
        Select(field, 4, 2);
        field->LateUpdate();
        EXPECT_EQ(keyboard.selectionStart, 2);
        EXPECT_EQ(keyboard.selectionLength, 2);
    }

    TEST_F(OnScreenKeyboard, PlatformAnswers)
    {
        struct Case
        {
            int32_t platform;
            bool supported, hidesRegardless, activatesOnSelect;
        };
        // The second flag is what the hide setting answers after false was assigned. It is still
        // true wherever no keyboard is supported, and also on 32, which does support one. Platform
        // 31 is the single row that does not activate on selection.
        const Case cases[] = {
            {8, true, false, true},   {11, true, false, true},  {31, true, false, false}, {32, true, true, true},
            {18, false, true, true},  {19, false, true, true},  {20, false, true, true},  {99, false, true, true},
        };
        // One field serves all rows, so the answers must come from the platform at the time of the
        // call and not from the one the field was created on.
        const mrt::Ref<Field> field = NewField();
        for (const Case& c : cases)
        {
            HostState().platform = c.platform;
            EXPECT_EQ(VE::TouchScreenKeyboard::get_isSupported(), c.supported) << c.platform;
            field->set_shouldHideMobileInput(false);
            EXPECT_EQ(field->get_shouldHideMobileInput(), c.hidesRegardless) << c.platform;
            field->set_shouldHideMobileInput(true);
            EXPECT_TRUE(field->get_shouldHideMobileInput()) << c.platform;
            EXPECT_EQ(field->get_shouldActivateOnSelect(), c.activatesOnSelect) << c.platform;
        }
    }

    // In place: on a keyboard device the press selects the field once more,
    // which shows the pressed state as highlighted at once.
    TEST_F(OnScreenKeyboard, AfterFocusingOnlyTheFirstPressIsShown)
    {
        // Replaces the phone platform from SetUp, so the field is edited here without an on-screen
        // keyboard.
        HostState().platform = kDesktop;
        const mrt::Ref<Field> field = NewField();
        const mrt::Ref<VUI::Graphic> target = field->get_gameObject()->AddComponent<UiTest::TestGraphic>();
        field->set_targetGraphic(target);
        VUI::ColorBlock colours = field->get_colors();
        colours.set_normalColor(Color(1.0f, 0.0f, 0.0f, 1.0f));
        colours.set_highlightedColor(Color(0.0f, 1.0f, 0.0f, 1.0f));
        colours.set_pressedColor(Color(0.0f, 0.0f, 1.0f, 1.0f));
        // With no fade the colour of a state is on the renderer at once and can be read without
        // running frames. Red, green and blue tell normal, highlighted and pressed apart.
        colours.set_fadeDuration(0.0f);
        field->set_colors(colours);
        const auto shown = [&] { return target->get_canvasRenderer()->GetColor(); };

        const mrt::Ref<VUI::PointerEventData> tap = Tap();
        field->OnPointerEnter(tap);
        field->OnPointerDown(tap);
        field->LateUpdate();
        ASSERT_TRUE(field->get_isFocused());
        EXPECT_EQ(shown(), colours.get_pressedColor());
        field->OnPointerUp(tap);
        EXPECT_EQ(shown(), colours.get_highlightedColor());
        // While the field is being edited its colour stays highlighted: neither leaving it nor
        // pressing it again changes what is shown.
        field->OnPointerExit(tap);
        EXPECT_EQ(shown(), colours.get_highlightedColor());
        field->OnPointerDown(tap);
        EXPECT_EQ(shown(), colours.get_highlightedColor());
        field->OnPointerUp(tap);

        // Once editing has ended, the next press is a focusing press again and shows the pressed
        // colour.
        field->DeactivateInputField();
        field->OnPointerEnter(tap);
        field->OnPointerDown(tap);
        EXPECT_EQ(shown(), colours.get_pressedColor());
    }

    TEST_F(OnScreenKeyboard, ActivationWithoutAnEventSystemConsumesTheRequest)
    {
        // With the event system gone the request can't be met, yet the first LateUpdate uses it
        // up.
        DestroyNow(system->get_gameObject());
        const mrt::Ref<Field> field = NewField();
        field->ActivateInputField();
        field->LateUpdate();
        EXPECT_FALSE(field->get_isFocused());
        // A new event system makes focusing possible again. If the request were still pending, the
        // second LateUpdate would focus the field and open the keyboard.
        system = NewGameObject("EventSystem")->AddComponent<VUI::EventSystem>();
        field->LateUpdate();
        EXPECT_FALSE(field->get_isFocused());
        EXPECT_EQ(keyboard.shows, 0);
    }
}
