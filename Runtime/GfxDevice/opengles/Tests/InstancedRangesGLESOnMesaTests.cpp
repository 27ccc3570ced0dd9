// Draw ranges with an instance count on the OpenGL ES device and Mesa's
// software rasteriser: every instance is drawn, as the same quad drawn once
// per place.

#include <gtest/gtest.h>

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
#include "Runtime/Math/Matrix4x4.h"

namespace InstancedRangesGLESOnMesaTestsFile
{
const int kSize = 64;
const int kInstances = 5;

// Instance i is moved 12 pixels right per instance.
const char* const kInstancedProgram =
    "#ifdef VERTEX\n"
    "#version 300 es\n"
    "uniform highp mat4 vezoz_ObjectToWorld;\n"
    "uniform highp mat4 vezoz_MatrixVP;\n"
    "in highp vec4 in_POSITION0;\n"
    "out mediump vec4 vs_COLOR0;\n"
    "void main() {\n"
    "  vs_COLOR0 = vec4(0.25, 0.5, 1.0, 1.0);\n"
    "  highp vec4 shift = vec4(float(gl_InstanceID) * 12.0 / 64.0, 0.0, 0.0, 0.0);\n"
    "  gl_Position = vezoz_MatrixVP * (vezoz_ObjectToWorld * in_POSITION0 + shift);\n"
    "}\n"
    "#endif\n" VZ_GLES_TEST_COLOR_FRAGMENT_300;

TEST(InstancedRangesGLESOnMesa, ARangeOfFiveInstancesDrawsEveryInstance)
{
    EnsureShaderVocabulary();
    GlesDeviceDrawSupport::ShellDevice shellDevice;
    ASSERT_NE(shellDevice.device, nullptr);
    GfxDeviceGLES& d = *shellDevice.device;
    {
        GlesDeviceDrawSupport::BackBufferTarget target(d, kSize);
        ASSERT_TRUE(target.Complete());
        GpuProgramCreationData record;
        GpuProgram* program = d.CreateGpuProgram(GetGraphicsCaps().gles.gpuProgramTypes.at(0), kInstancedProgram, &record);
        ASSERT_NE(program, nullptr);
        ASSERT_TRUE(program->IsSupported());

        // A quad of 8 x 8 pixels at (4, 4), as two triangles.
        const float p = 1.0f / kSize;
        const float vertices[4][3] = {{4 * p, 4 * p, 0}, {12 * p, 4 * p, 0}, {12 * p, 12 * p, 0}, {4 * p, 12 * p, 0}};
        const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        GfxBufferDesc vertexDesc;
        vertexDesc.size = sizeof(vertices);
        GfxBuffer* vertexBuffer = d.CreateBuffer(&vertexDesc);
        d.UpdateBuffer(vertexBuffer, vertices, 0);
        GfxBufferDesc indexDesc;
        indexDesc.size = sizeof(indices);
        indexDesc.target = kGfxBufferTargetIndex;
        GfxBuffer* indexBuffer = d.CreateBuffer(&indexDesc);
        d.UpdateBuffer(indexBuffer, indices, 0);
        VertexChannelsInfo channels{};
        channels.channels[kVertexChannelPosition].dimension = 3;
        const GfxVertexStream stream{vertexBuffer, 12};

        auto render = [&](bool instanced) {
            GlesDeviceDrawSupport::BeginUnitSquareFrame(d, program, record.separate, kSize);
            for (int i = 0; i < (instanced ? 1 : kInstances); ++i)
            {
                // One by one, the world matrix moves each copy.
                Matrix4x4f world = Matrix4x4f::identity;
                world.SetTranslate(Vector3f(float(12 * i) / kSize, 0.0f, 0.0f));
                d.SetWorldMatrix(world);
                GfxDrawRange range;
                range.indexCount = 6;
                range.vertexCount = 4;
                range.instanceCount = instanced ? kInstances : 1;
                d.DrawBuffers(indexBuffer, 2, &stream, 1, &range, 1, d.GetVertexDeclaration(&channels, 0));
            }
            d.EndFrame();
            return target.Read();
        };
        const std::vector<uint8_t> separate = render(false);
        const std::vector<uint8_t> instanced = render(true);
        EXPECT_TRUE(CheckGLErrors(d.GetCallLayer(), nullptr, __FILE__, __LINE__));

        int covered = 0;
        for (size_t q = 0; q < separate.size(); q += 4)
            covered += separate[q + 2] == 255;
        EXPECT_EQ(covered, kInstances * 64);
        EXPECT_EQ(instanced, separate);
        if (instanced != separate)
        {
            GlesDeviceDrawSupport::WritePng("InstancedRanges_separate.png", separate, kSize);
            GlesDeviceDrawSupport::WritePng("InstancedRanges_instanced.png", instanced, kSize);
        }
        d.DeleteBuffer(vertexBuffer);
        d.DeleteBuffer(indexBuffer);
        d.DestroyGpuProgram(program);
    }
}
}
