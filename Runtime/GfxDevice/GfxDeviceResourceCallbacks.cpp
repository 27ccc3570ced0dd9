#include "Runtime/GfxDevice/GfxDeviceResourceCallbacks.h"

namespace
{
GfxDeviceResourceCallbacks s_Recreated;
GfxDeviceResourceCallbacks s_Releasing;
}

GfxDeviceResourceCallbacks& GetGfxDeviceResourcesRecreatedCallbacks() { return s_Recreated; }
GfxDeviceResourceCallbacks& GetGfxDeviceResourcesReleasingCallbacks() { return s_Releasing; }
