#pragma once

// The device side of VezozEngine.SystemInfo: the system, processor, memory
// and device texts the shell gives (asked once, kept for the process), and
// the fixed answers of this platform, handed to the engine in the platform's
// table (Runtime/Export/Misc/SystemInfoBindings.cpp makes script texts of
// them). The graphics side is in Runtime/GfxDevice/ScriptingGraphicsCaps.

#define MRT_ICALL_LIST "managed/engine/InternalCalls/SystemInfo.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"

#include <cstdint>

namespace systeminfo
{
    // "<system name> <system version>".
    const char* GetOperatingSystem();
    int32_t GetOperatingSystemFamily();
    const char* GetProcessorType();
    // The architecture's name, "UNKNOWN" when the system describes none.
    const char* ProcessorTypeOf(const char* architecture);
    int32_t GetProcessorCount();
    int32_t GetPhysicalMemoryMB();
    const char* GetDeviceUniqueIdentifier();
    const char* GetDeviceName();
    const char* GetDeviceModel();
    bool SupportsAccelerometer();
    bool SupportsLocationService();
    bool SupportsVibration();
    // Whether a device of this model vibrates: only phones do.
    bool SupportsVibrationForModel(const char* model);
    int32_t GetDeviceType();
    bool IsGyroAvailable();
}
