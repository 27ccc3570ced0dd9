/*
 * Turns script calls into calls on the time and input managers and keeps no state of its own. The
 * manager is looked up again on every call; a missing one yields zero, false or an empty string,
 * and setters then do nothing. Key codes and mouse button numbers are checked before that lookup,
 * so a bad argument raises with or without a manager. The two register functions at the end tie
 * the functions to the names scripts call, so they have to run before scripts use those classes.
 */
#include "Runtime/Input/InputBindings.h"

#include <cstring>

#include "PlatformDependent/iPhonePlayer/SystemQueries.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingUtility.h"

namespace
{
    // Before the managers exist (or after they are gone) scripts read zeros.
    const TimeManager* Time() { return GetTimeManagerPtr(); }

    InputManager* Input() { return GetInputManagerPtr(); }

    // Accepts 0 to kKeyCodeCount - 1. Code 0 passes although it means no key; the manager's bit
    // test then answers false for it.
    int32_t CheckedKey(int32_t key)
    {
        if (key < 0 || key >= kKeyCodeCount)
            RaiseArgumentException("Invalid KeyCode enum.");
        return key;
    }

    // Mouse buttons live in the same bit sets as keys: button 2 becomes kMouseButton0KeyCode + 2,
    // and from there on it is an ordinary key query.
    int32_t MouseButtonKey(int32_t button)
    {
        if (button < 0 || button >= InputManager::kMouseButtonCount)
            RaiseArgumentException("Invalid mouse button index.");
        return kMouseButton0KeyCode + button;
    }
}

namespace TimeBindings
{
    // A float keeps about seven significant digits, so after 100000 seconds neighbouring readings
    // are about 0.008 apart. Short intervals are better taken from the delta times.
    float get_time() { return Time() ? (float)Time()->GetCurTime() : 0.0f; }
    float get_deltaTime() { return Time() ? Time()->GetDeltaTime() : 0.0f; }
    float get_unscaledTime() { return Time() ? (float)Time()->GetUnscaledTime() : 0.0f; }
    float get_unscaledDeltaTime() { return Time() ? Time()->GetUnscaledDeltaTime() : 0.0f; }
    float get_maximumDeltaTime() { return Time() ? Time()->GetMaximumTimestep() : 0.0f; }
    float get_timeScale() { return Time() ? Time()->GetTimeScale() : 0.0f; }

    void set_timeScale(float value)
    {
        if (TimeManager* time = GetTimeManagerPtr())
            time->SetTimeScale(value);
    }

    // The casts keep the low 32 bits: frame 2147483648 reads as -2147483648, and frame 4294967301
    // reads as 5.
    int32_t get_frameCount() { return Time() ? (int32_t)(uint32_t)(uint64_t)Time()->GetFrameCount() : 0; }
    float get_realtimeSinceStartup() { return Time() ? (float)Time()->GetRealtimeSinceStartup() : 0.0f; }
}

namespace InputBindings
{
    // Also true in a frame where the key was pressed and released again, because the manager looks
    // at both the held and the went-down set.
    bool GetKeyInt(int32_t key)
    {
        CheckedKey(key);
        return Input() && Input()->IsKeyHeldOrDown(key);
    }

    // The went-down bit stays until the end-of-frame system clears it, so repeated calls within
    // one frame agree.
    bool GetKeyDownInt(int32_t key)
    {
        CheckedKey(key);
        return Input() && Input()->GetKeyDown(key);
    }

    bool GetKeyUpInt(int32_t key)
    {
        CheckedKey(key);
        return Input() && Input()->GetKeyUp(key);
    }

    bool GetMouseButton(int32_t button)
    {
        const int32_t key = MouseButtonKey(button);
        return Input() && Input()->IsKeyHeldOrDown(key);
    }

    bool GetMouseButtonDown(int32_t button)
    {
        const int32_t key = MouseButtonKey(button);
        return Input() && Input()->GetKeyDown(key);
    }

    bool GetMouseButtonUp(int32_t button)
    {
        const int32_t key = MouseButtonKey(button);
        return Input() && Input()->GetKeyUp(key);
    }

    float GetAxisRaw(mrt::String* axisName)
    {
        if (Input() == nullptr)
            return 0.0f;
        // The name is converted to UTF-8 only once a manager is known to exist. A name that
        // matches no axis reads as 0.
        return Input()->GetAxisRaw(ScriptingStringToUTF8(axisName));
    }

    // Only axes driven by keys or mouse buttons count as buttons; a joystick or mouse-motion axis
    // of this name never makes this true.
    bool GetButtonDown(mrt::String* buttonName)
    {
        return Input() && Input()->GetButtonDown(ScriptingStringToUTF8(buttonName));
    }

    bool GetButtonUp(mrt::String* buttonName)
    {
        return Input() && Input()->GetButtonUp(ScriptingStringToUTF8(buttonName));
    }

    void get_mousePosition_Injected(void* ret)
    {
        Vector3f position;
        if (Input() != nullptr)
            position = Vector3f(Input()->GetMousePosition().x, Input()->GetMousePosition().y, 0.0f);
        // The raw bytes of the vector go through an untyped pointer, so ret must have room for
        // three floats here, but for two in the scroll and cursor getters.
        std::memcpy(ret, &position, sizeof(position));
    }

