#pragma once

// The platform's advertising identifier and tracking flag. This platform has
// neither: no identifier text and tracking off.

#include "Runtime/Utilities/CoreString.h"

core::string GetPlatformAdsIdentifier();
bool IsPlatformAdsTrackingEnabled();
