#include "Runtime/GfxDevice/GfxDevice.h"

#include "Runtime/GfxDevice/null/NullGfxDevice.h"
#include "Runtime/Utilities/Argv.h"

namespace
{
    GfxDevice* s_Device = nullptr;
}

GfxDevice& GetGfxDevice()
{
    return *s_Device;
}

GfxDevice* GetGfxDevicePtr()
{
    return s_Device;
}

bool IsGfxDeviceCreated()
{
    return s_Device != nullptr;
}

GfxDevice* InitGfxDevice()
{
    if (s_Device != nullptr)
        return s_Device;
    if (!HasCommandLineArgument("nographics"))
        return nullptr;
    s_Device = CreateNullGfxDevice();
    return s_Device;
}

void DestroyGfxDevice()
{
    GfxDevice* device = s_Device;
    s_Device = nullptr;
    DestroyNullGfxDevice(device);
}

GfxDevice* SetGfxDevice(GfxDevice* device)
{
    GfxDevice* previous = s_Device;
    s_Device = device;
    return previous;
}

core::string CheckGpuSupported()
{
    return core::string();
}
