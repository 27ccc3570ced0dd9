#pragma once

// Modules that keep GPU resources of their own register here: one list runs
// after the device's resources were recreated (a reset), the other before
// they are released.

#include "Runtime/Utilities/CallbackArray.h"

typedef CallbackArray<> GfxDeviceResourceCallbacks;

GfxDeviceResourceCallbacks& GetGfxDeviceResourcesRecreatedCallbacks();
GfxDeviceResourceCallbacks& GetGfxDeviceResourcesReleasingCallbacks();
