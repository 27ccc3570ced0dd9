/*
 * Keeps one table of shell entry points that readers share by reference. The first read copies it
 * from the platform. Installing overrides rebuilds it from the platform's entries and lays the
 * given ones on top, so overrides from an earlier call never linger.
 */
#include "Runtime/GfxDevice/metal/MetalShell.h"

#include "Runtime/Misc/PlatformServices.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"

namespace
{
    // Taken from the platform's table on first use: the platform is handed
    // to the engine after the static initialisers ran. The device asks first
    // on the main thread, before its worker starts.
    MetalShellServices s_Services;
    bool s_ServicesTaken = false;

    MetalShellServices ShellMetalServices()
    {
        MetalShellServices services;
        GetPlatformServices().fillMetalShellServices(services);
        return services;
    }

    template<class F>
    void Take(F& into, F given)
    {
        if (given != nullptr)
            into = given;
    }
}

mtl::CommandBuffer* VezozCurrentMTLCommandBuffer()
{
    // Before the device is made a caller gets null, the same answer as with no command buffer
    // open.
    GfxDeviceMetal* device = GetMetalDevice();
    return device != nullptr ? device->GetCommandState().commandBuffer : nullptr;
}

const MetalShellServices& GetMetalShellServices()
{
    if (!s_ServicesTaken)
    {
        s_Services = ShellMetalServices();
        s_ServicesTaken = true;
    }
    return s_Services;
}

void SetMetalShellServices(const MetalShellServices* services)
{
    s_Services = ShellMetalServices();
    // Without this a first read coming later would refill the table and wipe the overrides.
    s_ServicesTaken = true;
    if (services == nullptr)
        return;
    // An override that sets just osVersion leaves the other fourteen entries with the platform's
    // functions. A field added to the table needs a line here too, or its override is dropped.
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
