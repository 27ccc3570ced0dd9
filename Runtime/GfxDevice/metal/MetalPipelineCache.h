#pragma once

// The render pipeline states of the Metal device: a flat key built at every
// draw from the bound programs, vertex layout, blend state and target
// formats, and the creation of the state a key stands for. Each vertex
// program keeps the states made with it.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceStates.h"

namespace mtl
{
    class Device;
    class RenderPipelineState;
    struct VertexAttributeDescriptor;
    struct VertexBufferLayoutDescriptor;
}
class GpuProgramMetal;
struct VertexDeclarationMetal;

namespace metal
{
    // Compared and hashed as raw bytes, tail included: builders zero it first.
    struct PipeKey
    {
        const GpuProgramMetal* vertexProgram;
        const GpuProgramMetal* fragmentProgram;
        const VertexDeclarationMetal* declaration;
        const GfxBlendState* blend;
        uint64_t fragmentRemapKey;
        uint16_t renderTargetFormatIndex;
        uint16_t firstVertexBuffer;
        uint8_t tessellation;
        // Stride of vertex streams 0 to 3; 255 not bound, 0 one constant element.
        uint8_t streamStrides[4];
        uint8_t pad[7];
    };
    static_assert(sizeof(PipeKey) == 56, "the pipeline key is one flat record");

    inline constexpr uint8_t kStreamNotBound = 255;

    // One distinct set of render targets, by Metal pixel formats.
    struct RenderTargetFormats
    {
        uint16_t colors[8];
        uint16_t depth;
        uint16_t stencil;
        uint8_t sampleCount;
        uint8_t colorCount;
        uint8_t pad[2];
    };
    static_assert(sizeof(RenderTargetFormats) == 24, "format sets are compared as bytes");

    // The engine's blend operations and factors as Metal's.
    uint32_t BlendOperationOf(uint8_t operation);
    uint32_t BlendFactorOf(uint8_t factor);

    // The attributes of the channels the program reads from the declaration,
    // and the layouts of the streams they use from buffer `first` on.
    void LayOutVertexStreams(mtl::VertexAttributeDescriptor* attributes, mtl::VertexBufferLayoutDescriptor* layouts,
                             const VertexDeclarationMetal& declaration, const GpuProgramMetal& program, uint32_t first,
                             const uint8_t (&strides)[4], uint32_t stepFunction);

    // A new pipeline state for the key, or nil (and the reason logged).
    mtl::RenderPipelineState* CreateRenderPipelineState(mtl::Device* device, const PipeKey& key, const RenderTargetFormats& formats);
}

// The pipeline states of one vertex program, in a lockless-read cache.
struct MetalPipelineCache;
MetalPipelineCache* NewMetalPipelineCache();
// Releases every state it holds.
void DeleteMetalPipelineCache(MetalPipelineCache* cache);
