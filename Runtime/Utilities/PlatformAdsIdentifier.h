#pragma once

// The platform's advertising identifier and tracking flag, answered by the
// player's platform layer (PlatformDependent/iPhonePlayer/AdsIdentifier.cpp).
// This platform has neither: no identifier text and tracking off.

#include "Runtime/Utilities/CoreString.h"

core::string GetPlatformAdsIdentifier();
bool IsPlatformAdsTrackingEnabled();
