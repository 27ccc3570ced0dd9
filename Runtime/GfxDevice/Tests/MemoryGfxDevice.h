#pragma once

// A recording device that records nothing and whose buffers are plain
// memory, so that geometry written through mapped buffers really lands.

#include <cstdint>
#include <vector>

#include "Runtime/GfxDevice/GfxBufferTypes.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"

// The memory device's buffers: plain memory. Programs that use it define
// no other buffer type.
struct GfxBuffer
{
    std::vector<uint8_t> bytes;
};

class MemoryDevice : public RecordingGfxDevice
{
public:
    MemoryDevice() { recording = false; }
    ~MemoryDevice() override
    {
        for (GfxBuffer* b : m_Buffers)
            delete b;
    }
    GfxBuffer* CreateBuffer(const GfxBufferDesc* desc) override
    {
        m_Buffers.push_back(new GfxBuffer{std::vector<uint8_t>(desc->size)});
        return m_Buffers.back();
    }
    void* BeginBufferWrite(GfxBuffer* buffer, uint32_t offset, uint32_t) override { return buffer->bytes.data() + offset; }
    void EndBufferWrite(GfxBuffer*, uint32_t) override {}
    // A deleted buffer is freed: a program that makes buffers for every
    // input (a fuzz target) keeps none of them.
    void DeleteBuffer(GfxBuffer* buffer) override
    {
        for (size_t i = 0; i < m_Buffers.size(); ++i)
            if (m_Buffers[i] == buffer)
            {
                m_Buffers[i] = m_Buffers.back();
                m_Buffers.pop_back();
                delete buffer;
                return;
            }
    }

private:
    std::vector<GfxBuffer*> m_Buffers;
};
