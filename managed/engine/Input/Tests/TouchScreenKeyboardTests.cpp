/*
 * Drives the managed keyboard class against fake shell keyboards and checks both what reaches the
 * shell and what comes back. One fixture installs a keyboard that records requests and settings in
 * plain fields, which a test may also write to act as the user. The other installs one that takes
 * a request first and shows later, with ApplyPendingShellRequests acting as the tick between. The
 * last test replaces the platform call and checks which platforms count as supported.
 */
#include "managed/engine/Input/TouchScreenKeyboard.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "Platform/AppShell/Keyboard.h"
#include "Platform/AppShell/Tests/FakeKeyboard.h"
#include "Runtime/Input/TouchScreenKeyboard.h"

// This file's own names: its test program compiles as one unit.
namespace TouchScreenKeyboardTestsFile
{

using VezozEngine::RangeInt;
using VezozEngine::TouchScreenKeyboard;
using VezozEngine::TouchScreenKeyboardType;

namespace
{
    // Its fields are the whole shell state: a test writes text or status directly to simulate
    // typing or closing, and reads the counters to see which calls arrived.
    class RecordingKeyboard final : public appshell::Keyboard
    {
    public:
        void Show(const appshell::KeyboardRequest& r) override
        {
            // Copied whole, so a test can inspect the request after Open has returned.
            request = r;
            ++shows;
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
            start = selection.start;
            length = selection.length;
        }
        void SetSelection(int32_t start, int32_t length) override
        {
            selection = RangeInt(start, length);
            // Counted because the values alone could not show a refused call: an untouched
            // selection and one set to {0, 0} look the same.
            ++selectionsSet;
        }

        appshell::KeyboardRequest request;
        int shows = 0;
        bool active = false;
        std::string text;
        int32_t status = 0;
        // Starts at a value that no test sets, so a later 8 can only have come through
        // SetCharacterLimit.
        int32_t characterLimit = -1;
        bool hideInput = false;
        RangeInt selection{0, 0};
        int selectionsSet = 0;
    };

    class ManagedKeyboard : public ::testing::Test
    {
    protected:
        void SetUp() override { appshell::SetKeyboard(&keyboard); }
        // The shell was given the address of a fixture member, so it must let go before the
        // fixture is destroyed.
        void TearDown() override { appshell::SetKeyboard(nullptr); }

