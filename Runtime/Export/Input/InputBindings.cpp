/*
 * Answers script calls for the clocks, keys, mouse, text composition, touches and quitting by
 * asking the time manager, the input manager or the platform services. Manager pointers are
 * fetched again on every call, so a call made while a manager is absent gets a zero, false or
 * empty answer, and a setter does nothing. Key, mouse button and touch indices are checked before
 * the lookup, so a bad one raises even when there is no input manager.
 */
#include "Runtime/Export/Input/InputBindings.h"

#include <cstring>

#include "Runtime/Misc/PlatformServices.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingUtility.h"

namespace
{
    // Before the managers exist (or after they are gone) scripts read zeros.
    const TimeManager* Time() { return GetTimeManagerPtr(); }

    InputManager* Input() { return GetInputManagerPtr(); }

    // Accepts 0 up to kKeyCodeCount - 1. The callers ignore the returned key and rely on the raise
    // leaving the call, since the lookup that follows uses their own unchanged argument.
    int32_t CheckedKey(int32_t key)
    {
        if (key < 0 || key >= kKeyCodeCount)
            RaiseArgumentException("Invalid KeyCode enum.");
        return key;
    }

    // Mouse buttons share the key code space, one code after another from kMouseButton0KeyCode:
    // button 2 becomes kMouseButton0KeyCode + 2. The range check must come first, or a larger
    // button would be looked up as some unrelated key.
    int32_t MouseButtonKey(int32_t button)
    {
        if (button < 0 || button >= InputManager::kMouseButtonCount)
            RaiseArgumentException("Invalid mouse button index.");
        return kMouseButton0KeyCode + button;
    }
}

// Narrowing to float costs precision as the clock grows: from 131072 seconds on, neighbouring
// float values lie 1/64 second apart, so scripts should not subtract two late readings to time
// something short.
float TimeBindings::get_time() { return Time() ? (float)Time()->GetCurTime() : 0.0f; }
float TimeBindings::get_deltaTime() { return Time() ? Time()->GetDeltaTime() : 0.0f; }
float TimeBindings::get_unscaledTime() { return Time() ? (float)Time()->GetUnscaledTime() : 0.0f; }
float TimeBindings::get_unscaledDeltaTime() { return Time() ? Time()->GetUnscaledDeltaTime() : 0.0f; }
float TimeBindings::get_maximumDeltaTime() { return Time() ? Time()->GetMaximumTimestep() : 0.0f; }
float TimeBindings::get_timeScale() { return Time() ? Time()->GetTimeScale() : 0.0f; }

void TimeBindings::set_timeScale(float value)
{
    if (TimeManager* time = GetTimeManagerPtr())
        time->SetTimeScale(value);
}

// Only the low 32 bits of the count reach the script. Frame 2147483648 reads as -2147483648, and
// frame 4294967296 reads as 0 again.
int32_t TimeBindings::get_frameCount() { return Time() ? (int32_t)(uint32_t)(uint64_t)Time()->GetFrameCount() : 0; }
float TimeBindings::get_realtimeSinceStartup() { return Time() ? (float)Time()->GetRealtimeSinceStartup() : 0.0f; }

bool InputBindings::GetKeyInt(int32_t key)
{
    CheckedKey(key);
    // The null test must stay on the left: && stops there when no manager exists.
    return Input() && Input()->IsKeyHeldOrDown(key);
}

bool InputBindings::GetKeyDownInt(int32_t key)
{
    CheckedKey(key);
    return Input() && Input()->GetKeyDown(key);
}

bool InputBindings::GetKeyUpInt(int32_t key)
{
    CheckedKey(key);
    return Input() && Input()->GetKeyUp(key);
}

bool InputBindings::GetMouseButton(int32_t button)
{
    const int32_t key = MouseButtonKey(button);
    return Input() && Input()->IsKeyHeldOrDown(key);
}

bool InputBindings::GetMouseButtonDown(int32_t button)
{
    const int32_t key = MouseButtonKey(button);
    return Input() && Input()->GetKeyDown(key);
}

bool InputBindings::GetMouseButtonUp(int32_t button)
{
    const int32_t key = MouseButtonKey(button);
    return Input() && Input()->GetKeyUp(key);
}

