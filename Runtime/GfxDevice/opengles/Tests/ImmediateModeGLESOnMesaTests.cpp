// Immediate-mode geometry on the OpenGL ES device and Mesa's software
// rasteriser: a triangle strip long enough to be drawn in two chunks renders
// exactly as the same strip drawn from one buffer.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ImmediateModeRecorder.h"
#include "Runtime/GfxDevice/Tests/GlesTestSupport.h"
#include "Runtime/GfxDevice/Tests/ShaderVocabularyForTests.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesDeviceDrawSupport.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesEglShell.h"
#include "Runtime/Graphics/Mesh/VertexData.h"

namespace ImmediateModeGLESOnMesaTestsFile
{
const int kSize = 64;
// The count is even so that the vertices form whole pairs, one at the bottom and one at the top.
const uint32_t kStripVertices = 1000;


// A zigzag strip across the target whose colour runs along it: vertex i at
// x from 0.05 to 0.95, y alternating 0.2 and 0.8.
ImmediateModeVertex StripVertex(uint32_t i)
{
    ImmediateModeVertex v{};
    // Both vertices of a pair share one t. Vertices 0 and 1 get 0, and vertices 998 and 999 get
    // 499 / 499 = 1, so the strip ends exactly at x 0.95.
    const float t = float(i / 2) / float(kStripVertices / 2 - 1);
    v.position[0] = 0.05f + 0.9f * t;
    v.position[1] = (i & 1) != 0 ? 0.8f : 0.2f;
    v.color[0] = t;
    v.color[1] = 1.0f - t;
    // Blue steps through 0, 0.5 and 1 with a period of three, out of step with the pairs, so a
    // vertex lost or repeated between chunks alters the colours as well as the shape.
    v.color[2] = (i % 3) * 0.5f;
    v.color[3] = 1.0f;
    return v;
}

TEST(ImmediateModeGLESOnMesa, AStripOfTwoChunksRendersAsTheStripFromOneBuffer)
{
    EnsureShaderVocabulary();
    GlesDeviceDrawSupport::ScopedRenderingApi api;
    // Locals are destroyed in reverse order, so the program, the target and the device all go
    // before the shell declared here.
    GlesEglShell shell;
    GlesDeviceDrawSupport::DeviceHolder d;
    d.device = CreateGfxDeviceGLES(kGfxRendererOpenGLES3x);
    ASSERT_NE(d.device, nullptr);
    GlesDeviceDrawSupport::BackBufferTarget target(*static_cast<GfxDeviceGLES*>(d.device), kSize);
    ASSERT_TRUE(target.Complete());

    GlesDeviceDrawSupport::DeviceProgram colors(*d.device);
    ASSERT_TRUE(colors.Usable());

    std::vector<ImmediateModeVertex> vertices(kStripVertices);
    for (uint32_t i = 0; i < kStripVertices; ++i)
        vertices[i] = StripVertex(i);
    GfxBufferDesc desc;
    desc.size = uint32_t(vertices.size() * sizeof(ImmediateModeVertex));
    GfxBuffer* buffer = d->CreateBuffer(&desc);
    d->UpdateBuffer(buffer, vertices.data(), 0);
    VertexChannelsInfo channels{};
    channels.channels[kVertexChannelPosition].dimension = 3;
    // The offset has to agree with where ImmediateModeVertex keeps its colour, because the buffer
    // is filled with those structs and its stream uses their size as stride.
    channels.channels[kVertexChannelColor].offset = 24;
    channels.channels[kVertexChannelColor].dimension = 4;

    // Both ways share the frame setup, the program and the topology, so a differing pixel can come
    // only from how the vertices reach the device.
    auto render = [&](bool immediate) {
        GlesDeviceDrawSupport::BeginUnitSquareFrame(*static_cast<GfxDeviceGLES*>(d.device), colors.program, colors.record.separate, kSize);
        if (immediate)
        {
            d->ImmediateBegin(kImmediateTriangleStrip, (1u << kVertexChannelPosition) | (1u << kVertexChannelColor));
            for (const ImmediateModeVertex& v : vertices)
            {
                // The colour is set ahead of the position so that it applies to the vertex that
                // follows it.
                d->ImmediateColor(v.color[0], v.color[1], v.color[2], v.color[3]);
                d->ImmediateVertex(v.position[0], v.position[1], v.position[2]);
            }
            d->ImmediateEnd();
        }
        else
        {
            const GfxVertexStream stream{buffer, uint32_t(sizeof(ImmediateModeVertex))};
            GfxDrawRange range;
            range.topology = kImmediateTriangleStrip;
            range.vertexCount = kStripVertices;
            d->DrawBuffers(nullptr, 0, &stream, 1, &range, 1, d->GetVertexDeclaration(&channels, 0));
        }
        d->EndFrame();
        return target.Read();
    };
    const std::vector<uint8_t> fromBuffer = render(false);
    const std::vector<uint8_t> fromImmediate = render(true);
    EXPECT_TRUE(CheckGLErrors(d->GetCallLayer(), nullptr, __FILE__, __LINE__));

    int covered = 0, wrong = 0;
    std::vector<uint8_t> difference(fromBuffer.size(), 0);
    for (size_t p = 0; p < fromBuffer.size(); p += 4)
    {
        // Counts opaque pixels that are not black. The strip fills 0.9 by 0.6 of the unit square,
        // about 2212 of 4096 pixels, well above the required 1365. Without this check two empty
        // images would compare as equal.
        covered += fromBuffer[p + 3] == 255 && (fromBuffer[p] | fromBuffer[p + 1] | fromBuffer[p + 2]) != 0;
        if (std::memcmp(&fromBuffer[p], &fromImmediate[p], 4) != 0)
        {
            ++wrong;
            // A differing pixel becomes opaque red; all others stay transparent black.
            difference[p] = difference[p + 3] = 255;
        }
    }
    EXPECT_GT(covered, kSize * kSize / 3);
    EXPECT_EQ(wrong, 0);
    if (wrong != 0)
    {
        GlesDeviceDrawSupport::WritePng("ImmediateModeStrip_buffer.png", fromBuffer, kSize);
        GlesDeviceDrawSupport::WritePng("ImmediateModeStrip_immediate.png", fromImmediate, kSize);
        GlesDeviceDrawSupport::WritePng("ImmediateModeStrip_difference.png", difference, kSize);
    }
    d->DeleteBuffer(buffer);
}
}