        mrt::Ref<TouchScreenKeyboard> OpenEmpty()
        {
            // URL has a nonzero number and the two flags differ, so a dropped type or swapped
            // flags would show in the recorded request.
            return TouchScreenKeyboard::Open(mrt::String::Empty(), TouchScreenKeyboardType::URL, true, false);
        }
        RecordingKeyboard keyboard;
    };
}

TEST_F(ManagedKeyboard, TheShortOpenTurnsSecureAndAlertOffWithNoPlaceholderOrLimit)
{
    mrt::Ref<TouchScreenKeyboard> opened = OpenEmpty();
    ASSERT_NE(opened->m_Ptr, nullptr);
    EXPECT_EQ(keyboard.shows, 1);
    EXPECT_EQ(keyboard.request.keyboardType, 3);
    EXPECT_TRUE(keyboard.request.autocorrection);
    EXPECT_FALSE(keyboard.request.multiline);
    EXPECT_FALSE(keyboard.request.secure);
    EXPECT_FALSE(keyboard.request.alert);
    EXPECT_EQ(keyboard.request.text, "");
    EXPECT_EQ(keyboard.request.placeholder, "");
    EXPECT_EQ(keyboard.request.characterLimit, 0);
    EXPECT_FALSE(opened->get_canGetSelection());
    EXPECT_FALSE(opened->get_canSetSelection());

    // Autocorrection differs from the other two flags, so passing it in the wrong place would be
    // noticed. The returned object is not kept, since the checks read only the recorded request.
    const bool autocorrection = false, multiline = true, secure = true;
    TouchScreenKeyboard::Open(mrt::String::FromUtf8("x"), TouchScreenKeyboardType::Default, autocorrection, multiline, secure);
    EXPECT_TRUE(keyboard.request.secure);
    EXPECT_TRUE(keyboard.request.multiline);
    EXPECT_FALSE(keyboard.request.alert);
}

TEST_F(ManagedKeyboard, ASelectionMustLieInsideTheText)
{
    mrt::Ref<TouchScreenKeyboard> opened = OpenEmpty();
    keyboard.text = "abcd";
    // The text has four characters. {2, 3} would end at 5, and {5, 0} is empty but starts past the
    // end. The INT_MAX pairs test the sum: in 32 bits INT_MAX + INT_MAX would wrap to -2 and look
    // as if it fitted.
    const RangeInt refused[] = {{2, 3}, {-1, 0}, {0, -1}, {5, 0}, {INT_MAX, INT_MAX}, {1, INT_MAX}};
    for (const RangeInt& range : refused)
    {
        EXPECT_THROW(opened->set_selection(range), mrt::Thrown<mrt::ArgumentOutOfRangeException>) << range.start << ", " << range.length;
    }
    EXPECT_EQ(keyboard.selectionsSet, 0) << "nothing refused reaches the shell";
    // {4, 0} is an empty selection at the very end, and is allowed because 4 + 0 does not exceed
    // the length of 4.
    const RangeInt accepted[] = {{1, 3}, {0, 4}, {4, 0}};
    for (const RangeInt& range : accepted)
    {
        opened->set_selection(range);
        EXPECT_EQ(keyboard.selection.start, range.start);
        EXPECT_EQ(keyboard.selection.length, range.length);
        EXPECT_EQ(opened->get_selection().start, range.start);
        EXPECT_EQ(opened->get_selection().length, range.length);
    }
}

TEST_F(ManagedKeyboard, DoneAndCanceledFollowTheShellStatus)
{
    mrt::Ref<TouchScreenKeyboard> opened = OpenEmpty();
    EXPECT_FALSE(opened->get_done());
    EXPECT_FALSE(opened->get_wasCanceled());
    // Status 1 counts as done only, while status 2 counts as both done and canceled.
    keyboard.status = 1;
    EXPECT_TRUE(opened->get_done());
    EXPECT_FALSE(opened->get_wasCanceled());
    keyboard.status = 2;
    EXPECT_TRUE(opened->get_done());
    EXPECT_TRUE(opened->get_wasCanceled());
    EXPECT_EQ(opened->get_status(), 2);

    // Without its record the keyboard is neither, and the engine refuses the rest.
    void* const record = opened->m_Ptr;
    opened->m_Ptr = nullptr;
    EXPECT_FALSE(opened->get_done());
    EXPECT_FALSE(opened->get_wasCanceled());
    try
    {
        opened->get_text();
        // Without this, a call that returned normally would skip the catch block and the test
        // would pass.
        ADD_FAILURE() << "no exception";
    }
    catch (const mrt::Thrown<mrt::ArgumentNullException>& e)
    {
        EXPECT_EQ(e.Get()->GetParamName()->ToUtf8(), "_vezoz_self");
    }
    // Put back so that the object's destructor still finds the record and can free it.
    opened->m_Ptr = record;
}

// A shell keyboard that takes the request first and shows on its tick.
class DeferredKeyboard final : public appshell::FakeKeyboard
{
public:
    void SetRequest(const appshell::KeyboardRequest& r) override
    {
        request = r;
        // Kept apart from the show count, so a test can tell a request that was taken from one
        // that was shown.
        ++requests;
    }
    void ShowRequested() override
    {
        active = true;
        ++shows;
    }
    int requests = 0;
};

class ManagedKeyboardBridge : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Uses up a request left pending by an earlier test before this keyboard is installed, so
        // it cannot be counted as a show here.
        ApplyPendingShellRequests();
        appshell::SetKeyboard(&keyboard);
    }
    void TearDown() override
    {
        // Runs while the keyboard is still installed, so a show left pending by the test does not
        // carry over into the next one.
        ApplyPendingShellRequests();
        appshell::SetKeyboard(nullptr);
    }
    DeferredKeyboard keyboard;
};

