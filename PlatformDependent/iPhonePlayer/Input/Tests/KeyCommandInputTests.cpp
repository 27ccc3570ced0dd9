/*
 * Feeds scripted key events through a window to a VezozView and checks which presses and releases
 * reach the engine's event queue and input manager. KeyCommandTest builds that chain; its Frame
 * delivers due input and lets the view drop stale keys, and KeyEvents drains the queue into signed
 * codes. ShellKeyboardInputTest runs on the same chain with a ShellKeyboard in place of the fake
 * one, to show when keys edit text and when they are commands. The managers, the queue and the
 * current keyboard are shared by the program, so the fixtures must clear or put back what they
 * change.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/UI/KeyCommands.h"
#include "Classes/UI/KeyboardDelegate.h"
#include "Classes/UI/VezozView.h"
#include "Platform/AppShell/Clock.h"
#include "Platform/AppShell/InputScript.h"
#include "Platform/AppShell/Keyboard.h"
#include "Platform/AppShell/Tests/FakeKeyboard.h"
#include "Platform/AppShell/WindowBackend.h"
#include "PlatformDependent/iPhonePlayer/IosPlayer.h"
#include "PlatformDependent/iPhonePlayer/IosPlayerInput.h"
#include "PlatformDependent/iPhonePlayer/SensorBridge.h"
#include "PlatformDependent/iPhonePlayer/TouchTable.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"

// This file's own names: its test program compiles as one unit.
namespace KeyCommandInputTestsFile
{

using appshell::KeyStroke;

namespace
{
    // An on-screen keyboard whose status a test sets.
    struct StatusKeyboard : appshell::FakeKeyboard
    {
        // Status 1 is a closed keyboard, so the view offers its commands from the start; a test
        // that wants an editing keyboard sets 0.
        StatusKeyboard() { status = 1; }
    };

    // Key events of a script reach the rendering view of a window (no
    // window system), whose commands press the engine's keys.
    class KeyCommandTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The managers may exist already. The flags remember which ones this fixture made, so
            // that TearDown releases just those.
            madeInput = GetInputManagerPtr() == nullptr;
            if (madeInput)
                CreateInputManager();
            madeScreen = GetScreenManagerPtr() == nullptr;
            if (madeScreen)
                CreateScreenManager();
            GetInputManager().ResetInputAxes();
            // The shell now points at a member of this fixture, so the old keyboard must be back
            // before the fixture is destroyed.
            previousKeyboard = appshell::SetKeyboard(&keyboard);
            window = std::make_unique<appshell::Window>(appshell::GetMainScreen());
            view = std::make_unique<VezozView>(appshell::Rect{{0, 0}, {320, 256}}, 1.0);
            window->AddSubview(view.get());
            backend.Attach(window.get());
            backend.SetInputFeeder(&feeder);
            IosPlayerInitInput();
            GetInputEventQueue().Clear();
        }
        void TearDown() override
        {
            IosPlayerShutdownInput();
            IosPlayerSetLegacyInputEnabled(false);
            GetInputEventQueue().Clear();
            // The back end lets go of the window, and the view leaves it, before either is
            // destroyed; otherwise pointers to dead objects would remain.
            backend.Attach(nullptr);
            view->RemoveFromSuperview();
            view.reset();
            window.reset();
            appshell::SetKeyboard(previousKeyboard);
            GetInputManager().ResetInputAxes();
            if (madeScreen)
                ReleaseScreenManager();
            if (madeInput)
                DestroyInputManager();
        }
        // A failed ASSERT leaves Feed but not the test, which goes on without the input.
        void Feed(const char* script) { ASSERT_TRUE(feeder.Load(script)) << feeder.GetErrors().front(); }
        // The shell's tick: input since the last, then the stale keys go.
        void Frame(double seconds = 0.25)
        {
            // The clock moves first so that lines due by the new time are delivered. The view
            // comes last so that a repeat arriving in this tick refreshes its key before stale
            // keys are released.
            appshell::StepClock(seconds);
            backend.DeliverScriptedInput(nullptr);
            view->processKeyboard();
        }
        // The key events queued, +code for a press, -code for a release.
        std::vector<int32_t> KeyEvents()
        {
            // Whatever is not a key down is taken as a release, so 97 is a press of a and -97 its
            // release. Emptying the queue at the end makes the next call see just what came later.
            std::vector<int32_t> keys;
            GUIEventManager& queue = GetInputEventQueue();
            for (int i = 0; i < queue.GetEventCount(); ++i)
                keys.push_back(queue.GetEvent(i).type == InputEvent::kKeyDown ? queue.GetEvent(i).keycode
                                                                               : -(int32_t)queue.GetEvent(i).keycode);
            queue.Clear();
            return keys;
        }

        bool madeInput = false;
        bool madeScreen = false;
        StatusKeyboard keyboard;
        appshell::Keyboard* previousKeyboard = nullptr;
        std::unique_ptr<appshell::Window> window;
        std::unique_ptr<VezozView> view;
        appshell::WindowBackend backend;
        appshell::InputFeeder feeder;
    };
}

// The shell's keyboard over the same window: typed text edits its input,
// Return and Escape end it, and only then do keys become commands again.
class ShellKeyboardInputTest : public KeyCommandTest
{
protected:
    void SetUp() override
    {
        KeyCommandTest::SetUp();
        IosShellKeyboardResetForTests();
        KeyboardDelegate::SetHostViewForTests(view.get());
        // The returned pointer to the fake is dropped; previousKeyboard still holds the one from
        // before the test, which the base TearDown restores.
        appshell::SetKeyboard(&shellKeyboard);
    }
    void TearDown() override
    {
        IosShellKeyboardResetForTests();
        KeyboardDelegate::SetHostViewForTests(nullptr);
        KeyCommandTest::TearDown();
    }
    // The tick also runs the keyboard's deferred hide.
    void Tick(double seconds)
    {
        Frame(seconds);
        KeyboardDelegate::RunDelayedPerforms();
    }
    ShellKeyboard shellKeyboard;
};

TEST_F(ShellKeyboardInputTest, TextEventsEditTheKeyboardAndReturnOrEscapeEndIt)
{
    struct Case
    {
        const char* endKey;
        // 1 when Return or Keypad Enter accepts the text, 2 when Escape gives it up and the
        // request's text comes back, whole although it is longer than the limit.
        int32_t status;
        const char* text;
    } cases[] = {{"Return", 1, "a\xC3\xA9" "b"}, {"Keypad Enter", 1, "a\xC3\xA9" "b"}, {"Escape", 2, "start"}};
    for (const Case& c : cases)
    {
        appshell::KeyboardRequest request;
        request.text = "start";
        request.characterLimit = 3;
        shellKeyboard.Show(request);
        // With all five characters selected, the first text replaces start. The steps give ab,
        // then a after Backspace, then aéz; key down a types nothing, since characters come from
        // the text lines.
        IosShellKeyboardSetSelection(0, 5);
        Feed("0 text ab\n"
             "0 key down a\n"
             "0 key down Backspace\n"
             "0 text \xC3\xA9z\n");
        Tick(0.0);
        // aéz is four bytes in UTF-8 but three characters, and the limit counts characters.
        EXPECT_EQ(shellKeyboard.GetText(), "a\xC3\xA9z") << "the limit kept the last text to 3";
        EXPECT_EQ(shellKeyboard.GetStatus(), 0);
        EXPECT_EQ(KeyEvents(), std::vector<int32_t>{}) << "no key commands while editing";
        Feed("0 key down Backspace\n0 text b\n0 key down Left\n");
        Tick(0.0);
        // The literal is split because b is a hex digit and would be read as part of the escape
        // before it.
        EXPECT_EQ(shellKeyboard.GetText(), "a\xC3\xA9" "b");
        Feed((std::string("0 key down ") + c.endKey + "\n").c_str());
        Tick(0.0);
        EXPECT_EQ(shellKeyboard.GetStatus(), c.status) << c.endKey;
        EXPECT_EQ(KeyEvents(), std::vector<int32_t>{}) << c.endKey << " was the keyboard's";
        Tick(0.05);
        EXPECT_FALSE(shellKeyboard.IsActive()) << c.endKey;
        EXPECT_EQ(shellKeyboard.GetText(), c.text) << c.endKey;
        // The input no longer edits: text goes nowhere, keys are commands.
        Feed("0 text q\n0 key down a\n");
        Tick(0.0);
        EXPECT_EQ(shellKeyboard.GetText(), c.text) << c.endKey;
        EXPECT_EQ(KeyEvents(), std::vector<int32_t>{97}) << c.endKey;
        // 0.75 s is past the half second a key is held, so a is released here and its -97 thrown
        // away; otherwise it would turn up in the next case.
        Tick(0.75);
        KeyEvents();
    }
}

TEST_F(KeyCommandTest, AHeldKeyIsOnePressRefreshedByRepeatsAndReleasedHalfASecondLater)
{
    Feed("0.25 key down a\n"
         "0.30 key down a\n"
         "0.60 key down a\n");
    std::vector<int32_t> events;
    // Ticks fall every 0.25 s up to 1.5 s. The repeat of 0.60 refreshes the key at 0.75; at 1.25
    // exactly 0.5 s have passed and it is still held, at 1.5 it goes. Repeats queue no second
    // press.
    for (int frame = 0; frame < 6; ++frame)
    {
        Frame();
        for (int32_t key : KeyEvents())
            events.push_back(key);
        // The last repeat arrives with the tick at 0.75 s.
        EXPECT_EQ(GetInputManager().GetKeyHeld(97), frame < 5) << "at " << 0.25 * (frame + 1) << " s";
    }
    EXPECT_EQ(events, (std::vector<int32_t>{97, -97}));
}

TEST_F(KeyCommandTest, KeysOfTheWindowBecomeTheirCommandsCodes)
{
    struct Case
    {
        const char* script;
        const char* key;
    } cases[] = {
        {"0 key down Left Shift\n0 key down a\n0 key up Left Shift\n", "left shift"},
        {"0 key down Keypad 5\n", "[5]"},
        {"0 key down Keypad Enter\n", "enter"},
        {"0 key down Escape\n", "escape"},
        {"0 key down Left\n", "left"},
        {"0 key down Left Alt\n0 key up Left Alt\n", "left alt"},
        {"0 key down /\n", "/"},
    };
    for (const Case& c : cases)
    {
        Feed(c.script);
        Frame(0.0);
        const int32_t code = IosPlayerGetKeyCode(c.key);
        // Zero is ruled out first, because press and release of code 0 look the same in KeyEvents.
        ASSERT_NE(code, 0) << c.key;
        // One press even where the script has two keys: a with Left Shift down gives the code of
        // left shift, not 97. The key up lines queue no release; that comes below, once time has
        // passed.
        EXPECT_EQ(KeyEvents(), std::vector<int32_t>{code}) << c.script;
        Frame(0.75);
        EXPECT_EQ(KeyEvents(), std::vector<int32_t>{-code}) << c.script;
    }
}

TEST_F(KeyCommandTest, CommandCodesFollowTheModifierOrderAndTheByteOfTheInput)
{
    // A modifier flag goes before the text, so A with Shift is left shift, and Command goes before
    // Shift. The number pad flag gives the same text another code, as [5] for 5.
    struct Case
    {
        std::u16string input;
        uint32_t flags;
        const char* key; // null: the code itself
        int32_t code;
    } cases[] = {
        {u"a", 0, nullptr, 97},
        {u"\u00E9", 0, nullptr, 0},
        {u"", 0, nullptr, 0},
        {u"A", kKeyModifierShift, "left shift", 0},
        {u"", kKeyModifierShift | kKeyModifierCommand, "left cmd", 0},
        {u"", kKeyModifierAlphaShift, "caps lock", 0},
        {u"5", kKeyModifierNumericPad, "[5]", 0},
        {u"\r", kKeyModifierNumericPad, "enter", 0},
        {u"=", kKeyModifierNumericPad, "equals", 0},
    };
    for (const Case& c : cases)
    {
        KeyStroke command;
        command.input = c.input;
        command.flags = c.flags;
        const int32_t expected = c.key != nullptr ? IosPlayerGetKeyCode(c.key) : c.code;
        EXPECT_EQ(HardwareKeyboard::CodeFor(command), expected) << (c.key ? c.key : "plain");
    }
    EXPECT_EQ(GetVezozKeyCommands().size(), 126u);

    // Code 0 is pressed and released like any other.
    HardwareKeyboard keys;
    KeyStroke empty;
    keys.HandleCommand(empty);
    // The negative of 0 is 0, so the queue cannot tell press from release here; the held keys can.
    EXPECT_EQ(keys.GetHeldKeys().count(0), 1u);
    EXPECT_EQ(KeyEvents(), std::vector<int32_t>{0});
    appshell::StepClock(0.75);
    keys.ProcessKeyboard();
    EXPECT_TRUE(keys.GetHeldKeys().empty());
    EXPECT_EQ(KeyEvents(), std::vector<int32_t>{0});
}

TEST_F(KeyCommandTest, WhileTheOnScreenKeyboardEditsTheViewOffersNoCommands)
{
    // Status 0 takes the commands themselves away, so the key below queues no event and is not
    // held.
    keyboard.status = 0;
    EXPECT_EQ(view->keyCommands(), nullptr);
    Feed("0 key down a\n");
    Frame(0.0);
    EXPECT_TRUE(KeyEvents().empty());
    EXPECT_FALSE(GetInputManager().GetKeyHeld(97));
    for (int32_t closed : {1, 2, 3})
    {
        keyboard.status = closed;
        EXPECT_NE(view->keyCommands(), nullptr) << closed;
    }
}

}  // namespace KeyCommandInputTestsFile
