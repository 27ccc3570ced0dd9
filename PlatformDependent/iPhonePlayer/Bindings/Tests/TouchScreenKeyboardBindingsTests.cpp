/*
 * Tests the touch keyboard bindings at two depths. The first fixture puts a recording double in
 * the shell's keyboard slot and checks what each binding passes on or returns. The second puts the
 * real ShellKeyboard there, with its delegate on a test view and a clock moved by hand, and
 * follows a keyboard from opening through the tick to its end. In both, Open gives a native record
 * whose address the test keeps and hands to Internal_Destroy. The shell's keyboard, clock and host
 * view are global, so each TearDown puts them back.
 */
#include "Runtime/Export/Input/TouchScreenKeyboardBindings.h"

#include <gtest/gtest.h>

#include <string>

#include "Classes/UI/KeyboardDelegate.h"
#include "Platform/AppShell/Clock.h"
#include "Platform/AppShell/Keyboard.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/Input/TouchScreenKeyboard.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "testing/TestClasses.h"

namespace
{
    // Stands in for the shell's keyboard by storing what it is given. Apart from Show and
    // SetActive changing the active flag, nothing follows from a call: Show does not copy the
    // request's text into the text field, and the status changes only when a test writes it.
    class RecordingKeyboard final : public appshell::Keyboard
    {
    public:
        void Show(const appshell::KeyboardRequest& r) override
        {
            request = r;
            ++shows;
            active = true;
        }
        bool IsActive() const override { return active; }
        void SetActive(bool a) override { active = a; }
        std::string GetText() const override { return text; }
        void SetText(const std::string& t) override { text = t; }
        int32_t GetStatus() const override { return status; }
        void SetCharacterLimit(int32_t limit) override { characterLimit = limit; }
        void SetHideInput(bool hide) override { hideInput = hide; }
        bool GetHideInput() const override { return hideInput; }
        void GetSelection(int32_t& start, int32_t& length) const override
        {
            start = selectionStart;
            length = selectionLength;
        }
        void SetSelection(int32_t start, int32_t length) override
        {
            selectionStart = start;
            selectionLength = length;
        }

        appshell::KeyboardRequest request;
        int shows = 0;
        bool active = false;
        std::string text;
        int32_t status = 0;
        // Starts at -1 so that a limit of 0 passed through SetCharacterLimit would differ from no
        // call at all.
        int32_t characterLimit = -1;
        bool hideInput = false;
        int32_t selectionStart = 0;
        int32_t selectionLength = 0;
    };

    // A receiver shaped as the managed keyboard: the record's address first.
    class KeyboardPeer final : public mrt::Object
    {
        MRT_CLASS(KeyboardPeer, mrt::Object)
    public:
        // Holds the address Open returned; the test owns the record and must destroy it. Null
        // stands for a keyboard without a record, which the instance bindings refuse.
        void* m_Ptr = nullptr;
    };

    std::string RaisedNullSelf(void (*call)(mrt::Object*), mrt::Object* self)
    {
        try
        {
            call(self);
        }
        catch (const mrt::Thrown<mrt::ArgumentNullException>& e)
        {
            mrt::Ref<mrt::String> name = e.Get()->GetParamName();
            return name ? name->ToUtf8() : "";
        }
        return "<none>";
    }

    class KeyboardBindingsTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            TestClasses::Register("KeyboardBindingsTests.dll", [](mrt::Assembly& a) { a.Register<KeyboardPeer>("Tests", "KeyboardPeer"); });
            appshell::SetKeyboard(&keyboard);
        }
        // The double is a member of the fixture, so the shell has to drop its pointer before the
        // fixture is destroyed.
        void TearDown() override { appshell::SetKeyboard(nullptr); }

        // The arguments stand in the order type, autocorrection, multiline, secure, alert,
        // character limit. They are taken by value so that the binding can have their address, and
        // the two temporary strings live until the call has returned. The caller owns the record
        // that comes back.
        void* Open(TouchScreenKeyboardArguments args, const char* text, const char* placeholder)
        {
            return TouchScreenKeyboardBindings::TouchScreenKeyboard_InternalConstructorHelper(&args, ScriptingStringNew(text).Get(),
                                                                                              ScriptingStringNew(placeholder).Get());
        }

        RecordingKeyboard keyboard;
    };
}