TEST_F(ManagedKeyboardBridge, ANewKeyboardShowsOnTheNextTickAndReadsTheShellBefore)
{
    mrt::Ref<TouchScreenKeyboard> opened =
        TouchScreenKeyboard::Open(mrt::String::FromUtf8("abc"), TouchScreenKeyboardType::Default, false, false);
    EXPECT_EQ(keyboard.requests, 1);
    EXPECT_EQ(keyboard.request.text, "abc");
    // Open has handed the request over, but the show itself still waits for the tick.
    EXPECT_TRUE(IsTouchScreenKeyboardShowRequested());
    EXPECT_FALSE(opened->get_active()) << "the shell's answer before the show";
    ApplyPendingShellRequests();
    EXPECT_TRUE(opened->get_active());
    // The second tick finds nothing pending, so the show count stays at 1.
    ApplyPendingShellRequests();
    EXPECT_EQ(keyboard.shows, 1) << "one show per request";
    EXPECT_FALSE(IsTouchScreenKeyboardShowRequested());
    // No tick runs between these calls and the check. The show count also stays at 1, because
    // set_active does not go through ShowRequested.
    opened->set_active(false);
    opened->set_active(true);
    EXPECT_TRUE(opened->get_active()) << "a script's show is at once";
    EXPECT_EQ(keyboard.shows, 1);
}

TEST_F(ManagedKeyboardBridge, ASceneLoadHidesTheKeyboard)
{
    // Set directly, without Open, so the one counted activation call must come from the scene
    // load.
    keyboard.active = true;
    HideKeyboardForSceneLoad();
    EXPECT_FALSE(keyboard.active);
    EXPECT_EQ(keyboard.activeCalls, 1);
}

TEST_F(ManagedKeyboard, HideInputLimitAndTextReachTheShell)
{
    // The setting is static, so it reaches the shell before any keyboard object has been opened.
    TouchScreenKeyboard::set_hideInput(true);
    EXPECT_TRUE(keyboard.hideInput);
    mrt::Ref<TouchScreenKeyboard> opened = OpenEmpty();
    opened->set_characterLimit(8);
    EXPECT_EQ(keyboard.characterLimit, 8);
    opened->set_text(mrt::String::FromUtf8("hello"));
    EXPECT_EQ(opened->get_text()->ToUtf8(), "hello");
    opened->set_active(true);
    EXPECT_TRUE(opened->get_active());
}

namespace
{
    // A test binding for the running platform, registered under the full
    // name so that it answers ahead of the engine's own.
    int32_t s_Platform = 8;
    // Reads the variable at each call, so the loop below can change platform without registering
    // again.
    int32_t TestPlatform() { return s_Platform; }
}

TEST(ManagedKeyboardPlatforms, OnlyPlatformsWithAnOnScreenKeyboardSupportIt)
{
    mrt::RegisterInternalCall("VezozEngine.Application::get_platform()", &TestPlatform);
    struct Case
    {
        int32_t platform;
        bool supported;
    };
    const Case cases[] = {{8, true}, {11, true}, {31, true}, {32, true}, {18, false}, {19, false}, {20, false}, {0, false}, {7, false}};
    for (const Case& c : cases)
    {
        // Both routes are checked for each number: get_isSupported obtains it through the replaced
        // platform call, and IsSupportedOnPlatform takes it as an argument.
        s_Platform = c.platform;
        EXPECT_EQ(TouchScreenKeyboard::get_isSupported(), c.supported) << c.platform;
        EXPECT_EQ(TouchScreenKeyboard::IsSupportedOnPlatform(c.platform), c.supported) << c.platform;
    }
}

}  // namespace TouchScreenKeyboardTestsFile
