/*
 * Fills the table of function pointers through which the engine's Metal device reaches the shell,
 * so that the device needs no direct link to the display and surface code. The entries are thin
 * forwards that keep no state of their own: they look up the main display, its queue and its
 * buffers at the time of the call. Their answers can therefore change after the table is filled.
 */
#include "Runtime/GfxDevice/metal/MetalShell.h"

#include "Classes/Vezoz/DisplayManager.h"
#include "Classes/Vezoz/MetalHelper.h"
#include "Classes/VezozAppController.h"
#include "Platform/AppShell/BundleInfo.h"
#include "Platform/Metal/MetalObjects.h"
#include "PlatformDependent/iPhonePlayer/IosPlatformServices.h"
#include "Runtime/Utilities/PlatformSystemInfo.h"

// The Metal device's questions answered by the shell and its Metal surface.
namespace
{
    void ShellInitMainDisplayRendering() { IosShellInitMainDisplayRendering(); }
    mtl::Device* ShellMetalDevice() { return static_cast<mtl::Device*>(IosShellMetalDevice()); }
    void ShellInstallClassShims() { IosShellPatchMetalHeapDescriptor(); }
    mtl::Bundle* ShellFrameworkBundle() { return &mtl::Bundle::MetalFramework(); }
    mtl::CommandQueue* ShellCommandQueue() { return static_cast<mtl::CommandQueue*>(IosShellMainCommandQueue()); }
    // The engine hands the surface back as an untyped pointer. The cast checks nothing, so it has
    // to be a Metal surface record; null is passed on and gives a null texture.
    mtl::Texture* ShellNextDrawable(void* displaySurface)
    {
        return IosShellNextDrawable(static_cast<VezozDisplaySurfaceMTL*>(displaySurface));
    }
    // The player-build level, not the machine's: the shell's version-gated
    // branches all read it.
    int32_t ShellOSVersion() { return OSVersionNumberFromText(appshell::GetBundleInfo().platformLevel.c_str()); }
    int32_t ShellPhysicalMemoryMB() { return GetPhysicalMemoryMB(); }
    bool ShellScreenHasP3() { return false; }
    // Before a main display or its screen exists the rate is 0, which a caller must not divide by.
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
}

void IosPlayerFillMetalShellServices(MetalShellServices& t)
{
    // Starting from a fresh table drops whatever the caller's copy held, so no old entry outlives
    // the refill.
    t = MetalShellServices();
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
}