// The event system asks these by name every frame: the name is only read
// when the answer could be other than 0 or false.
float InputBindings::GetAxisRaw(mrt::String* axisName)
{
    // The null test has to precede AxesAtZero, and both precede the string conversion, which is
    // the costly step.
    if (Input() == nullptr || Input()->AxesAtZero())
        return 0.0f;
    return Input()->GetAxisRaw(ScriptingStringToUTF8(axisName));
}

bool InputBindings::GetButtonDown(mrt::String* buttonName)
{
    // Evaluated left to right: manager, then the frame-wide key test, then the conversion of the
    // name. Moving the name lookup forward would convert a string on every idle frame.
    return Input() && Input()->AnyKeyDownThisFrame() && Input()->GetButtonDown(ScriptingStringToUTF8(buttonName));
}

bool InputBindings::GetButtonUp(mrt::String* buttonName)
{
    // Gated by key releases, not presses, because a button can go up in a frame in which nothing
    // went down.
    return Input() && Input()->AnyKeyUpThisFrame() && Input()->GetButtonUp(ScriptingStringToUTF8(buttonName));
}

void InputBindings::get_mousePosition_Injected(void* ret)
{
    Vector3f position;
    // The mouse has two coordinates but the script type has three, so z is filled with 0. Without
    // a manager the default vector is still copied out, so ret is written either way.
    if (Input() != nullptr)
        position = Vector3f(Input()->GetMousePosition().x, Input()->GetMousePosition().y, 0.0f);
    std::memcpy(ret, &position, sizeof(position));
}

void InputBindings::get_mouseScrollDelta_Injected(void* ret)
{
    const Vector2f delta = Input() ? Input()->GetMouseScrollDelta() : Vector2f();
    std::memcpy(ret, &delta, sizeof(delta));
}

int32_t InputBindings::get_imeCompositionMode() { return Input() ? Input()->GetIMECompositionMode() : 0; }

void InputBindings::set_imeCompositionMode(int32_t value)
{
    if (Input() != nullptr)
        Input()->SetIMECompositionMode(value);
}

mrt::Ref<mrt::String> InputBindings::get_compositionString()
{
    // The character pointer is used inside the same full expression, so it stays valid even if the
    // string it comes from is a temporary.
    return ScriptingStringNew(Input() ? Input()->GetCompositionString().c_str() : "");
}

void InputBindings::get_compositionCursorPos_Injected(void* ret)
{
    const Vector2f position = Input() ? Input()->GetCompositionCursorPos() : Vector2f();
    std::memcpy(ret, &position, sizeof(position));
}

void InputBindings::set_compositionCursorPos_Injected(void* value)
{
    Vector2f position;
    // The value is read before the manager is tested, so the address must be valid even when the
    // position is then dropped.
    std::memcpy(&position, value, sizeof(position));
    if (Input() != nullptr)
        Input()->SetCompositionCursorPos(position);
}

bool InputBindings::get_mousePresent() { return GetPlatformServices().mousePresent(); }
bool InputBindings::get_touchSupported() { return true; }
int32_t InputBindings::get_touchCount() { return GetPlatformServices().touchCount(); }

void InputBindings::GetTouch_Injected(int32_t index, void* ret)
{
    // With two touches, indices 0 and 1 pass and 2 raises. The count is asked for anew on each
    // call, so it can differ from the one the script read earlier.
    if (index < 0 || index >= get_touchCount())
        RaiseArgumentException("Index out of bounds.");
    IosScriptTouch touch;
    // A second failure is possible after a good index, when the services cannot deliver that
    // touch; ret is left untouched then.
    if (ret == nullptr || !GetPlatformServices().getTouch(index, touch))
        RaiseArgumentException("Internal error.");
    // The struct is copied whole, so the layout of IosScriptTouch must match the managed touch
    // type field by field.
    std::memcpy(ret, &touch, sizeof(touch));
}

void GUIUtilityBindings::set_textFieldInput(bool value)
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetTextFieldInput(value);
}

void ApplicationBindings::Quit(int32_t exitCode)
{
    // This hands the request and exit code to the input manager and returns to the script; without
    // a manager the request is dropped.
    if (InputManager* input = GetInputManagerPtr())
        input->SetShouldQuit(true, exitCode);
}

int32_t ApplicationBindings::get_internetReachability() { return GetPlatformServices().internetReachability(); }
int32_t ApplicationBindings::get_systemLanguage() { return GetPlatformServices().systemLanguage(); }
