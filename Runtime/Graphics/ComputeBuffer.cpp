/*
 * Ties each ComputeBuffer to a device buffer and a buffer id, and links it into a global intrusive
 * list. Construction links the object and tries to create the device buffer; Release undoes both,
 * and the destructor calls it too. The id survives ReleaseGpuBuffer, so a later CreateGpuBuffer
 * reuses it. Data and counter calls do nothing unless the buffer is live.
 */
#include "Runtime/Graphics/ComputeBuffer.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringFormat.h"

namespace
{
    // Newest buffer first, null when the list is empty. No lock guards it, so creating and
    // releasing buffers must not overlap across threads.
    ComputeBuffer* s_ListHead = nullptr;

    // Buffer ids come from the real device, not a recording client.
    GfxDevice& RealDevice()
    {
        GfxDevice* real = GetRealGfxDevicePtr();
        return real != nullptr ? *real : GetGfxDevice();
    }
}

ComputeBuffer::ComputeBuffer(uint64_t count, uint64_t stride, uint32_t type) : m_Count(count), m_Stride(stride), m_Type(type)
{
    // Linked whether or not the device buffer can be made, so a walk over the list can meet
    // entries without one.
    m_Next = s_ListHead;
    if (s_ListHead != nullptr)
        s_ListHead->m_Previous = this;
    s_ListHead = this;
    m_Linked = true;
    CreateGpuBuffer();
}

ComputeBuffer::~ComputeBuffer()
{
    // An owner that deletes the buffer without releasing it first still
    // gives back the device buffer and its id.
    Release();
}

ComputeBuffer* ComputeBuffer::FirstInList()
{
    return s_ListHead;
}

uint32_t ComputeBuffer::TargetFlagsForType(uint32_t type)
{
    uint32_t target = 0;
    if (type & kComputeBufferRaw)
        target |= 0x20;
    if (type & kComputeBufferAppend)
        target |= 0x40;
    if (type & kComputeBufferCounter)
        target |= 0x80;
    if (type & kComputeBufferIndirectArguments)
        target |= 0x100;
    // Raw and indirect buffers go without 0x10: append alone gives 0x50, raw with append 0x60.
    if ((type & (kComputeBufferRaw | kComputeBufferIndirectArguments)) == 0)
        target |= 0x10;
    return target;
}

void ComputeBuffer::CreateGpuBuffer()
{
    // One device buffer an owner: making another would lose the first.
    if (m_GpuBuffer != nullptr || !GetGraphicsCaps().hasComputeShader || !IsGfxDeviceCreated())
        return;
    // The product can wrap, and dividing back shows it: 2^61 elements of 16 bytes give size 0, and
    // 0 / 16 is not 2^61.
    const uint64_t size = m_Count * m_Stride;
    // A product that overflowed gets no device buffer rather than a short
    // one; the device refuses sizes it cannot make.
    if ((m_Stride != 0 && size / m_Stride != m_Count) || m_Stride > 0xFFFFFFFFull)
    {
        ErrorString(FormatString("ComputeBuffer of %llu elements of %llu bytes is too large", (unsigned long long)m_Count,
                                 (unsigned long long)m_Stride));
        return;
    }
    if (m_BufferID == 0)
        m_BufferID = RealDevice().AllocateBufferID();
    GfxBufferDesc desc;
    desc.size = size;
    desc.target = TargetFlagsForType(m_Type);
    desc.usage = 0;
    // The stride was checked against 32 bits above, so the cast loses nothing.
    desc.stride = (uint32_t)m_Stride;
    desc.bufferID = m_BufferID;
    GfxDevice& device = GetGfxDevice();
    m_GpuBuffer = device.CreateBuffer(&desc);
    if (m_GpuBuffer != nullptr)
        device.UpdateBuffer(m_GpuBuffer, nullptr, 0);
}

void ComputeBuffer::ReleaseGpuBuffer()
{
    if (m_GpuBuffer == nullptr)
        return;
    // Without a device its buffers are gone with it.
    if (GfxDevice* device = GetGfxDevicePtr())
        device->DeleteBuffer(m_GpuBuffer);
    // Cleared even without a device, so that CreateGpuBuffer can make a new buffer later.
    m_GpuBuffer = nullptr;
}

// Can be called repeatedly: a second call finds no device buffer, id 0 and no link. The destructor
// relies on this after an explicit release.
void ComputeBuffer::Release()
{
    ReleaseGpuBuffer();
    if (m_BufferID != 0)
    {
        if (IsGfxDeviceCreated())
            RealDevice().FreeBufferID(m_BufferID);
        m_BufferID = 0;
    }
    Unlink();
}

void ComputeBuffer::Unlink()
{
    // An only entry and an unlinked one both have null neighbours, so the flag must tell them
    // apart. Without it, a second call would set the head to null and lose the whole list.
    if (!m_Linked)
        return;
    if (m_Previous != nullptr)
        m_Previous->m_Next = m_Next;
    else
        s_ListHead = m_Next;
    if (m_Next != nullptr)
        m_Next->m_Previous = m_Previous;
    m_Previous = m_Next = nullptr;
    m_Linked = false;
}

bool ComputeBuffer::RangeFits(uint64_t byteCount, uint64_t offset, const char* operation) const
{
    const uint64_t total = m_Count * m_Stride;
    // Subtracting avoids a sum that could wrap, and testing the offset first keeps total - offset
    // from going below zero. Of 64 bytes at offset 48, 16 fit and 17 do not.
    if (offset <= total && byteCount <= total - offset && byteCount <= 0xFFFFFFFFull)
        return true;
    ErrorString(FormatString("ComputeBuffer.%s: %llu bytes at offset %llu lie outside the buffer of %llu bytes", operation,
                             (unsigned long long)byteCount, (unsigned long long)offset, (unsigned long long)total));
    return false;
}

void ComputeBuffer::SetData(GfxDevice& device, const void* data, uint64_t byteCount, uint64_t destinationOffset)
{
    if (data == nullptr || byteCount == 0 || !IsLive())
        return;
    if (!RangeFits(byteCount, destinationOffset, "SetData"))
        return;
    device.SetComputeBufferData(m_GpuBuffer, data, (uint32_t)byteCount, (uint32_t)destinationOffset);
}

void ComputeBuffer::GetData(GfxDevice& device, void* destination, uint64_t byteCount, uint64_t sourceOffset)
{
    if (destination == nullptr || byteCount == 0 || !IsLive())
        return;
    if (!RangeFits(byteCount, sourceOffset, "GetData"))
        return;
    device.GetComputeBufferData(m_GpuBuffer, destination, (uint32_t)byteCount, (uint32_t)sourceOffset);
}

void ComputeBuffer::SetCounterValue(uint32_t value)
{
    if (IsLive() && HasCounter())
        GetGfxDevice().SetComputeBufferCounterValue(m_GpuBuffer, value);
}

void ComputeBuffer::CopyCount(ComputeBuffer* source, ComputeBuffer* destination, uint32_t destinationOffsetBytes)
{
    if (source == nullptr || destination == nullptr || !source->IsLive() || !destination->IsLive())
        return;
    // An unaligned offset only brings a warning; the copy still goes ahead with it.
    if (destinationOffsetBytes % 4 != 0)
        WarningString("dstOffsetBytes must be a multiple of 4");
    if (source->HasCounter())
        GetGfxDevice().CopyComputeBufferCount(source->m_GpuBuffer, destination->m_GpuBuffer, destinationOffsetBytes);
}
