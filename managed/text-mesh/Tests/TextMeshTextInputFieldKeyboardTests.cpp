#include <cmath>

#include <gtest/gtest.h>

#include "managed/text-mesh/Tests/TextInputFieldTestSupport.h"
#include "managed/ui/Controls/Scrollbar.h"

namespace TextInputFieldKeyboardTestsFile
{
    using namespace TextInputFieldTest;
    using CK = Field::ContentKind;
    using LM = Field::LineMode;
    using EM = Field::EntryMode;

    class TextInputFieldKeyboard : public TextInputFieldFixture
    {
    protected:
        void SetUp() override
        {
            TextInputFieldFixture::SetUp();
            HostState().platform = kPhone;
        }
        mrt::Ref<Field> Open(const char* value, CK kind = CK::FreeText, LM line = LM::OneLine)
        {
            const mrt::Ref<Field> field = BuildField(300.0f, 32.0f, kind, line);
            // The text is set before the focus, so it is both what the keyboard opens with and
            // what a cancel restores. Events from this setup are then dropped.
            field->set_Text(mrt::Str(value));
            FocusField(field);
            raised.all.clear();
            return field;
        }
    };

    TEST_F(TextInputFieldKeyboard, ATapOpensTheKeyboardAtTheNextLateUpdate)
    {
        struct Case
        {
            CK kind;
            LM line;
            int32_t keyboardType;
            bool multiline, secure, autocorrection;
        };
        const Case cases[] = {
            {CK::FreeText, LM::OneLine, 0, false, false, false},        {CK::FreeText, LM::MultiLineSubmit, 0, true, false, false},
            {CK::FreeText, LM::MultiLineNewline, 0, true, false, false}, {CK::WholeNumber, LM::OneLine, 4, false, false, false},
            {CK::Secret, LM::OneLine, 0, false, true, false},           {CK::FreeTextCorrected, LM::OneLine, 0, false, false, true},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(static_cast<int>(c.kind) * 10 + static_cast<int>(c.line));
            const mrt::Ref<Field> field = BuildField(300.0f, 32.0f, c.kind, c.line);
            field->set_Text(mrt::Str("12345"));
            // All cases share one fake keyboard, so its counter starts again for each.
            keyboard.shows = 0;
            field->OnPointerDown(Pointer(VE::Vector2(5.0f, 5.0f)));
            EXPECT_FALSE(field->get_HasFocus());
            EXPECT_EQ(keyboard.shows, 0);
            // The press alone neither focuses the field nor shows the keyboard; both happen here,
            // once.
            field->LateUpdate();
            EXPECT_TRUE(field->get_HasFocus());
            ASSERT_EQ(keyboard.shows, 1);
            EXPECT_EQ(keyboard.request.text, "12345");
            EXPECT_EQ(keyboard.request.keyboardType, c.keyboardType);
            EXPECT_EQ(keyboard.request.multiline, c.multiline);
            EXPECT_EQ(keyboard.request.secure, c.secure);
            EXPECT_EQ(keyboard.request.autocorrection, c.autocorrection);
            EXPECT_EQ(keyboard.request.characterLimit, 0);
            // Both ends stand behind the last character, although the press at x 5 was on the
            // first one.
            EXPECT_EQ(field->get_SelectionAnchorTextIndex(), 5);
            EXPECT_EQ(field->get_SelectionFocusTextIndex(), 5);
            // Deselecting ends the focus, so that the next case does not start with this field
            // still active.
            system->SetSelectedGameObject(nullptr);
            EXPECT_FALSE(field->get_HasFocus());
        }
    }

    TEST_F(TextInputFieldKeyboard, TypedTextComesBackThroughTheFilterInTheSameFrame)
    {
        const mrt::Ref<Field> field = Open("", CK::WholeNumber);
        keyboard.text = "12a";
        field->LateUpdate();
        EXPECT_EQ(TextOf(field), "12");
        // The filtered text also goes back to the keyboard; otherwise the user would go on editing
        // "12a" while the field holds "12".
        EXPECT_EQ(keyboard.text, "12");
        EXPECT_EQ(raised.Of("changed"), std::vector<std::string>{"12"});

        field->set_MaxLength(3);
        keyboard.text = "12345";
        field->LateUpdate();
        EXPECT_EQ(TextOf(field), "123") << "the limit cuts what the keyboard brings";
        EXPECT_EQ(field->get_CaretTextIndex(), 3);

        const mrt::Ref<Field> one = Open("");
        // The line feed is dropped and the rest kept, and the field stays focused. A
        // MultiLineSubmit field submits at the same character.
        keyboard.text = "a\nb";
        one->LateUpdate();
        EXPECT_EQ(TextOf(one), "ab") << "a one-line field never takes a line feed";
        EXPECT_TRUE(one->get_HasFocus());
    }