TEST_F(KeyboardBindingsTest, OpeningFillsTheRecordAndShowsTheShellKeyboard)
{
    void* address = Open({3, 1, 0, 0, 0, 0}, "", "");
    ASSERT_NE(address, nullptr);
    const TouchScreenKeyboardNative& record = *static_cast<TouchScreenKeyboardNative*>(address);
    EXPECT_EQ(record.keyboardType, 3);
    EXPECT_TRUE(record.autocorrection);
    EXPECT_FALSE(record.multiline);
    EXPECT_FALSE(record.secure);
    EXPECT_FALSE(record.alert);
    EXPECT_EQ(record.characterLimit, 0);
    EXPECT_EQ(keyboard.shows, 1);
    EXPECT_EQ(keyboard.request.keyboardType, 3);
    EXPECT_TRUE(keyboard.request.autocorrection);
    EXPECT_FALSE(keyboard.request.multiline || keyboard.request.secure || keyboard.request.alert);
    EXPECT_EQ(keyboard.request.text, "");
    EXPECT_EQ(keyboard.request.placeholder, "");
    EXPECT_EQ(keyboard.request.characterLimit, 0);
    TouchScreenKeyboardBindings::Internal_Destroy(address);
}

TEST_F(KeyboardBindingsTest, AnyNonZeroFlagIsTrueAndTheTextsArePassedOn)
{
    // Four different non-false shapes are tried at once: 0 for autocorrection stays false, while
    // 7, 0x100 and 2 each have to become true. The low byte of 0x100 is zero, so it catches a
    // conversion through a single byte.
    void* address = Open({1, 0, 7, 0x100, 2, 12}, "héllo", "Name");
    const TouchScreenKeyboardNative& record = *static_cast<TouchScreenKeyboardNative*>(address);
    EXPECT_FALSE(record.autocorrection);
    EXPECT_TRUE(record.multiline);
    EXPECT_TRUE(record.secure) << "a value above 255 is not cut to a zero byte";
    EXPECT_TRUE(record.alert);
    EXPECT_STREQ(record.placeholder.c_str(), "Name");
    EXPECT_EQ(keyboard.request.text, "héllo");
    EXPECT_EQ(keyboard.request.characterLimit, 12);
    TouchScreenKeyboardBindings::Internal_Destroy(address);
    // Destroying a null address is allowed and does nothing that the test has to undo.
    TouchScreenKeyboardBindings::Internal_Destroy(nullptr);
}

TEST_F(KeyboardBindingsTest, DoneAndCanceledFollowTheStatusAndAZeroAddressIsNeither)
{
    // With the low 16 bits taken, 0x10002 counts as 2 and 0x10000 as 0. An outcome other than 0 is
    // done, and only 2 is canceled as well, so a canceled keyboard is also done.
    struct Case
    {
        int32_t status;
        bool done;
        bool canceled;
    };
    // The outcome is the low 16 bits.
    const Case cases[] = {{0, false, false}, {1, true, false}, {2, true, true}, {3, true, false},
                          {0x10002, true, true}, {0x10000, false, false}};
    // The address points at a plain int, not at a record: for these two queries it only has to be
    // other than null, and the answer comes from the shell's status.
    int anything = 0;
    for (const Case& c : cases)
    {
        keyboard.status = c.status;
        EXPECT_EQ(TouchScreenKeyboardBindings::GetDone(&anything), c.done) << c.status;
        EXPECT_EQ(TouchScreenKeyboardBindings::GetWasCanceled(&anything), c.canceled) << c.status;
        EXPECT_FALSE(TouchScreenKeyboardBindings::GetDone(nullptr)) << c.status;
        EXPECT_FALSE(TouchScreenKeyboardBindings::GetWasCanceled(nullptr)) << c.status;
    }
}

