#pragma once

// Geometry drawn vertex by vertex: begin a primitive, set normal, colour and
// texture coordinates, emit vertices, end. Full vertices go straight into a
// chunk of the device's dynamic geometry; a primitive longer than one chunk
// (768 vertices) is drawn chunk by chunk, a triangle strip carrying its last
// two vertices over.

#include <cstdint>

#include "Runtime/GfxDevice/DynamicVBO.h"

class GfxDevice;

struct ImmediateModeVertex
{
    float position[3];
    float normal[3];
    float color[4];
    float texCoords[4][3];
};
static_assert(sizeof(ImmediateModeVertex) == 88, "the vertex of every immediate-mode chunk");

enum ImmediatePrimitive : int32_t
{
    kImmediateTriangles = 0,
    kImmediateTriangleStrip = 1,
    kImmediateQuads = 2,
    kImmediateLines = 3,
    kImmediateLineStrip = 4,
    kImmediatePoints = 5,
};

inline constexpr uint32_t kImmediateChunkVertices = 768;

// How many primitives n vertices of a kind make.
uint32_t CountImmediatePrimitives(int32_t primitive, uint32_t vertices);

class ImmediateModeRecorder
{
public:
    explicit ImmediateModeRecorder(GfxDevice& device);
    ~ImmediateModeRecorder();
    ImmediateModeRecorder(const ImmediateModeRecorder&) = delete;
    ImmediateModeRecorder& operator=(const ImmediateModeRecorder&) = delete;

    // Ignored while a primitive is open.
    void Begin(int32_t primitive, uint32_t channelMask, bool skipShaderCheck);
    void Vertex(float x, float y, float z);
    void Normal(float x, float y, float z);
    void Color(float r, float g, float b, float a);
    void TexCoordAll(float x, float y, float z);
    // Units above 3 change nothing.
    void TexCoord(int32_t unit, float x, float y, float z);
    void End();
    void ResetVertex();

    bool IsOpen() const { return m_WritePointer != nullptr; }
    int32_t GetPrimitive() const { return m_Primitive; }
    uint32_t GetChannelMask() const { return m_ChannelMask; }
    const ImmediateModeVertex& GetCurrentVertex() const { return m_Current; }

private:
    bool OpenChunk();
    void EndChunk();

    GfxDevice& m_Device;
    uint32_t m_ChannelMask = 0;
    uint8_t* m_WritePointer = nullptr;
    DynamicVBOChunk m_Chunk;
    ImmediateModeVertex m_Current;
    ImmediateModeVertex m_Carried;
    int32_t m_Primitive = 0;
    uint32_t m_VertexCount = 0;
    bool m_SkipShaderCheck = false;
};