    // The validator writes each accepted character itself; the copy-back
    // must not add it a second time.
    TEST_F(TextInputFieldKeyboard, KeyboardTextThroughAnExternalValidatorIsWrittenOnce)
    {
        const mrt::Ref<Field> field = Open("");
        const mrt::Ref<TM::MTX_DigitTemplateValidator> v = VE::ScriptableObject::CreateInstance<TM::MTX_DigitTemplateValidator>();
        field->set_CharFilter(TM::MTX_TextInputField::CharFilterMode::ExternalValidator);
        field->set_Validator(v);
        // The validator adds the brackets and the space itself, so four digits become seven
        // characters. Appending the accepted digits again would double them.
        keyboard.text = "1234";
        field->LateUpdate();
        EXPECT_EQ(TextOf(field), "(123) 4");
        // The test created the validator, so it also destroys it.
        VE::Object::DestroyImmediate(v);
    }

    TEST_F(TextInputFieldKeyboard, ALineFeedSubmitsAMultiLineSubmitField)
    {
        const mrt::Ref<Field> field = Open("", CK::FreeText, LM::MultiLineSubmit);
        // Reading stops at the line feed: "cd" is dropped in the field and the keyboard alike. The
        // full event list is compared, so both its order and the absence of "changed" are part of
        // the check.
        keyboard.text = "ab\ncd";
        field->LateUpdate();
        EXPECT_FALSE(field->get_HasFocus());
        EXPECT_EQ(TextOf(field), "ab");
        EXPECT_EQ(keyboard.text, "ab");
        EXPECT_EQ(raised.all, (std::vector<std::string>{"submitted ab", "ended ab", "lost ab"}));
    }

    TEST_F(TextInputFieldKeyboard, ClosingTheKeyboardCancelsOrSubmits)
    {
        const mrt::Ref<Field> field = Open("orig");
        keyboard.text = "typed";
        keyboard.active = false;
        keyboard.status = 2;
        // Status 2 cancels: "typed" is discarded and the text from before the focus returns.
        // Status 1, further down, submits it instead.
        field->LateUpdate();
        EXPECT_TRUE(field->get_Cancelled());
        EXPECT_FALSE(field->get_HasFocus());
        EXPECT_EQ(TextOf(field), "orig") << "restored at deactivation";

        const mrt::Ref<Field> done = Open("orig");
        keyboard.text = "typed";
        keyboard.active = false;
        keyboard.status = 1;
        done->LateUpdate();
        EXPECT_FALSE(done->get_HasFocus());
        EXPECT_EQ(raised.Of("submitted"), std::vector<std::string>{"typed"});
        const auto submitted = std::find(raised.all.begin(), raised.all.end(), "submitted typed");
        const auto ended = std::find(raised.all.begin(), raised.all.end(), "ended typed");
        // Only the order of the two is checked here; other events may lie between them.
        EXPECT_LT(submitted, ended);
    }

    TEST_F(TextInputFieldKeyboard, TextTypedAsTheKeyboardClosesIsFilteredAndLimited)
    {
        const mrt::Ref<Field> field = Open("", CK::WholeNumber);
        field->set_MaxLength(3);
        // The filter comes before the limit: without the 'a' the first three characters are "123".
        // Cutting first would leave "12a" and then only "12". The closing frame has to apply both,
        // as no later frame will.
        keyboard.text = "12a345";
        keyboard.active = false;
        keyboard.status = 1;
        field->LateUpdate();
        EXPECT_FALSE(field->get_HasFocus());
        EXPECT_EQ(TextOf(field), "123");
        EXPECT_EQ(raised.Of("changed"), std::vector<std::string>{"123"});
        EXPECT_EQ(raised.Of("submitted"), std::vector<std::string>{"123"});
    }

