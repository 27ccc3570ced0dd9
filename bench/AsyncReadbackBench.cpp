// An asynchronous readback of a 64 x 64 render texture through the readback
// manager and the GLES device (request, poll until it lands, callback),
// against a bare glReadPixels of the same target on the same context (EGL
// surfaceless, Mesa's software rasteriser).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesTestContext.h"
#include "Runtime/Graphics/AsyncReadbackManager.h"
#include "Runtime/Graphics/GLESFormatServices.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Logging/LogSystem.h"
#include "bench/BenchMain.h"

namespace
{
    constexpr int kSize = 64;

    // What both benchmarks share. ok turns true only when the target was created, and device and
    // target stay null when there is no context, so callers test ok before they touch either.
    struct Setup
    {
        GlesTestContext context;
        GraphicsCaps caps;
        GfxDeviceGLES* device = nullptr;
        RenderTexture* target = nullptr;
        AsyncReadbackManager manager;
        bool ok = false;

        Setup()
        {
            if (!context.Ok())
            {
                std::fprintf(stderr, "%s\n", context.Error().c_str());
                return;
            }
            InstallGLESFormatServices();
            InitGraphicsFormatTable();
            // The hook is in place only while the device starts and is taken off right after.
            SetLogOutputHook([](int, const char*, va_list) { return false; });
            device = NewGfxDevice<GfxDeviceGLES>(kGfxRendererOpenGLES3x);
            InitCallLayerGLES(device->GetCallLayer(), caps, 4);
            device->InitOnPreparedLayer(4);
            SetLogOutputHook(nullptr);
            // The limits gathered for this device become the global ones before the device is
            // installed and the target created.
            GetGraphicsCaps() = caps;
            SetGfxDevice(device);
            target = CreateObjectOfType<RenderTexture>();
            target->Reset();
            target->SetWidth(kSize);
            target->SetHeight(kSize);
            target->SetDepthFormat(0);
            ok = target->Create();
            // The target is made active first so that the clear lands in it. Its green of 0.5 is
            // 127.5 out of 255 and reads back as 128, the value the bare benchmark checks.
            RenderTexture::SetActive(target);
            device->Clear(1, ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f), 1.0f, 0);
        }
    };

    Setup& Get()
    {
        // Never deleted, so no destructor of the context, the manager or the caps runs at exit.
        static Setup* s_Setup = new Setup();
        return *s_Setup;
    }

    // user is the counter handed to SetCallback.
    void Landed(void* user, AsyncReadbackHandle) { ++*static_cast<int*>(user); }

    void BM_AsyncReadback64(benchmark::State& state)
    {
        Setup& s = Get();
        if (!s.ok)
        {
            state.SkipWithError("no GL context");
            return;
        }
        // The callback holds a pointer to this local, so it must stay in scope until the requests
        // have landed; each pass waits for its own request before the next begins.
        int landed = 0;
        for (auto _ : state)
        {
            const AsyncReadbackHandle request = s.manager.RequestTexture(s.target, 0, 0, kSize, 0, kSize, 0, 1, 4);
            s.manager.SetCallback(request.node, &Landed, &landed);
            // Polls without sleeping, with one request in flight at a time, so a pass measures the
            // full round trip of a single readback. The further Update after the count reaches
            // zero is timed too.
            while (s.manager.GetPendingCount() > 0)
                s.manager.Update();
            s.manager.Update();
        }
        benchmark::DoNotOptimize(landed);
    }

    void BM_BareReadPixels64(benchmark::State& state)
    {
        Setup& s = Get();
        if (!s.ok)
        {
            state.SkipWithError("no GL context");
            return;
        }
        RenderTexture::SetActive(s.target);
        // One readback through the device binds the target for reading.
        Image bind(kSize, kSize, 4);
        // Done once ahead of the loop: the calls below go straight to GL and read whatever
        // framebuffer the device left bound.
        s.device->ReadbackImage(&bind, 0, 0, kSize, kSize, 0, 0);
        GlesApi& api = s.device->GetCallLayer().api;
        // Four bytes for each pixel: 64 * 64 * 4 = 16384. With a pack alignment of 1 the rows
        // follow each other without padding, 256 bytes apiece.
        std::vector<unsigned char> pixels(kSize * kSize * 4);
        api.glPixelStorei(GL_PACK_ALIGNMENT, 1);
        for (auto _ : state)
        {
            api.glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            benchmark::DoNotOptimize(pixels.data());
        }
        // Byte 1 is the green of the first pixel, checked after the loop so that it costs no
        // measured time.
        if (pixels[1] != 128)
            state.SkipWithError("the target did not read back");
    }

    BENCHMARK(BM_AsyncReadback64)->Unit(benchmark::kMicrosecond);
    BENCHMARK(BM_BareReadPixels64)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& reporter) {
        reporter.PrintRatio("BM_AsyncReadback64", "BM_BareReadPixels64", "(a 64 x 64 RGBA target read back whole)");
    });
}
