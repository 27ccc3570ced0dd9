#pragma once

// The Metal device over the stand-in, made once for a process that only
// feeds it (fuzz targets): the shell answers the stand-in device and its
// queue, and has no display surfaces.

#include "Platform/Metal/MetalObjects.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalShell.h"
#include "testing/ProgramEngine.h"

namespace metalstandin
{
    inline mtl::Device* g_Device = nullptr;
    inline mtl::CommandQueue* g_Queue = nullptr;

    inline GfxDeviceMetal& ProcessDevice()
    {
        static GfxDeviceMetal* device = [] {
            StartProgramEngine();
            g_Device = mtl::Device::Create();
            g_Queue = g_Device->newCommandQueue();
            MetalShellServices services;
            services.initMainDisplayRendering = [] {};
            services.metalDevice = [] { return g_Device; };
            services.mainSurfaceCommandQueue = [] { return g_Queue; };
            services.mainColorSurface = []() -> RenderSurfaceBase* { return nullptr; };
            services.mainDepthSurface = []() -> RenderSurfaceBase* { return nullptr; };
            SetMetalShellServices(&services);
            return static_cast<GfxDeviceMetal*>(CreateGfxDeviceMetal());
        }();
        return *device;
    }
}
