#include <gtest/gtest.h>

#include "managed/ui/InputField/Tests/InputFieldTestSupport.h"
#include "testing/EngineTestEnvironment.h"

namespace InputFieldModelTestsFile
{
    // The program's input-field tests read the host stand-ins; they go in
    // before any test of the program reaches a text field.
    const EngineTestSetup s_HostStandIns(nullptr, &InputFieldTest::UseHostStandIns);

    using namespace InputFieldTest;
    using CT = Field::ContentType;
    using IT = Field::InputType;
    using LT = Field::LineType;
    using V = Field::CharacterValidation;
    using K = VE::TouchScreenKeyboardType;

    // Adds nothing to the shared fixture; it gives these tests a suite name of their own.
    class Model : public InputFieldFixture
    {
    };

    TEST_F(Model, PinIsASingleLinePasswordOfDigitsAndANewLineTypeMakesItCustomAndWrapping)
    {
        const mrt::Ref<Field> field = NewField();
        // Starts from a multi-line type, so that the change to SingleLine below is visibly the
        // work of the preset.
        field->set_lineType(LT::MultiLineSubmit);
        field->set_contentType(CT::Pin);
        EXPECT_EQ(field->get_lineType(), LT::SingleLine);
        EXPECT_EQ(field->get_inputType(), IT::Password);
        EXPECT_EQ(field->get_keyboardType(), K::NumberPad);
        EXPECT_EQ(field->get_characterValidation(), V::Integer);
        // The overflow value of the text component follows the line type: 1 for a single line, 0
        // for the wrapping multi-line type set below.
        EXPECT_EQ(field->get_textComponent()->get_horizontalOverflow(), 1);

        // Pin implies a single line, so a multi-line type contradicts the preset and the field
        // falls back to Custom.
        field->set_lineType(LT::MultiLineNewline);
        EXPECT_EQ(field->get_contentType(), CT::Custom);
        EXPECT_EQ(field->get_textComponent()->get_horizontalOverflow(), 0);
    }

    TEST_F(Model, ALineTypeKeepsStandardAndAutocorrectedContent)
    {
        // These two presets don't fix a line type, so choosing a multi-line one leaves them in
        // force, unlike Pin above.
        for (CT type : {CT::Standard, CT::Autocorrected})
        {
            const mrt::Ref<Field> field = NewField(300.0f, 30.0f, type);
            field->set_lineType(LT::MultiLineNewline);
            EXPECT_EQ(field->get_contentType(), type);
            EXPECT_TRUE(field->get_multiLine());
        }
    }

    TEST_F(Model, EveryPresetSetsItsFourValuesAndLeavesTheKeptOnes)
    {
        struct Row
        {
            CT type;
            bool setsLine;
            IT input;
            K keyboard;
            V validation;
        };
        // The flag says whether the preset forces a single line. It is false for Standard and
        // Autocorrected alone, which must leave the multi-line type set beforehand.
        const Row rows[] = {
            {CT::Standard, false, IT::Standard, K::Default, V::None},
            {CT::Autocorrected, false, IT::AutoCorrect, K::Default, V::None},
            {CT::IntegerNumber, true, IT::Standard, K::NumberPad, V::Integer},
            {CT::DecimalNumber, true, IT::Standard, K::NumbersAndPunctuation, V::Decimal},
            {CT::Alphanumeric, true, IT::Standard, K::ASCIICapable, V::Alphanumeric},
            {CT::Name, true, IT::Standard, K::NamePhonePad, V::Name},
            {CT::EmailAddress, true, IT::Standard, K::EmailAddress, V::EmailAddress},
            {CT::Password, true, IT::Password, K::Default, V::None},
            {CT::Pin, true, IT::Password, K::NumberPad, V::Integer},
        };
        for (const Row& row : rows)
        {
            const mrt::Ref<Field> field = NewField();
            // Custom settings first, so that kept values show.
            field->set_lineType(LT::MultiLineNewline);
            field->set_inputType(IT::AutoCorrect);
            // URL appears in no row of the table, so whatever keyboard type is found later was
            // written by the preset.
            field->set_keyboardType(K::URL);
            field->set_characterValidation(V::Alphanumeric);
            // The single setters have moved the field to Custom. Assigning the row's type is
            // therefore a real change in every row, Standard included.
            ASSERT_EQ(field->get_contentType(), CT::Custom);
            field->set_contentType(row.type);
            SCOPED_TRACE(static_cast<int>(row.type));
            EXPECT_EQ(field->get_lineType(), row.setsLine ? LT::SingleLine : LT::MultiLineNewline);
            EXPECT_EQ(field->get_inputType(), row.input);
            EXPECT_EQ(field->get_keyboardType(), row.keyboard);
            EXPECT_EQ(field->get_characterValidation(), row.validation);
            EXPECT_EQ(field->get_contentType(), row.type);
        }

        // Above the table: nothing is written, as for Custom.
        const mrt::Ref<Field> field = NewField();
        // Password serves as a marker: if the unknown value fell through to a preset such as
        // Standard, the input type would be replaced.
        field->set_inputType(IT::Password);
        field->set_contentType(static_cast<CT>(12));
        EXPECT_EQ(field->get_inputType(), IT::Password);
        EXPECT_EQ(field->get_characterValidation(), V::None);
    }

