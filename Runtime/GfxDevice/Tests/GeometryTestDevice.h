#pragma once

// A recording device whose buffers are plain memory, for the tests of the
// geometry services: it keeps every buffer's description and bytes, what
// each EndBufferWrite finished, and every draw with the vertices and indices
// it read. Buffers are handed out as opaque pointers.

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxBufferTypes.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"

class GeometryTestDevice : public RecordingGfxDevice
{
public:
    struct Buffer
    {
        GfxBufferDesc desc;
        std::vector<uint8_t> bytes;
        uint32_t writeOffset = 0;
        bool deleted = false;
    };
    struct Draw
    {
        GfxBuffer* indexBuffer = nullptr;
        int32_t topology = 0;
        int32_t streamCount = 0;
        GfxVertexStream streams[4];
        std::vector<GfxDrawRange> ranges;
        VertexDeclaration* declaration = nullptr;
    };
    struct Finish
    {
        GfxBuffer* buffer;
        uint32_t bytes;
    };

    explicit GeometryTestDevice(GfxDeviceRenderer renderer = kGfxRendererNull) : RecordingGfxDevice(renderer) { recording = false; }
    ~GeometryTestDevice() override
    {
        // What was made for this device goes while its buffers are recorded.
        EndRenderContextOf(*this);
        // The thread's dynamic buffers name this device: a later device at
        // the same address must not find them.
        ReleaseAllDynamicGeometry(*this);
        ReleaseSharedBuffers();
    }

    std::mutex mutex;
    std::vector<std::unique_ptr<Buffer>> buffers;
    std::vector<Draw> draws;
    std::vector<Finish> finishes;
    int32_t deletes = 0;
    // What IsShaderActive answers.
    bool shaderActive = true;
    // BeginBufferWrite refuses to map this buffer.
    GfxBuffer* refuseToMap = nullptr;

    static Buffer& Of(GfxBuffer* buffer) { return *reinterpret_cast<Buffer*>(buffer); }

    GfxBuffer* CreateBuffer(const GfxBufferDesc* desc) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        buffers.push_back(std::make_unique<Buffer>());
        buffers.back()->desc = *desc;
        buffers.back()->bytes.resize(desc->size);
        return reinterpret_cast<GfxBuffer*>(buffers.back().get());
    }
    void UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t size) override
    {
        if (buffer != nullptr && data != nullptr)
            std::memcpy(Of(buffer).bytes.data(), data, std::min<size_t>(size, Of(buffer).bytes.size()));
    }
    void* BeginBufferWrite(GfxBuffer* buffer, uint32_t offset, uint32_t size) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (buffer == refuseToMap)
            return nullptr;
        Buffer& b = Of(buffer);
        if (b.bytes.size() < offset + size)
            b.bytes.resize(offset + size);
        b.writeOffset = offset;
        return b.bytes.data() + offset;
    }
    void EndBufferWrite(GfxBuffer* buffer, uint32_t bytesWritten) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        finishes.push_back(Finish{buffer, bytesWritten});
    }
    void DeleteBuffer(GfxBuffer* buffer) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        ++deletes;
        if (buffer != nullptr)
            Of(buffer).deleted = true;
    }
    bool IsShaderActive(int32_t) override { return shaderActive; }
    void DrawBuffers(GfxBuffer* indexBuffer, int32_t topology, const GfxVertexStream* streams, int32_t streamCount, const GfxDrawRange* ranges,
                     int32_t rangeCount, VertexDeclaration* declaration) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        Draw draw;
        draw.indexBuffer = indexBuffer;
        draw.topology = topology;
        draw.streamCount = streamCount;
        for (int32_t i = 0; i < streamCount && i < 4; ++i)
            draw.streams[i] = streams[i];
        draw.ranges.assign(ranges, ranges + rangeCount);
        draw.declaration = declaration;
        draws.push_back(draw);
    }
    VertexDeclaration* CreateVertexDeclaration(const VertexChannelsInfo*) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        ++declarationsMade;
        return reinterpret_cast<VertexDeclaration*>(uintptr_t(declarationsMade) * 16);
    }
    int32_t declarationsMade = 0;

    // The bytes a draw's first stream holds for vertex v of its first range.
    const uint8_t* VertexOf(const Draw& draw, uint32_t v) const
    {
        const GfxDrawRange& range = draw.ranges[0];
        const uint32_t first = draw.indexBuffer != nullptr ? range.baseVertex : range.firstVertex;
        return Of(draw.streams[0].buffer).bytes.data() + size_t(first + v) * draw.streams[0].stride;
    }
    // The 16-bit indices of a draw's first range, base vertex added.
    std::vector<uint32_t> IndicesOf(const Draw& draw) const
    {
        const GfxDrawRange& range = draw.ranges[0];
        std::vector<uint32_t> out;
        const uint16_t* indices = reinterpret_cast<const uint16_t*>(Of(draw.indexBuffer).bytes.data() + range.firstIndexByte);
        for (uint32_t i = 0; i < range.indexCount; ++i)
            out.push_back(indices[i]);
        return out;
    }
};