TEST_F(KeyboardBindingsTest, InstanceCallsReachTheShellAndRefuseAReceiverWithoutRecord)
{
    mrt::Ref<KeyboardPeer> peer = mrt::New<KeyboardPeer>();
    peer->m_Ptr = Open({0, 0, 0, 0, 0, 0}, "ab", "");
    // Differs from the "ab" given to Open, so the next check shows that the text is read from the
    // shell and not from the opening arguments.
    keyboard.text = "typed";
    EXPECT_EQ(TouchScreenKeyboardBindings::get_text(peer.Get())->ToUtf8(), "typed");
    TouchScreenKeyboardBindings::set_text(peer.Get(), ScriptingStringNew("new").Get());
    EXPECT_EQ(keyboard.text, "new");
    TouchScreenKeyboardBindings::set_active(peer.Get(), false);
    EXPECT_FALSE(TouchScreenKeyboardBindings::get_active(peer.Get()));
    keyboard.status = 2;
    EXPECT_EQ(TouchScreenKeyboardBindings::get_status(peer.Get()), 2);
    TouchScreenKeyboardBindings::set_characterLimit(peer.Get(), 9);
    EXPECT_EQ(keyboard.characterLimit, 9);
    // The limit has two homes, the shell and the record, and the setter must update both.
    EXPECT_EQ(static_cast<TouchScreenKeyboardNative*>(peer->m_Ptr)->characterLimit, 9);
    TouchScreenKeyboardBindings::Internal_Destroy(peer->m_Ptr);
    // Leaves a live managed object without a record, the first of the two receivers the loop below
    // tries.
    peer->m_Ptr = nullptr;

    // The lambdas capture nothing, so they convert to plain function pointers and can share one
    // loop. An instance binding added later belongs in this list too.
    void (*const calls[])(mrt::Object*) = {
        [](mrt::Object* self) { TouchScreenKeyboardBindings::get_text(self); },
        [](mrt::Object* self) { TouchScreenKeyboardBindings::set_text(self, nullptr); },
        [](mrt::Object* self) { TouchScreenKeyboardBindings::get_active(self); },
        [](mrt::Object* self) { TouchScreenKeyboardBindings::set_active(self, true); },
        [](mrt::Object* self) { TouchScreenKeyboardBindings::get_status(self); },
        [](mrt::Object* self) { TouchScreenKeyboardBindings::set_characterLimit(self, 1); },
    };
    for (auto call : calls)
    {
        EXPECT_EQ(RaisedNullSelf(call, peer.Get()), "_vezoz_self");
        EXPECT_EQ(RaisedNullSelf(call, nullptr), "_vezoz_self");
    }
    // The refused set_characterLimit passed 1, so a 9 here shows that the receiver is checked
    // before the shell is touched.
    EXPECT_EQ(keyboard.characterLimit, 9) << "a refused call changes nothing";
}

TEST_F(KeyboardBindingsTest, HideInputAndSelectionActOnTheOneShellKeyboard)
{
    TouchScreenKeyboardBindings::set_hideInput(true);
    EXPECT_TRUE(keyboard.hideInput);
    TouchScreenKeyboardBindings::SetSelection(1, 3);
    // Values no selection would have, so an output left unwritten shows up.
    int32_t start = -1, length = -1;
    TouchScreenKeyboardBindings::GetSelection(&start, &length);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(length, 3);
}

// Uses no fixture, so the call goes to the keyboard the shell falls back on when none has been
// set. The flag is put back to false because that keyboard outlives the test.
TEST(HeadlessKeyboardBindings, TheHeadlessShellKeepsHideInput)
{
    TouchScreenKeyboardBindings::set_hideInput(true);
    EXPECT_TRUE(appshell::GetKeyboard().GetHideInput());
    TouchScreenKeyboardBindings::set_hideInput(false);
    EXPECT_FALSE(appshell::GetKeyboard().GetHideInput());
}

namespace
{
    // The window's keyboard under the bridge: the shell's keyboard delegate
    // on a host view of 480 x 320, its deferred hide on the stepped clock.
    class KeyboardBindingsOnTheShell : public KeyboardBindingsTest
    {
    protected:
        void SetUp() override
        {
            // The base installs the recording double, which is replaced below by the real shell
            // keyboard, so it has to run first.
            KeyboardBindingsTest::SetUp();
            // The delegate is reset and the requests still queued are run before the host view is
            // set, so that nothing from an earlier test reaches this one's view.
            IosShellKeyboardResetForTests();
            ApplyPendingShellRequests();
            KeyboardDelegate::SetHostViewForTests(&host);
            appshell::UseSteppedClock();
            appshell::SetKeyboard(&shell);
            peer = mrt::New<KeyboardPeer>();
        }
        void TearDown() override
        {
            // The record goes first, while the shell keyboard and host view it may still need are
            // in place. Requests left by the destruction are then run, and only after that are the
            // view, the clock and the keyboard taken away.
            if (peer->m_Ptr != nullptr)
                TouchScreenKeyboardBindings::Internal_Destroy(peer->m_Ptr);
            ApplyPendingShellRequests();
            IosShellKeyboardResetForTests();
            KeyboardDelegate::SetHostViewForTests(nullptr);
            appshell::UseSystemClock();
            KeyboardBindingsTest::TearDown();
        }

