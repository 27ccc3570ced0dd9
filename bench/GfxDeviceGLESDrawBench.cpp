// Draw submission through the OpenGL ES device against the same GL calls
// issued directly, on one context (EGL surfaceless, Mesa's software
// rasteriser): 10,000 draws a frame, each with a material colour and an
// object matrix of its own. The device path sets the program's values,
// the world matrix and draws through DrawBuffers; the raw path uploads the
// two uniforms and draws.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesEglShell.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "bench/BenchMain.h"
#include "bench/GlesBenchTarget.h"

namespace
{
    // Times a frame of draws through the device and the same frame as bare GL calls, and reports
    // the ratio. Both benchmarks share one Setup, built on first use, whose constructor creates
    // the device and program, prepares a value stream and a matrix for each draw, and issues one
    // draw. The device path replays the streams and matrices through the device's own calls. The
    // direct path reads the colours out of those same streams and depends on the GL state that
    // earlier device draws left bound, so the device has to have drawn first.
    constexpr int kDraws = 10000;

    // One string holds both stages, each inside its own ifdef with its own version line. Setup
    // looks up _Color and vezoz_ObjectToWorld by name, so renaming a uniform here means changing
    // those strings too.
    const char* const kProgram =
        "#ifdef VERTEX\n"
        "#version 300 es\n"
        "uniform highp mat4 vezoz_ObjectToWorld;\n"
        "uniform highp mat4 vezoz_MatrixVP;\n"
        "uniform mediump vec4 _Color;\n"
        "in highp vec4 in_POSITION0;\n"
        "out mediump vec4 vs_COLOR0;\n"
        "void main() { vs_COLOR0 = _Color; gl_Position = vezoz_MatrixVP * (vezoz_ObjectToWorld * in_POSITION0); }\n"
        "#endif\n"
        "#ifdef FRAGMENT\n"
        "#version 300 es\n"
        "precision mediump float;\n"
        "in mediump vec4 vs_COLOR0;\n"
        "layout(location = 0) out mediump vec4 SV_Target0;\n"
        "void main() { SV_Target0 = vs_COLOR0; }\n"
        "#endif\n";

    // Appends the word in the machine's byte order. The old size is taken before the resize
    // because it is where the new bytes start, and they hold nothing meaningful until the memcpy
    // fills them.
    void Word(dynamic_array<uint8_t>& bytes, uint32_t w)
    {
        const size_t at = bytes.size();
        bytes.resize_uninitialized(at + 4);
        std::memcpy(bytes.data() + at, &w, 4);
    }

    struct Setup
    {
        GlesEglShell shell;
        GfxDeviceGLES* device = nullptr;
        GpuProgram* program = nullptr;
        // Filled by CreateGpuProgram. Every draw passes its separate parameters by pointer, so the
        // record has to live as long as the program is drawn with.
        GpuProgramCreationData record;
        GfxBuffer* vertices = nullptr;
        VertexDeclaration* declaration = nullptr;
        GlesBenchTarget target;
        // Position of _Color in the program's value list; each stream's first word carries it.
        size_t colorIndex = 0;
        // Minus one is also GL's answer for a uniform that is not active, and GL ignores uploads
        // to it without an error.
        GLint colorLocation = -1, worldLocation = -1;
        // One prepared-values stream per draw, and its matrix.
        std::vector<dynamic_array<uint8_t>> streams;
        std::vector<Matrix4x4f> worlds;
        // Set only at the constructor's end, so an early return leaves it false and both
        // benchmarks skip with an error.
        bool ok = false;

