#pragma once

// Compute programs on Metal: the pipeline state of a kernel "computeMain"
// and the threadgroup size its code ends with. The engine's ComputeProgram
// handle is the address of this record.

#include <cstdint>

namespace mtl
{
    class ComputePipelineState;
}

struct ComputeProgramMetal
{
    mtl::ComputePipelineState* pipeline = nullptr; // strong
    uint32_t threadgroupSize[3] = {1, 1, 1};
};

// The code's tail: three 32-bit threadgroup sizes after the source.
inline constexpr uint32_t kComputeThreadgroupSizeBytes = 12;