        // A script's keyboard over "abc" with a limit of 5, shown by the tick.
        void OpenAndTick()
        {
            // The table test opens a keyboard for each row, so the record of the row before is
            // destroyed here instead of being lost.
            if (peer->m_Ptr != nullptr)
                TouchScreenKeyboardBindings::Internal_Destroy(peer->m_Ptr);
            peer->m_Ptr = Open({0, 1, 0, 0, 0, 5}, "abc", "name");
            ApplyPendingShellRequests();
        }
        // Moves the stepped clock by 0.05 seconds and then runs the delegate's delayed calls that
        // have come due, among them the deferred hide. Stepping the clock alone would run nothing.
        static void Wait()
        {
            appshell::StepClock(0.05);
            KeyboardDelegate::RunDelayedPerforms();
        }

        appshell::View host{appshell::Rect{{0, 0}, {480, 320}}};
        ShellKeyboard shell;
        mrt::Ref<KeyboardPeer> peer;
    };
}

TEST_F(KeyboardBindingsOnTheShell, ANewKeyboardTakesItsParametersAtOnceAndEditsFromTheTick)
{
    // Both answers rest on the reset in SetUp: a delegate left by an earlier test would report its
    // own status.
    int anything = 0;
    EXPECT_TRUE(TouchScreenKeyboardBindings::GetDone(&anything)) << "no delegate yet: status 2";
    EXPECT_TRUE(TouchScreenKeyboardBindings::GetWasCanceled(&anything));

    peer->m_Ptr = Open({0, 1, 0, 0, 0, 5}, "abc", "name");
    KeyboardDelegate& delegate = KeyboardDelegate::Instance();
    EXPECT_EQ(delegate.characterLimit(), 5);
    EXPECT_EQ(TouchScreenKeyboardBindings::get_status(peer.Get()), 0);
    EXPECT_TRUE(TouchScreenKeyboardBindings::get_active(peer.Get())) << "new parameters make the delegate active";
    EXPECT_FALSE(delegate.GetTextField().IsFirstResponder()) << "the show waits for the tick";
    // Typing is refused until the field is first responder, and the refused "x" is not kept for
    // later: the final text has one "x", from the second try.
    EXPECT_FALSE(shell.TypeText("x"));
    ApplyPendingShellRequests();
    EXPECT_TRUE(delegate.GetTextField().IsFirstResponder());
    EXPECT_TRUE(shell.TypeText("x"));
    EXPECT_EQ(TouchScreenKeyboardBindings::get_text(peer.Get())->ToUtf8(), "abcx");
}

