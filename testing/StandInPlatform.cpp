// The engine's own test programs run without the player's shell: they hand
// the engine a stand-in table, the answers of a machine without a shell, a
// screen manager of a screen that has reported no size yet, and a Metal
// shell without displays over the platform's Metal framework.

#include <cstdlib>

#include "Platform/AppShell/BundleInfo.h"
#include "Platform/Metal/MetalObjects.h"
#include "Runtime/Misc/PlatformServices.h"
#include "Runtime/GfxDevice/metal/MetalShell.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Utilities/PlatformSystemInfo.h"

namespace
{
    class StandInScreenManager : public ScreenManager
    {
    public:
        int GetWidth() const override { return 0; }
        int GetHeight() const override { return 0; }
    };

    void CreateStandInScreenManager()
    {
        if (GetScreenManagerPtr() == nullptr)
            SetScreenManager(new StandInScreenManager());
    }

    mtl::Bundle* MetalFramework() { return &mtl::Bundle::MetalFramework(); }

    // The engine calls both heap-descriptor setters; where the framework's
    // class lacks one, a setter that does nothing keeps the call harmless.
    void InstallHeapDescriptorSetters()
    {
        mtl::Bundle& bundle = mtl::Bundle::MetalFramework();
        const mtl::Class* heapDescriptor = bundle.classNamed("MTLHeapDescriptor");
        if (heapDescriptor == nullptr)
            return;
        if (!bundle.classHasProperty(heapDescriptor, "storageMode"))
            bundle.addMethod(heapDescriptor, "setStorageMode:");
        if (!bundle.classHasProperty(heapDescriptor, "size"))
            bundle.addMethod(heapDescriptor, "setSize:");
    }

    // major * 10000 + minor * 100 of the player build's platform level, which
    // the version-gated branches read.
    int32_t PlatformLevel()
    {
        const char* text = appshell::GetBundleInfo().platformLevel.c_str();
        char* end = nullptr;
        const long major = std::strtol(text, &end, 10);
        const long minor = *end == '.' ? std::strtol(end + 1, nullptr, 10) : 0;
        return static_cast<int32_t>(major * 10000 + minor * 100);
    }

    void FillMetalShell(MetalShellServices& s)
    {
        s = MetalShellServices();
        s.initMainDisplayRendering = [] {};
        s.metalDevice = []() -> mtl::Device* { return nullptr; };
        s.installMetalClassShims = &InstallHeapDescriptorSetters;
        s.metalFrameworkBundle = &MetalFramework;
        s.mainSurfaceCommandQueue = []() -> mtl::CommandQueue* { return nullptr; };
        s.nextDrawable = [](void*) -> mtl::Texture* { return nullptr; };
        s.osVersion = &PlatformLevel;
        s.physicalMemoryMB = &GetPhysicalMemoryMB;
        s.screenHasP3Gamut = [] { return false; };
        s.mainScreenRefreshRate = [] { return 0.0f; };
        s.mainColorSurface = []() -> RenderSurfaceBase* { return nullptr; };
        s.mainDepthSurface = []() -> RenderSurfaceBase* { return nullptr; };
        s.present = [] {};
        s.endFrameRendering = [] {};
        s.startFrameRendering = [] {};
    }

    PlatformServices StandInServices()
    {
        PlatformServices services = NoPlatformServices();
        services.createScreenManager = &CreateStandInScreenManager;
        services.fillMetalShellServices = &FillMetalShell;
        return services;
    }

    const bool s_PlatformHandedIn = (SetPlatformServices(StandInServices()), true);
}
