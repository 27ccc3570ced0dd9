#pragma once

// The records the device's buffer and draw operations take.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

enum GfxBufferTarget : uint32_t
{
    kGfxBufferTargetVertex = 1,
    kGfxBufferTargetIndex = 2,
};

enum GfxBufferUsage : uint32_t
{
    kGfxBufferUsageStatic = 0,
    kGfxBufferUsageDynamic = 1,
};

struct GfxBufferDesc
{
    // Bytes; wider than any device here makes (each refuses what it cannot).
    uint64_t size = 0;
    uint32_t target = kGfxBufferTargetVertex;
    uint32_t usage = kGfxBufferUsageStatic;
    // A further usage word whose meaning is the device's.
    uint32_t secondUsage = 0;
    uint32_t stride = 0;
    // The id the buffer is known by to programs (compute buffers); 0 lets
    // the device allocate one.
    uint32_t bufferID = 0;
};

// A device's per-frame memory behind a dynamic geometry buffer: each
// Prepare gives the buffer a fresh range of at least size bytes, which the
// buffer then maps from its start. Made by GfxDevice::CreateScratchBuffer on
// the devices that have such memory; deleted with the device's label.
struct GfxScratchBufferHandle
{
    virtual ~GfxScratchBufferHandle() = default;
    virtual void Prepare(GfxBuffer* buffer, uint32_t size) = 0;
};

struct GfxVertexStream
{
    GfxBuffer* buffer = nullptr;
    uint32_t stride = 0;
};

// Primitive topologies of a draw.
enum GfxPrimitiveType : int32_t
{
    kPrimitiveTriangles = 0,
    kPrimitiveQuads = 2,
};

struct GfxDrawRange
{
    int32_t topology = kPrimitiveTriangles;
    uint32_t firstIndexByte = 0;
    uint32_t indexCount = 0;
    uint32_t baseVertex = 0;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    // 0 draws one instance.
    uint32_t instanceCount = 0;
    uint32_t baseInstance = 0;
};
