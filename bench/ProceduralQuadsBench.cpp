// DrawProcedural of 10,000 quads a frame through the OpenGL ES device on a
// device without a quad topology (the quads become indexed triangles of the
// device's shared quad indices), against the same glDrawElements on one
// context (EGL surfaceless, Mesa's software rasteriser). The program places
// each vertex from its index alone, as procedural draws have no buffers.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

#include "Runtime/GfxDevice/GfxBufferTypes.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesEglShell.h"
#include "Runtime/Graphics/ProceduralDraws.h"
#include "bench/BenchMain.h"
#include "bench/GlesBenchTarget.h"

namespace
{
    // With four vertices a quad the greatest index is 39,999, which fits the 16-bit indices made
    // below. Beyond 16,384 quads the casts to uint16_t would wrap, and beyond 10,000 the vertex
    // program's 100 x 100 grid would run off the target.
    constexpr int kQuads = 10000;

    // Quad q sits in a 100 x 100 grid of 0.6-pixel squares on the 64 x 64 target.
    const char* const kProgram =
        "#ifdef VERTEX\n"
        "#version 300 es\n"
        "void main() {\n"
        "  int q = gl_VertexID / 4; int c = gl_VertexID % 4;\n"
        "  vec2 corner = vec2(c == 1 || c == 2 ? 1.0 : 0.0, c >= 2 ? 1.0 : 0.0);\n"
        "  vec2 cell = vec2(float(q % 100), float(q / 100));\n"
        "  gl_Position = vec4((cell + corner * 0.6) / 50.0 - 1.0, 0.0, 1.0);\n"
        "}\n"
        "#endif\n"
        "#ifdef FRAGMENT\n"
        "#version 300 es\n"
        "precision mediump float;\n"
        "layout(location = 0) out mediump vec4 SV_Target0;\n"
        "void main() { SV_Target0 = vec4(1.0, 0.5, 0.0, 1.0); }\n"
        "#endif\n";

    // What both benchmarks draw with. Every early return in the constructor leaves ok false, and
    // the benchmarks then skip instead of touching a half-made setup.
    struct Setup
    {
        GlesEglShell shell;
        GfxDeviceGLES* device = nullptr;
        GpuProgram* program = nullptr;
        GpuProgramCreationData record;
        dynamic_array<uint8_t> values{kMemTempAlloc};
        GlesBenchTarget target;
        GLuint rawIndices = 0;
        bool ok = false;

        Setup()
        {
            device = CreateGlesBenchDevice(target, 64, false);
            if (device == nullptr)
                return;
            // DrawProcedural takes no device argument, so the device has to be the current one
            // before the trial draw below.
            SetGfxDevice(device);
            // A device that kept native quads would not need the index buffer, and the two
            // benchmarks would no longer issue the same kind of draw.
            GetGraphicsCaps().hasNativeQuads = false;
            GlesApi& gl = device->GetCallLayer().api;
            program = device->CreateGpuProgram(GetGraphicsCaps().gles.gpuProgramTypes.at(0), kProgram, &record);
            // record.separate is tested here because the check for constant buffers and Bind both
            // use it.
            if (program == nullptr || !program->IsSupported() || record.separate == nullptr)
            {
                std::fprintf(stderr, "the program did not build\n");
                return;
            }
            // An empty value stream: no values, no constant buffers.
            const uint32_t words[] = {0xFFFF, 0, 0xFFFFFFFFu, 0};
            values.resize_uninitialized(sizeof(words));
            std::memcpy(values.data(), words, sizeof(words));
            // The body returns on its first pass, so this is a test for "not empty": the value
            // stream above carries nothing for a constant buffer.
            for (size_t b = 0; b < record.separate->constantBuffers.size(); ++b)
            {
                std::fprintf(stderr, "the program has constant buffers\n");
                return;
            }

            // The reference's own copy of the same quad indices.
            std::vector<uint16_t> indices(size_t(kQuads) * 6);
            for (uint32_t q = 0; q < uint32_t(kQuads); ++q)
            {
                // Quad 2 has b = 8 and gives 8, 9, 10 and 8, 10, 11: the corners run round the
                // square, and the two triangles share the diagonal from corner 0 to corner 2.
                const uint16_t b = uint16_t(4 * q);
                const uint16_t quad[6] = {b, uint16_t(b + 1), uint16_t(b + 2), b, uint16_t(b + 2), uint16_t(b + 3)};
                std::memcpy(&indices[size_t(q) * 6], quad, sizeof(quad));
            }
            gl.glGenBuffers(1, &rawIndices);
            gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, rawIndices);
            // 60,000 indices of two bytes, 120,000 bytes. GL copies them, so the vector may go
            // when the constructor ends.
            gl.glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 2), indices.data(), GL_STATIC_DRAW);
            // One whole draw before ok is set keeps first-use work out of the timed loops.
            Bind();
            DrawProcedural(kPrimitiveQuads, kQuads * 4, 1);
            device->Finish();
            ok = true;
        }

        void Bind()
        {
            // Only the first of the five slots is filled; the rest of both arrays are null.
            GpuProgram* programs[5] = {program};
            const GpuProgramParameters* sets[5] = {record.separate};
            device->SetShadersThreadable(programs, sets, values.data());
        }
    };

    Setup& GetSetup()
    {
        // Built on the first call, outside any timed loop, and never deleted. A failed setup is
        // not tried again.
        static Setup* s_Setup = new Setup();
        return *s_Setup;
    }

    void BM_DrawProceduralQuads(benchmark::State& state)
    {
        Setup& s = GetSetup();
        if (!s.ok)
        {
            state.SkipWithError("no device");
            return;
        }
        for (auto _ : state)
        {
            s.device->BeginFrame();
            s.Bind();
            DrawProcedural(kPrimitiveQuads, kQuads * 4, 1);
            s.device->EndFrame();
            // Waiting here puts the rasterising into the measured time, as glFinish does in the
            // reference.
            s.device->Finish();
        }
        state.SetItemsProcessed(state.iterations() * kQuads);
    }

    void BM_DrawElementsDirect(benchmark::State& state)
    {
        Setup& s = GetSetup();
        if (!s.ok)
        {
            state.SkipWithError("no device");
            return;
        }
        GlesApi& gl = s.device->GetCallLayer().api;
        const GLuint program = static_cast<GlslGpuProgramGLES*>(s.program)->GetGLProgram();
        for (auto _ : state)
        {
            // Only the program and the index buffer are set here; all other GL state is what the
            // device's earlier work left in the same context.
            gl.glUseProgram(program);
            gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.rawIndices);
            // The null pointer is byte offset 0 into the bound index buffer, not client memory.
            gl.glDrawElements(GL_TRIANGLES, kQuads * 6, GL_UNSIGNED_SHORT, nullptr);
            gl.glFinish();
        }
        state.SetItemsProcessed(state.iterations() * kQuads);
    }

    BENCHMARK(BM_DrawProceduralQuads)->Unit(benchmark::kMicrosecond);
    BENCHMARK(BM_DrawElementsDirect)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& reporter) {
        // The names must match the registered functions' names exactly.
        reporter.PrintRatio("BM_DrawProceduralQuads", "BM_DrawElementsDirect", "(10,000 quads a frame, us per frame)");
    });
}
