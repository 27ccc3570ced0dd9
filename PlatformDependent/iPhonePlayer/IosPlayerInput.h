#pragma once

// Input start, the per-frame input step before the player loop, input
// shutdown, the legacy key, joystick and gyroscope setters, and the mouse
// emulated from the published touches. Main thread only.

#include <cstdint>

// IosPlayerInitInput is declared with the start-up stages (IosPlayer.h).
void IosPlayerUpdateInput();
void IosPlayerShutdownInput();
void IosPlayerInputSetKey(int32_t key, bool down);
void IosPlayerInputSetJoystickPosition(int32_t row, int32_t axis, float value);

void IosPlayerStoreGyroRotationRate(float x, float y, float z);
void IosPlayerStoreGyroRotationRateUnbiased(float x, float y, float z);
void IosPlayerStoreGravity(float x, float y, float z);
void IosPlayerStoreUserAcceleration(float x, float y, float z);
void IosPlayerStoreAttitude(float x, float y, float z, float w);

// The shell's latest gyroscope values; nothing in the engine reads them.
struct IosGyroSample
{
    float rotationRate[3] = {0, 0, 0};
    float gravity[3] = {0, 0, 0};
    float rotationRateUnbiased[3] = {0, 0, 0};
    float userAcceleration[3] = {0, 0, 0};
    float attitude[4] = {0, 0, 0, 1};
};
const IosGyroSample& IosPlayerGetGyroSample();
// Counts the stores above: unchanged, the sample holds what was last stored.
uint64_t IosPlayerGyroSampleWrites();

// Buttons, mouse position and GUI mouse events from the published touches,
// once per frame (display 0 from the input step).
void SimulateMouseWithTouches(int32_t display);
// The emulation's memory of the previous frame, as at start.
void ResetMouseEmulation();
