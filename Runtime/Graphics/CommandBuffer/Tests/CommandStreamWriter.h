#pragma once

// Writes command streams in the executor's encoding, as a recorder would:
// each kind 4-aligned, its payload 4- or 8-aligned after it, the payload's
// fields only (no tail padding), and counted tails right after.

#include <cstring>

#include "Runtime/Graphics/CommandBuffer/RenderCommandPayloads.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"

class CommandStreamWriter
{
public:
    explicit CommandStreamWriter(RenderingCommandBuffer& buffer) : m_Stream(buffer.GetStream()) {}

    template<class T>
    void Write(int32_t kind, const T& payload, const void* tail = nullptr, size_t tailSize = 0)
    {
        uint32_t length = 0, alignment = 4;
        GetRenderCommandPayloadLayout(kind, length, alignment);
        WriteRaw(kind, &payload, length, alignment);
        Append(tail, tailSize);
    }
    // A kind without payload, or any kind with an explicit layout.
    void WriteRaw(int32_t kind, const void* payload = nullptr, size_t length = 0, size_t alignment = 4)
    {
        Pad(4);
        Append(&kind, 4);
        Pad(alignment);
        Append(payload, length);
    }

private:
    void Pad(size_t alignment)
    {
        while (m_Stream.size() % alignment != 0)
            m_Stream.push_back(0);
    }
    void Append(const void* data, size_t size)
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < size && bytes != nullptr; ++i)
            m_Stream.push_back(bytes[i]);
    }

    dynamic_array<uint8_t>& m_Stream;
};
