/*
 * Creates and destroys updaters through the kit's allocator; the pixels are handed over as a plain
 * pointer and are not freed here.
 */
#include "Runtime/GI/Enlighten/VezozGPUTextureUpdater/VezozGPUTextureUpdater.h"

#include "Platform/GIKit/GeoCore.h"

VezozGPUTextureUpdater* VezozGPUTextureUpdater::Create(int32_t updaterKind, int32_t rowPitch, int32_t width, int32_t height,
                                                       void* pixels, int32_t colorSpace, int32_t outputKind)
{
    return Geo::GeoNew<VezozGPUTextureUpdater>("VezozGPUTextureUpdater", updaterKind, rowPitch, width, height, pixels, colorSpace,
                                               outputKind);
}

// Pairs with the GeoNew in Create, so a plain delete must not replace it.
void VezozGPUTextureUpdater::Release() { Geo::GeoDelete(this, "VezozGPUTextureUpdater this"); }
