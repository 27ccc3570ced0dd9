// Temporary geometry buffers on the OpenGL ES device and Mesa's software
// rasteriser: quads written into buffers lent by the render-buffer manager
// for the frame render exactly as the same quads drawn from a dynamic
// geometry chunk.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/GlesTestSupport.h"
#include "Runtime/GfxDevice/Tests/ShaderVocabularyForTests.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesDeviceDrawSupport.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Graphics/RenderBufferManager.h"

namespace TempGeometryGLESOnMesaTestsFile
{
// Writes the same twenty coloured quads into two kinds of storage and expects identical pictures.
// The first frame takes a chunk from the device's dynamic buffer; the second borrows a vertex and
// an index buffer from a pool, fills them through buffer writes and draws them as a range.
// Borrowing goes through function slots that lead to the pool by way of a static pointer, so both
// have to be set before the first loan and cleared before the pool is destroyed. Releasing the
// frame's buffers is also checked to make them available again.
const int kSize = 64;
const uint32_t kQuads = 20;

// Seven floats, 28 bytes, with the colour at byte 12. The vertex channels set up in the test
// depend on this layout.
struct Vertex
{
    float position[3];
    float color[4];
};

// Quad q of a 5 x 4 grid of 10 x 12 pixel quads, each of its own colour.
void WriteQuads(Vertex* vertices, uint16_t* indices)
{
    for (uint32_t q = 0; q < kQuads; ++q)
    {
        // Quad 7 is column 2, row 1, so its corner lies at pixel (26, 17). The last quad ends at
        // (60, 59), so all twenty stay inside the 64 x 64 target.
        const float x0 = float(2 + 12 * (q % 5)) / kSize, y0 = float(2 + 15 * (q / 5)) / kSize;
        const float x1 = x0 + 10.0f / kSize, y1 = y0 + 12.0f / kSize;
        // The corners run around the quad's edge, which the triangle indices below rely on.
        const float corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        for (uint32_t c = 0; c < 4; ++c)
            vertices[4 * q + c] = Vertex{{corners[c][0], corners[c][1], 0.0f}, {float(q % 5) / 4.0f, float(q / 5) / 3.0f, c * 0.25f, 1.0f}};
        const uint16_t a = uint16_t(4 * q);
        // Two triangles share the diagonal from corner 0 to corner 2. Indices count from the start
        // of the whole vertex array, so quad 19 uses 76 to 79, well within 16 bits.
        const uint16_t triangles[6] = {a, uint16_t(a + 1), uint16_t(a + 2), a, uint16_t(a + 2), uint16_t(a + 3)};
        std::memcpy(indices + 6 * q, triangles, sizeof(triangles));
    }
}

// The device slots take plain functions, which cannot carry a pool with them, so the functions
// below reach it through this pointer. It has to point to a live pool for as long as the slots are
// set.
RenderBufferManager::Buffers* s_Pool = nullptr;
GfxBuffer* LendFromPool(uint64_t size, uint32_t usageFlags, uint32_t stride)
{
    return s_Pool->GetTempBuffer(size, usageFlags, stride);
}
void ReturnToPool(GfxBuffer* buffer)
{
    s_Pool->ReleaseTempBuffer(buffer);
}

TEST(TempGeometryGLESOnMesa, QuadsInTemporaryBuffersRenderAsTheSameQuadsFromADynamicChunk)
{
    EnsureShaderVocabulary();
    GlesDeviceDrawSupport::ShellDevice shellDevice;
    ASSERT_NE(shellDevice.device, nullptr);
    GfxDeviceGLES& d = *shellDevice.device;
    ASSERT_FALSE(UsesScratchGeometryBuffers(d)) << "this device's temporary buffers are the manager's";
    // The previous device is put back only after the inner block, so the pool and the target are
    // destroyed while this device is still current.
    GfxDevice* previous = SetGfxDevice(&d);
    GfxDeviceModuleSlots& slots = GetGfxDeviceModuleSlots();
    {
        RenderBufferManager::Buffers pool;
        s_Pool = &pool;
        slots.getTempBuffer = &LendFromPool;
        slots.releaseTempBuffer = &ReturnToPool;

        GlesDeviceDrawSupport::BackBufferTarget target(d, kSize);
        ASSERT_TRUE(target.Complete());
        GlesDeviceDrawSupport::DeviceProgram colors(d);
        ASSERT_TRUE(colors.Usable());
        VertexChannelsInfo channels{};
        // The fields not set here stay zero, which puts the position at byte 0.
        channels.channels[kVertexChannelPosition].dimension = 3;
        channels.channels[kVertexChannelColor].offset = 12;
        channels.channels[kVertexChannelColor].dimension = 4;
        VertexDeclaration* declaration = d.GetVertexDeclaration(&channels, 0);

        const std::vector<uint8_t> fromChunk = [&] {
            GlesDeviceDrawSupport::BeginUnitSquareFrame(d, colors.program, colors.record.separate, kSize);
            DynamicVBO& vbo = d.GetDynamicVBO();
            DynamicVBOChunk chunk;
            // An ASSERT cannot be used in this lambda because it returns a value. A failed request
            // is therefore reported here, and the pointer check below skips the drawing.
            EXPECT_TRUE(vbo.GetChunk(sizeof(Vertex), 4 * kQuads, 6 * kQuads, kPrimitiveTriangles, chunk));
            if (chunk.vertexPointer != nullptr)
            {
                WriteQuads(reinterpret_cast<Vertex*>(chunk.vertexPointer), chunk.indexPointer);
                // The chunk is released after writing and before drawing, with the counts really
                // written: 80 vertices and 120 indices.
                vbo.ReleaseChunk(4 * kQuads, 6 * kQuads);
                vbo.DrawChunk(declaration);
            }
            d.EndFrame();
            return target.Read();
        }();
        // Kept outside the lambda so that the buffers' identity can be compared with a later loan.
        GfxBuffer* lent[2] = {};
        const std::vector<uint8_t> fromTemporaries = [&] {
            GlesDeviceDrawSupport::BeginUnitSquareFrame(d, colors.program, colors.record.separate, kSize);
            // 80 vertices of 28 bytes make 2240 bytes, and 120 indices of 2 bytes make 240.
            const uint32_t vertexBytes = 4 * kQuads * sizeof(Vertex), indexBytes = 6 * kQuads * 2;
            const GeometryBufferRef vertices = AllocateTempGeometryBuffer(d, kGeometryBufferVertex, vertexBytes);
            const GeometryBufferRef indices = AllocateTempGeometryBuffer(d, kGeometryBufferIndex, indexBytes);
            EXPECT_NE(vertices.buffer, nullptr);
            EXPECT_NE(indices.buffer, nullptr);
            lent[0] = vertices.buffer;
            lent[1] = indices.buffer;
            // Both writes are opened before either is filled, because WriteQuads fills vertices
            // and indices in one pass.
            void* v = vertices.buffer != nullptr ? d.BeginBufferWrite(vertices.buffer, 0, vertexBytes) : nullptr;
            void* i = indices.buffer != nullptr ? d.BeginBufferWrite(indices.buffer, 0, indexBytes) : nullptr;
            EXPECT_NE(v, nullptr);
            EXPECT_NE(i, nullptr);
            if (v != nullptr && i != nullptr)
            {
                WriteQuads(static_cast<Vertex*>(v), static_cast<uint16_t*>(i));
                // Both writes are ended before the draw reads the buffers.
                d.EndBufferWrite(vertices.buffer, vertexBytes);
                d.EndBufferWrite(indices.buffer, indexBytes);
                const GfxVertexStream stream{vertices.buffer, uint32_t(sizeof(Vertex))};
                GfxDrawRange range;
                range.indexCount = 6 * kQuads;
                range.vertexCount = 4 * kQuads;
                d.DrawBuffers(indices.buffer, 2, &stream, 1, &range, 1, declaration);
            }
            d.EndFrame();
            // The loans are returned only after the frame has ended, since the draw in that frame
            // reads from them.
            ReleaseFrameTempGeometryBuffers();
            return target.Read();
        }();
        EXPECT_TRUE(CheckGLErrors(d.GetCallLayer(), nullptr, __FILE__, __LINE__));
        // The frame's end gave both back: the next frame is lent the same.
        EXPECT_EQ(AllocateTempGeometryBuffer(d, kGeometryBufferVertex, 4 * kQuads * sizeof(Vertex)).buffer, lent[0]);
        // The loan made for the check above has to go back as well, before the slots and the pool
        // are gone.
        ReleaseFrameTempGeometryBuffers();

        int covered = 0;
        // A pixel counts as covered when its red, green or blue is not zero. Quad 0 has no red or
        // green and its blue starts from zero at corner 0, so a few of its pixels may go
        // uncounted.
        for (size_t p = 0; p < fromChunk.size(); p += 4)
            covered += (fromChunk[p] | fromChunk[p + 1] | fromChunk[p + 2]) != 0;
        // The quads cover 20 * 10 * 12 = 2400 pixels, and the limit is nine tenths of that, 2160,
        // which leaves room for such dark pixels.
        EXPECT_GT(covered, int(kQuads) * 10 * 12 * 9 / 10);
        EXPECT_EQ(fromTemporaries, fromChunk);
        if (fromTemporaries != fromChunk || std::getenv("VZ_KEEP_PICTURES") != nullptr)
        {
            GlesDeviceDrawSupport::WritePng("TempGeometry_chunk.png", fromChunk, kSize);
            GlesDeviceDrawSupport::WritePng("TempGeometry_temporaries.png", fromTemporaries, kSize);
        }
        // The slots are shared by code beyond this test, so they are emptied before the pool they
        // lead to is destroyed at the end of the block.
        slots.getTempBuffer = nullptr;
        slots.releaseTempBuffer = nullptr;
        s_Pool = nullptr;
    }
    SetGfxDevice(previous);
}
}
