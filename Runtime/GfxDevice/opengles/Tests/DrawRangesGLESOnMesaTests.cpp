// Instanced and indirect draws of the OpenGL ES device on Mesa's software
// rasteriser: a program that moves every instance to the right shows how
// many instances a draw ran, and a draw whose counts come from a compute
// buffer must paint what the same draw from a range paints.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/GlesTestSupport.h"
#include "Runtime/GfxDevice/Tests/ShaderVocabularyForTests.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesDeviceDrawSupport.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesEglShell.h"
#include "Runtime/Graphics/Mesh/VertexData.h"

namespace DrawRangesGLESOnMesaTestsFile
{
// Draws the same small triangle through range draws and indirect draws of one device and judges
// them by sampled pixels and by the frame statistics. The render lambda runs a whole frame for one
// kind of draw and returns its pixels. The range draw of two instances is checked first and its
// picture then serves as the reference for the indirect draws, so the order of the steps matters.
// The size here is the side of the square target and also the row length used to index its pixels.
const int kSize = 64;

// The shell reports API 5, the level with indirect draws; the engine's
// capabilities come back afterwards.
struct ScopedRenderingApi
{
    int32_t (*saved)();
    // Copied before the constructor body runs, and so before device creation fills in the
    // capabilities.
    GraphicsCaps savedCaps = GetGraphicsCaps();
    ScopedRenderingApi() : saved(GetGfxDeviceModuleSlots().renderingApi)
    {
        // A lambda without captures turns into the plain function pointer that the slot holds.
        GetGfxDeviceModuleSlots().renderingApi = [] { return 5; };
    }
    ~ScopedRenderingApi()
    {
        GetGfxDeviceModuleSlots().renderingApi = saved;
        GetGraphicsCaps() = savedCaps;
    }
};

// 28 bytes without padding: the position at byte 0 and the colour at byte 12, which the channel
// offsets in the test repeat.
struct Vertex
{
    float position[3];
    float color[4];
};

// Alpha is left out, so opaque black counts as unpainted. The pixel at x 16, y 24 starts at byte
// (24 * 64 + 16) * 4 = 6208.
bool Painted(const std::vector<uint8_t>& rgba, int x, int y)
{
    const uint8_t* p = &rgba[((size_t)y * kSize + (size_t)x) * 4];
    return (p[0] | p[1] | p[2]) != 0;
}

TEST(DrawRangesGLESOnMesa, RangeInstanceCountsAndIndirectArgumentsDrawTheirInstances)
{
    EnsureShaderVocabulary();
    ScopedRenderingApi api;
    GlesEglShell shell;
    // Destruction runs in reverse, so the device goes first, while the shell still exists, and the
    // API slot and capabilities come back last.
    GlesDeviceDrawSupport::DeviceHolder d;
    d.device = CreateGfxDeviceGLES(kGfxRendererOpenGLES3x);
    ASSERT_NE(d.device, nullptr);
    GfxDeviceGLES& device = *static_cast<GfxDeviceGLES*>(d.device);
    GlesDeviceDrawSupport::BackBufferTarget target(device, kSize);
    ASSERT_TRUE(target.Complete());
    ASSERT_TRUE(GetGraphicsCaps().gles.hasIndirectDraw);

    GpuProgramCreationData record;
    GpuProgram* program = d->CreateGpuProgram(GetGraphicsCaps().gles.gpuProgramTypes.at(0), GlesDeviceDrawSupport::kInstancedColorProgram300, &record);
    ASSERT_NE(program, nullptr);
    ASSERT_TRUE(program->IsSupported());

    // A triangle in the left half of the unit square.
    const Vertex vertices[3] = {{{0.05f, 0.2f, 0}, {1, 0, 0, 1}}, {{0.4f, 0.2f, 0}, {0, 1, 0, 1}}, {{0.2f, 0.8f, 0}, {0, 0, 1, 1}}};
    GfxBufferDesc desc;
    desc.size = sizeof(vertices);
    GfxBuffer* vertexBuffer = d->CreateBuffer(&desc);
    d->UpdateBuffer(vertexBuffer, vertices, 0);
    desc.target = kGfxBufferTargetIndex;
    desc.stride = 2;
    desc.size = 6;
    GfxBuffer* indexBuffer = d->CreateBuffer(&desc);
    const uint16_t indices[3] = {0, 1, 2};
    d->UpdateBuffer(indexBuffer, indices, 0);
    // Arrays: count, instances, first, base instance; then elements: count,
    // instances, first index, base vertex, base instance.
    const uint32_t argumentWords[9] = {3, 2, 0, 0, 3, 2, 0, 0, 0};
    // A fresh description, so the index buffer's target and stride don't carry over.
    desc = GfxBufferDesc();
    desc.size = sizeof(argumentWords);
    desc.target = 0x10;
    GfxBuffer* arguments = d->CreateBuffer(&desc);
    d->SetComputeBufferData(arguments, argumentWords, sizeof(argumentWords), 0);
    // Indirect draws name their argument buffer by this ID, not by the GfxBuffer pointer.
    const uint32_t argumentID = AsBufferGLES(arguments)->id;

    VertexChannelsInfo channels{};
    channels.channels[kVertexChannelPosition].dimension = 3;
    channels.channels[kVertexChannelColor].offset = 12;
    channels.channels[kVertexChannelColor].dimension = 4;
    VertexDeclaration* declaration = d->GetVertexDeclaration(&channels, 0);
    const GfxVertexStream stream{vertexBuffer, uint32_t(sizeof(Vertex))};

    enum Kind
    {
        kRange,
        kIndirectArrays,
        kIndirectElements,
        kIndirectUnknownBuffer,
    };
    // Only the range draw uses the instance count; the indirect kinds take theirs from the
    // argument buffer, where both records ask for two.
    auto render = [&](Kind kind, uint32_t instances) {
        GlesDeviceDrawSupport::BeginUnitSquareFrame(device, program, record.separate, kSize);
        GfxDrawRange range;
        range.vertexCount = 3;
        range.indexCount = 3;
        range.instanceCount = instances;
        switch (kind)
        {
            case kRange:
                // A count of 3 also selects the indexed path; the other counts draw arrays.
                d->DrawBuffers(instances == 3 ? indexBuffer : nullptr, 0, &stream, 1, &range, 1, declaration);
                break;
            case kIndirectArrays:
                d->DrawBuffersIndirect(nullptr, &stream, 1, declaration, kPrimitiveTriangles, argumentID, 0);
                break;
            case kIndirectElements:
                // Byte 16 skips the four words of the arrays record and lands on the elements
                // record.
                d->DrawBuffersIndirect(indexBuffer, &stream, 1, declaration, kPrimitiveTriangles, argumentID, 16);
                break;
            case kIndirectUnknownBuffer:
                d->DrawBuffersIndirect(nullptr, &stream, 1, declaration, kPrimitiveTriangles, argumentID + 1000, 0);
                break;
        }
        d->EndFrame();
        return target.Read();
    };

    // Sample points: inside instance 0, inside instance 1 (0.5 further
    // right), inside where a third instance would be.
    const int y = kSize / 2 - 8, first = kSize / 4, second = first + kSize / 2;
    // The statistics grow by the draw's instances times its primitives.
    uint64_t triangles = d->GetFrameStats().triangles, vertexCount = d->GetFrameStats().vertices;
    // Returns the growth since the last call and moves the baseline, so a check sees just the
    // draws made in between.
    auto counted = [&](uint64_t& before, uint64_t now) {
        const uint64_t grown = now - before;
        before = now;
        return grown;
    };
    // Row 24 has its centre at 0.383, where the triangle spans about 0.10 to 0.34. The first
    // sample at 0.258 is inside it, and the second at 0.758 lies inside the copy shifted by 0.5.
    const std::vector<uint8_t> one = render(kRange, 0);
    EXPECT_TRUE(Painted(one, first, y));
    EXPECT_FALSE(Painted(one, second, y)) << "a range count of 0 is one instance";
    EXPECT_EQ(counted(triangles, d->GetFrameStats().triangles), 1u);

    const std::vector<uint8_t> two = render(kRange, 2);
    EXPECT_TRUE(Painted(two, first, y));
    EXPECT_TRUE(Painted(two, second, y)) << "the range's own instance count";
    EXPECT_EQ(counted(triangles, d->GetFrameStats().triangles), 2u);
    // The result is dropped: the call moves the vertex baseline past the first two draws, so the
    // next check sees 3 instances times 3 vertices = 9.
    counted(vertexCount, d->GetFrameStats().vertices);
    const std::vector<uint8_t> indexedThree = render(kRange, 3);
    EXPECT_TRUE(Painted(indexedThree, second, y)) << "an indexed range of three instances";
    // A third instance starts at 1.05, past the right edge of the target, so the statistics are
    // what shows that it ran.
    EXPECT_EQ(counted(triangles, d->GetFrameStats().triangles), 3u);
    EXPECT_EQ(counted(vertexCount, d->GetFrameStats().vertices), 9u);

    struct Case
    {
        const char* name;
        Kind kind;
        bool drawn;
    };
    const Case cases[] = {
        {"arrays", kIndirectArrays, true},
        {"elements", kIndirectElements, true},
        {"unknown", kIndirectUnknownBuffer, false},
    };
    for (const Case& c : cases)
    {
        const std::vector<uint8_t> pixels = render(c.kind, 0);
        if (!c.drawn)
        {
            EXPECT_FALSE(Painted(pixels, first, y)) << c.name << ": an unknown argument buffer draws nothing";
            continue;
        }
        int wrong = 0;
        std::vector<uint8_t> difference(pixels.size(), 0);
        for (size_t p = 0; p < pixels.size(); p += 4)
            if (std::memcmp(&pixels[p], &two[p], 4) != 0)
            {
                ++wrong;
                difference[p] = difference[p + 3] = 255;
            }
        EXPECT_EQ(wrong, 0) << c.name << ": the indirect draw paints what the range of two instances paints";
        if (wrong != 0)
        {
            GlesDeviceDrawSupport::WritePng(std::string("DrawRangesIndirect_") + c.name + ".png", pixels, kSize);
            GlesDeviceDrawSupport::WritePng(std::string("DrawRangesIndirect_") + c.name + "_difference.png", difference, kSize);
        }
    }
    // Covers the unknown argument buffer too: that draw must leave no GL error.
    EXPECT_TRUE(CheckGLErrors(d->GetCallLayer(), nullptr, __FILE__, __LINE__));
    if (std::getenv("VZ_KEEP_PICTURES") != nullptr)
        GlesDeviceDrawSupport::WritePng("DrawRangesInstances_two.png", two, kSize);

    d->DestroyGpuProgram(program);
    DestroyGpuProgramParametersHolder(record);
    d->DeleteBuffer(arguments);
    d->DeleteBuffer(indexBuffer);
    d->DeleteBuffer(vertexBuffer);
}
}
