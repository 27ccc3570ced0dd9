#pragma once

// Texture copies that cannot go through a blit (formats that differ and
// cannot be viewed) are drawn: the device's blit shader draws each slice and
// level of the source into the destination. Whoever owns that shader
// installs the drawing here; without it such copies copy nothing.

#include <cstdint>

namespace mtl
{
    class Texture;
}
class GfxDeviceMetalBase;

typedef void (*MetalDrawnTextureCopy)(GfxDeviceMetalBase& device, mtl::Texture* source, uint32_t sourceSlice, uint32_t sourceLevel,
                                      mtl::Texture* destination, uint32_t destinationSlice, uint32_t destinationLevel);

namespace metal
{
    void SetDrawnTextureCopy(MetalDrawnTextureCopy copy);
}
