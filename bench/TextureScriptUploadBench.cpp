// On one context (EGL surfaceless, Mesa's software rasteriser): a script
// fills a 256 x 256 RGBA texture with Texture2D.SetPixels32 and uploads it
// with Apply, against a bare glTexImage2D of the same bytes into a texture
// of its own. Each frame ends with glFinish; prints the time per upload and
// the ratio.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesTestContext.h"
#include "Runtime/Graphics/GLESFormatServices.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Shaders/Material.h"
#include "bench/BenchMain.h"
#include "managed/engine/Graphics/Texture2D.h"
#include "testing/EngineAssemblies.h"

namespace
{
    constexpr int kSize = 256;

    // Everything the two benchmarks share: one GL context, the device on it, the script's texture
    // and a bare GL texture, with the same pixels in a managed array and in plain bytes.
    struct Setup
    {
        GlesTestContext context;
        GraphicsCaps caps;
        GfxDeviceGLES* device = nullptr;
        mrt::Ref<VezozEngine::Texture2D> texture;
        mrt::Ref<mrt::Array<VezozEngine::Color32>> pixels;
        std::vector<unsigned char> bytes;
        GLuint raw = 0;
        // Stays false when the constructor returns early without a context. The benchmarks test it
        // before they touch the device, which is still null in that case.
        bool ok = false;

        Setup()
        {
            if (!context.Ok())
            {
                std::fprintf(stderr, "%s\n", context.Error().c_str());
                return;
            }
            InstallGLESFormatServices();
            // The hook stands in for the log output only while the device is created and
            // initialised, and is taken out again right after.
            SetLogOutputHook([](int, const char*, va_list) { return false; });
            device = NewGfxDevice<GfxDeviceGLES>(kGfxRendererOpenGLES3x);
            InitCallLayerGLES(device->GetCallLayer(), caps, 4);
            device->InitOnPreparedLayer(4);
            SetLogOutputHook(nullptr);
            FillScriptingFormatCaps(caps);
            // The caps are completed in the local copy first and then published, before the device
            // is installed and the texture created. Code that reads the global caps earlier would
            // see the old values.
            GetGraphicsCaps() = caps;
            SetGfxDevice(device);
            if (GlobalShaderState::Get() == nullptr)
                GlobalShaderState::Create();

            texture = VezozEngine::Texture2D::New(kSize, kSize, VezozEngine::TextureFormat::RGBA32, false);
            pixels = mrt::Array<VezozEngine::Color32>::New(kSize * kSize);
            // Red is the column and green the row, as the width is 256, so no two pixels are
            // equal. Pixel 0x1234 gets red 0x34, green 0x12 and blue 0x9C, the low byte of three
            // times the index.
            for (int i = 0; i < kSize * kSize; ++i)
                (*pixels)[i] = VezozEngine::Color32(uint8_t(i), uint8_t(i >> 8), uint8_t(i * 3), 255);
            // Takes the same 262,144 bytes out of the managed array, so both benchmarks upload
            // equal content. This relies on Color32 being four bytes without padding.
            bytes.assign(reinterpret_cast<const unsigned char*>(pixels->begin()),
                         reinterpret_cast<const unsigned char*>(pixels->begin()) + size_t(kSize) * kSize * 4);
            device->GetCallLayer().api.glGenTextures(1, &raw);
            ok = texture && texture->get_width() == kSize;
        }
    };

    Setup& Get()
    {
        // Built on the first call, from inside a benchmark, when main has already started the
        // engine. An object at namespace scope would be constructed before main and so before the
        // engine.
        static Setup s_Setup;
        return s_Setup;
    }

    void BM_ScriptSetPixels32Apply(benchmark::State& state)
    {
        Setup& s = Get();
        if (!s.ok)
        {
            state.SkipWithError("no GL context or no texture");
            return;
        }
        for (auto _ : state)
        {
            s.texture->SetPixels32(s.pixels);
            s.texture->Apply(false, false);
            // glFinish waits until GL has carried out the upload. Without it the loop could
            // measure little more than the handing over of commands.
            s.device->GetCallLayer().api.glFinish();
        }
        state.SetBytesProcessed(state.iterations() * (int64_t)s.bytes.size());
    }

    void BM_RawTexImage2D(benchmark::State& state)
    {
        Setup& s = Get();
        if (!s.ok)
        {
            state.SkipWithError("no GL context or no texture");
            return;
        }
        GlesApi& api = s.device->GetCallLayer().api;
        for (auto _ : state)
        {
            api.glBindTexture(GL_TEXTURE_2D, s.raw);
            // Specifies the whole image again on each pass, storage included, instead of updating
            // a texture that already has its size.
            api.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSize, kSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, s.bytes.data());
            api.glFinish();
        }
        // Leave GL as the device's cache believes it to be.
        s.device->GetCallLayer().ResetGLStateCache(nullptr);
        state.SetBytesProcessed(state.iterations() * (int64_t)s.bytes.size());
    }

    // Wall-clock time again, since the software rasteriser may do work on threads of its own.
    BENCHMARK(BM_ScriptSetPixels32Apply)->Unit(benchmark::kMicrosecond)->UseRealTime();
    BENCHMARK(BM_RawTexImage2D)->Unit(benchmark::kMicrosecond)->UseRealTime();
}

int main(int argc, char** argv)
{
    // Memory comes first, then the engine, then the benchmarks, whose set-up creates managed
    // objects and needs both.
    InitializeMemory();
    EngineStartOptions options;
    AddEngineAssemblies(options);
    StartProgramEngine(options);
    return RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
        reporter.PrintRatio("BM_ScriptSetPixels32Apply", "BM_RawTexImage2D", "(256 x 256 RGBA, one upload a frame)");
    });
}
