/*
 * Drives the keyboard through its shell functions, its delegate object and the ShellKeyboard
 * wrapper, and checks text, selection, status and layout. Every test starts from a reset keyboard
 * over a host view of known size, and time moves only when a test steps the clock, so a deferred
 * hide runs exactly when asked. In the statuses compared, 0 is an input not yet ended, 1 one that
 * was done, 2 one that was cancelled and 3 one that lost the focus; 2 is also the answer before
 * the delegate exists.
 */
#include "Classes/UI/KeyboardDelegate.h"

#include <gtest/gtest.h>

#include <string>

#include "Platform/AppShell/Clock.h"
#include "PlatformDependent/iPhonePlayer/ShellServices.h"

// This file's own names: its test program compiles as one unit.
namespace KeyboardDelegateTestsFile
{

// A rendering view of 480 x 320 points with unsafe side edges; the
// keyboard's deferred hide runs on the stepped clock.
class KeyboardDelegateTest : public ::testing::Test
{
protected:
    appshell::View host{appshell::Rect{{0, 0}, {480, 320}}};

    void SetUp() override
    {
        IosShellKeyboardResetForTests();
        // The left edge loses 10 points and the right edge 20, which leaves 450 of the 480 for the
        // input.
        host.SetSafeAreaInsets({0, 10, 0, 20});
        // The delegate keeps this pointer, and the view is a member of the fixture, so TearDown
        // has to clear it before the view goes.
        KeyboardDelegate::SetHostViewForTests(&host);
        appshell::UseSteppedClock();
    }
    void TearDown() override
    {
        IosShellKeyboardResetForTests();
        KeyboardDelegate::SetHostViewForTests(nullptr);
        appshell::UseSystemClock();
    }

