/*
 * Builds the device in labelled memory and takes it down with the same label, each end announced
 * by a graphics-device event.
 */
#include "Runtime/GfxDevice/null/NullGfxDevice.h"

#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Misc/PlayerFacts.h"

NullGfxDevice* CreateNullGfxDevice()
{
    void* memory = AllocateWithLabel(sizeof(NullGfxDevice), kMemGfxDevice, alignof(NullGfxDevice));
    NullGfxDevice* device = new (memory) NullGfxDevice();
    // A device that draws nothing renders to no texture, cube face or shadow map.
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.hasRenderToTexture = 0;
    caps.hasRenderToCubemap = false;
    caps.hasShadows = false;
    SendGraphicsDeviceEvent(nullptr, kGfxRendererNull, kGfxDeviceEventInitialize);
    return device;
}

void DestroyNullGfxDevice(GfxDevice* device)
{
    if (device == nullptr)
        return;
    // Read before the destructor runs: the shutdown event goes out after the memory is freed, when
    // the object can no longer be asked.
    const GfxDeviceRenderer renderer = device->GetRenderer();
    device->~GfxDevice();
    FreeWithLabel(device, kMemGfxDevice);
    SendGraphicsDeviceEvent(nullptr, renderer, kGfxDeviceEventShutdown);
}
