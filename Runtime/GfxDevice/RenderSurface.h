#pragma once

// The record behind every colour or depth surface. A device's record is
// GetPlatformRenderSurfaceSize bytes: this base part first, then the
// device's own data.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

enum RenderSurfaceFlags : uint32_t
{
    kSurfaceCreateMipmap = 0x2,
    // The platform could not create the surface; the record stays usable.
    kSurfaceCreateFailed = 0x40,
    kSurfaceCreateDynamicScale = 0x100,
    // A depth surface that keeps full size while its colours scale.
    kSurfaceCreateNoDepthScale = 0x1000,
    kSurfaceCreateMemoryless = 0x2000,
    // Stored upside down: rectangles flip (FlipRectForSurface).
    kSurfaceCreateFlipped = 0x8000,
};

// RenderBufferLoadAction: 0 load, 1 clear, 2 contents not needed.
enum RenderBufferLoadAction : uint8_t
{
    kRenderBufferLoadLoad = 0,
    kRenderBufferLoadClear = 1,
    kRenderBufferLoadDontCare = 2,
};

// RenderBufferStoreAction: 0 store, 1 and 2 resolve at the pass end, 3 not needed.
enum RenderBufferStoreAction : uint8_t
{
    kRenderBufferStoreStore = 0,
    kRenderBufferStoreResolve = 1,
    kRenderBufferStoreStoreAndResolve = 2,
    kRenderBufferStoreDontCare = 3,
};

inline constexpr int32_t kTexDimension3D = 3;

struct RenderSurfaceBase
{
    TextureID textureID;
    uint16_t width;
    uint16_t height;
    uint16_t scaledWidth;
    uint16_t scaledHeight;
    uint16_t depth;
    uint8_t samples;
    uint8_t mipCount;
    uint32_t flags;
    int32_t dim;
    uint8_t loadAction;
    uint8_t storeAction;
    uint8_t colorSurface;
    uint8_t backBuffer;
    RenderSurfaceBase* resolveSurface;
};

// What CreateRenderColorSurface and CreateRenderDepthSurface are given
// besides the texture id.
struct RenderSurfaceDesc
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t samples = 1;
    int32_t depth = 1;
    int32_t dimension = 2;
    // A colour format, or a depth format for depth surfaces.
    int32_t format = 0;
    uint32_t flags = 0;
};