    TEST_F(TextInputFieldKeyboard, ALockedFieldWritesItsTextBack)
    {
        const mrt::Ref<Field> field = Open("fixed");
        field->set_Locked(true);
        // Two rounds show that the text is written back each time the keyboard differs, not just
        // once.
        for (int i = 0; i < 2; ++i)
        {
            keyboard.text = "changed";
            field->LateUpdate();
            EXPECT_EQ(keyboard.text, "fixed");
        }
        // Closing is a separate path, and it must not let the changed text into a locked field
        // either.
        keyboard.text = "changed";
        keyboard.active = false;
        field->LateUpdate();
        EXPECT_EQ(TextOf(field), "fixed");
        EXPECT_TRUE(raised.Of("changed").empty());
    }

    TEST_F(TextInputFieldKeyboard, AKeyboardThatWentAwayDeselectsAndAnInactiveOneIsReopened)
    {
        const mrt::Ref<Field> field = Open("abc");
        // With no keyboard object left there is no status to read, so the field simply gives up
        // its focus.
        field->keyboard = nullptr;
        field->LateUpdate();
        EXPECT_FALSE(field->get_HasFocus());

        const mrt::Ref<Field> again = Open("abc");
        keyboard.active = false;
        // Reopens the keyboard at once with the field's current text. The LateUpdate after it then
        // finds an active keyboard and does not take the earlier closing for the end of the edit.
        again->RequestActivation();
        EXPECT_TRUE(keyboard.active);
        EXPECT_EQ(keyboard.text, "abc");
        again->LateUpdate();
        EXPECT_TRUE(again->get_HasFocus());
    }

    // Built on the base fixture, without the phone platform that the keyboard tests set, so these
    // fields are driven by keys and pointer events.
    class TextInputFieldScrolling : public TextInputFieldFixture
    {
    protected:
        float LabelX() const { return shown->get_RectTransform()->get_anchoredPosition().x; }
        float LabelY() const { return shown->get_RectTransform()->get_anchoredPosition().y; }
        mrt::Ref<VUI::Scrollbar> NewScrollbar(const mrt::Ref<Field>& field)
        {
            const mrt::Ref<VUI::Scrollbar> bar = NewRect("Scrollbar", canvas->get_transform())->get_gameObject()->AddComponent<VUI::Scrollbar>();
            field->set_Scrollbar(bar);
            return bar;
        }
    };

    TEST_F(TextInputFieldScrolling, TheCaretIsKeptInViewAndBackspaceRefillsTheRight)
    {
        // Twenty characters of 16 in a field of 160: the end is 160 past the edge.
        const mrt::Ref<Field> field = Editing("abcdefghijklmnopqrst", CK::FreeText, LM::OneLine, 160.0f);
        // The label is moved while drawing, so its position is read only after a Draw.
        Draw();
        EXPECT_EQ(LabelX(), -161.0f) << "the caret at 320 and its width inside 160";
        Press(field, 8);
        Draw();
        // Nineteen characters end at 304, and 160 - 304 is -144. Staying at -161 would leave a gap
        // on the right.
        EXPECT_EQ(LabelX(), -144.0f) << "moved right until the end meets the right edge";
        PlaceCaret(field, 2);
        Draw();
        EXPECT_EQ(LabelX(), -32.0f) << "the left edge brings the caret back";
        // Both characters before the caret go, which brings it to 0, where the label must not be
        // pushed past its starting position.
        for (int i = 0; i < 2; ++i)
            Press(field, 8);
        Draw();
        EXPECT_LE(LabelX(), 0.0f) << "never so far that the first character is right of the left edge";
    }

    TEST_F(TextInputFieldScrolling, AHiddenCaretRightOfAMultiLineViewportLeavesTheLabel)
    {
        // Seventeen characters of 16 make 272 in a viewport of 160. The second field has the same
        // text and size and differs only in its line mode, yet it does scroll.
        const mrt::Ref<Field> multi = Editing("abcdefghijkl     ", CK::FreeText, LM::MultiLineNewline, 160.0f, 64.0f);
        Draw();
        EXPECT_EQ(LabelX(), 0.0f) << "the caret stands on the suffix, not shown, past the edge";
        const mrt::Ref<Field> one = Editing("abcdefghijkl     ", CK::FreeText, LM::OneLine, 160.0f, 64.0f);
        Draw();
        EXPECT_LT(LabelX(), 0.0f);
    }

