#pragma once

// The records the texture operations of the device take.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

// How a texture is sampled, in the order the device applies it.
struct GfxSamplerParams
{
    int32_t dimension = 2;
    // 0 point, 1 bilinear, 2 trilinear.
    int32_t filter = 1;
    // 0 repeat, 1 clamp, 2 mirror, 3 mirror once.
    int32_t wrapU = 0;
    int32_t wrapV = 0;
    int32_t wrapW = 0;
    int32_t anisotropy = 1;
    float mipBias = 0.0f;
    bool hasMips = false;
    int32_t colorSpace = 0;
    int32_t samplingMode = 2;
};

// One upload of a whole texture: every mip of every image (face) from data.
struct GfxTextureUpload
{
    int32_t dimension = 2;
    const uint8_t* data = nullptr;
    uint64_t size = 0;
    // Bytes of one face of a cube upload.
    uint64_t faceSize = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t graphicsFormat = 0;
    int32_t mipCount = 1;
    uint32_t uploadFlags = 0;
    int32_t usageMode = 0;
};

// One texture of SetTextures: the unit it goes on and the texture id.
struct GfxTextureBinding
{
    int32_t unit = 0;
    TextureID texture;
};

// A copy of one element and mip of a texture into another
// (CopyTextureRegion); volume textures pass the element as z.
struct GfxTextureRegionCopy
{
    TextureID source;
    int32_t sourceElement = 0;
    int32_t sourceMip = 0;
    int32_t sourceMipCount = 1;
    TextureID destination;
    int32_t destinationElement = 0;
    int32_t destinationMip = 0;
    int32_t destinationMipCount = 1;
};

// A rectangle of one element and mip copied into another (CopyTextureSubRegion).
struct GfxTextureSubRegionCopy
{
    GfxTextureRegionCopy element;
    int32_t sourceX = 0;
    int32_t sourceY = 0;
    int32_t sourceZ = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t depth = 1;
    int32_t destinationX = 0;
    int32_t destinationY = 0;
    int32_t destinationZ = 0;
};