TEST_F(KeyboardBindingsOnTheShell, EachCallReachesTheShellKeyboardDelegate)
{
    // One action on a freshly opened keyboard and the state expected after it, once the delayed
    // calls have run. The lambdas capture nothing, so they get the receiver and the shell as
    // arguments.
    struct Case
    {
        const char* name;
        void (*act)(mrt::Object* self, appshell::Keyboard& shell);
        int32_t status;
        bool active, editing;
        const char* text;
        int32_t selectionStart, selectionLength;
        bool inputHidden;
    };
    namespace B = TouchScreenKeyboardBindings;
    // Each row starts from "abc" with the caret at 3 and a limit of 5. A selection past the end
    // collapses to the end: start 2 and length 2 would reach 4 in a text of 3, so 3 and 0 are
    // expected. Status 3 marks a keyboard closed by code, by deactivation or by a scene load, not
    // by the user.
    const Case cases[] = {
        {"opened", [](mrt::Object*, appshell::Keyboard&) {}, 0, true, true, "abc", 3, 0, false},
        {"text set", [](mrt::Object* self, appshell::Keyboard&) { B::set_text(self, ScriptingStringNew("hello").Get()); },
         0, true, true, "hello", 5, 0, false},
        {"limit lowered, then typing",
         [](mrt::Object* self, appshell::Keyboard& shell) {
             // With "abc" in the field a limit of 4 leaves room for one character, so of "xyz"
             // only the "x" is taken.
             B::set_characterLimit(self, 4);
             shell.TypeText("xyz");
         },
         0, true, true, "abcx", 4, 0, false},
        {"selection set", [](mrt::Object*, appshell::Keyboard&) { B::SetSelection(1, 2); }, 0, true, true, "abc", 1, 2, false},
        {"selection past the text", [](mrt::Object*, appshell::Keyboard&) { B::SetSelection(2, 2); }, 0, true, true, "abc", 3, 0,
         false},
        {"input hidden", [](mrt::Object*, appshell::Keyboard&) { B::set_hideInput(true); }, 0, true, true, "abc", 3, 0, true},
        {"deactivated", [](mrt::Object* self, appshell::Keyboard&) { B::set_active(self, false); }, 3, false, false, "abc", 3, 0,
         false},
        {"deactivated, then activated after the hide",
         [](mrt::Object* self, appshell::Keyboard&) {
             B::set_active(self, false);
             // Lets the deferred hide finish first, so that the activation has to bring the field
             // back. The status is expected to stay 3 although the keyboard is active and editing
             // again.
             Wait();
             B::set_active(self, true);
         },
         3, true, true, "abc", 3, 0, false},
        {"cancelled after typing",
         [](mrt::Object*, appshell::Keyboard& shell) {
             // Escape brings back the opening text, so the "!" is gone, while the selection is
             // expected to stay at 4, where the typing left it.
             shell.TypeText("!");
             shell.PressEditKey(appshell::Keyboard::kEscape);
         },
         2, false, false, "abc", 4, 0, false},
        {"done after typing",
         [](mrt::Object*, appshell::Keyboard& shell) {
             // Return keeps what was typed, so the text is "abc!" with the caret at 4 and the
             // status 1.
             shell.TypeText("!");
             shell.PressEditKey(appshell::Keyboard::kReturn);
         },
         1, false, false, "abc!", 4, 0, false},
        {"scene load", [](mrt::Object*, appshell::Keyboard&) { HideKeyboardForSceneLoad(); }, 3, false, false, "abc", 3, 0, false},
    };
    for (const Case& c : cases)
    {
        OpenAndTick();
        c.act(peer.Get(), shell);
        // Needed before the checks because closing the keyboard takes effect on the field and its
        // view through delayed calls.
        Wait();
        KeyboardDelegate& delegate = KeyboardDelegate::Instance();
        EXPECT_EQ(delegate.status(), c.status) << c.name;
        EXPECT_EQ(TouchScreenKeyboardBindings::get_status(peer.Get()), c.status) << c.name;
        // Status 3 counts as done but not as canceled; only 2 gives both.
        EXPECT_EQ(TouchScreenKeyboardBindings::GetDone(peer->m_Ptr), c.status != 0) << c.name;
        EXPECT_EQ(TouchScreenKeyboardBindings::GetWasCanceled(peer->m_Ptr), c.status == 2) << c.name;
        EXPECT_EQ(TouchScreenKeyboardBindings::get_active(peer.Get()), c.active) << c.name;
        EXPECT_EQ(delegate.GetTextField().IsFirstResponder(), c.editing) << c.name;
        EXPECT_EQ(TouchScreenKeyboardBindings::get_text(peer.Get())->ToUtf8(), c.text) << c.name;
        int32_t start = -1, length = -1;
        TouchScreenKeyboardBindings::GetSelection(&start, &length);
        EXPECT_EQ(start, c.selectionStart) << c.name;
        EXPECT_EQ(length, c.selectionLength) << c.name;
        EXPECT_EQ(delegate.inputHidden(), c.inputHidden) << c.name;
        // The edit view shows only while editing with visible input: the "deactivated" row expects
        // it hidden although its input flag is false.
        EXPECT_EQ(delegate.GetEditView().hidden, c.inputHidden || !c.editing) << c.name;
        // The flag is not part of what OpenAndTick sets, so without this the "input hidden" row
        // would spoil the rows after it.
        TouchScreenKeyboardBindings::set_hideInput(false);
    }
}
