/*
 * Checks the state a text input field holds: what its setters store, which typed characters its
 * filters let through, which events it raises and what survives being written and read back. Most
 * tests build a field with the shared helpers, drive it through setters, Type or a direct
 * FilterChar call, and compare getters, public members and the raised record afterwards. Content
 * kinds tie many tests together, because one kind sets line mode, entry mode, keyboard and filter
 * at once, while changing one of those by hand can turn the kind into UserDefined. The order of
 * setter calls inside a test therefore matters.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "managed/text-mesh/Tests/TextInputFieldTestSupport.h"
#include "managed/ui/Controls/Scrollbar.h"
#include "managed/ui/Layout/LayoutElement.h"
#include "testing/EngineTestEnvironment.h"

namespace TextInputFieldModelTestsFile
{
    // The program's input-field tests read the host stand-ins; they go in
    // before any test of the program reaches a text field.
    const EngineTestSetup s_HostStandIns(nullptr, &InputFieldTest::UseHostStandIns);

    using namespace TextInputFieldTest;
    using CK = Field::ContentKind;
    using LM = Field::LineMode;
    using EM = Field::EntryMode;
    using FM = Field::CharFilterMode;

    // Adds nothing to the shared fixture; it gives the tests below a suite name of their own.
    class TextInputFieldModel : public TextInputFieldFixture
    {
    };

    // The validator gets text and caret by reference and rewrites both. In each row the caret ends
    // at the length of the new text: "(123)" plus 4 becomes "(123) 4", seven characters, so the
    // caret is 7.
    TEST_F(TextInputFieldModel, TheDigitTemplateValidatorFillsItsTemplate)
    {
        const mrt::Ref<TM::MTX_DigitTemplateValidator> v = VE::ScriptableObject::CreateInstance<TM::MTX_DigitTemplateValidator>();
        struct Case
        {
            const char* before;
            char16_t typed;
            const char* after;
            int32_t caret;
        };
        // A digit pulls in the fixed characters around it: the first brings the opening bracket,
        // the third closes it and adds the space, the seventh is preceded by the hyphen. The last
        // row is a full template, where the text stays as it was.
        const Case cases[] = {
            {"", u'1', "(1", 2},
            {"(12", u'3', "(123) ", 6},
            {"(123)", u'4', "(123) 4", 7},
            {"(123) 456", u'7', "(123) 456-7", 11},
            {"(123) 456-7890", u'1', "(123) 456-7890", 14},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.before);
            mrt::Ref<mrt::String> text = mrt::Str(c.before);
            // Starts at a value no row expects, so a validator that left the caret alone would
            // fail.
            int32_t caret = -1;
            // The typed character comes back even for the full template, so the return value does
            // not tell whether the text grew.
            EXPECT_EQ(v->Validate(text, caret, c.typed), c.typed);
            EXPECT_EQ(mrt::ToUtf8(text), c.after);
            EXPECT_EQ(caret, c.caret);
        }
        // A failed EXPECT does not leave the test, so the instance is destroyed on that path too.
        VE::Object::DestroyImmediate(v);
    }

    // Runs the validator behind real typing. Ten digits plus the four fixed characters make
    // fourteen, which is where the caret must stand, while the change event comes once per digit
    // and not once per inserted character.
    TEST_F(TextInputFieldModel, TenDigitsTypedThroughTheValidatorFormAPhoneNumber)
    {
        const mrt::Ref<Field> field = Editing("");
        const mrt::Ref<TM::MTX_DigitTemplateValidator> v = VE::ScriptableObject::CreateInstance<TM::MTX_DigitTemplateValidator>();
        field->set_CharFilter(FM::ExternalValidator);
        field->set_Validator(v);
        // Drops what the setup raised, so that the count of ten covers the typing alone.
        raised.all.clear();
        Type(field, u"1234567890");
        EXPECT_EQ(TextOf(field), "(123) 456-7890");
        EXPECT_EQ(raised.Of("changed").size(), 10u);
        EXPECT_EQ(field->get_CaretTextIndex(), 14);
        VE::Object::DestroyImmediate(v);
    }

    // OnTriggered must leave the flag alone; only the raise and clear calls move it, and the value
    // stays readable between them.
    TEST_F(TextInputFieldModel, TheEventFlagHandlerKeepsItsFlag)
    {
        const mrt::Ref<TM::MTX_EventFlagHandler> h = NewGameObject("Flag")->AddComponent<TM::MTX_EventFlagHandler>();
        h->OnTriggered();
        EXPECT_FALSE(h->flagSet);
        h->OnFlagRaised();
        EXPECT_TRUE(h->flagSet);
        h->OnFlagCleared();
        EXPECT_FALSE(h->flagSet);
    }

    // Every row starts from values that a preset would have to overwrite, so a property the kind
    // does not touch shows up as the starting value. The two free text kinds leave the line mode,
    // for instance, and UserDefined and the number 12 leave everything.
    TEST_F(TextInputFieldModel, ContentKindsSetTheirRowAndLeaveTheRest)
    {
        struct Row
        {
            CK kind;
            LM line;
            bool wraps;
            EM entry;
            int32_t keyboard;
            FM filter;
        };
        // Each field starts multi-line, masked, on keyboard 3 with a pattern filter.
        const Row rows[] = {
            {CK::FreeText, LM::MultiLineNewline, true, EM::Plain, 0, FM::NoFilter},
            {CK::FreeTextCorrected, LM::MultiLineNewline, true, EM::Correcting, 0, FM::NoFilter},
            {CK::WholeNumber, LM::OneLine, false, EM::Plain, 4, FM::SignedInteger},
            {CK::DecimalValue, LM::OneLine, false, EM::Plain, 2, FM::SignedDecimal},
            {CK::LettersDigits, LM::OneLine, false, EM::Plain, 1, FM::AsciiLettersDigits},
            {CK::PersonName, LM::OneLine, false, EM::Plain, 0, FM::NameLetters},
            {CK::MailAddress, LM::OneLine, false, EM::Plain, 7, FM::MailChars},
            {CK::Secret, LM::OneLine, false, EM::Masked, 0, FM::NoFilter},
            {CK::DigitCode, LM::OneLine, false, EM::Masked, 4, FM::Digits},
            {CK::UserDefined, LM::MultiLineNewline, true, EM::Masked, 3, FM::PatternMatch},
            {static_cast<CK>(12), LM::MultiLineNewline, true, EM::Masked, 3, FM::PatternMatch},
        };
        for (const Row& r : rows)
        {
            SCOPED_TRACE(static_cast<int>(r.kind));
            // A new field per row keeps one kind's settings from reaching the next.
            const mrt::Ref<Field> field = BuildField(300.0f, 32.0f, CK::UserDefined, LM::MultiLineNewline);
            field->set_EntryMode(EM::Masked);
            field->set_KeyboardKind(3);
            field->set_CharFilter(FM::PatternMatch);
            // Has to follow the setters above: a later set_KeyboardKind with a different value
            // would turn a preset kind back into UserDefined.
            field->set_ContentKind(r.kind);
            EXPECT_EQ(field->get_ContentKind(), r.kind);
            EXPECT_EQ(field->get_LineMode(), r.line);
            EXPECT_EQ(field->get_Label()->get_Wrap(), r.wraps);
            EXPECT_EQ(field->get_EntryMode(), r.entry);
            EXPECT_EQ(field->get_KeyboardKind(), r.keyboard);
            EXPECT_EQ(field->get_CharFilter(), r.filter);
        }
    }

    TEST_F(TextInputFieldModel, DefaultsAreTheFieldTables)
    {
        // A bare component shows the field's own initial values. BuildField would not do here, as
        // a field it made reads back a global font size of 32 in the round-trip test, not 14.
        const mrt::Ref<Field> field = NewGameObject("Bare")->AddComponent<Field>();
        EXPECT_EQ(field->get_MaskChar(), u'*');
        EXPECT_FLOAT_EQ(field->get_BlinkRate(), 0.85f);
        EXPECT_FLOAT_EQ(field->doubleClickInterval, 0.5f);
        EXPECT_FLOAT_EQ(field->get_GlobalFontSize(), 14.0f);
        EXPECT_EQ(field->get_CaretThickness(), 1);
        EXPECT_EQ(Bytes(field->caretTint), "50 50 50 255");
        EXPECT_EQ(Bytes(field->get_SelectionTint()), "168 206 255 192");
        EXPECT_EQ(field->get_ContentKind(), CK::FreeText);
        EXPECT_EQ(field->get_LineMode(), LM::OneLine);
        EXPECT_TRUE(field->get_SelectOnActivate());
        EXPECT_TRUE(field->get_ResetViewOnDeactivate());
        EXPECT_TRUE(field->get_RestoreOnCancel());
        EXPECT_TRUE(field->get_EditRawText());
        EXPECT_TRUE(field->get_ParseTags());
        EXPECT_EQ(TextOf(field), "");
        // The events exist as soon as the component does, so a listener can be added before any
        // other setup.
        EXPECT_TRUE(field->get_ValueChanged() && field->get_EditEnded() && field->get_Submitted() && field->get_FocusGained() &&
                    field->get_FocusLost() && field->get_RangeSelected() && field->get_RangeReleased());
        // The length is passed explicitly: space, full stop, comma, tab, carriage return and line
        // feed are six units.
        EXPECT_EQ(std::u16string_view(Field::wordSeparators, 6), u" .,\t\r\n");
    }

    // The setter compares first, then stores, then pulls the selection back into the text and
    // reports the change. The steps below take these in turn.
    TEST_F(TextInputFieldModel, SettingTheTextComparesStoresAndMovesIndices)
    {
        const mrt::Ref<Field> field = BuildField();
        field->set_Text(mrt::Str(""));
        EXPECT_TRUE(raised.all.empty()) << "the same text raises nothing";
        field->set_Text(nullptr);
        EXPECT_EQ(raised.Of("changed"), std::vector<std::string>{""}) << "null is compared before it becomes empty";
        // The getter hands out an empty string after null was set, so readers need no null check
        // here.
        EXPECT_TRUE(field->get_Text());

        field->set_Text(mrt::Str("abcdef"));
        // Both ends lie beyond the three characters set next, so both must come back to 3; an
        // index left at 6 or 4 would point past the text.
        Select(field, 6, 4);
        field->set_Text(mrt::Str("abc"));
        EXPECT_EQ(field->get_SelectionAnchorTextIndex(), 3);
        EXPECT_EQ(field->get_SelectionFocusTextIndex(), 3);

        // Neither the filter nor the limit applies to a text set this way.
        field->set_ContentKind(CK::WholeNumber);
        // The text set next breaks three rules of the field at once: it holds a letter and a line
        // feed in a one-line whole number field, and its three characters exceed this limit.
        field->set_MaxLength(2);
        field->set_Text(mrt::Str("x\ny"));
        EXPECT_EQ(TextOf(field), "x\ny");
    }

    // A preset kind stands for a fixed set of properties, so the field stops claiming it once one
    // of them is set by hand. The free text kinds allow a change of line mode and keep their name.
    TEST_F(TextInputFieldModel, SettersTurnPresetKindsIntoUserDefined)
    {
        const mrt::Ref<Field> field = BuildField(300.0f, 32.0f, CK::WholeNumber);
        // 4 is the keyboard the WholeNumber row above sets, so this call compares equal and
        // returns without touching the kind.
        field->set_KeyboardKind(4);
        EXPECT_EQ(field->get_ContentKind(), CK::WholeNumber) << "the same keyboard kind changes nothing";
        field->set_KeyboardKind(2);
        EXPECT_EQ(field->get_ContentKind(), CK::UserDefined);
        // Only the label of the set changes: line mode and filter stay as the preset left them.
        EXPECT_EQ(field->get_LineMode(), LM::OneLine);
        EXPECT_EQ(field->get_CharFilter(), FM::SignedInteger);

        const mrt::Ref<Field> named = BuildField(300.0f, 32.0f, CK::PersonName);
        named->set_LineMode(LM::OneLine);
        EXPECT_EQ(named->get_ContentKind(), CK::UserDefined) << "the line mode customises even when unchanged";
        const mrt::Ref<Field> free = BuildField(300.0f, 32.0f, CK::FreeTextCorrected);
        free->set_LineMode(LM::MultiLineSubmit);
        EXPECT_EQ(free->get_ContentKind(), CK::FreeTextCorrected);
        // Wrapping follows the line mode, so the label of a field moved to a multi-line mode must
        // wrap even though the kind did not change.
        EXPECT_TRUE(free->get_Label()->get_Wrap());
    }

    TEST_F(TextInputFieldModel, LimitAndFontSizeAreRaisedToZero)
    {
        const mrt::Ref<Field> field = BuildField();
        field->set_Text(mrt::Str("abcdef"));
        // A negative limit is stored as 0. Neither this nor the smaller limit of 3 below shortens
        // the six characters already held.
        field->set_MaxLength(-3);
        EXPECT_EQ(field->get_MaxLength(), 0);
        EXPECT_EQ(TextOf(field), "abcdef");
        field->set_MaxLength(3);
        EXPECT_EQ(TextOf(field), "abcdef") << "the text held is not cut";

        field->set_GlobalFontSize(-5.0f);
        EXPECT_EQ(field->get_GlobalFontSize(), 0.0f);
        // Not a number is not raised to zero as -5 is; it is kept and passed on to both the label
        // and the placeholder, so code reading these sizes can meet it.
        field->set_GlobalFontSize(std::nanf(""));
        EXPECT_TRUE(std::isnan(field->get_GlobalFontSize()));
        EXPECT_TRUE(std::isnan(field->get_Label()->get_FontSize()));
        EXPECT_TRUE(std::isnan(mrt::Cast<TM::MTX_TextBase>(field->get_Placeholder())->get_FontSize()));
    }

    TEST_F(TextInputFieldModel, ReplacingTheScrollbarMovesTheListener)
    {
        // Four lines of 32 make a preferred height of 128 in a viewport of 64, which leaves a
        // scroll range for the bars to drive.
        const mrt::Ref<Field> field = BuildField(300.0f, 64.0f, CK::FreeText, LM::MultiLineNewline);
        field->set_Text(mrt::Str("1\n2\n3\n4"));
        const mrt::Ref<VUI::Scrollbar> first = NewRect("First", canvas->get_transform())->get_gameObject()->AddComponent<VUI::Scrollbar>();
        const mrt::Ref<VUI::Scrollbar> second = NewRect("Second", canvas->get_transform())->get_gameObject()->AddComponent<VUI::Scrollbar>();
        field->set_Scrollbar(first);
        field->set_Scrollbar(second);
        // The event is invoked directly, so the check concerns the listener alone and not how a
        // bar computes its value.
        first->get_onValueChanged()->Invoke(1.0f);
        EXPECT_EQ(field->scrollValue, 0.0f) << "the old scrollbar no longer drives the field";
        second->get_onValueChanged()->Invoke(1.0f);
        EXPECT_EQ(field->scrollValue, 1.0f);
        EXPECT_EQ(shown->get_RectTransform()->get_anchoredPosition().y, 64.0f) << "preferred 128 less the viewport's 64";
    }

    // Each row asks for one decision: given a text, a caret position and a typed character,
    // FilterChar returns the character to insert, possibly changed, or 0 to refuse it.
    TEST_F(TextInputFieldModel, FiltersFollowTheirRules)
    {
        struct Case
        {
            FM mode;
            const char* text;
            int32_t position;
            char16_t typed;
            char16_t result;
        };
        // Nothing, not even a digit, may go in front of a leading minus. A decimal takes one
        // point, an address one at sign and no two dots in a row. Names change the case: "ann"
        // with B gives b, an empty text with a gives A. The number 9 as a mode, and
        // ExternalValidator with no validator set, refuse the character.
        const Case cases[] = {
            {FM::Digits, "", 0, u'7', u'7'},
            {FM::Digits, "", 0, u'a', 0},
            {FM::SignedInteger, "-12", 0, u'5', 0},
            {FM::SignedInteger, "-12", 0, u'-', 0},
            {FM::SignedInteger, "", 0, u'-', u'-'},
            {FM::SignedInteger, "12", 2, u'-', 0},
            {FM::SignedInteger, "12", 2, u'.', 0},
            {FM::SignedDecimal, "1.5", 3, u'.', 0},
            {FM::SignedDecimal, "15", 2, u'.', u'.'},
            {FM::AsciiLettersDigits, "", 0, u'Q', u'Q'},
            {FM::AsciiLettersDigits, "", 0, u'-', 0},
            {FM::NameLetters, "ann", 3, u' ', u' '},
            {FM::NameLetters, "ann", 3, u'b', u'b'},
            {FM::NameLetters, "ann", 3, u'B', u'b'},
            {FM::NameLetters, "", 0, u'a', u'A'},
            {FM::NameLetters, "ann", 3, u'7', 0},
            {FM::NameLetters, "o'n", 3, u'\'', 0},
            {FM::MailChars, "a@b", 3, u'@', 0},
            {FM::MailChars, "a", 1, u'@', u'@'},
            {FM::MailChars, "a.", 2, u'.', 0},
            {FM::MailChars, "ab", 2, u'.', u'.'},
            {FM::MailChars, "ab", 2, u'~', u'~'},
            {static_cast<FM>(9), "", 0, u'a', 0},
            {FM::ExternalValidator, "", 0, u'a', 0},
        };
        const mrt::Ref<Field> field = BuildField();
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::to_string(static_cast<int>(c.mode)) + " '" + c.text + "' " + std::to_string(c.typed));
            // Written to the member and not through set_CharFilter, so that nothing but the mode
            // changes between rows.
            field->charFilter = c.mode;
            field->set_Text(mrt::Str(c.text));
            // Comes after the text, because setting a text can move the indices.
            Select(field, c.position, c.position);
            EXPECT_EQ(field->FilterChar(field->get_Text(), c.position, c.typed), c.result);
        }
        // With a selection end at 0 a minus may go in front.
        field->charFilter = FM::SignedInteger;
        field->set_Text(mrt::Str("12"));
        // The table refuses a minus at position 2 of the same text; here only the selection
        // differs, as it reaches back to the start.
        Select(field, 0, 2);
        EXPECT_EQ(field->FilterChar(field->get_Text(), 2, u'-'), u'-');

        field->charFilter = FM::PatternMatch;
        field->set_FilterPattern(mrt::Str("[0-9a-f]"));
        // The pattern is matched against the single typed character.
        EXPECT_EQ(field->FilterChar(field->get_Text(), 0, u'c'), u'c');
        EXPECT_EQ(field->FilterChar(field->get_Text(), 0, u'g'), 0);
        field->set_FilterPattern(mrt::Str("[0-9"));
        // Empties the log after the pattern is set, so the count below covers the two filter
        // calls. Both refuse their character, though only one message is written.
        TakeLog();
        EXPECT_EQ(field->FilterChar(field->get_Text(), 0, u'1'), 0);
        EXPECT_EQ(field->FilterChar(field->get_Text(), 0, u'2'), 0);
        EXPECT_EQ(TakeLog().size(), 1u) << "a broken pattern is reported once";

        field->charFilter = FM::Digits;
        // The Digits filter would refuse x; on a disabled component it is not consulted.
        field->set_enabled(false);
        EXPECT_EQ(field->FilterChar(field->get_Text(), 0, u'x'), u'x') << "a disabled field passes everything";
    }

    // The callback replaces the kind's filter and does not run alongside it. The filter would have
    // accepted 1 and refused both x and y, yet 1 is dropped and x arrives as y.
    TEST_F(TextInputFieldModel, ASetCallbackAloneDecides)
    {
        const mrt::Ref<Field> field = Editing("", CK::WholeNumber);
        field->set_CharFilterCallback(Field::CharFilterCallback::FromCallable([](mrt::Ref<mrt::String>, int32_t, char16_t c) -> char16_t {
            return c == u'x' ? u'y' : 0;
        }));
        Type(field, u"1x");
        EXPECT_EQ(TextOf(field), "y");
    }

    // The caret is a separate object under the viewport, made when the field is enabled. It must
    // not disturb its surroundings: it takes no pointer hits, starts transparent and is skipped by
    // layout groups.
    TEST_F(TextInputFieldModel, EnablingMakesTheCaretObject)
    {
        const mrt::Ref<Field> field = BuildField();
        const mrt::Ref<VE::Transform> area = field->get_Viewport();
        // The caret object sits in front of the viewport's other children, which is why index 0
        // finds it.
        const mrt::Ref<VE::Transform> first = area->GetChild(0);
        EXPECT_EQ(mrt::ToUtf8(first->get_gameObject()->get_name()), "Input Field Input Caret");
        EXPECT_EQ(first.Get(), static_cast<VE::Transform*>(field->caretRect.Get()));
        EXPECT_EQ(static_cast<int32_t>(first->get_gameObject()->get_hideFlags()), 52);
        EXPECT_EQ(first->get_gameObject()->get_layer(), field->get_gameObject()->get_layer());
        const mrt::Ref<TM::MTX_CaretGraphic> graphic = first->get_gameObject()->GetComponent<TM::MTX_CaretGraphic>();
        ASSERT_TRUE(graphic);
        EXPECT_FALSE(graphic->get_raycastTarget());
        EXPECT_EQ(graphic->get_color().a, 0.0f);
        const mrt::Ref<VUI::LayoutElement> element = first->get_gameObject()->GetComponent<VUI::LayoutElement>();
        ASSERT_TRUE(element);
        EXPECT_TRUE(element->get_ignoreLayout());
        EXPECT_TRUE(shown->get_SkipRectClipCull());

        field->set_enabled(false);
        // op_Implicit asks whether the engine object is still alive, which holding a reference
        // does not tell. Disabling ends the mesh but not the object.
        EXPECT_FALSE(VE::Object::op_Implicit(field->caretMesh));
        EXPECT_TRUE(VE::Object::op_Implicit(first->get_gameObject())) << "the caret object stays";
    }

    TEST_F(TextInputFieldModel, ALabelRebuildRederivesTheCharacterIndices)
    {
        // The tags take text indices 1 to 3 and 5 to 8, so c is at 4 and d at 9, while the laid
        // out records count only a, c and d.
        const mrt::Ref<Field> field = Editing("a<b>c</b>d");
        field->set_CaretTextIndex(9);
        // Text indices count the raw string and character indices the records, so a rebuild has to
        // work the second out from the first.
        shown->LayOut();
        EXPECT_EQ(field->anchorCharIndex, 2) << "records a, c, d: text index 9 is the d";
        EXPECT_EQ(field->focusCharIndex, 2);
    }

    TEST_F(TextInputFieldModel, ACaretGraphicRebuildKeepsTheFieldsMesh)
    {
        const mrt::Ref<Field> field = Editing("ab");
        Draw();
        const int32_t written = RendererVertexCount(field->caretRenderer);
        // One caret is one quad of four vertices. Marking the graphic dirty makes it rebuild, and
        // the count must stay the same or the caret would vanish until the field draws again.
        EXPECT_EQ(written, 4);
        const mrt::Ref<TM::MTX_CaretGraphic> graphic = field->caretRect->get_gameObject()->GetComponent<TM::MTX_CaretGraphic>();
        graphic->SetVerticesDirty();
        Draw();
        EXPECT_EQ(RendererVertexCount(field->caretRenderer), written);
    }
}

namespace TextInputFieldModelTestsFile
{
    // One buffer is read by two paths, the plain binary reader and the one guided by the type
    // tree, and both must give the same field.
    TEST_F(TextInputFieldModel, AFieldRoundTripsThroughBothReaders)
    {
        const mrt::Ref<Field> source = BuildField();
        source->set_ContentKind(CK::MailAddress);
        source->set_MaxLength(20);
        source->set_Text(mrt::Str("a@b.c"));
        source->set_MaskChar(u'#');
        source->set_BlinkRate(2.5f);
        source->set_SelectionTint(VE::Color(0.4f, 0.5f, 0.6f, 0.7f));
        source->set_ResetViewOnDeactivate(false);
        // Setting a pattern changes neither kind nor filter: MailAddress and MailChars are still
        // expected after reading.
        source->set_FilterPattern(mrt::Str("[a-z]"));
        const dynamic_array<uint8_t> data = TextTest::Write(source.Get());
        for (bool tree : {false, true})
        {
            SCOPED_TRACE(tree);
            // The target starts from the bare defaults, nearly all of which differ from the
            // source's values, so a value that was not read shows.
            const mrt::Ref<Field> target = NewGameObject("Target")->AddComponent<Field>();
            ASSERT_TRUE(tree ? TextTest::ReadWithTreeOf(source.Get(), target.Get(), data) : TextTest::ReadBinary(target.Get(), data));
            EXPECT_EQ(TextOf(target), "a@b.c");
            // Label and viewport are compared by identity: reading must resolve to the same
            // objects, not to copies.
            EXPECT_EQ(target->get_Label().Get(), source->get_Label().Get());
            EXPECT_EQ(target->get_Viewport().Get(), source->get_Viewport().Get());
            EXPECT_EQ(target->get_ContentKind(), CK::MailAddress);
            EXPECT_EQ(target->get_CharFilter(), FM::MailChars);
            EXPECT_EQ(target->get_KeyboardKind(), 7);
            EXPECT_EQ(target->get_MaxLength(), 20);
            EXPECT_EQ(target->get_MaskChar(), u'#');
            EXPECT_FLOAT_EQ(target->get_BlinkRate(), 2.5f);
            EXPECT_FLOAT_EQ(target->get_GlobalFontSize(), 32.0f);
            EXPECT_EQ(Bytes(target->get_SelectionTint()), Bytes(source->get_SelectionTint()));
            EXPECT_FALSE(target->get_ResetViewOnDeactivate());
            EXPECT_EQ(mrt::ToUtf8(target->get_FilterPattern()), "[a-z]");
        }
    }
}
