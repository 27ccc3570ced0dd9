#pragma once

// What the shell read of the motion sensors, the hardware keys and the game
// controllers, routed to the legacy input or the acceleration samples, and
// the shell's questions about them answered. Main thread only.

#include <cstdint>
#include <vector>

#include "Runtime/Utilities/CoreString.h"

void IosPlayerSetGyroRotationRate(float x, float y, float z);
void IosPlayerSetGyroRotationRateUnbiased(float x, float y, float z);
void IosPlayerSetGravity(float x, float y, float z);
void IosPlayerSetUserAcceleration(float x, float y, float z);
void IosPlayerSetAttitude(float x, float y, float z, float w);
// Grows with every setter above but the acceleration's.
uint64_t IosPlayerGyroWrites();
void IosPlayerSetAcceleration(float x, float y, float z, double timestamp);

bool IosPlayerIsGyroAvailable();
// The player settings' "accelerometerFrequency" (0 before they load).
int32_t IosPlayerAccelerometerFrequency();

// Keys go to the event backend when it exists, and to the legacy input
// unless "disableOldInputManagerSupport" is set.
void IosPlayerSetKeyState(int32_t key, bool pressed);
// Key commands (an appshell::KeyStroke) reach only the event backend: their
// input is typed as text.
void IosPlayerHandleKeyCommand(const void* command);
// 0 for an empty name or one the key-name table lacks.
int32_t IosPlayerGetKeyCode(const char* name);
// Controller buttons reach only the legacy input (the controllers are
// devices of their own in the event backend).
void IosPlayerSetJoystickButton(int32_t key, bool pressed);
void IosPlayerSetJoystickAxis(int32_t joystick, int32_t axis, float value);
// The shell's controller descriptions, in its order.
void IosPlayerGetJoystickNames(std::vector<core::string>& names);