    TEST_F(Model, AssignedTextIsValidatedOverTheLimitedCharactersWithOneEvent)
    {
        const mrt::Ref<Field> field = NewField(300.0f, 30.0f, CT::IntegerNumber);
        // The limit cuts first and validation follows: "12a3" becomes "12a" and then "12". In the
        // opposite order the 3 would have survived as "123". The cut and the dropped letter
        // together raise one event.
        field->set_characterLimit(3);
        field->set_text(mrt::Str("12a3"));
        EXPECT_EQ(TextOf(field), "12");
        EXPECT_EQ(events.changed, std::vector<std::string>{"12"});

        events.changed.clear();
        // Assigning the text the field already holds is no change and raises nothing.
        field->set_text(mrt::Str("12"));
        EXPECT_TRUE(events.changed.empty());
    }

    TEST_F(Model, NullOverAnEmptyTextStillRaisesTheEvent)
    {
        const mrt::Ref<Field> field = NewField();
        // Null counts as different from the empty text, so the event is raised where a repeated
        // equal text would stay silent. What is stored and announced is the empty string, not
        // null.
        field->set_text(nullptr);
        EXPECT_EQ(events.changed, std::vector<std::string>{""});
        EXPECT_EQ(TextOf(field), "");
    }

    TEST_F(Model, ALongerTextKeepsTheLimitAndPullsACaretBackToTheEnd)
    {
        const mrt::Ref<Field> field = NewField();
        field->set_text(mrt::Str("abcdefgh"));
        // The caret at 7 fits the eight letters but not the new text, which the limit cuts to
        // "0123". Both ends of the selection are pulled back to 4, its length.
        field->set_caretPosition(7);
        field->set_characterLimit(4);
        field->set_text(mrt::Str("0123456789"));
        EXPECT_EQ(TextOf(field), "0123");
        EXPECT_EQ(field->get_selectionAnchorPosition(), 4);
        EXPECT_EQ(field->get_selectionFocusPosition(), 4);
    }

    TEST_F(Model, RemovalStringsDependOnTheLineType)
    {
        // The length is passed explicitly because the literal contains a zero character, where a
        // plain conversion would stop. The seven characters are a, zero, b, line feed, c, carriage
        // return and d.
        const std::u16string raw(u"a\0b\nc\rd", 7);
        const mrt::Ref<Field> single = NewField();
        single->set_text(mrt::String::New(raw));
        EXPECT_EQ(TextOf(single), "abcd");

        const mrt::Ref<Field> multi = NewField();
        // The line type has to be set before the text, since a single-line field strips both kinds
        // of line break on assignment. A multi-line field removes just the zero character.
        multi->set_lineType(LT::MultiLineNewline);
        multi->set_text(mrt::String::New(raw));
        EXPECT_EQ(TextOf(multi), "ab\nc\rd");
    }