        Setup()
        {
            device = CreateGlesBenchDevice(target, 64, false);
            if (device == nullptr)
                return;
            GlesApi& gl = device->GetCallLayer().api;
            program = device->CreateGpuProgram(GetGraphicsCaps().gles.gpuProgramTypes.at(0), kProgram, &record);
            if (program == nullptr || !program->IsSupported() || record.separate == nullptr)
            {
                std::fprintf(stderr, "the program did not build\n");
                return;
            }
            const GpuProgramParameters& parameters = *record.separate;
            for (size_t i = 0; i < parameters.values.size(); ++i)
                if (parameters.values[i].name == GetPropertyNameId("_Color"))
                    colorIndex = i;
            const GLuint gl_program = static_cast<GlslGpuProgramGLES*>(program)->GetGLProgram();
            colorLocation = gl.glGetUniformLocation(gl_program, "_Color");
            worldLocation = gl.glGetUniformLocation(gl_program, "vezoz_ObjectToWorld");

            GfxBufferDesc desc;
            // Three corners of three 4-byte floats: 3 * 12 = 36 bytes, exactly the size of the
            // corners array uploaded below. The stride of 12 given with each vertex stream follows
            // from the same layout.
            desc.size = 3 * 12;
            vertices = device->CreateBuffer(&desc);
            const float corners[9] = {0.1f, 0.1f, 0, 0.12f, 0.1f, 0, 0.1f, 0.12f, 0};
            device->UpdateBuffer(vertices, corners, 0);
            VertexLayoutGLES layout{};
            layout.channels[0].dimension = 3;
            // The cast reinterprets the layout without converting it, so VertexLayoutGLES has to
            // match what the device reads through a VertexChannelsInfo pointer.
            declaration = device->GetVertexDeclaration(reinterpret_cast<const VertexChannelsInfo*>(&layout), 0);

            for (int i = 0; i < kDraws; ++i)
            {
                dynamic_array<uint8_t> stream(kMemTempAlloc);
                // The header is a single word, with 1 in the upper half and the colour's index in
                // the lower: index 2 gives 0x00010002. The colour therefore starts at byte 4,
                // where BM_DrawsDirect reads it.
                Word(stream, (1u << 16) | (uint32_t)colorIndex);
                // Red repeats every 7 draws and green every 5, so a colour returns only after 35
                // draws and neighbouring draws always differ.
                const float value[4] = {(float)(i % 7) / 7.0f, (float)(i % 5) / 5.0f, 0.5f, 1.0f};
                for (float f : value)
                {
                    uint32_t bits;
                    std::memcpy(&bits, &f, 4);
                    Word(stream, bits);
                }
                Word(stream, 0xFFFF);
                // One word for each constant buffer, so the length follows the program: with n
                // buffers a stream has 1 + 4 + 1 + n + 3 words, or 36 bytes when there are none.
                for (size_t b = 0; b < parameters.constantBuffers.size(); ++b)
                    Word(stream, 0xFFFF);
                Word(stream, 0);
                Word(stream, 0xFFFFFFFFu);
                Word(stream, 0);
                streams.push_back(std::move(stream));
                Matrix4x4f world;
                // Only the offsets are written, so the rest relies on a default-constructed matrix
                // being the identity. The x offset runs from 0 to 39/50 = 0.78 and the y offset to
                // 36/50 = 0.72.
                world.Get(0, 3) = (float)(i % 40) / 50.0f;
                world.Get(1, 3) = (float)(i % 37) / 50.0f;
                worlds.push_back(world);
            }
            // One draw through the device leaves the program, its streams
            // and the view-projection bound for the direct path too.
            Matrix4x4f viewProjection;
            // Maps 0..1 to -1..1 as 2x - 1. The rightmost corner, 0.12 + 0.78 = 0.90, lands at
            // 0.80, so no triangle is clipped away and each draw has pixels to fill.
            viewProjection.Get(0, 0) = viewProjection.Get(1, 1) = 2.0f;
            viewProjection.Get(0, 3) = viewProjection.Get(1, 3) = -1.0f;
            device->SetProjectionMatrix(viewProjection);
            device->UpdateViewProjectionMatrix();
            // Only the first of the five slots is filled and the others are null; the parameter
            // sets use the same slot order.
            GpuProgram* programs[5] = {program};
            const GpuProgramParameters* sets[5] = {record.separate};
            const GfxVertexStream vertexStream{vertices, 12};
            GfxDrawRange range;
            range.vertexCount = 3;
            device->SetShadersThreadable(programs, sets, &streams[0]);
            device->DrawBuffers(nullptr, 0, &vertexStream, 1, &range, 1, declaration);
            device->Finish();
            ok = true;
        }
    };

