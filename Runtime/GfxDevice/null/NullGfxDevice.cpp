#include "Runtime/GfxDevice/null/NullGfxDevice.h"

#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Misc/PlayerFacts.h"

NullGfxDevice* CreateNullGfxDevice()
{
    void* memory = AllocateWithLabel(sizeof(NullGfxDevice), kMemGfxDevice, alignof(NullGfxDevice));
    NullGfxDevice* device = new (memory) NullGfxDevice();
    SendGraphicsDeviceEvent(nullptr, kGfxRendererNull, kGfxDeviceEventInitialize);
    return device;
}

void DestroyNullGfxDevice(GfxDevice* device)
{
    if (device == nullptr)
        return;
    const GfxDeviceRenderer renderer = device->GetRenderer();
    device->~GfxDevice();
    FreeWithLabel(device, kMemGfxDevice);
    SendGraphicsDeviceEvent(nullptr, renderer, kGfxDeviceEventShutdown);
}
