#pragma once

// The native side of VezozEngine.Time, VezozEngine.Input and the input-related
// calls of VezozEngine.GUIUtility and VezozEngine.Application. Value types
// travel by address in their managed layout (Vector2, Vector3 share the
// engine's float layouts). Doubles of the clocks are narrowed to float.

#include <cstdint>

#include "Runtime/Scripting/ScriptingTypes.h"

namespace TimeBindings
{
    float get_time();
    float get_deltaTime();
    float get_unscaledTime();
    float get_unscaledDeltaTime();
    float get_maximumDeltaTime();
    float get_timeScale();
    void set_timeScale(float value);
    // The low 32 bits of the frame count, as a signed number.
    int32_t get_frameCount();
    float get_realtimeSinceStartup();
}

namespace InputBindings
{
    // Key 1..669; 0 is false; anything else raises "Invalid KeyCode enum.".
    bool GetKeyInt(int32_t key);
    bool GetKeyDownInt(int32_t key);
    bool GetKeyUpInt(int32_t key);
    // Button 0..6; anything else raises "Invalid mouse button index.".
    bool GetMouseButton(int32_t button);
    bool GetMouseButtonDown(int32_t button);
    bool GetMouseButtonUp(int32_t button);
    float GetAxisRaw(mrt::String* axisName);
    bool GetButtonDown(mrt::String* buttonName);
    bool GetButtonUp(mrt::String* buttonName);
    void get_mousePosition_Injected(void* ret);
    void get_mouseScrollDelta_Injected(void* ret);
    int32_t get_imeCompositionMode();
    void set_imeCompositionMode(int32_t value);
    ScriptingStringPtr get_compositionString();
    void get_compositionCursorPos_Injected(void* ret);
    void set_compositionCursorPos_Injected(void* value);
    bool get_mousePresent();
    bool get_touchSupported();
    // No touch table yet: no touches, and every index is out of bounds.
    int32_t get_touchCount();
    void GetTouch_Injected(int32_t index, void* ret);
}

namespace GUIUtilityBindings
{
    void set_textFieldInput(bool value);
}

namespace ApplicationInputBindings
{
    void Quit(int32_t exitCode);
    int32_t get_internetReachability();
    int32_t get_systemLanguage();
}

void RegisterTimeBindings();
void RegisterInputBindings();
