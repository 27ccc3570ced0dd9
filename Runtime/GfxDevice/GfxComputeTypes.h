#pragma once

// The record a compute dispatch hands the device: every pointer points into
// the kernel's own binding tables, so the device reads them in place.

#include <cstdint>

struct ComputeResourceBindings
{
    int32_t textureCount = 0;
    const int32_t* textureIds = nullptr;
    const int32_t* textureDimensions = nullptr;
    const int32_t* textureBindPoints = nullptr;
    const int32_t* textureSamplerBindPoints = nullptr;
    int32_t builtinSamplerCount = 0;
    const uint32_t* builtinSamplerValues = nullptr;
    const int32_t* builtinSamplerBindPoints = nullptr;
    int32_t bufferCount = 0;
    const uint32_t* bufferHandles = nullptr;
    const int32_t* bufferBindPoints = nullptr;
    const uint64_t* bufferDeviceValues = nullptr;
    int32_t uavCount = 0;
    const uint32_t* uavBufferHandles = nullptr;
    const int32_t* uavTextureIds = nullptr;
    const int32_t* uavTextureDimensions = nullptr;
    const uint8_t* uavMipLevels = nullptr;
    const int32_t* uavBindPoints = nullptr;
    const uint64_t* uavDeviceValues = nullptr;
};

// Bit 31 of a UAV bind point: a texture rather than a buffer is bound there.
inline constexpr uint32_t kComputeUavTextureBit = 0x80000000u;
