#include "PlatformDependent/iPhonePlayer/SystemInfoBindings.h"

#include <cstring>
#include <string>

#include "Platform/AppShell/DeviceServices.h"
#include "PlatformDependent/iPhonePlayer/ShellServices.h"
#include "Runtime/Scripting/ScriptingUtility.h"

namespace systeminfo
{
    const char* GetOperatingSystem()
    {
        static const std::string s_Text = [] {
            const char* name = IosShellSystemName();
            const char* version = IosShellSystemVersion();
            return std::string(name ? name : "") + " " + (version ? version : "");
        }();
        return s_Text.c_str();
    }

    int32_t GetOperatingSystemFamily() { return 0; }

    const char* ProcessorTypeOf(const char* architecture)
    {
        return architecture != nullptr && architecture[0] != '\0' ? architecture : "UNKNOWN";
    }

    const char* GetProcessorType()
    {
        static const std::string s_Architecture = appshell::GetMachineName();
        return ProcessorTypeOf(s_Architecture.c_str());
    }

    int32_t GetProcessorCount() { return IosShellProcessorCount(); }
    int32_t GetPhysicalMemoryMB() { return IosShellPhysicalMemoryMB(); }
    const char* GetDeviceUniqueIdentifier() { return IosShellVendorIdentifier(); }
    const char* GetDeviceName() { return IosShellDeviceName(); }
    const char* GetDeviceModel() { return IosShellDeviceModel(); }
    bool SupportsAccelerometer() { return true; }
    bool SupportsLocationService() { return true; }

    bool SupportsVibrationForModel(const char* model)
    {
        return model != nullptr && std::strncmp(model, "iPhone", 6) == 0;
    }

    bool SupportsVibration()
    {
        static const bool s_Vibrates = SupportsVibrationForModel(GetDeviceModel());
        return s_Vibrates;
    }

    int32_t GetDeviceType() { return 1; }

    // There is no motion sensor on this platform.
    bool IsGyroAvailable() { return false; }
}
