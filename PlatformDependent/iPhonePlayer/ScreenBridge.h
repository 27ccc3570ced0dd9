#pragma once

// The shell's side of the screen record: each function reads or writes one
// thing of the record or of the player settings, and keeps no state.

#include <cstdint>

int IosPlayerSetScreenSize(uint32_t width, uint32_t height, int orientation);
void IosPlayerSetSafeArea(float x, float y, float width, float height);
void IosPlayerGetRequestedRenderingSize(int* width, int* height);
void IosPlayerGetSystemSize(int* width, int* height);
int IosPlayerGetRequestedOrientation();
bool IosPlayerIsOrientationEnabled(int orientation);
bool IosPlayerOrientationRequestPending();
bool IosPlayerIsAutorotationRequested();
bool IosPlayerHaveEnabledOrientationsChanged();
void IosPlayerClearOrientationRequest();
// The scale of a screen's rendering surface (its native scale given) that
// meets the target density, or -1 for no scaling.
float IosPlayerGetTargetScale(float nativeScale);
bool IosPlayerUseOSAutorotation();
bool IosPlayerDeferSystemGesturesTop();
bool IosPlayerDeferSystemGesturesLeft();
bool IosPlayerDeferSystemGesturesBottom();
bool IosPlayerDeferSystemGesturesRight();
bool IosPlayerHideHomeButton();
