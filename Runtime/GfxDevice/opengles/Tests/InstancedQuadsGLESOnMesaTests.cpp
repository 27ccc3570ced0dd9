// Instanced draws on the OpenGL ES device and Mesa's software rasteriser:
// a hundred quads placed by matrices uploaded as one instancing batch, drawn
// in one instanced draw, render as the same quads drawn one by one.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/InstancedDraws.h"
#include "Runtime/GfxDevice/Tests/GlesTestSupport.h"
#include "Runtime/GfxDevice/Tests/InstancingTestSupport.h"
#include "Runtime/GfxDevice/Tests/ShaderVocabularyForTests.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesDeviceDrawSupport.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesEglShell.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/FastPropertyName.h"

namespace InstancedQuadsGLESOnMesaTestsFile
{
// Draws a hundred small quads twice into a 64 x 64 target and compares the two pictures byte for
// byte. The first pass sets a world matrix and issues a draw for each quad. The second copies the
// matrices into an instancing batch, uploads it and draws once. The two programs share everything
// except where the vertex stage takes its matrix from, so a difference points at the batch path.
// The first picture's covered pixels are counted too, because two empty pictures would also be
// equal.
const int kSize = 64;
const int kQuads = 100;

// Adjacent string literals join, so a program is this head, its own matrix source and main, then
// the fragment text. The #ifdef VERTEX opened here is closed by the #endif that each program adds
// after its main.
#define VZ_QUAD_PROGRAM_HEAD                 \
    "#ifdef VERTEX\n"                        \
    "#version 300 es\n"                      \
    "uniform highp mat4 vezoz_MatrixVP;\n"   \
    "in highp vec4 in_POSITION0;\n"          \
    "out mediump vec4 vs_COLOR0;\n"

// Takes the matrix from a plain uniform, so it has to be set again before each draw. The constant
// colour has blue at 1.0, which reads back as 255 and is what the coverage count looks for.
const char* const kSingleProgram = VZ_QUAD_PROGRAM_HEAD
    "uniform highp mat4 vezoz_ObjectToWorld;\n"
    "void main() { vs_COLOR0 = vec4(0.25, 0.5, 1.0, 1.0); gl_Position = vezoz_MatrixVP * (vezoz_ObjectToWorld * in_POSITION0); }\n"
    "#endif\n" VZ_GLES_TEST_COLOR_FRAGMENT_300;

// Room for 128 matrices, so the batch of 100 fills only part of the buffer.
const char* const kInstancedProgram = VZ_QUAD_PROGRAM_HEAD
    "layout(std140) uniform _QuadPlaces { highp mat4 _Places[128]; };\n"
    "void main() { vs_COLOR0 = vec4(0.25, 0.5, 1.0, 1.0); gl_Position = vezoz_MatrixVP * (_Places[gl_InstanceID] * in_POSITION0); }\n"
    "#endif\n" VZ_GLES_TEST_COLOR_FRAGMENT_300;

// Quad i: 4 x 4 pixels at (1 + 6 column, 1 + 6 row) of a 10 x 10 grid.
Matrix4x4f Place(int i)
{
    Matrix4x4f m = Matrix4x4f::identity;
    // Pixels are divided by kSize because the frame covers the unit square. Quad 37 is column 7,
    // row 3, so it moves to (43/64, 19/64). The step of 6 leaves 2 pixels between quads, and quad
    // 99 ends at pixel 59, inside the target.
    m.SetTranslate(Vector3f(float(1 + 6 * (i % 10)) / kSize, float(1 + 6 * (i / 10)) / kSize, 0.0f));
    return m;
}

TEST(InstancedQuadsGLESOnMesa, AHundredInstancedQuadsRenderAsTheSameQuadsDrawnOneByOne)
{
    EnsureShaderVocabulary();
    GlesDeviceDrawSupport::ShellDevice shellDevice;
    ASSERT_NE(shellDevice.device, nullptr);
    GfxDeviceGLES& d = *shellDevice.device;
    {
        // The inner block destroys the target and the quad before shellDevice, whose device they
        // were built on.
        GlesDeviceDrawSupport::BackBufferTarget target(d, kSize);
        ASSERT_TRUE(target.Complete());
        GpuProgramCreationData singleRecord, instancedRecord;
        GpuProgram* single = d.CreateGpuProgram(GetGraphicsCaps().gles.gpuProgramTypes.at(0), kSingleProgram, &singleRecord);
        GpuProgram* instanced = d.CreateGpuProgram(GetGraphicsCaps().gles.gpuProgramTypes.at(0), kInstancedProgram, &instancedRecord);
        ASSERT_NE(single, nullptr);
        ASSERT_NE(instanced, nullptr);
        ASSERT_TRUE(single->IsSupported());
        ASSERT_TRUE(instanced->IsSupported());
        ASSERT_EQ(instancedRecord.separate->constantBuffers.size(), 1u);
        const GpuProgramParameters::ConstantBufferParameter& declared = instancedRecord.separate->constantBuffers[0];
        // A std140 mat4 takes 64 bytes, so the 128 declared matrices make a block of 8192 bytes.
        // The copy loop below relies on the same 64-byte step.
        ASSERT_EQ(declared.size, 128 * 64);

        GlesDeviceDrawSupport::PixelQuad quad(d, 0, 0, 4, 4, kSize);

        // The batch's layout: one matrix per instance in the program's buffer.
        InstancingLayout layout;
        // The key holds the declared size in its upper 32 bits and the buffer's name in the lower
        // 32. Casting both to uint32_t first keeps a negative value from spreading its sign bits
        // into the other half.
        InstancingTestSupport::MakeMatrixPerInstanceLayout(layout, (uint64_t(uint32_t(declared.size)) << 32) | uint32_t(declared.name), 128, false);

        const std::vector<uint8_t> oneByOne = [&] {
            GlesDeviceDrawSupport::BeginUnitSquareFrame(d, single, singleRecord.separate, kSize);
            for (int i = 0; i < kQuads; ++i)
            {
                d.SetWorldMatrix(Place(i));
                quad.Draw(1);
            }
            d.EndFrame();
            return target.Read();
        }();
        // Taken after the one-by-one frame, so its hundred draws do not count towards the
        // difference checked below.
        const FrameStats before = d.GetFrameStats();
        const std::vector<uint8_t> batched = [&] {
            GlesDeviceDrawSupport::BeginUnitSquareFrame(d, instanced, instancedRecord.separate, kSize);
            // The program's buffer under its declared key, at its binding point,
            // as applying its parameters puts it.
            ConstantBufferListGLES& list = d.GetConstantBuffers();
            list.SetSlot(list.FindOrCreate(layout.bufferKeys[0], nullptr, uint32_t(declared.size)), declared.bindPoint);
            InstancingBatchBuffers buffers(layout);
            AllocateInstancingBuffers(layout, d, buffers, kQuads);
            // Matrix i goes to byte 64 * i, where the shader reads _Places[gl_InstanceID]; quad
            // 37's matrix starts at byte 2368. The matrices have to be in the block before the
            // upload, and the upload has to come before the draw.
            for (int i = 0; i < kQuads; ++i)
                std::memcpy(static_cast<uint8_t*>(buffers.blocks[0]) + 64 * i, Place(i).GetPtr(), 64);
            JobFence fence;
            UploadInstancingBuffers(d, buffers, fence);
            quad.Draw(kQuads);
            d.EndFrame();
            return target.Read();
        }();
        EXPECT_EQ(d.GetFrameStats().drawCalls - before.drawCalls, 1u) << "one instanced draw";
        EXPECT_TRUE(CheckGLErrors(d.GetCallLayer(), nullptr, __FILE__, __LINE__));

        // A pixel is four bytes, and the byte at offset 2 is blue. Only the quads' colour has full
        // blue, so the sum counts the pixels they cover.
        int covered = 0;
        for (size_t q = 0; q < oneByOne.size(); q += 4)
            covered += oneByOne[q + 2] == 255;
        // A hundred quads of 4 x 4 pixels cover 1600 of the 4096 pixels. An overlapping, clipped
        // or missing quad would lower the count.
        EXPECT_EQ(covered, kQuads * 16);
        EXPECT_EQ(batched, oneByOne);
        if (batched != oneByOne || std::getenv("VZ_KEEP_PICTURES") != nullptr)
        {
            GlesDeviceDrawSupport::WritePng("InstancedQuads_one_by_one.png", oneByOne, kSize);
            GlesDeviceDrawSupport::WritePng("InstancedQuads_instanced.png", batched, kSize);
        }
        d.DestroyGpuProgram(single);
        d.DestroyGpuProgram(instanced);
        DestroyGpuProgramParametersHolder(singleRecord);
        DestroyGpuProgramParametersHolder(instancedRecord);
    }
}
}
