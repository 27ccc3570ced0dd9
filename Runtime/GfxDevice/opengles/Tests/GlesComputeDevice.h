#pragma once

// The OpenGL ES device at the level with compute, over the shell's EGL
// context on Mesa, current for a test's length: the shell reports API 5,
// which gives level 4.

#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/GlesTestSupport.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesEglShell.h"

struct GlesComputeDevice
{
    int32_t (*savedApi)() = GetGfxDeviceModuleSlots().renderingApi;
    GraphicsCaps savedCaps = GetGraphicsCaps();
    GlesEglShell shell;
    ConsoleCapture console;
    GfxDevice* device = nullptr;
    GfxDevice* previous = nullptr;

    GlesComputeDevice()
    {
        GetGfxDeviceModuleSlots().renderingApi = [] { return 5; };
        device = CreateGfxDeviceGLES(kGfxRendererOpenGLES3x);
        previous = SetGfxDevice(device);
    }
    ~GlesComputeDevice()
    {
        SetGfxDevice(previous);
        if (device != nullptr)
            DeleteGfxDevice(device);
        GetGfxDeviceModuleSlots().renderingApi = savedApi;
        GetGraphicsCaps() = savedCaps;
    }
    GlesComputeDevice(const GlesComputeDevice&) = delete;
    GlesComputeDevice& operator=(const GlesComputeDevice&) = delete;
    GfxDeviceGLES& operator*() { return *static_cast<GfxDeviceGLES*>(device); }
};
