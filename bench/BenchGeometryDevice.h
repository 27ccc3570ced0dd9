#pragma once

// A device for the drawing benchmarks whose buffer writes land in one block
// of plain memory and whose draws cost nothing.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "Runtime/GfxDevice/Tests/GeometryTestDevice.h"

class BenchGeometryDevice : public GeometryTestDevice
{
public:
    std::vector<uint8_t> block = std::vector<uint8_t>(4 << 20);
    void* BeginBufferWrite(GfxBuffer*, uint32_t offset, uint32_t size) override
    {
        return offset + size <= block.size() ? block.data() + offset : nullptr;
    }
    void EndBufferWrite(GfxBuffer*, uint32_t) override {}
    void DrawBuffers(GfxBuffer*, int32_t, const GfxVertexStream*, int32_t, const GfxDrawRange* ranges, int32_t, VertexDeclaration*) override
    {
        benchmark::DoNotOptimize(ranges);
    }
};
