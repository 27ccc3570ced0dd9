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
// Renders five copies of an 8 x 8 quad with one program in two ways and expects identical
// pictures. One way issues five draws and moves each copy by its world matrix; the other issues
// one draw of five instances and lets the shader move each by gl_InstanceID. The offsets are the
// same 12 pixels per copy, so a device that ignored the instance count would leave only the first
// quad. A pixel count on the separate picture rules out a match between two empty ones.
const int kSize = 64;
// Five is the most that fits: the copies start at x = 4, 16, 28, 40 and 52, and a sixth would
// start at 64, outside the target.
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

        // A quad of 8 x 8 pixels at (4, 4).
        GlesDeviceDrawSupport::PixelQuad quad(d, 4, 4, 12, 12, kSize);

        // Exactly one source of movement is active in each mode. Separate draws have one instance
        // each, so gl_InstanceID is 0 and the shader's shift is zero. The instanced mode runs the
        // loop once with i = 0, so the world matrix is the identity and the shift does all the
        // moving.
        auto render = [&](bool instanced) {
            GlesDeviceDrawSupport::BeginUnitSquareFrame(d, program, record.separate, kSize);
            for (int i = 0; i < (instanced ? 1 : kInstances); ++i)
            {
                // One by one, the world matrix moves each copy.
                Matrix4x4f world = Matrix4x4f::identity;
                // This has to equal the shader's shift: copy 4 moves by 48/64 = 0.75 here, and
                // instance 4 moves by 4 * 12 / 64 = 0.75 there.
                world.SetTranslate(Vector3f(float(12 * i) / kSize, 0.0f, 0.0f));
                d.SetWorldMatrix(world);
                quad.Draw(instanced ? kInstances : 1);
            }
            d.EndFrame();
            return target.Read();
        };
        const std::vector<uint8_t> separate = render(false);
        const std::vector<uint8_t> instanced = render(true);
        // Checked once after both frames, so an error raised by either way of drawing fails the
        // test.
        EXPECT_TRUE(CheckGLErrors(d.GetCallLayer(), nullptr, __FILE__, __LINE__));

        int covered = 0;
        for (size_t q = 0; q < separate.size(); q += 4)
            covered += separate[q + 2] == 255;
        // Five copies of 64 pixels give 320. The copies lie 4 pixels apart, so none hides another.
        EXPECT_EQ(covered, kInstances * 64);
        EXPECT_EQ(instanced, separate);
        if (instanced != separate)
        {
            GlesDeviceDrawSupport::WritePng("InstancedRanges_separate.png", separate, kSize);
            GlesDeviceDrawSupport::WritePng("InstancedRanges_instanced.png", instanced, kSize);
        }
        d.DestroyGpuProgram(program);
        DestroyGpuProgramParametersHolder(record);
    }
}
}