    TEST_F(Model, ANegativeLimitStoresZeroButReachesAnOpenKeyboardAsGiven)
    {
        HostState().platform = kPhone;
        const mrt::Ref<Field> field = NewField();
        field->set_characterLimit(5);
        Focus(field);
        // The limit is passed on to a keyboard that is open, so the test is pointless without one.
        ASSERT_TRUE(field->get_touchScreenKeyboard());
        // The field clamps its own copy to 0 while the keyboard receives the raw -3. Code that
        // reads the limit back from the field therefore sees a different number than the keyboard.
        field->set_characterLimit(-3);
        EXPECT_EQ(field->get_characterLimit(), 0);
        EXPECT_EQ(keyboard.characterLimit, -3);
    }

    TEST_F(Model, TheCaretColourNeedsACustomColourOrATextComponent)
    {
        // This field has no text component. Without a custom colour the getter reads the colour of
        // that component and throws; with the flag set it returns the field's own dark grey and
        // never needs the component.
        const mrt::Ref<Field> field = NewGameObject("Bare")->AddComponent<Field>();
        EXPECT_THROW(field->get_caretColor(), mrt::Thrown<mrt::NullReferenceException>);
        field->set_customCaretColor(true);
        EXPECT_EQ(field->get_caretColor(), VE::Color(50.0f / 255.0f, 50.0f / 255.0f, 50.0f / 255.0f, 1.0f));

        const mrt::Ref<Field> withText = NewField();
        withText->get_textComponent()->set_color(VE::Color(1.0f, 0.0f, 0.0f, 1.0f));
        EXPECT_EQ(withText->get_caretColor(), VE::Color(1.0f, 0.0f, 0.0f, 1.0f));
    }

    TEST_F(Model, ANewTextComponentTakesTheThreeCallbacksFromTheOldOne)
    {
        const mrt::Ref<Field> field = NewField();
        field->set_text(mrt::Str("abc"));
        const mrt::Ref<VUI::Text> old = field->get_textComponent();
        const mrt::Ref<VUI::Text> next = NewText("Next", canvas, Mono(), 300.0f, 30.0f);
        field->set_textComponent(next);
        // The new component is set up at once for the field's single line, before any text reaches
        // it.
        EXPECT_EQ(next->get_horizontalOverflow(), 1);

        // The old one no longer relabels the field; the new one does.
        old->set_text(mrt::Str("stale"));
        // Marking the vertices dirty would run a callback still registered on the old component,
        // and "stale" would then be overwritten.
        old->SetVerticesDirty();
        EXPECT_EQ(mrt::ToUtf8(old->get_text()), "stale");
        // The foreign text triggers the field's callback on the new component, which writes the
        // field's own "abc" back into the label.
        next->set_text(mrt::Str("other"));
        EXPECT_EQ(LabelOf(field), "abc");
    }

    TEST_F(Model, DisablingEndsEditingClearsTheCaretAndDestroysItsMesh)
    {
        const mrt::Ref<Field> field = NewField();
        field->set_text(mrt::Str("abc"));
        Focus(field);
        // A frame has to run so that the caret or selection is drawn; otherwise there would be no
        // vertices whose removal could be checked.
        PumpFrame();
        ASSERT_TRUE(field->get_caretRenderer());
        ASSERT_GT(RendererVertexCount(field->get_caretRenderer()), 0);
        // The reference is taken before disabling, so that the mesh can still be asked afterwards
        // whether it was destroyed.
        const mrt::Ref<VE::Mesh> mesh = field->get_mesh();
        field->set_enabled(false);
        EXPECT_FALSE(field->get_isFocused());
        EXPECT_EQ(events.ended, std::vector<std::string>{"abc"});
        EXPECT_EQ(RendererVertexCount(field->get_caretRenderer()), 0);
        EXPECT_FALSE(VUI::Alive(mesh));
    }

    TEST_F(Model, OnValueChangeIsTheSameEventAsOnValueChanged)
    {
        const mrt::Ref<Field> field = NewField();
        const mrt::Ref<Field::OnChangeEvent> replacement = mrt::New<Field::OnChangeEvent>();
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        // The older name is marked deprecated, so the warning is silenced around its two uses and
        // nowhere else. Both getters must return the same object, not an equal copy, or listeners
        // added through one name would be missed by the other.
        field->set_onValueChange(replacement);
        EXPECT_EQ(field->get_onValueChange().Get(), replacement.Get());
#pragma GCC diagnostic pop
        EXPECT_EQ(field->get_onValueChanged().Get(), replacement.Get());
    }
}
