// The device side of VezozEngine.SystemInfo: the platform's answers as
// script texts. The graphics side is in Runtime/GfxDevice/ScriptingGraphicsCaps.

#include "Runtime/GfxDevice/ScriptingGraphicsCaps.h"

#include "Runtime/Misc/PlatformServices.h"
#include "Runtime/Scripting/ScriptingUtility.h"

mrt::Ref<mrt::String> SystemInfoBindings::GetOperatingSystem() { return ScriptingStringNew(GetPlatformServices().operatingSystem()); }
int32_t SystemInfoBindings::GetOperatingSystemFamily() { return GetPlatformServices().operatingSystemFamily(); }
mrt::Ref<mrt::String> SystemInfoBindings::GetProcessorType() { return ScriptingStringNew(GetPlatformServices().processorType()); }
int32_t SystemInfoBindings::GetProcessorCount() { return GetPlatformServices().deviceProcessorCount(); }
int32_t SystemInfoBindings::GetPhysicalMemoryMB() { return GetPlatformServices().devicePhysicalMemoryMB(); }
mrt::Ref<mrt::String> SystemInfoBindings::GetDeviceUniqueIdentifier() { return ScriptingStringNew(GetPlatformServices().deviceUniqueIdentifier()); }
mrt::Ref<mrt::String> SystemInfoBindings::GetDeviceName() { return ScriptingStringNew(GetPlatformServices().deviceName()); }
mrt::Ref<mrt::String> SystemInfoBindings::GetDeviceModel() { return ScriptingStringNew(GetPlatformServices().deviceModel()); }
bool SystemInfoBindings::SupportsAccelerometer() { return GetPlatformServices().supportsAccelerometer(); }
bool SystemInfoBindings::IsGyroAvailable() { return GetPlatformServices().gyroAvailable(); }
bool SystemInfoBindings::SupportsLocationService() { return GetPlatformServices().supportsLocationService(); }
bool SystemInfoBindings::SupportsVibration() { return GetPlatformServices().supportsVibration(); }
int32_t SystemInfoBindings::GetDeviceType() { return GetPlatformServices().deviceType(); }
