/*
 * Collects vertices given one at a time into chunks of dynamic geometry and draws them. Begin
 * opens a chunk, the attribute setters change a current vertex, and Vertex copies that whole
 * vertex to the write pointer, so an attribute holds until it is set again. A full chunk is drawn
 * and replaced inside Vertex, and End draws what is left. The write pointer doubles as the open
 * flag: when no chunk can be had it is null, and Vertex and End then do nothing.
 */
#include "Runtime/GfxDevice/ImmediateModeRecorder.h"

#include <cstddef>
#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/SerializedSubProgram.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
void ResetImmediateVertex(ImmediateModeVertex& vertex)
{
    std::memset(&vertex, 0, sizeof(vertex));
    for (float& c : vertex.color)
        c = 1.0f;
}

// One channel of a declaration's 56 bytes.
struct ChannelBytes
{
    uint8_t stream;
    uint8_t offset;
    uint8_t format;
    uint8_t dimension;
};
struct LayoutBytes
{
    ChannelBytes channels[14];
};
static_assert(sizeof(LayoutBytes) == 56, "a vertex layout is 56 bytes");

const uint8_t kFormatFloat32 = 0;
const uint8_t kFormatUNorm8 = 2;
const uint32_t kAvailableChannels = 0xFB; // position, normal, colour, texture coordinates 0 to 3

// The immediate vertex's channels that the mask names; channels it names
// that the vertex lacks read the device's default stream (stream 1) as four
// bytes, as every vertex layout feeds them.
LayoutBytes ImmediateLayoutFor(uint32_t mask, bool& needsDefaultStream)
{
    // Indexed by channel bit, with byte offsets that must follow ImmediateModeVertex: colour lies
    // at 12 + 12 = 24, the first texture coordinates at 24 + 16 = 40. Entry 2 is a placeholder, as
    // bit 2 is clear in kAvailableChannels.
    static const ChannelBytes kPresent[8] = {
        {0, 0, kFormatFloat32, 3}, {0, 12, kFormatFloat32, 3}, {0, 0, 0, 0}, {0, 24, kFormatFloat32, 4},
        {0, 40, kFormatFloat32, 3}, {0, 52, kFormatFloat32, 3}, {0, 64, kFormatFloat32, 3}, {0, 76, kFormatFloat32, 3},
    };
    // Channels outside the mask stay all zero, with dimension 0.
    LayoutBytes layout{};
    needsDefaultStream = false;
    for (uint32_t c = 0; c < 14; ++c)
    {
        if ((mask & (1u << c)) == 0)
            continue;
        if ((kAvailableChannels & (1u << c)) != 0)
        {
            layout.channels[c] = kPresent[c];
            continue;
        }
        const uint8_t offset = uint8_t(c == 1 ? 0 : c == 2 ? 4 : c == 3 ? 8 : 12);
        layout.channels[c] = ChannelBytes{1, offset, kFormatUNorm8, 4};
        needsDefaultStream = true;
    }
    return layout;
}
}

// Counts whole primitives, so 8 triangle vertices give 2 and the odd two are dropped. The strip
// cases test small counts first because the unsigned subtraction would wrap.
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
}

ImmediateModeRecorder::~ImmediateModeRecorder() = default;

// Asks for a full chunk up front, so Vertex needs no space check before it writes. On failure the
// pointer is null, which closes the recorder.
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
    // Attributes set before Begin are dropped here; a primitive starts from zeros and white.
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
    // The 767th vertex is the last but one of the chunk; the 768th is still in m_Current at the
    // split, so the two together hold the strip's last edge.
    if (m_VertexCount == kImmediateChunkVertices - 1 && m_Primitive == kImmediateTriangleStrip)
        m_Carried = m_Current;
    if (m_VertexCount < kImmediateChunkVertices)
        return;
    EndChunk();
    // 768 divides by 2, 3 and 4, so lines, triangles and quads split between whole primitives and
    // need nothing carried over.
    m_VertexCount = 0;
    if (!OpenChunk() || m_Primitive != kImmediateTriangleStrip)
        return;
    // The strip goes on from its last edge; other kinds start afresh (a line
    // strip loses the segment across the split).
    std::memcpy(m_WritePointer, &m_Carried, sizeof(m_Carried));
    // The new chunk begins at strip vertex 766, an even index, so its triangles keep the winding
    // they had in the unbroken strip.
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
    // A missing fragment shader stops the draw but not the release below, so the chunk is handed
    // back either way.
    if (!m_SkipShaderCheck && !m_Device.IsShaderActive(kShaderStageFragment))
    {
        ErrorString("GL.End requires material.SetPass before!");
        failed = true;
    }
    bool needsDefaultStream = false;
    const LayoutBytes layout = ImmediateLayoutFor(m_ChannelMask, needsDefaultStream);
    // Immediate drawing shares the recently-used cache of dynamic geometry.
    VertexDeclaration* declaration =
        m_Device.GetVertexDeclarationMRU(2).Find(m_Device, *reinterpret_cast<const VertexChannelsInfo*>(&layout));
    DynamicVBO& vbo = m_Device.GetDynamicVBO();
    // The chunk is released with its real vertex count before it is drawn, and also when nothing
    // will be drawn.
    vbo.ReleaseChunk(m_VertexCount, 0);
    if (primitives > 0 && !failed)
        vbo.DrawChunk(declaration, needsDefaultStream);
}

void ImmediateModeRecorder::End()
{
    if (!IsOpen())
        return;
    // Straight after a split the chunk holds 0 vertices, or the 2 carried ones of a strip; both
    // count as 0 primitives, so the chunk is released without a draw.
    EndChunk();
    m_VertexCount = 0;
    m_WritePointer = nullptr;
}

void ImmediateModeRecorder::ResetVertex()
{
    ResetImmediateVertex(m_Current);
}
