#pragma once

// The batched draws of the Metal device: descriptors of draws that share
// their state setup, each with its geometry, draw ranges and per-draw data.

#include <cstdint>

#include "Runtime/GfxDevice/GfxBufferTypes.h"
#include "Runtime/GfxDevice/GfxTextureTypes.h"

struct MetalScratchRef;

struct MetalBatchGeometry
{
    GfxBuffer* indexBuffer = nullptr;
    int32_t topology = 0;
    const GfxVertexStream* streams = nullptr;
    int32_t streamCount = 0;
    VertexDeclaration* declaration = nullptr;
};

enum MetalBatchDrawFlags : uint32_t
{
    kMetalBatchMaterialChanged = 1u << 0,
    kMetalBatchNextGeometry = 1u << 1,
    kMetalBatchFlipWinding = 1u << 2,
};

struct MetalBatchDraw
{
    uint32_t flags = 0;
    uint8_t rangeCount = 0;
    uint8_t fragmentTextureCount = 0;
    // The material's texture counts of the vertex and fragment stages.
    uint8_t materialTextureCounts[2] = {0, 0};
    // The material's constant buffer, used when the material changed.
    const MetalScratchRef* materialBuffer = nullptr;
    uint32_t materialOffset = 0;
    uint32_t materialSize = 0;
};

struct MetalDrawBatch
{
    int32_t drawCount = 0;
    const MetalBatchDraw* draws = nullptr;
    const GfxDrawRange* ranges = nullptr;
    const GfxTextureBinding* textures = nullptr;
    const MetalBatchGeometry* geometries = nullptr;
    // drawCount blocks of perDrawSize bytes; constantBufferSize is the whole
    // per-draw constant buffer's size.
    const uint8_t* perDrawData = nullptr;
    uint32_t perDrawSize = 0;
    uint32_t constantBufferSize = 0;
    // Bits 25 and 26: the vertex and fragment stages take the buffer; bits 4
    // to 7 and 8 to 11: its bind index in each.
    uint32_t perDrawMask = 0;
    uint32_t materialMask = 0;
};