    // Sets the parameters first and then shows, the order the delegate expects. A limit of 0 means
    // no limit.
    static void Open(const char* text, int limit, int type = 0, int multiline = 0)
    {
        IosShellKeyboardSetParams(type, 1, multiline, 0, 0, text, "name", limit);
        IosShellKeyboardShow();
    }
    static void Wait()
    {
        // Stepping the clock runs nothing by itself; the second call carries out what has come
        // due. A step of 0.05 is enough for the deferred hide, while 0.04 is not.
        appshell::StepClock(0.05);
        KeyboardDelegate::RunDelayedPerforms();
    }
    static KeyboardDelegate& K() { return KeyboardDelegate::Instance(); }
};

TEST_F(KeyboardDelegateTest, StatusActiveAndSelectionBeforeAndAfterTheInstanceExists)
{
    EXPECT_EQ(IosShellKeyboardStatus(), 2);
    EXPECT_FALSE(IosShellKeyboardIsActive());
    // Starting from 7 shows that the call really writes the zeros, even with no delegate to ask.
    int location = 7, length = 7;
    IosShellKeyboardGetSelection(&location, &length);
    EXPECT_EQ(location, 0);
    EXPECT_EQ(length, 0);
    // Showing or hiding creates nothing.
    IosShellKeyboardShow();
    IosShellKeyboardHide();
    EXPECT_EQ(KeyboardDelegate::Existing(), nullptr);
    // Creating the delegate changes the status from 2 to 0, though no keyboard is showing yet.
    KeyboardDelegate::Initialize();
    EXPECT_EQ(IosShellKeyboardStatus(), 0);
    EXPECT_FALSE(IosShellKeyboardIsActive());
}

// Text over the limit is cut to the room left. With limit 5, "defg" after "abc" has room for two
// and gives "abcde". Pasting "xyz" over two selected characters of a full "abcde" frees two
// places, so "xy" goes in and the result is "axyde". Emoji are dropped whole, even when they would
// fit.
TEST_F(KeyboardDelegateTest, TypedTextGoesThroughTheLimitAndTheEmojiRule)
{
    struct Case
    {
        const char* name;
        const char* text;
        int limit;
        int selectFrom, selectLength; // -1: the caret at the end
        const char* typed;
        const char* after;
    } cases[] = {
        {"four typed at the end of three, limit 5", "abc", 5, -1, 0, "defg", "abcde"},
        {"one more at the limit", "abcde", 5, -1, 0, "f", "abcde"},
        {"three pasted over two at the limit", "abcde", 5, 1, 2, "xyz", "axyde"},
        {"an emoji within the limit", "ab", 5, -1, 0, "\xF0\x9F\x98\x80", "ab"},
        {"a keycap sequence", "ab", 5, -1, 0, "1\xE2\x83\xA3", "ab"},
        {"the digit alone", "ab", 5, -1, 0, "1", "ab1"},
        {"no limit", "abcdef", 0, 0, 0, "xyz", "xyzabcdef"},
        {"malformed bytes become the replacement character", "", 0, -1, 0, "a\xFF", "a\xEF\xBF\xBD"},
    };
    for (const Case& c : cases)
    {
        Open(c.text, c.limit);
        // Without this the caret stays where opening put it, at the end of the text.
        if (c.selectFrom >= 0)
            IosShellKeyboardSetSelection(c.selectFrom, c.selectLength);
        // True means that an input received the typing, not that the text changed: it holds for
        // the dropped emoji too.
        EXPECT_TRUE(K().typeText(c.typed)) << c.name;
        EXPECT_EQ(IosShellKeyboardGetText(), c.after) << c.name;
    }
}

// The answer tells the input whether to make the change itself. False covers both a refusal and a
// change the delegate has already made in shortened form.
TEST_F(KeyboardDelegateTest, TheChangeQuestionAnswersAsTheInputIsAsked)
{
    Open("abc", 5);
    KeyboardInputView& field = K().GetTextField();
    // Three characters and a limit of 5 leave room for "de"; the delegate inserts them itself and
    // answers false.
    EXPECT_FALSE(K().shouldChangeText(field, 3, 0, u"defg"));
    EXPECT_EQ(field.text, u"abcde");
    // The range ends at 4 + 2 = 6, past the five characters, so nothing changes.
    EXPECT_FALSE(K().shouldChangeText(field, 4, 2, u"x")) << "a range ending past the text";
    EXPECT_EQ(field.text, u"abcde");
    // One character replaces one and the length stays 5, so the input may go ahead.
    EXPECT_TRUE(K().shouldChangeText(field, 0, 1, u"z"));
}

// Each row sends two endings, one after the other. A cancel wins even when it comes second: it
// sets the status to 2 and brings back the opening text without the "!". A done or a hide that
// comes second leaves the first result alone.
TEST_F(KeyboardDelegateTest, DoneCancelAndLostFocusEachEndTheInputOnce)
{
    struct Case
    {
        const char* name;
        void (*first)();
        void (*second)();
        int status;
        const char* text;
    } cases[] = {
        {"cancel, then done", [] { K().textInputCancel(); }, [] { K().textInputDone(); }, 2, "start"},
        {"done, then cancel", [] { K().textInputDone(); }, [] { K().textInputCancel(); }, 2, "start"},
        {"done, then lost focus", [] { K().textInputDone(); }, [] { IosShellKeyboardHide(); }, 1, "start!"},
        {"lost focus, then done", [] { IosShellKeyboardHide(); }, [] { K().textInputDone(); }, 3, "start!"},
        {"return on the field", [] { K().pressEditKey(appshell::Keyboard::kReturn); }, [] {}, 1, "start!"},
        {"escape", [] { K().pressEditKey(appshell::Keyboard::kEscape); }, [] {}, 2, "start"},
    };
    for (const Case& c : cases)
    {
        Open("start", 0);
        K().typeText("!");
        EXPECT_EQ(IosShellKeyboardStatus(), 0) << c.name;
        c.first();
        // Lets the deferred hide run, so the second ending arrives after the keyboard has gone.
        Wait();
        c.second();
        Wait();
        EXPECT_EQ(IosShellKeyboardStatus(), c.status) << c.name;
        EXPECT_EQ(IosShellKeyboardGetText(), c.text) << c.name;
        EXPECT_FALSE(K().GetTextField().IsFirstResponder()) << c.name;
        EXPECT_FALSE(IosShellKeyboardIsActive()) << c.name;
    }
}

// Done only schedules the hide, and a show before it is due takes it back.
TEST_F(KeyboardDelegateTest, HidingIsDeferredAndAShowCancelsIt)
{
    Open("x", 0);
    EXPECT_TRUE(IosShellKeyboardIsActive());
    EXPECT_EQ(K().GetEditView().GetSuperview(), &host);
    K().textInputDone();
    // Just short of the delay, so the field still has the focus.
    appshell::StepClock(0.04);
    KeyboardDelegate::RunDelayedPerforms();
    EXPECT_TRUE(K().GetTextField().IsFirstResponder());
    IosShellKeyboardShow();
    // The clock has now moved 0.09 since done, well past the delay, so a hide left in the schedule
    // would have run.
    Wait();
    EXPECT_TRUE(K().GetTextField().IsFirstResponder()) << "the show cancelled the hide";
    K().textInputCancel();
    Wait();
    EXPECT_FALSE(K().GetTextField().IsFirstResponder());
    EXPECT_EQ(K().GetEditView().GetSuperview(), nullptr);
    EXPECT_TRUE(K().GetEditView().hidden);
    // Typing reaches no input now.
    EXPECT_FALSE(K().typeText("a"));
    EXPECT_FALSE(K().pressEditKey(appshell::Keyboard::kReturn));
}

// Types 4, 5, 6 and 11 keep their input line although hiding was asked for.
TEST_F(KeyboardDelegateTest, HidingTheInputLineLeavesItForThePads)
{
    // Index: the engine's keyboard type; hidden: whether a hide request
    // takes the line away.
    const bool hidden[12] = {true, true, true, true, false, false, false, true, true, true, true, false};
    for (int index = 0; index < 12; ++index)
    {
        // The request comes before Open, so it is already in force when the keyboard type is set.
        IosShellKeyboardSetInputHidden(true);
        Open("", 0, index);
        EXPECT_EQ(K().inputHidden(), hidden[index]) << index;
        EXPECT_EQ(K().GetEditView().hidden, hidden[index]) << index;
        EXPECT_EQ(K().GetTextField().returnKeyType, hidden[index] ? 9 : 0) << index;
        // Withdrawing the request brings the line back at once, while the keyboard is still open.
        IosShellKeyboardSetInputHidden(false);
        EXPECT_FALSE(K().GetEditView().hidden) << index;
        // Closes the keyboard so that the next type starts from a hidden one.
        K().textInputDone();
        Wait();
    }
}

// Checks how the plain integers of the shell call become input traits. Autocorrection comes out
// reversed, 0 giving 1 and 1 giving 0. Most keyboard types in the table keep their number, but 8
// becomes 0 and 11 becomes 8. Capitalization is 2 or 0, depending on the other settings.
TEST_F(KeyboardDelegateTest, TheParametersSetTraitsTextAndTheEndSelection)
{
    struct Case
    {
        int type, autocorrection, multiline, secure, alert;
        int64_t keyboardType, autocorrectionType, appearance, capitalization;
    } cases[] = {
        {0, 0, 0, 0, 0, 0, 1, 0, 2}, {3, 1, 0, 1, 1, 3, 0, 1, 0}, {8, 1, 1, 0, 0, 0, 0, 0, 2},
        {10, 0, 1, 1, 1, 10, 1, 1, 0}, {11, 0, 0, 0, 0, 8, 1, 0, 2}, {7, 0, 0, 0, 0, 7, 1, 0, 0},
    };
    for (const Case& c : cases)
    {
        // The text is four bytes long but three characters, so it fits the limit of 3 whole: the
        // limit does not count bytes.
        IosShellKeyboardSetParams(c.type, c.autocorrection, c.multiline, c.secure, c.alert, "h\xC3\xA9!", "p", 3);
        KeyboardInputView& input = c.multiline ? K().GetTextView() : K().GetTextField();
        EXPECT_EQ(&K().GetInputView(), &input) << c.type;
        // A multi-line input is its own edit view, while a single-line field sits in a toolbar,
        // and that toolbar is what gets placed.
        EXPECT_EQ(&K().GetEditView(), c.multiline ? static_cast<appshell::View*>(&input) : &K().GetFieldToolbar());
        EXPECT_EQ(input.keyboardType, c.keyboardType) << c.type;
        EXPECT_EQ(input.autocorrectionType, c.autocorrectionType) << c.type;
        EXPECT_EQ(input.keyboardAppearance, c.appearance) << c.type;
        EXPECT_EQ(input.autocapitalizationType, c.capitalization) << c.type;
        EXPECT_EQ(input.secureTextEntry, c.secure != 0) << c.type;
        EXPECT_EQ(input.text, u"h\u00E9!");
        EXPECT_EQ(K().characterLimit(), 3);
        // The length starts at 9 so that the expected 0 must come from the call.
        int location = 0, length = 9;
        IosShellKeyboardShow();
        IosShellKeyboardGetSelection(&location, &length);
        EXPECT_EQ(location, 3);
        EXPECT_EQ(length, 0);
        K().textInputDone();
        Wait();
    }
    // No text is the empty text; a type outside the table the default one.
    IosShellKeyboardSetParams(99, 0, 0, 0, 0, nullptr, nullptr, 0);
    EXPECT_EQ(IosShellKeyboardGetText(), "");
    EXPECT_EQ(K().GetTextField().keyboardType, 0);
}

// Follows the single-line input as the keyboard appears, grows and leaves.
TEST_F(KeyboardDelegateTest, TheInputLineSitsAboveTheKeyboard)
{
    Open("", 0);
    // The window's keyboard: no height at the view's bottom.
    EXPECT_EQ(K().GetEditView().GetFrame().origin.y, 280);
    // The line is 40 points high, so with no keyboard its top is at 320 - 40 = 280. It spans the
    // full view, and the field inside it gives up both side insets and a further 174 points.
    EXPECT_EQ(K().GetEditView().GetFrame().size.width, 480);
    EXPECT_EQ(K().GetTextField().GetFrame().size.width, 480 - 10 - 20 - 174);
    EXPECT_EQ(K().GetTextField().widthConstraint, 276);
    appshell::Rect area = K().queryArea();
    EXPECT_EQ(area.origin.y, 280);
    EXPECT_EQ(area.size.height, 40);

    // The keyboard's top is now at 200, so the line moves up to 160. The area covers line and
    // keyboard together, 40 + 120 = 160 points.
    K().keyboardDidChangeFrame({{0, 200}, {480, 120}});
    EXPECT_EQ(K().GetEditView().GetFrame().origin.y, 160);
    area = K().queryArea();
    EXPECT_EQ(area.origin.y, 160);
    EXPECT_EQ(area.size.height, 160);

    // Leaving past the bottom edge is a system hide.
    K().keyboardDidChangeFrame({{0, 320}, {480, 120}});
    // This hide takes effect at once, with no clock step, and the area becomes empty.
    EXPECT_FALSE(IosShellKeyboardIsActive());
    EXPECT_TRUE(K().GetEditView().hidden);
    area = K().queryArea();
    EXPECT_EQ(area.size.width, 0);
    EXPECT_EQ(area.size.height, 0);
}

// The text view sits directly on top of the keyboard, inside the side insets.
TEST_F(KeyboardDelegateTest, TheMultiLineInputSpansTheSafeWidthAndSurvivesARotation)
{
    Open("", 0, 0, 1);
    EXPECT_EQ(K().GetTextView().inputAccessoryView, &K().GetViewToolbar());
    K().keyboardWillShow(nullptr); // no user info: nothing moves
    const appshell::Rect keyboard{{0, 100}, {480, 220}};
    K().keyboardWillShow(&keyboard);
    // The height depends on the screen's density, so the expected value is worked out the same way
    // here.
    const double height = IosShellScreenDpi() > 300 ? 75 : 100;
    const appshell::Rect frame = K().GetEditView().GetFrame();
    EXPECT_EQ(frame.origin.x, 10);
    // The lower edge meets the keyboard's top at 100, which puts the origin at 25 or 0 depending
    // on the height.
    EXPECT_EQ(frame.origin.y, 100 - height);
    EXPECT_EQ(frame.size.width, 450);
    EXPECT_EQ(frame.size.height, height);
    // Between start and finish a hide notice is taken as part of the rotation and leaves the input
    // in place.
    KeyboardDelegate::StartReorientation();
    K().keyboardWillHide();
    EXPECT_TRUE(IosShellKeyboardIsActive());
    EXPECT_FALSE(K().GetEditView().hidden);
    KeyboardDelegate::FinishReorientation();
    // The same notice after the rotation does hide the view, though the keyboard still counts as
    // active.
    K().keyboardWillHide();
    // The text view is still first responder.
    EXPECT_TRUE(IosShellKeyboardIsActive());
    EXPECT_TRUE(K().GetEditView().hidden);
}

// Positions count UTF-16 units: "a" is 0, the emoji takes 1 and 2, "b" is 3 and "c" is 4, five in
// all. A selection that cuts into the emoji grows to cover it, so (2, 2) becomes (1, 3).
TEST_F(KeyboardDelegateTest, SelectionsAndBackspace)
{
    Open("a\xF0\x9F\x98\x80" "bc", 0);
    struct Case
    {
        int location, length;
        int wantLocation, wantLength;
    } cases[] = {{1, 2, 1, 2}, {5, 0, 5, 0}, {4, 2, 5, 0}, {-1, 1, 5, 0}, {0, 5, 0, 5},
                 // Inside the pair: the selection takes all of it.
                 {2, 0, 1, 2}, {0, 2, 0, 3}, {2, 2, 1, 3}};
    for (const Case& c : cases)
    {
        // Puts the caret at a known place first. Ranges outside the text, such as (4, 2) ending at
        // 6 or one starting at -1, are ignored, which shows as the selection still being (5, 0).
        IosShellKeyboardSetSelection(5, 0);
        IosShellKeyboardSetSelection(c.location, c.length);
        int location = 0, length = 0;
        IosShellKeyboardGetSelection(&location, &length);
        EXPECT_EQ(location, c.wantLocation) << c.location << "," << c.length;
        EXPECT_EQ(length, c.wantLength) << c.location << "," << c.length;
    }
    // The caret is right behind the emoji, so one backspace must remove two units and not leave
    // half a pair.
    IosShellKeyboardSetSelection(3, 0);
    K().pressEditKey(appshell::Keyboard::kBackspace);
    EXPECT_EQ(IosShellKeyboardGetText(), "abc") << "both halves of the pair go";
    IosShellKeyboardSetSelection(1, 2);
    K().pressEditKey(appshell::Keyboard::kBackspace);
    EXPECT_EQ(IosShellKeyboardGetText(), "a");
    // At the start of the text there is nothing in front of the caret, so the key changes nothing.
    IosShellKeyboardSetSelection(0, 0);
    K().pressEditKey(appshell::Keyboard::kBackspace);
    EXPECT_EQ(IosShellKeyboardGetText(), "a");
}

// The wrapper and the delegate share one state, so the test acts through the wrapper and looks at
// the delegate.
TEST_F(KeyboardDelegateTest, TheShellKeyboardIsTheDelegate)
{
    ShellKeyboard keyboard;
    EXPECT_EQ(keyboard.GetStatus(), 2);
    appshell::KeyboardRequest request;
    request.text = "hi";
    request.characterLimit = 3;
    keyboard.Show(request);
    EXPECT_TRUE(keyboard.IsActive());
    EXPECT_EQ(keyboard.GetStatus(), 0);
    // With "hi" and a limit of 3 there is room for one more character, hence "hij".
    EXPECT_TRUE(keyboard.TypeText("jkl"));
    EXPECT_EQ(keyboard.GetText(), "hij");
    keyboard.SetHideInput(true);
    EXPECT_TRUE(keyboard.GetHideInput());
    EXPECT_TRUE(K().GetEditView().hidden);
    // Escape cancels: the status and the opening text "hi" are back before the deferred hide has
    // run.
    EXPECT_TRUE(keyboard.PressEditKey(appshell::Keyboard::kEscape));
    EXPECT_EQ(keyboard.GetStatus(), 2);
    EXPECT_EQ(keyboard.GetText(), "hi");
    // Runs that hide, so the field no longer has the focus when the next request is set.
    Wait();

    // A script's request: the parameters now, the show when asked.
    request.text = "new";
    // Sets text and parameters without giving the field the focus, so the status is 0 again but
    // typing is still refused until ShowRequested.
    keyboard.SetRequest(request);
    EXPECT_EQ(keyboard.GetStatus(), 0);
    EXPECT_FALSE(K().GetTextField().IsFirstResponder());
    EXPECT_FALSE(keyboard.TypeText("x"));
    keyboard.ShowRequested();
    EXPECT_TRUE(K().GetTextField().IsFirstResponder());
    EXPECT_EQ(keyboard.GetText(), "new");
}

} // namespace KeyboardDelegateTestsFile