    void get_mouseScrollDelta_Injected(void* ret)
    {
        const Vector2f delta = Input() ? Input()->GetMouseScrollDelta() : Vector2f();
        std::memcpy(ret, &delta, sizeof(delta));
    }

    int32_t get_imeCompositionMode() { return Input() ? Input()->GetIMECompositionMode() : 0; }

    void set_imeCompositionMode(int32_t value)
    {
        if (Input() != nullptr)
            Input()->SetIMECompositionMode(value);
    }

    ScriptingStringPtr get_compositionString()
    {
        return ScriptingStringNew(Input() ? Input()->GetCompositionString().c_str() : "");
    }

    void get_compositionCursorPos_Injected(void* ret)
    {
        const Vector2f position = Input() ? Input()->GetCompositionCursorPos() : Vector2f();
        std::memcpy(ret, &position, sizeof(position));
    }

    void set_compositionCursorPos_Injected(void* value)
    {
        // Copying into a local first avoids reading a Vector2f through an untyped pointer; memcpy
        // asks nothing of its alignment.
        Vector2f position;
        std::memcpy(&position, value, sizeof(position));
        if (Input() != nullptr)
            Input()->SetCompositionCursorPos(position);
    }

    bool get_mousePresent() { return false; }
    bool get_touchSupported() { return true; }
    int32_t get_touchCount() { return 0; }

    void GetTouch_Injected(int32_t index, void*)
    {
        // With a touch count of 0 this test holds for every index, 0 included, so the unnamed
        // result pointer is never written.
        if (index < 0 || index >= get_touchCount())
            RaiseArgumentException("Index out of bounds.");
    }
}

namespace GUIUtilityBindings
{
    void set_textFieldInput(bool value)
    {
        if (InputManager* input = GetInputManagerPtr())
            input->SetTextFieldInput(value);
    }
}

namespace ApplicationInputBindings
{
    void Quit(int32_t exitCode)
    {
        // This only records the request and its exit code in the manager; a later call replaces
        // the earlier code.
        if (InputManager* input = GetInputManagerPtr())
            input->SetShouldQuit(true, exitCode);
    }

    int32_t get_internetReachability() { return IosPlayerGetInternetReachability(); }
    int32_t get_systemLanguage() { return IosPlayerGetSystemLanguage(); }
}

void RegisterTimeBindings()
{
// One token serves as both text and address: TIME_BINDING(get_time) registers
// "VezozEngine.Time::get_time" with &TimeBindings::get_time. Renaming a function here therefore
// changes the name scripts must call.
#define TIME_BINDING(Name) RegisterIcall("VezozEngine.Time::" #Name, &TimeBindings::Name)
    TIME_BINDING(get_time);
    TIME_BINDING(get_deltaTime);
    TIME_BINDING(get_unscaledTime);
    TIME_BINDING(get_unscaledDeltaTime);
    TIME_BINDING(get_maximumDeltaTime);
    TIME_BINDING(get_timeScale);
    TIME_BINDING(set_timeScale);
    TIME_BINDING(get_frameCount);
    TIME_BINDING(get_realtimeSinceStartup);
#undef TIME_BINDING
}

void RegisterInputBindings()
{
// The same scheme as for Time; a suffix such as _Injected is part of the registered name.
#define INPUT_BINDING(Name) RegisterIcall("VezozEngine.Input::" #Name, &InputBindings::Name)
    INPUT_BINDING(GetKeyInt);
    INPUT_BINDING(GetKeyUpInt);
    INPUT_BINDING(GetKeyDownInt);
    INPUT_BINDING(GetAxisRaw);
    INPUT_BINDING(GetButtonDown);
    INPUT_BINDING(GetButtonUp);
    INPUT_BINDING(GetMouseButton);
    INPUT_BINDING(GetMouseButtonDown);
    INPUT_BINDING(GetMouseButtonUp);
    INPUT_BINDING(GetTouch_Injected);
    INPUT_BINDING(get_mousePosition_Injected);
    INPUT_BINDING(get_mouseScrollDelta_Injected);
    INPUT_BINDING(get_imeCompositionMode);
    INPUT_BINDING(set_imeCompositionMode);
    INPUT_BINDING(get_compositionString);
    INPUT_BINDING(get_compositionCursorPos_Injected);
    INPUT_BINDING(set_compositionCursorPos_Injected);
    INPUT_BINDING(get_mousePresent);
    INPUT_BINDING(get_touchCount);
    INPUT_BINDING(get_touchSupported);
#undef INPUT_BINDING
    // These belong to other script classes, so the macro's Input prefix does not fit and the names
    // are written in full.
    RegisterIcall("VezozEngine.GUIUtility::set_textFieldInput", &GUIUtilityBindings::set_textFieldInput);
    RegisterIcall("VezozEngine.Application::Quit", &ApplicationInputBindings::Quit);
    RegisterIcall("VezozEngine.Application::get_internetReachability",
                  &ApplicationInputBindings::get_internetReachability);
    RegisterIcall("VezozEngine.Application::get_systemLanguage", &ApplicationInputBindings::get_systemLanguage);
}
