/*
 * Holds the shell's own choices in globals that start out null, the Metal device's make and
 * release functions and an override for the main GL context, and answers calls from them. It also
 * turns a display surface's sizes into the engine's description and passes autorotation questions
 * on to the screen bridge.
 */
#include "Classes/ShellEngineCalls.h"

#include "Classes/Vezoz/DisplayManager.h"
#include "Classes/VezozAppController.h"
#include "Platform/Metal/MetalObjects.h"
#include "PlatformDependent/iPhonePlayer/ScreenBridge.h"

namespace
{
    void* (*s_CreateMetalDevice)() = nullptr;
    void (*s_ReleaseMetalDevice)(void*) = nullptr;
    appshell::GLContext* s_MainGLContext = nullptr;
}

void IosShellSetMetalDeviceFactory(void* (*create)(), void (*release)(void*))
{
    // The two are replaced as a pair. A device is given back through whichever release function is
    // set at that moment, so change the pair while no device is held.
    s_CreateMetalDevice = create;
    s_ReleaseMetalDevice = release;
}

void* IosShellCreateMetalDevice()
{
    return s_CreateMetalDevice != nullptr ? s_CreateMetalDevice() : nullptr;
}

void IosShellReleaseMetalDevice(void* device)
{
    if (device != nullptr && s_ReleaseMetalDevice != nullptr)
        s_ReleaseMetalDevice(device);
}

void* IosShellCreateStandInMetalDevice()
{
    return mtl::Device::Create(mtl::DeviceConfig());
}

void IosShellReleaseStandInMetalDevice(void* device)
{
    static_cast<mtl::Device*>(device)->release();
}

void IosShellSetMainGLContext(appshell::GLContext* context)
{
    s_MainGLContext = context;
}

appshell::GLContext* IosPlayerGetMainGLContext()
{
    return s_MainGLContext != nullptr ? s_MainGLContext : IosShellSelectedGLContext();
}

DisplaySurfaceDesc TargetSurfaceDesc(const VezozDisplaySurfaceBase& s)
{
    DisplaySurfaceDesc d;
    d.width = (int32_t)s.targetWidth;
    d.height = (int32_t)s.targetHeight;
    d.samples = s.msaaSamples;
    return d;
}

DisplaySurfaceDesc SystemSurfaceDesc(const VezozDisplaySurfaceBase& s)
{
    // Only the sizes are filled in; the sample count keeps the struct's default.
    DisplaySurfaceDesc d;
    d.width = (int32_t)s.systemWidth;
    d.height = (int32_t)s.systemHeight;
    return d;
}

bool IosPlayerIsAutorotating()
{
    return IosPlayerIsAutorotationRequested();
}

bool IosPlayerAutorotationChanged()
{
    return IosPlayerHaveEnabledOrientationsChanged();
}
