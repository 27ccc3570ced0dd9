#pragma once

// The compute pipeline states of the Metal device, by function and by the
// vertex input a kernel reads like a vertex function (stage-in). A failed
// creation is kept as nil, so it is not tried again.

#include <cstdint>
#include <map>

namespace mtl
{
    class ComputePipelineState;
    class Function;
}
class GpuProgramMetal;
struct VertexDeclarationMetal;

namespace metal
{
    struct ComputePipeKey
    {
        mtl::Function* function = nullptr;
        // The vertex program whose channels the kernel reads; null for plain
        // compute programs.
        const GpuProgramMetal* stageInSource = nullptr;
        const VertexDeclarationMetal* declaration = nullptr;
        // 0 none, 2 for 16-bit, 4 for 32-bit indices.
        uint8_t indexType = 0;
        uint16_t firstBuffer = 0;
        // Stride of vertex streams 0 to 3; 255 absent.
        uint8_t streamStrides[4] = {255, 255, 255, 255};

        bool operator<(const ComputePipeKey& o) const;
    };
}

struct MetalComputePipelineCache
{
    std::map<metal::ComputePipeKey, mtl::ComputePipelineState*> pipelines;
};
