/*
 * Tests native event records and the internal calls through which managed code reaches them, along
 * with some window, skin, focus and clipboard calls. Calls are resolved by their full managed
 * signature and invoked directly with a RecordHandle in place of the managed object. The
 * EventRecord fixture creates one native record through the engine's own create call and destroys
 * it the same way. Event queue and GUI states are global, so tests clear or restore what they
 * touch.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Modules/IMGUI/GUIState.h"
#include "Modules/IMGUI/IMGUIBindings.h"
#include "Runtime/Input/InputEvent.h"
#include "Modules/IMGUI/Tests/IMGUITestSupport.h"
#include "Platform/ManagedRuntime/InternalCall.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Input/GUIEventManager.h"
#include "testing/TestClasses.h"

namespace InputEventTestsFile
{
// A managed event, style or state as the engine sees it: the record's address first.
class RecordHandle final : public mrt::Object
{
    MRT_CLASS(RecordHandle, mrt::Object)
public:
    // Must stay the first field, because the calls read the record's address from there. Left
    // null, the handle acts as an object without a record.
    void* m_Ptr = nullptr;
};

// Registers the handle class before the first test runs. GoogleTest takes ownership of a global
// environment, so the object is not deleted here.
class HandleEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        TestClasses::Register("InputEventTests.dll", [](mrt::Assembly& a) { a.Register<RecordHandle>("Tests", "RecordHandle"); });
    }
};
::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new HandleEnvironment);

template<class F>
F Icall(const char* name)
{
    // The function type comes from the caller and has to match the signature in the name, since a
    // wrong one would still compile.
    return mrt::ResolveInternalCall<F>(name);
}

// Turns the outcome of a call into text, so one comparison covers the exception type and its
// parameter name. No exception, a different exception and a missing name each give their own
// marker, which makes a failure readable.
template<class F>
std::string ParamNameThrown(F f)
{
    try
    {
        f();
    }
    catch (const mrt::ArgumentNullException::Throwable& e)
    {
        mrt::Ref<mrt::String> text = e.Get()->GetParamName();
        return text ? text->ToUtf8() : "<none>";
    }
    catch (...)
    {
        return "<other exception>";
    }
    return "<no exception>";
}

class EventRecord : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterIMGUIBindings();
        // The queue is global, so events left by another test would otherwise be popped here.
        GetInputEventQueue().Clear();
        handle = mrt::New<RecordHandle>();
        // The argument 3 becomes the record's display index.
        handle->m_Ptr = Icall<void* (*)(int32_t)>("VezozEngine.Event::Internal_Create(System.Int32)")(3);
    }
    void TearDown() override
    {
        // The handle does not own the native record, so it has to be freed explicitly.
        Icall<void (*)(void*)>("VezozEngine.Event::Internal_Destroy(System.IntPtr)")(handle->m_Ptr);
        GetInputEventQueue().Clear();
    }
    InputEvent& Record() { return *static_cast<InputEvent*>(handle->m_Ptr); }
    mrt::Ref<RecordHandle> handle;
};

TEST(InputEventValue, CopiesOwnTheirCommandNames)
{
    InputEvent fresh(4);
    EXPECT_EQ(fresh.type, InputEvent::kIgnore);
    EXPECT_EQ(fresh.displayIndex, 4);
    EXPECT_EQ(fresh.mousePosition, Vector2f(0, 0));

    InputEvent source(0);
    source.SetCommandName("Copy");
    {
        InputEvent copy(source);
        // Differing pointers with equal text show that the name was duplicated. The copy dies at
        // the end of the inner block; if the text were shared, the source would then point to
        // freed memory.
        ASSERT_NE(copy.commandName, source.commandName);
        EXPECT_STREQ(copy.commandName, "Copy");
    }
    EXPECT_STREQ(source.commandName, "Copy") << "destroying the copy left the source intact";

    InputEvent withoutName(0);
    // Assigning an event without a name must also drop the name held before.
    source = withoutName;
    EXPECT_EQ(source.commandName, nullptr);
}

TEST_F(EventRecord, TheRecordCallsReadAndWriteTheFields)
{
    auto rawType = Icall<int32_t (*)(mrt::Object*)>("VezozEngine.Event::get_rawType()");
    auto setType = Icall<void (*)(mrt::Object*, int32_t)>("VezozEngine.Event::set_type(VezozEngine.EventType)");
    auto use = Icall<void (*)(mrt::Object*)>("VezozEngine.Event::Internal_Use()");
    auto commandName = Icall<mrt::Ref<mrt::String> (*)(mrt::Object*)>("VezozEngine.Event::get_commandName()");
    EXPECT_EQ(rawType(handle.Get()), 11);
    EXPECT_EQ(Record().displayIndex, 3);
    // The new record has no command name, and the call reports that as an empty string, not null.
    EXPECT_EQ(commandName(handle.Get())->ToUtf8(), "");
    setType(handle.Get(), -3);
    // The call takes 32 bits and the field holds 64. Without sign extension, -3 would be stored as
    // 4294967293.
    EXPECT_EQ(Record().type, (int64_t)-3) << "stored sign-extended";
    EXPECT_EQ(rawType(handle.Get()), -3);
    use(handle.Get());
    EXPECT_EQ(rawType(handle.Get()), 12);
}

TEST_F(EventRecord, PopEventOnAnEmptyQueueLeavesTheRecordAlone)
{
    auto pop = Icall<bool (*)(mrt::Object*)>("VezozEngine.Event::PopEvent(VezozEngine.Event)");
    // An arbitrary key code that must survive the failed pop, proving that the record was not
    // overwritten.
    Record().keycode = 77;
    EXPECT_FALSE(pop(handle.Get()));
    EXPECT_EQ(Record().keycode, 77);
    InputEvent queued(0);
    queued.type = InputEvent::kKeyDown;
    queued.keycode = 97;
    GetInputEventQueue().QueueEvent(queued);
    EXPECT_TRUE(pop(handle.Get()));
    EXPECT_EQ(Record().keycode, 97);
    EXPECT_EQ(GetInputEventQueue().GetEventCount(), 0);
    // Destroying a null record must be accepted.
    Icall<void (*)(void*)>("VezozEngine.Event::Internal_Destroy(System.IntPtr)")(nullptr);
}

TEST_F(EventRecord, InstanceCallsWithoutARecordRaiseForTheSelf)
{
    // This handle exists but holds no record. A null object and a null record must both raise for
    // the same parameter name.
    mrt::Ref<RecordHandle> empty = mrt::New<RecordHandle>();
    const char* calls[] = {"VezozEngine.Event::get_rawType()", "VezozEngine.Event::get_type()",
                           "VezozEngine.Event::get_modifiers()", "VezozEngine.Event::get_clickCount()",
                           "VezozEngine.Event::get_keyCode()"};
    for (const char* name : calls)
    {
        auto call = Icall<int32_t (*)(mrt::Object*)>(name);
        EXPECT_EQ(ParamNameThrown([&] { call(nullptr); }), "_vezoz_self") << name;
        EXPECT_EQ(ParamNameThrown([&] { call(empty.Get()); }), "_vezoz_self") << name;
    }
    // Style and state calls also look only at the address in the first field, so the same handle
    // class serves for them.
    auto styleWrap = Icall<bool (*)(mrt::Object*)>("VezozEngine.GUIStyle::get_wordWrap()");
    EXPECT_EQ(ParamNameThrown([&] { styleWrap(empty.Get()); }), "_vezoz_self");
    auto stateColor = Icall<void (*)(mrt::Object*, void*)>("VezozEngine.GUIStyleState::set_textColor_Injected(VezozEngine.Color&)");
    float color[4] = {};
    EXPECT_EQ(ParamNameThrown([&] { stateColor(empty.Get(), color); }), "_vezoz_self");
}

TEST_F(EventRecord, SetNativeEventMakesTheRecordCurrentWithoutOwningIt)
{
    Icall<void (*)(void*)>("VezozEngine.Event::Internal_SetNativeEvent(System.IntPtr)")(handle->m_Ptr);
    // The record was created for display 3. Comparing addresses shows that the state uses the
    // record itself and not a copy.
    EXPECT_EQ(&GetGUIState(3).GetEvent(), &Record());
    // Back to an owned record, so the state never frees ours.
    GetGUIState(3).SetEvent(new (AllocateWithLabel(sizeof(InputEvent), kMemEditorGui, alignof(InputEvent))) InputEvent(3), true);
}

TEST(GUIEngineCalls, WindowQueriesFindNothingAndTheFlashSpeedIsFixed)
{
    RegisterIMGUIBindings();
    // The values start non-zero, so a sum of zero proves that the call wrote an empty rectangle.
    float rect[4] = {1, 2, 3, 4};
    Icall<void (*)(int32_t, void*)>("VezozEngine.GUILayoutUtility::Internal_GetWindowRect_Injected(System.Int32,VezozEngine.Rect&)")(
        0, rect);
    EXPECT_EQ(rect[0] + rect[1] + rect[2] + rect[3], 0.0f);
    float moved[4] = {5, 6, 7, 8};
    Icall<void (*)(int32_t, void*)>("VezozEngine.GUILayoutUtility::Internal_MoveWindow_Injected(System.Int32,VezozEngine.Rect&)")(
        0, moved);
    // Moving a window that does not exist leaves the caller's rectangle as it was.
    EXPECT_EQ(moved[3], 8.0f);
    EXPECT_EQ(Icall<float (*)()>("VezozEngine.GUISettings::Internal_GetCursorFlashSpeed()")(), 2.0f);
}

TEST(GUIEngineCalls, WithoutABuiltinSkinTheDefaultSkinIsNull)
{
    RegisterIMGUIBindings();
    IMGUITest::LogRecorder log;
    auto skin = Icall<mrt::Ref<mrt::Object> (*)(int32_t)>("VezozEngine.GUIUtility::Internal_GetDefaultSkin(System.Int32)");
    EXPECT_EQ(skin(0), nullptr);
    EXPECT_EQ(log.Count("Failed to find default skin in editor resources!"), 1);
}

TEST(GUIEngineCalls, KeyboardAndMouseControl)
{
    RegisterIMGUIBindings();
    auto setKeyboard = Icall<void (*)(int32_t)>("VezozEngine.GUIUtility::Internal_SetKeyboardControl(System.Int32)");
    auto getKeyboard = Icall<int32_t (*)()>("VezozEngine.GUIUtility::Internal_GetKeyboardControl()");
    setKeyboard(-1);
    // A negative id is not kept; it reads back as 0, meaning no focus.
    EXPECT_EQ(getKeyboard(), 0);
    setKeyboard(6);
    EXPECT_EQ(getKeyboard(), 6);
    // The control state outlives the test, so the focus is cleared again.
    setKeyboard(0);
    GetGUIControlState().hotControl = 0;
    // With the hot control at 0, asking about id 0 answers true.
    EXPECT_TRUE(Icall<bool (*)(int32_t)>("VezozEngine.GUI::HasMouseControl(System.Int32)")(0));
}

TEST(GUIEngineCalls, TheCopyBufferKeepsTextWithoutAWindow)
{
    RegisterIMGUIBindings();
    Icall<void (*)(mrt::String*)>("VezozEngine.GUIUtility::set_systemCopyBuffer(System.String)")(
        mrt::String::New(u"clip \u00e9").Get());
    // The accented letter is one UTF-16 unit but two bytes in UTF-8, so the check also covers text
    // beyond ASCII.
    EXPECT_EQ(Icall<mrt::Ref<mrt::String> (*)()>("VezozEngine.GUIUtility::get_systemCopyBuffer()")()->ToUtf8(), "clip \xc3\xa9");
}
}
