// What a Metal device that only records work for graphics jobs refuses: its
// buffers belong to the device that runs the frame.

#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/Logging/LogAssert.h"

GfxBuffer* GfxDeviceMetalBase::CreateBuffer(const GfxBufferDesc*)
{
    ErrorString("Can't allocate buffers from graphics jobs");
    return nullptr;
}

void GfxDeviceMetalBase::UpdateBuffer(GfxBuffer*, const void*, uint32_t)
{
    ErrorString("Can't initialize buffers from graphics jobs");
}

void GfxDeviceMetalBase::DeleteBuffer(GfxBuffer*)
{
    ErrorString("Can't delete buffers from graphics jobs");
}
