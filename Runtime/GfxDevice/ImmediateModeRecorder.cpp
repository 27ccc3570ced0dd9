#include "Runtime/GfxDevice/ImmediateModeRecorder.h"

#include <cstddef>
#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/SerializedSubProgram.h"
#include "Runtime/Graphics/Mesh/VertexLayout.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
void ResetImmediateVertex(ImmediateModeVertex& vertex)
{
    std::memset(&vertex, 0, sizeof(vertex));
    for (float& c : vertex.color)
        c = 1.0f;
}

ChannelInfo FloatChannel(uint32_t offset, uint32_t dimension)
{
    ChannelInfo channel;
    channel.stream = 0;
    channel.offset = uint8_t(offset);
    channel.format = kVertexFormatFloat32;
    channel.dimension = uint8_t(dimension);
    return channel;
}

VertexChannelsInfo ImmediateVertexChannels()
{
    VertexChannelsInfo channels{};
    channels.channels[kVertexChannelPosition] = FloatChannel(offsetof(ImmediateModeVertex, position), 3);
    channels.channels[kVertexChannelNormal] = FloatChannel(offsetof(ImmediateModeVertex, normal), 3);
    channels.channels[kVertexChannelColor] = FloatChannel(offsetof(ImmediateModeVertex, color), 4);
    for (uint32_t unit = 0; unit < 4; ++unit)
        channels.channels[kVertexChannelTexCoord0 + unit] = FloatChannel(offsetof(ImmediateModeVertex, texCoords) + 12 * unit, 3);
    return channels;
}
}

uint32_t CountImmediatePrimitives(int32_t primitive, uint32_t n)
{
    switch (primitive)
    {
        case kImmediateTriangles: return n / 3;
        case kImmediateTriangleStrip: return n < 2 ? 0 : n - 2;
        case kImmediateQuads: return n / 4;
        case kImmediateLines: return n / 2;
        case kImmediateLineStrip: return n == 0 ? 0 : n - 1;
        case kImmediatePoints: return n;
        default: return 0;
    }
}

ImmediateModeRecorder::ImmediateModeRecorder(GfxDevice& device) : m_Device(device)
{
    ResetImmediateVertex(m_Current);
    ResetImmediateVertex(m_Carried);
    void* memory = AllocateWithLabel(sizeof(VertexLayout), kMemGfxDevice, alignof(VertexLayout));
    m_VertexLayout = new (memory) VertexLayout(ImmediateVertexChannels());
}

ImmediateModeRecorder::~ImmediateModeRecorder()
{
    m_VertexLayout->~VertexLayout();
    FreeWithLabel(m_VertexLayout, kMemGfxDevice);
}

bool ImmediateModeRecorder::OpenChunk()
{
    m_Chunk = DynamicVBOChunk();
    if (!m_Device.GetDynamicVBO().GetChunk(sizeof(ImmediateModeVertex), kImmediateChunkVertices, 0, m_Primitive, m_Chunk))
    {
        m_WritePointer = nullptr;
        return false;
    }
    m_WritePointer = m_Chunk.vertexPointer;
    return m_WritePointer != nullptr;
}

void ImmediateModeRecorder::Begin(int32_t primitive, uint32_t channelMask, bool skipShaderCheck)
{
    if (IsOpen())
        return;
    m_ChannelMask = channelMask;
    m_Primitive = primitive;
    m_SkipShaderCheck = skipShaderCheck;
    m_VertexCount = 0;
    OpenChunk();
    ResetImmediateVertex(m_Current);
}

void ImmediateModeRecorder::Vertex(float x, float y, float z)
{
    if (!IsOpen())
        return;
    m_Current.position[0] = x;
    m_Current.position[1] = y;
    m_Current.position[2] = z;
    std::memcpy(m_WritePointer, &m_Current, sizeof(m_Current));
    m_WritePointer += sizeof(m_Current);
    ++m_VertexCount;
    if (m_VertexCount == kImmediateChunkVertices - 1 && m_Primitive == kImmediateTriangleStrip)
        m_Carried = m_Current;
    if (m_VertexCount < kImmediateChunkVertices)
        return;
    EndChunk();
    m_VertexCount = 0;
    if (!OpenChunk() || m_Primitive != kImmediateTriangleStrip)
        return;
    // The strip goes on from its last edge; other kinds start afresh (a line
    // strip loses the segment across the split).
    std::memcpy(m_WritePointer, &m_Carried, sizeof(m_Carried));
    std::memcpy(m_WritePointer + sizeof(m_Carried), &m_Current, sizeof(m_Current));
    m_WritePointer += 2 * sizeof(m_Current);
    m_VertexCount = 2;
}

void ImmediateModeRecorder::Normal(float x, float y, float z)
{
    m_Current.normal[0] = x;
    m_Current.normal[1] = y;
    m_Current.normal[2] = z;
}

void ImmediateModeRecorder::Color(float r, float g, float b, float a)
{
    m_Current.color[0] = r;
    m_Current.color[1] = g;
    m_Current.color[2] = b;
    m_Current.color[3] = a;
}

void ImmediateModeRecorder::TexCoordAll(float x, float y, float z)
{
    for (float* t : m_Current.texCoords)
    {
        t[0] = x;
        t[1] = y;
        t[2] = z;
    }
}

void ImmediateModeRecorder::TexCoord(int32_t unit, float x, float y, float z)
{
    if (unit < 0 || unit > 3)
        return;
    m_Current.texCoords[unit][0] = x;
    m_Current.texCoords[unit][1] = y;
    m_Current.texCoords[unit][2] = z;
}

void ImmediateModeRecorder::EndChunk()
{
    const uint32_t primitives = CountImmediatePrimitives(m_Primitive, m_VertexCount);
    bool failed = false;
    if (!m_SkipShaderCheck && !m_Device.IsShaderActive(kShaderStageFragment))
    {
        ErrorString("GL.End requires material.SetPass before!");
        failed = true;
    }
    VertexDeclaration* declaration = m_VertexLayout->GetVertexDeclaration(m_Device, m_ChannelMask);
    DynamicVBO& vbo = m_Device.GetDynamicVBO();
    vbo.ReleaseChunk(m_VertexCount, 0);
    if (primitives > 0 && !failed)
        vbo.DrawChunk(declaration, NeedsDefaultVertexStream(m_ChannelMask, m_VertexLayout->GetAvailableChannels()));
}

void ImmediateModeRecorder::End()
{
    if (!IsOpen())
        return;
    EndChunk();
    m_VertexCount = 0;
    m_WritePointer = nullptr;
}

void ImmediateModeRecorder::ResetVertex()
{
    ResetImmediateVertex(m_Current);
}
