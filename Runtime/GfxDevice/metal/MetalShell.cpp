#include "Runtime/GfxDevice/metal/MetalShell.h"

#include "Classes/Vezoz/DisplayManager.h"
#include "Classes/Vezoz/MetalHelper.h"
#include "Classes/VezozAppController.h"
#include "Platform/AppShell/BundleInfo.h"
#include "Platform/Metal/MetalObjects.h"
#include "PlatformDependent/iPhonePlayer/PlatformEvents.h"
#include "PlatformDependent/iPhonePlayer/SystemInfo.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"

namespace
{
    void ShellInitMainDisplayRendering() { IosShellInitMainDisplayRendering(); }
    mtl::Device* ShellMetalDevice() { return static_cast<mtl::Device*>(IosShellMetalDevice()); }
    void ShellInstallClassShims() { IosShellPatchMetalHeapDescriptor(); }
    mtl::Bundle* ShellFrameworkBundle() { return &mtl::Bundle::MetalFramework(); }
    mtl::CommandQueue* ShellCommandQueue() { return static_cast<mtl::CommandQueue*>(IosShellMainCommandQueue()); }
    mtl::Texture* ShellNextDrawable(void* displaySurface)
    {
        return IosShellNextDrawable(static_cast<VezozDisplaySurfaceMTL*>(displaySurface));
    }
    // The player-build level, not the machine's: the shell's version-gated
    // branches all read it.
    int32_t ShellOSVersion() { return OSVersionNumberFromText(appshell::GetBundleInfo().platformLevel.c_str()); }
    int32_t ShellPhysicalMemoryMB() { return GetPhysicalMemoryMB(); }
    bool ShellScreenHasP3() { return false; }
    float ShellRefreshRate()
    {
        DisplayConnection* display = IosShellMainDisplay();
        appshell::Screen* screen = display != nullptr ? display->screen() : nullptr;
        return screen != nullptr ? (float)screen->GetMaximumFramesPerSecond() : 0.0f;
    }
    RenderSurfaceBase* ShellMainColor() { return IosShellMainColorBuffer(); }
    RenderSurfaceBase* ShellMainDepth() { return IosShellMainDepthBuffer(); }
    void ShellPresent() { IosShellPresent(); }
    void ShellEndFrame() { IosShellEndFrameRendering(); }
    void ShellStartFrame() { IosShellStartFrameRendering(); }

    MetalShellServices MakeShellTable()
    {
        MetalShellServices t;
        t.initMainDisplayRendering = &ShellInitMainDisplayRendering;
        t.metalDevice = &ShellMetalDevice;
        t.installMetalClassShims = &ShellInstallClassShims;
        t.metalFrameworkBundle = &ShellFrameworkBundle;
        t.mainSurfaceCommandQueue = &ShellCommandQueue;
        t.nextDrawable = &ShellNextDrawable;
        t.osVersion = &ShellOSVersion;
        t.physicalMemoryMB = &ShellPhysicalMemoryMB;
        t.screenHasP3Gamut = &ShellScreenHasP3;
        t.mainScreenRefreshRate = &ShellRefreshRate;
        t.mainColorSurface = &ShellMainColor;
        t.mainDepthSurface = &ShellMainDepth;
        t.present = &ShellPresent;
        t.endFrameRendering = &ShellEndFrame;
        t.startFrameRendering = &ShellStartFrame;
        return t;
    }

    MetalShellServices s_Services = MakeShellTable();

    template<class F>
    void Take(F& into, F given)
    {
        if (given != nullptr)
            into = given;
    }
}

mtl::CommandBuffer* VezozCurrentMTLCommandBuffer()
{
    GfxDeviceMetal* device = GetMetalDevice();
    return device != nullptr ? device->GetCommandState().commandBuffer : nullptr;
}

const MetalShellServices& GetMetalShellServices()
{
    return s_Services;
}

void SetMetalShellServices(const MetalShellServices* services)
{
    s_Services = MakeShellTable();
    if (services == nullptr)
        return;
    Take(s_Services.initMainDisplayRendering, services->initMainDisplayRendering);
    Take(s_Services.metalDevice, services->metalDevice);
    Take(s_Services.installMetalClassShims, services->installMetalClassShims);
    Take(s_Services.metalFrameworkBundle, services->metalFrameworkBundle);
    Take(s_Services.mainSurfaceCommandQueue, services->mainSurfaceCommandQueue);
    Take(s_Services.nextDrawable, services->nextDrawable);
    Take(s_Services.osVersion, services->osVersion);
    Take(s_Services.physicalMemoryMB, services->physicalMemoryMB);
    Take(s_Services.screenHasP3Gamut, services->screenHasP3Gamut);
    Take(s_Services.mainScreenRefreshRate, services->mainScreenRefreshRate);
    Take(s_Services.mainColorSurface, services->mainColorSurface);
    Take(s_Services.mainDepthSurface, services->mainDepthSurface);
    Take(s_Services.present, services->present);
    Take(s_Services.endFrameRendering, services->endFrameRendering);
    Take(s_Services.startFrameRendering, services->startFrameRendering);
}
