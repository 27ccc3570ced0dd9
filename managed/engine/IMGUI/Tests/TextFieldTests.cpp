/*
 * Sends single events through GUI::DoTextField and checks the text, the selection, the focus and
 * whether the event was used. Helpers write into the native record behind the current event, set
 * its type and then call the field, whose editor is kept between calls under the control id. One
 * fixture poses as a platform without an on-screen keyboard, where keys and the pointer edit the
 * text. The other poses as one that has it, with recorded keyboards in place of real ones. Focus
 * and skin are global, so the fixtures reset what they touch before and after each test.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Input/InputEvent.h"
#include "Platform/ManagedRuntime/InternalCall.h"
#include "Runtime/Input/InputManager.h"
#include "managed/engine/IMGUI/TextEditor.h"
#include "managed/engine/IMGUI/Tests/IMGUITestSupport.h"

namespace TextFieldTestsFile
{
using namespace VezozEngine;
using IMGUITest::GUIFixture;

class TextFields : public GUIFixture
{
protected:
    void SetUp() override
    {
        GUIFixture::SetUp();
        GUIUtility::set_keyboardControl(0);
        // A skin without a font: no glyph is found.
        skin = ScriptableObject::CreateInstance<GUISkin>();
        // OnEnable is called by hand so that the skin is set up before it is applied.
        skin->OnEnable();
        GUI::ApplySkin(skin);
    }
    void TearDown() override
    {
        // The global skin and focus are let go before the base fixture takes down its own state.
        GUI::ApplySkin(nullptr);
        GUIUtility::set_keyboardControl(0);
        GUIFixture::TearDown();
    }
    // One event through a focused single-line field whose cursor ends its text.
    bool Key(mrt::Ref<GUIContent>& content, char16_t character, int32_t keyCode, int32_t modifiers)
    {
        const int32_t id = 8800;
        GUIUtility::set_keyboardControl(id);
        // This first pass lets the field take up its focus before the cursor is placed. A
        // single-line editor that gains focus selects all its text, and a typed character would
        // then replace it.
        SetType(EventType::Layout);
        GUI::DoTextField(field, id, content, false, -1, Style(0));
        mrt::Ref<TextEditor> editor =
            mrt::Cast<TextEditor>(GUIUtility::GetStateObject(mrt::TypeOf<TextEditor>::Get()->GetTypeObject(), id));
        // The editor comes from the same id as the field, so these indices are the ones the
        // KeyDown pass below works with.
        editor->set_cursorIndex(content->get_text()->Length());
        editor->set_selectIndex(content->get_text()->Length());
        InputEvent& e = *static_cast<InputEvent*>(Event::get_current()->m_NativeEvent);
        e.character = character;
        e.keycode = keyCode;
        e.modifiers = modifiers;
        SetType(EventType::KeyDown);
        GUI::DoTextField(field, id, content, false, -1, Style(0));
        const bool used = Event::get_current()->get_type() == EventType::Used;
        // The native event outlives this call, so Alt from one case would otherwise still be held
        // in the next event.
        e.modifiers = 0;
        return used;
    }
    // One pointer event through a field of fixed-advance text; answers its editor.
    mrt::Ref<TextEditor> Pointer(mrt::Ref<GUIContent>& content, bool multiline, EventType type, Vector2 at, int32_t clicks)
    {
        // The id is the same in every call, so a press, a drag and a release reach one editor and
        // form one gesture.
        const int32_t id = 8803;
        InputEvent& e = *static_cast<InputEvent*>(Event::get_current()->m_NativeEvent);
        e.mousePosition = Vector2f(at.x, at.y);
        e.clickCount = clicks;
        SetType(type);
        GUI::DoTextField(wide, id, content, multiline, -1, Style(0));
        EXPECT_EQ(Event::get_current()->get_type(), EventType::Used) << (int)type;
        return mrt::Cast<TextEditor>(GUIUtility::GetStateObject(mrt::TypeOf<TextEditor>::Get()->GetTypeObject(), id));
    }
    // A desktop platform: no on-screen keyboard, so fields edit with keys.
    IMGUITest::FakePlatform platform{13};
    const Rect field = Rect(0.0f, 0.0f, 100.0f, 20.0f);
    // Large enough for the pointer tests' texts, at most 130 pixels wide and 60 high, so no
    // scrolling shifts the positions they aim at.
    const Rect wide = Rect(0.0f, 0.0f, 400.0f, 80.0f);
    mrt::Ref<GUISkin> skin;
};

// Each code unit is 10 pixels wide and each line 20 high (x of index i: 10 i).
TEST_F(TextFields, ADoubleClickSelectsTheWordAndADragBackwardsSnapsToWords)
{
    IMGUITest::FixedAdvanceFont font;
    mrt::Ref<GUIContent> content = mrt::New<GUIContent>(mrt::Str("one two three"));
    // In the middle of "three" (index 10).
    mrt::Ref<TextEditor> editor = Pointer(content, false, EventType::MouseDown, Vector2(100.0f, 5.0f), 2);
    // x 100 is index 10, inside the word that spans 8 to 13.
    EXPECT_EQ(editor->get_SelectedText()->ToUtf8(), "three");
    // Back to the middle of "two" (index 5): from its start to the end of "three".
    Pointer(content, false, EventType::MouseDrag, Vector2(50.0f, 5.0f), 0);
    // The drag reaches index 5 and snaps back to the word start at 4. The other end sits at 13,
    // not 8, so the word first clicked stays selected.
    EXPECT_EQ(editor->get_cursorIndex(), 4);
    EXPECT_EQ(editor->get_selectIndex(), 13);
    Pointer(content, false, EventType::MouseUp, Vector2(50.0f, 5.0f), 0);
    // The release must give up the hot control, or later pointer events would still belong to this
    // field.
    EXPECT_EQ(GUIUtility::get_hotControl(), 0);
}

TEST_F(TextFields, ATripleClickSelectsTheParagraphWithItsLineFeed)
{
    IMGUITest::FixedAdvanceFont font;
    mrt::Ref<GUIContent> content = mrt::New<GUIContent>(mrt::Str("ab\ncd\nef"));
    // On "cd", the second line.
    mrt::Ref<TextEditor> editor = Pointer(content, true, EventType::MouseDown, Vector2(10.0f, 25.0f), 3);
    // y 25 lies on the second line, which starts at index 3. Its line feed is at 5, so a selection
    // that includes it ends at 6.
    EXPECT_EQ(editor->get_selectIndex(), 3);
    EXPECT_EQ(editor->get_cursorIndex(), 6);
    EXPECT_EQ(editor->get_SelectedText()->ToUtf8(), "cd\n");
    // Ends the gesture, since this class's TearDown resets the keyboard control but not the hot
    // control.
    Pointer(content, true, EventType::MouseUp, Vector2(10.0f, 25.0f), 0);
}

TEST_F(TextFields, TheDesktopFieldIgnoresTabsLineFeedsWithoutAltAndGlyphlessCharacters)
{
    struct Case
    {
        const char* name;
        char16_t character;
        int32_t keyCode, modifiers;
        std::u16string after;
        bool used;
    };
    // The character is typed at the end of "ab". An ignored one leaves the event unused as well as
    // the text unchanged. The space is refused because the fixture's skin has no font to supply a
    // glyph.
    const Case cases[] = {
        {"tab", u'\t', 9, 0, u"ab", false},
        {"line feed", u'\n', 0, 0, u"ab", false},
        {"line feed with Alt", u'\n', 0, EventModifiers::Alt, u"ab\n", true},
        {"space without a glyph", u' ', 0, 0, u"ab", false},
    };
    for (const Case& c : cases)
    {
        mrt::Ref<GUIContent> content = mrt::New<GUIContent>(mrt::Str("ab"));
        EXPECT_EQ(Key(content, c.character, c.keyCode, c.modifiers), c.used) << c.name;
        EXPECT_TRUE(std::u16string(content->get_text()->View()) == c.after) << c.name;
    }
}

TEST_F(TextFields, ALengthLimitCutsTheTextAndPasswordsMaskOnlyWhereShown)
{
    mrt::Ref<GUIContent> content = mrt::New<GUIContent>(mrt::Str("seventy"));
    SetType(EventType::Layout);
    // The limit of 5 cuts text that is already too long, even in a Layout event with no typing.
    // The other calls pass -1 and keep the full length.
    GUI::DoTextField(field, 8801, content, false, 5, Style(0));
    EXPECT_EQ(content->get_text()->ToUtf8(), "seven");

    for (EventType type : {EventType::Repaint, EventType::MouseDown, EventType::Layout})
    {
        SetType(type);
        const std::string shown = GUI::MaskPasswordText(mrt::Str("pass"), u'*')->ToUtf8();
        // Layout gets the real text, while the repaint and the mouse press get one mask character
        // per code unit.
        EXPECT_EQ(shown, type == EventType::Layout ? "pass" : "****") << (int)type;
    }
}

TEST_F(TextFields, AFocusedFieldAsksForTextInputInEveryEvent)
{
    // A manager is created only if none exists, and only that one is destroyed at the end. The
    // checks between are non-fatal, so the clean-up is reached even when one fails.
    const bool own = GetInputManagerPtr() == nullptr;
    InputManager* input = own ? CreateInputManager() : GetInputManagerPtr();
    mrt::Ref<GUIContent> content = mrt::New<GUIContent>(mrt::Str("ab"));
    GUIUtility::set_keyboardControl(8802);
    for (EventType type : {EventType::Layout, EventType::MouseMove, EventType::Repaint})
    {
        // Cleared before each event, so that every type has to raise the flag itself and cannot
        // pass on what an earlier one left.
        GUIUtility::set_textFieldInput(false);
        SetType(type);
        GUI::DoTextField(field, 8802, content, false, -1, Style(0));
        EXPECT_TRUE(input->GetTextFieldInput()) << (int)type;
    }
    if (own)
        DestroyInputManager();
}
}

namespace TextFieldTestsFile
{
// The player's path: a platform with an on-screen keyboard, whose keyboards
// are the test's records.
class TouchFields : public GUIFixture
{
protected:
    void SetUp() override
    {
        GUIFixture::SetUp();
        // This static outlives a test, so it is reset on both sides: a field id left here would
        // refer to a keyboard record that is gone.
        GUI::s_OnScreenKeyboardField = -1;
        GUIUtility::set_keyboardControl(0);
        GetGUIState().m_Changed = 0;
    }
    void TearDown() override
    {
        GUI::s_OnScreenKeyboardField = -1;
        GUIUtility::set_keyboardControl(0);
        GUIUtility::set_hotControl(0);
        GUIFixture::TearDown();
    }
    // One event through the fields, each with its rectangle and id.
    void Send(EventType type, Vector2 at, std::initializer_list<std::pair<Rect, int32_t>> fields, mrt::Ref<GUIContent>& content,
               int32_t maxLength = -1)
    {
        InputEvent& e = *static_cast<InputEvent*>(Event::get_current()->m_NativeEvent);
        e.mousePosition = Vector2f(at.x, at.y);
        SetType(type);
        // All fields see the same event in list order, as in one GUI pass, and they share one
        // content.
        for (const auto& [rect, id] : fields)
            GUI::DoTextField(rect, id, content, false, maxLength, Style(0));
    }
    // Members are built before SetUp and destroyed after TearDown, so the fake platform and
    // keyboards cover both.
    IMGUITest::FakePlatform platform{8};
    IMGUITest::FakeKeyboards keyboards;
    const Rect a = Rect(0.0f, 0.0f, 100.0f, 20.0f);
    const Rect b = Rect(0.0f, 30.0f, 100.0f, 20.0f);
};

TEST_F(TouchFields, TappingAnotherFieldDropsTheFirstKeyboardBeforeTheSecondOpens)
{
    mrt::Ref<GUIContent> content = mrt::New<GUIContent>(mrt::Str("ab"));
    Send(EventType::MouseDown, Vector2(5.0f, 5.0f), {{a, 8810}, {b, 8811}}, content);
    EXPECT_EQ(GUIUtility::get_keyboardControl(), 8810);
    Send(EventType::MouseDown, Vector2(5.0f, 35.0f), {{a, 8810}, {b, 8811}}, content);
    EXPECT_EQ(GUIUtility::get_keyboardControl(), 8811);
    // The exact order matters: the first field, drawn earlier in the same event, drops its
    // keyboard before the second opens one.
    EXPECT_EQ(keyboards.Log(), (std::vector<std::string>{"open 0", "destroy 0", "open 1"}));
}

TEST_F(TouchFields, TheKeyboardsTextIsCutAtRepaintAndAFinishedKeyboardIsDropped)
{
    mrt::Ref<GUIContent> content = mrt::New<GUIContent>(mrt::Str("ab"));
    Send(EventType::MouseDown, Vector2(5.0f, 5.0f), {{a, 8812}}, content, 5);
    // Fatal on purpose, because the calls below address record 0.
    ASSERT_EQ(keyboards.Count(), 1u);
    keyboards.SetText(0, u"seventy");
    Send(EventType::Repaint, Vector2(5.0f, 5.0f), {{a, 8812}}, content, 5);
    EXPECT_EQ(content->get_text()->ToUtf8(), "seven");
    // Taking over the keyboard's text does not yet count as a change. That is reported only once
    // the keyboard has finished.
    EXPECT_EQ(GetGUIState().m_Changed, 0);
    EXPECT_FALSE(keyboards.Destroyed(0));

    // After this status the next Repaint both marks the GUI as changed and drops the keyboard.
    keyboards.SetStatus(0, 1);
    Send(EventType::Repaint, Vector2(5.0f, 5.0f), {{a, 8812}}, content, 5);
    EXPECT_NE(GetGUIState().m_Changed, 0);
    EXPECT_TRUE(keyboards.Destroyed(0)) << "the field let go of it";
}
}