    TEST_F(TextInputFieldScrolling, FractionsScrollbarAndWheel)
    {
        const mrt::Ref<Field> field = Editing("1\n2\n3\n4", CK::FreeText, LM::MultiLineNewline, 300.0f, 64.0f);
        field->ScrollToFraction(1.0f);
        EXPECT_EQ(LabelY(), 64.0f) << "preferred 128 less the viewport's 64";

        const mrt::Ref<VUI::Scrollbar> bar = NewScrollbar(field);
        field->ScrollToFraction(0.5f);
        // The text is twice as high as the viewport, hence a bar size of 64 / 128. Setting the bar
        // reports a value change back to the field, which must not scroll again because of it.
        field->SyncScrollbar();
        EXPECT_FLOAT_EQ(bar->get_size(), 0.5f);
        EXPECT_FLOAT_EQ(bar->get_value(), 0.5f);
        EXPECT_EQ(LabelY(), 32.0f) << "the echo moves nothing";
        // When nothing changes the bar sends no echo. A guard left waiting for one would swallow
        // the real move that follows.
        field->SyncScrollbar();
        bar->set_value(1.0f);
        EXPECT_EQ(LabelY(), 64.0f) << "a sync that changed nothing does not swallow the user's move";

        const mrt::Ref<VUI::PointerEventData> wheel = Pointer(VE::Vector2(5.0f, 5.0f));
        wheel->scrollDelta = VE::Vector2(0.0f, 2.0f);
        // The bar was at 1, and two steps of 0.25 bring it to 0.5, half of the 64 units that can
        // be scrolled.
        field->OnScroll(wheel);
        EXPECT_FLOAT_EQ(field->scrollValue, 0.5f) << "two steps of a quarter up";
        EXPECT_EQ(LabelY(), 32.0f);
        EXPECT_FALSE(field->get_HasFocus()) << "the wheel clears only the focus";
        EXPECT_FALSE(field->scrollbarSyncing);
        EXPECT_FLOAT_EQ(bar->get_value(), 0.5f);

        const mrt::Ref<Field> small = Editing("1", CK::FreeText, LM::MultiLineNewline, 300.0f, 64.0f);
        small->OnScroll(wheel);
        EXPECT_TRUE(small->get_HasFocus()) << "a label shorter than the viewport ignores the wheel";
    }

    TEST_F(TextInputFieldScrolling, ATextThatFillsTheViewportSyncsToZero)
    {
        const mrt::Ref<Field> field = Editing("1\n2", CK::FreeText, LM::MultiLineNewline, 300.0f, 64.0f);
        const mrt::Ref<VUI::Scrollbar> bar = NewScrollbar(field);
        // Two lines of 32 equal the viewport's 64, so the scrollable height is 0. Dividing the
        // offset by it would give NaN, which would then spread to the label's position.
        field->SyncScrollbar();
        EXPECT_EQ(field->scrollValue, 0.0f);
        EXPECT_EQ(bar->get_value(), 0.0f);
        EXPECT_FALSE(std::isnan(LabelY()));
    }

    TEST_F(TextInputFieldScrolling, PageKeysMoveByTheViewportOrToTheTextsEdge)
    {
        // Eight lines of 32 in a viewport of 64.
        const mrt::Ref<Field> field = Editing("1\n2\n3\n4\n5\n6\n7\n8", CK::FreeText, LM::MultiLineNewline, 300.0f, 64.0f);
        // Editing leaves the caret at the end, so it is moved to the start and drawn once to begin
        // from an unscrolled label.
        PlaceCaret(field, 0);
        Draw();
        EXPECT_EQ(LabelY(), 0.0f);
        Press(field, 281);
        EXPECT_EQ(LabelY(), 64.0f) << "down by the viewport's height";
        Press(field, 280);
        EXPECT_EQ(LabelY(), 0.0f) << "back up";
        // A full page up would give -64; the move is cut to what is left above the view, here
        // nothing.
        Press(field, 280);
        EXPECT_EQ(LabelY(), 0.0f) << "the text's top edge is already at the view's";
    }
}
