/*
 * Exercises the on-screen keyboard bindings against a recording keyboard installed as the shell's
 * keyboard. Opening returns the address of a native record and passes a request to the shell;
 * later calls take either that address or a managed receiver whose first field holds it. Text,
 * status, selection and input hiding go to the one shell keyboard, whichever record was opened. A
 * record is released with Internal_Destroy, which each test that opens one calls itself.
 */
#include "Runtime/Export/Input/TouchScreenKeyboardBindings.h"

#include <gtest/gtest.h>

#include <string>

#include "Platform/AppShell/Keyboard.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "testing/TestClasses.h"

namespace
{
    // Stands in for the shell's keyboard: setters store what they are given and getters return the
    // stored state. The members are public so that tests can preset a status or text and inspect
    // what a binding wrote.
    class RecordingKeyboard final : public appshell::Keyboard
    {
    public:
        void Show(const appshell::KeyboardRequest& r) override
        {
            request = r;
            ++shows;
            // Showing also activates, so a test that wants an inactive keyboard has to switch it
            // off afterwards.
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
        // Starts at -1 so that a limit of 0 set by a binding can be told from no call at all.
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
        // Has to stay the first field, because the bindings read the record's address from that
        // position in the receiver.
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
            // The peer class has to be registered with an assembly before a test creates an
            // instance of it.
            TestClasses::Register("KeyboardBindingsTests.dll", [](mrt::Assembly& a) { a.Register<KeyboardPeer>("Tests", "KeyboardPeer"); });
            appshell::SetKeyboard(&keyboard);
        }
        // The keyboard is a member of the fixture, so the shell must let go of it before the
        // fixture is destroyed.
        void TearDown() override { appshell::SetKeyboard(nullptr); }

        // The arguments are a local copy whose address is passed on, and the two temporary strings
        // live until the call returns. None of the three can be relied on after that, so tests
        // look at the record and the request instead.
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
    // The argument values are, in order, keyboard type, autocorrection, multiline, secure, alert
    // and character limit.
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
    // The record reference above points into this memory, so it must not be used past this call.
    TouchScreenKeyboardBindings::Internal_Destroy(address);
}

TEST_F(KeyboardBindingsTest, AnyNonZeroFlagIsTrueAndTheTextsArePassedOn)
{
    // Each flag is an integer compared with zero. 0x100 shows why: its low byte is 0, so narrowing
    // it to a byte first would turn the secure flag off.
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
    // Destroying a null address is allowed and does nothing the test could trip over.
    TouchScreenKeyboardBindings::Internal_Destroy(nullptr);
}

TEST_F(KeyboardBindingsTest, DoneAndCanceledFollowTheStatusAndAZeroAddressIsNeither)
{
    struct Case
    {
        int32_t status;
        bool done;
        bool canceled;
    };
    // The outcome is the low 16 bits.
    const Case cases[] = {{0, false, false}, {1, true, false}, {2, true, true}, {3, true, false},
                          {0x10002, true, true}, {0x10000, false, false}};
    // The address only has to be non-null here: the status comes from the shell keyboard, so a
    // plain int will do. For example 0x10002 has low half 2, which is both done and canceled,
    // while 0x10000 has low half 0 and is neither.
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
    // The limit is kept in two places, the shell keyboard and the record, and the setter has to
    // update both.
    EXPECT_EQ(static_cast<TouchScreenKeyboardNative*>(peer->m_Ptr)->characterLimit, 9);
    TouchScreenKeyboardBindings::Internal_Destroy(peer->m_Ptr);
    // Turns the peer into a receiver without a record, the state the calls below must refuse.
    peer->m_Ptr = nullptr;

    // The lambdas capture nothing, so they convert to the plain function pointers RaisedNullSelf
    // takes.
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
        // A receiver with an empty address and a null receiver are refused alike, and the
        // exception names the receiver parameter.
        EXPECT_EQ(RaisedNullSelf(call, peer.Get()), "_vezoz_self");
        EXPECT_EQ(RaisedNullSelf(call, nullptr), "_vezoz_self");
    }
    EXPECT_EQ(keyboard.characterLimit, 9) << "a refused call changes nothing";
}

TEST_F(KeyboardBindingsTest, HideInputAndSelectionActOnTheOneShellKeyboard)
{
    // These calls take neither receiver nor address, so no keyboard needs to be opened first.
    TouchScreenKeyboardBindings::set_hideInput(true);
    EXPECT_TRUE(keyboard.hideInput);
    TouchScreenKeyboardBindings::SetSelection(1, 3);
    // Begins at -1 so that a value GetSelection failed to write would show up.
    int32_t start = -1, length = -1;
    TouchScreenKeyboardBindings::GetSelection(&start, &length);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(length, 3);
}

// Uses no fixture, so the calls reach the shell's own keyboard instead of the recording one. The
// flag is set back to false at the end, leaving nothing behind for later tests.
TEST(HeadlessKeyboardBindings, TheHeadlessShellKeepsHideInput)
{
    TouchScreenKeyboardBindings::set_hideInput(true);
    EXPECT_TRUE(appshell::GetKeyboard().GetHideInput());
    TouchScreenKeyboardBindings::set_hideInput(false);
    EXPECT_FALSE(appshell::GetKeyboard().GetHideInput());
}
