#pragma once

// Key codes of the legacy input: every key, mouse button and joystick button
// is a code in 0..669 (0 is no key), with a fixed name per code. Axis
// settings store keys by name; the map from names back to codes is built
// once by the input manager's class initialiser.

#include <cstdint>

#include "Runtime/Utilities/CoreString.h"

enum : int32_t
{
    kKeyCodeCount = 670,
    kMouseButton0KeyCode = 323,
    kJoystickButton0KeyCode = 330,
    kJoystickButtonsPerJoystick = 20,
};

// The code's name; empty for unnamed codes and codes outside 0..669.
core::string KeyCodeToName(int32_t code);
// The name's code; 0 for the empty name and for names that are not keys.
int32_t GetKeyCodeForName(const core::string& name);
int32_t GetKeyCodeForName(const char* name);
// Builds the name map (a second call does nothing) / frees it. Lookups
// before the build find nothing but the empty name.
void BuildKeyNameMap();
void CleanupKeyNameMap();
// "joystick button 0" plus row x 20 plus button; 0 when the row is outside
// 0..16 or the button outside 0..19.
int32_t GetJoystickButtonKeyCode(int32_t joystickRow, int32_t button);
