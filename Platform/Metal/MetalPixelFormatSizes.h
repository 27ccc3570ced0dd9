#pragma once

// Bytes per pixel of the pixel formats whose texels the stand-in keeps (0 for
// every other format, whose textures hold metadata only).

#include <cstdint>

#include "Platform/Metal/MetalTypes.h"

namespace mtl
{
    uint32_t BytesPerPixelOfFormat(PixelFormat format);
    // True for the depth and stencil formats, which a colour attachment never takes.
    bool IsDepthOrStencilFormat(PixelFormat format);
}
