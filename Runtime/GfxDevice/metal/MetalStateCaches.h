#pragma once

// The device's state-object caches: blend, depth, stencil and raster
// descriptions to the device's long-lived copies (compared by address from
// then on), and depth-stencil combinations to Metal states. Include only
// where a cache is used: the table's template is large.

#include "Runtime/GfxDevice/GfxDeviceStates.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GfxDoubleCache.h"

namespace mtl
{
    class DepthStencilState;
}

struct MetalStateCaches
{
    template<class State>
    using Cache = GfxDoubleCache<State, State*, kMemGfxDeviceId, GfxDoubleCacheConcurrencyPolicy::ReadWrite>;

    Cache<GfxBlendState> blend;
    Cache<GfxDepthState> depth;
    Cache<GfxStencilState> stencil;
    Cache<GfxRasterState> raster;

    ~MetalStateCaches();
    // Frees every copy and leaves each cache at its starting size.
    void Clear();
};

// Zero-filled before its fields are set: the cache hashes every byte.
struct MetalDepthStencilKey
{
    const DeviceDepthState* depth;
    const DeviceStencilState* stencil;
    uint8_t flags[3];
    uint8_t pad[5];
};

struct MetalDepthStencilCache
{
    GfxDoubleCache<MetalDepthStencilKey, mtl::DepthStencilState*> cache;
    // Releases every state.
    ~MetalDepthStencilCache();
};
