// ComputeBuffer::SetData of 1 MiB through the OpenGL ES device at level 4
// (range check, barrier bookkeeping, upload) against a bare glBufferSubData
// of the same bytes on the same context (EGL surfaceless, Mesa's software
// rasteriser).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesTestContext.h"
#include "Runtime/Graphics/ComputeBuffer.h"
#include "Runtime/Logging/LogSystem.h"
#include "bench/BenchMain.h"

namespace
{
    // 1,048,576 bytes, a multiple of the four-byte element size that the buffer is made with.
    constexpr uint32_t kBytes = 1u << 20;

    // Shared by both benchmarks. When no context can be made, the constructor stops early with ok
    // false and the pointers null, so ok must be tested before the device or buffer is used.
    struct Setup
    {
        GlesTestContext context;
        GraphicsCaps caps;
        GfxDeviceGLES* device = nullptr;
        ComputeBuffer* buffer = nullptr;
        std::vector<uint8_t> data = std::vector<uint8_t>(kBytes);
        bool ok = false;

        Setup()
        {
            if (!context.Ok())
            {
                std::fprintf(stderr, "%s\n", context.Error().c_str());
                return;
            }
            // The hook is in place only while the device is created and initialised, and is taken
            // out again right after.
            SetLogOutputHook([](int, const char*, va_list) { return false; });
            device = NewGfxDevice<GfxDeviceGLES>(kGfxRendererOpenGLES3x);
            // The call layer has to be prepared first, as the device initialises itself on top of
            // it. Both are given the same level.
            InitCallLayerGLES(device->GetCallLayer(), caps, 4);
            device->InitOnPreparedLayer(4);
            SetLogOutputHook(nullptr);
            GetGraphicsCaps() = caps;
            SetGfxDevice(device);
            // A pattern that wraps at 256: byte 5 is 35, and byte 37 is 259 - 256 = 3. The read
            // back after the timing relies on it.
            for (uint32_t i = 0; i < kBytes; ++i)
                data[i] = (uint8_t)(i * 7);
            // 262,144 elements of four bytes, exactly the 1 MiB uploaded.
            buffer = new ComputeBuffer(kBytes / 4, 4, 0);
            ok = caps.hasComputeShader && buffer->IsLive();
        }
    };

    Setup& Get()
    {
        static Setup* s_Setup = new Setup();
        return *s_Setup;
    }

    void BM_ComputeBufferSetData1MiB(benchmark::State& state)
    {
        Setup& s = Get();
        if (!s.ok)
        {
            state.SkipWithError("no GL context with compute");
            return;
        }
        for (auto _ : state)
            s.buffer->SetData(*s.device, s.data.data(), kBytes, 0);
        state.SetBytesProcessed((int64_t)state.iterations() * kBytes);
        // Reads four bytes from offset 4, after the timing. Entry 1 is therefore byte 5 of the
        // data, which must be 35.
        uint8_t check[4] = {};
        s.buffer->GetData(*s.device, check, 4, 4);
        if (check[1] != (uint8_t)(5 * 7))
            state.SkipWithError("the buffer did not read back");
    }

    void BM_BareBufferSubData1MiB(benchmark::State& state)
    {
        Setup& s = Get();
        if (!s.ok)
        {
            state.SkipWithError("no GL context with compute");
            return;
        }
        // The device's own call layer, so the bare upload runs on the same context.
        CallLayerGLES& layer = s.device->GetCallLayer();
        // The storage is allocated here without data, since glBufferSubData can only fill storage
        // that exists. The loop then times the upload alone.
        uint32_t name = layer.CreateGLBuffer(kGLBufferCopyWrite, kBytes, nullptr, GL_DYNAMIC_DRAW);
        const GLenum target = layer.BindBuffer(name, kGLBufferCopyWrite);
        // Calls the GL function directly and skips the layer's own work. The buffer was bound once
        // above and stays bound through the loop.
        for (auto _ : state)
            layer.api.glBufferSubData(target, 0, kBytes, s.data.data());
        state.SetBytesProcessed((int64_t)state.iterations() * kBytes);
        layer.DeleteGLBuffer(name);
    }

    BENCHMARK(BM_ComputeBufferSetData1MiB)->Unit(benchmark::kMicrosecond);
    BENCHMARK(BM_BareBufferSubData1MiB)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& reporter) {
        // Both sides move the same number of bytes per iteration, so the ratio of times is what
        // SetData adds to the upload.
        reporter.PrintRatio("BM_ComputeBufferSetData1MiB", "BM_BareBufferSubData1MiB", "(1 MiB written whole)");
    });
}