    Setup& GetSetup()
    {
        // Built once and never deleted, so the device and its GL objects outlive both benchmarks.
        // Construction happens before the timed loops.
        static Setup* s_Setup = new Setup();
        return *s_Setup;
    }

    void BM_DrawsThroughDevice(benchmark::State& state)
    {
        Setup& s = GetSetup();
        if (!s.ok)
        {
            state.SkipWithError("no device");
            return;
        }
        GfxDeviceGLES& device = *s.device;
        GpuProgram* programs[5] = {s.program};
        const GpuProgramParameters* sets[5] = {s.record.separate};
        const GfxVertexStream stream{s.vertices, 12};
        GfxDrawRange range;
        range.vertexCount = 3;
        GfxRasterDesc noCull{};
        noCull.depthClip = 1;
        for (auto _ : state)
        {
            device.BeginFrame();
            // Creating and setting the raster state is timed as well, but once a frame, so its
            // cost is spread over 10,000 draws.
            device.SetRasterState(device.CreateRasterState(reinterpret_cast<const GfxRasterState*>(&noCull)));
            for (int i = 0; i < kDraws; ++i)
            {
                // The values and matrix of draw i have to be in place before its DrawBuffers call.
                device.SetShadersThreadable(programs, sets, &s.streams[(size_t)i]);
                device.SetWorldMatrix(s.worlds[(size_t)i]);
                device.DrawBuffers(nullptr, 0, &stream, 1, &range, 1, s.declaration);
            }
            device.EndFrame();
            device.Finish();
        }
        state.SetItemsProcessed(state.iterations() * kDraws);
    }

    // Binds no program, vertex buffer or view-projection itself. The uniform locations belong to
    // Setup's program, so that program must still be the current one.
    void BM_DrawsDirect(benchmark::State& state)
    {
        Setup& s = GetSetup();
        if (!s.ok)
        {
            state.SkipWithError("no device");
            return;
        }
        GlesApi& gl = s.device->GetCallLayer().api;
        for (auto _ : state)
        {
            for (int i = 0; i < kDraws; ++i)
            {
                // Skips the header word; the four colour floats lie next to each other and are
                // passed without a copy.
                const float* value = reinterpret_cast<const float*>(s.streams[(size_t)i].data() + 4);
                gl.glUniform4fv(s.colorLocation, 1, value);
                gl.glUniformMatrix4fv(s.worldLocation, 1, GL_FALSE, s.worlds[(size_t)i].GetPtr());
                gl.glDrawArrays(GL_TRIANGLES, 0, 3);
            }
            // GL may queue draws, so waiting here puts their execution inside the measured time.
            gl.glFinish();
        }
        state.SetItemsProcessed(state.iterations() * kDraws);
    }

    BENCHMARK(BM_DrawsThroughDevice)->Unit(benchmark::kMillisecond);
    BENCHMARK(BM_DrawsDirect)->Unit(benchmark::kMillisecond);
}

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& reporter) {
        reporter.PrintRatio("BM_DrawsThroughDevice", "BM_DrawsDirect", "(10,000 draws a frame, a colour and a matrix each)");
        // Seconds an iteration become nanoseconds a draw: 5 ms is 0.005 * 1e9 / 10,000 = 500 ns.
        const double ns = reporter.Seconds("BM_DrawsThroughDevice") * 1e9 / kDraws;
        if (ns > 0)
            std::printf("ns per draw through the device: %.0f\n", ns);
    });
}
