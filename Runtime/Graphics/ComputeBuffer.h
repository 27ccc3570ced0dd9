#pragma once

// The engine-side owner of one GPU buffer that compute kernels read or
// write and renderers fill: element count, stride and type, a buffer id and
// the device buffer, with uploads and counter operations handed on.

#include <cstdint>

#include "Runtime/GfxDevice/GfxBufferTypes.h"

class GfxDevice;

enum ComputeBufferTypeFlags : uint32_t
{
    kComputeBufferRaw = 1u << 0,
    kComputeBufferAppend = 1u << 1,
    kComputeBufferCounter = 1u << 2,
    kComputeBufferIndirectArguments = 1u << 8,
};

class ComputeBuffer
{
public:
    ComputeBuffer(uint64_t count, uint64_t stride, uint32_t type);
    ~ComputeBuffer();
    ComputeBuffer(const ComputeBuffer&) = delete;
    ComputeBuffer& operator=(const ComputeBuffer&) = delete;

    // The device buffer's target flags for a buffer type.
    static uint32_t TargetFlagsForType(uint32_t type);

    void CreateGpuBuffer();
    void Release();
    void ReleaseGpuBuffer();
    // Refuses, with a logged error, a range outside count x stride.
    void SetData(GfxDevice& device, const void* data, uint64_t byteCount, uint64_t destinationOffset);
    void GetData(GfxDevice& device, void* destination, uint64_t byteCount, uint64_t sourceOffset);
    void SetCounterValue(uint32_t value);
    static void CopyCount(ComputeBuffer* source, ComputeBuffer* destination, uint32_t destinationOffsetBytes);

    uint64_t GetCount() const { return m_Count; }
    uint64_t GetStride() const { return m_Stride; }
    uint32_t GetType() const { return m_Type; }
    uint32_t GetBufferID() const { return m_BufferID; }
    GfxBuffer* GetGpuBuffer() const { return m_GpuBuffer; }
    bool IsLive() const { return m_GpuBuffer != nullptr && m_BufferID != 0; }
    bool HasCounter() const { return (m_Type & (kComputeBufferAppend | kComputeBufferCounter)) != 0; }

    // The process-wide list, newest first.
    static ComputeBuffer* FirstInList();
    ComputeBuffer* NextInList() const { return m_Next; }

private:
    bool RangeFits(uint64_t byteCount, uint64_t offset, const char* operation) const;
    void Unlink();

    uint64_t m_Count;
    uint64_t m_Stride;
    uint32_t m_BufferID = 0;
    uint32_t m_Type;
    GfxBuffer* m_GpuBuffer = nullptr;
    ComputeBuffer* m_Previous = nullptr;
    ComputeBuffer* m_Next = nullptr;
    bool m_Linked = false;
};
