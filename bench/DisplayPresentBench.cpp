// The OpenGL ES present of the main display: a 1280 x 720 surface with four
// samples and a smaller target (960 x 540), so that each present resolves the
// multisample buffer into the target, lets the OpenGL ES device draw the
// target onto the layer's renderbuffer, discards and presents, offscreen on
// EGL surfaceless. The reference makes the resolve and a scaling copy as two
// bare glBlitFramebuffer calls on the same context.
// The second pair is one offscreen frame of the player's bridge and glue on
// the same surface: the glue makes the display's context current, the bridge
// answers the main display's record, the device clears the display's engine
// buffers, the glue hands the shell the frame's present record and the
// display presents (resolve, the device's copy, discard). The bench has no
// application delegate, so the display's present is called where the
// delegate's present callback would call it. Its reference makes the same GL
// calls bare: make current, bind, clear, the two blits, the discard.
// Prints the ratios after the runs.
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <cstdlib>
#include <memory>

#include "bench/BenchMain.h"
#include "Classes/ShellEngineCalls.h"
#include "Classes/UI/VezozView.h"
#include "Classes/Vezoz/DisplayManager.h"
#include "Classes/Vezoz/GlesHelper.h"
#include "Classes/VezozAppController.h"
#include "Platform/AppShell/GLContext.h"
#include "PlatformDependent/iPhonePlayer/DisplayBridge.h"
#include "PlatformDependent/iPhonePlayer/GlesContextGlue.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

namespace
{
    const int kWidth = 1280;
    const int kHeight = 720;
    const int kTargetWidth = 960;
    const int kTargetHeight = 540;
    const uint32_t kClearColorDepthStencil = 7; // the device's clear flags: colour 1, depth 2, stencil 4

    appshell::GLContext* s_MasterContext = nullptr;

    struct Fixture
    {
        std::unique_ptr<appshell::GLContext> main;
        std::unique_ptr<appshell::Window> window;
        std::unique_ptr<VezozRenderingView> view;
        DisplayConnection* display = nullptr;
        GLuint read = 0, draw = 0;

        Fixture()
        {
            main.reset(appshell::GLContext::Create(3));
            if (main == nullptr)
                return;
            GetShellState().selectedRenderingApi = apiOpenGLES3;
            IosShellSetMainGLContext(main.get());
            // The device's master context is the shell's main one.
            s_MasterContext = main.get();
            GlesShellContextOps& ops = GetGlesShellContextOps();
            ops.createMasterContext = [](int32_t) { return s_MasterContext->MakeCurrent(); };
            ops.makeMasterContextCurrent = [] { return s_MasterContext->MakeCurrent(); };
            GetGfxDeviceModuleSlots().renderingApi = [] { return (int32_t)apiOpenGLES3; };
            GfxDevice* device = CreateGfxDeviceGLES(kGfxRendererOpenGLES3x);
            if (device == nullptr)
                return;
            // The player's frame reaches it as the one device.
            SetRealGfxDevice(device);
            SetGfxDevice(device);
            InitRenderingGLES();
            appshell::GetMainScreen().SetBoundsSize({kWidth, kHeight});
            window = std::make_unique<appshell::Window>(appshell::GetMainScreen());
            view = std::make_unique<VezozRenderingView>(appshell::Rect{{0, 0}, {kWidth, kHeight}});
            window->AddSubview(view.get());
            DisplayManager::Initialize();
            display = DisplayManager::Instance()->mainDisplay();
            display->createWithWindow(window.get(), view.get());
            RenderingSurfaceParams params;
            params.msaaSampleCount = 4;
            params.renderWidth = kTargetWidth;
            params.renderHeight = kTargetHeight;
            display->recreateSurface(params);
            DisplayManager::Instance()->updateDisplayListCacheInVezoz();
            IosGLESInitContext();
            // The display's context stays current for both runs.
            const VezozDisplaySurfaceGLES* s = display->surfaceGLES();
            s->context->MakeCurrent();
            IosPlayerGlesSetCurrentContext(s->context);
            glBindFramebuffer(GL_FRAMEBUFFER, s->msaaFB);
            glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            // The bare copy's own framebuffers over the same objects.
            glGenFramebuffers(1, &read);
            glBindFramebuffer(GL_FRAMEBUFFER, read);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s->targetColorTexture, 0);
            glGenFramebuffers(1, &draw);
            glBindFramebuffer(GL_FRAMEBUFFER, draw);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, s->systemColorRB);
            // The bindings above were made behind the device's state cache.
            GetCurrentGfxDeviceGLES()->InvalidateState();
        }
    };

    Fixture& GetFixture()
    {
        static Fixture s_Fixture;
        return s_Fixture;
    }
}

static void BM_PresentMultisampledSmallerTarget(benchmark::State& state)
{
    Fixture& f = GetFixture();
    if (f.display == nullptr)
    {
        state.SkipWithError("no OpenGL ES 3 context");
        return;
    }
    for (auto _ : state)
    {
        f.display->present();
        glFinish();
    }
}
BENCHMARK(BM_PresentMultisampledSmallerTarget)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_BareResolveAndCopyBlits(benchmark::State& state)
{
    Fixture& f = GetFixture();
    if (f.display == nullptr)
    {
        state.SkipWithError("no OpenGL ES 3 context");
        return;
    }
    const VezozDisplaySurfaceGLES* s = f.display->surfaceGLES();
    for (auto _ : state)
    {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, s->msaaFB);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s->targetFB);
        glBlitFramebuffer(0, 0, kTargetWidth, kTargetHeight, 0, 0, kTargetWidth, kTargetHeight, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, f.read);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, f.draw);
        glBlitFramebuffer(0, 0, kTargetWidth, kTargetHeight, 0, 0, kWidth, kHeight, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        glFinish();
    }
}
BENCHMARK(BM_BareResolveAndCopyBlits)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_PlayerFrameThroughBridgeAndGlue(benchmark::State& state)
{
    Fixture& f = GetFixture();
    if (f.display == nullptr)
    {
        state.SkipWithError("no OpenGL ES 3 context");
        return;
    }
    GfxDevice& device = GetGfxDevice();
    const ColorRGBAf colour(0.2f, 0.4f, 0.6f, 1.0f);
    for (auto _ : state)
    {
        IosGLESMakeCurrent();
        const DisplayRecord* main = GetDisplaySurface(0);
        benchmark::DoNotOptimize(main);
        const VezozDisplaySurfaceBase* s = f.display->surface();
        IosPlayerSetRenderTarget(s->engineColorBuffer, s->engineDepthBuffer);
        device.Clear(kClearColorDepthStencil, colour, 1.0f, 0);
        IosGLESPresent();
        f.display->present();
        glFinish();
    }
}
BENCHMARK(BM_PlayerFrameThroughBridgeAndGlue)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_BarePlayerFrameCalls(benchmark::State& state)
{
    Fixture& f = GetFixture();
    if (f.display == nullptr)
    {
        state.SkipWithError("no OpenGL ES 3 context");
        return;
    }
    const VezozDisplaySurfaceGLES* s = f.display->surfaceGLES();
    const GLenum depthStencil[2] = {GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
    for (auto _ : state)
    {
        s->context->MakeCurrent();
        glBindFramebuffer(GL_FRAMEBUFFER, s->msaaFB);
        glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
        glClearDepthf(1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, s->msaaFB);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s->targetFB);
        glBlitFramebuffer(0, 0, kTargetWidth, kTargetHeight, 0, 0, kTargetWidth, kTargetHeight, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, f.read);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, f.draw);
        glBlitFramebuffer(0, 0, kTargetWidth, kTargetHeight, 0, 0, kWidth, kHeight, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        glInvalidateFramebuffer(GL_DRAW_FRAMEBUFFER, 2, depthStencil);
        glFinish();
    }
    // The bindings above were made behind the device's state cache.
    GetCurrentGfxDeviceGLES()->InvalidateState();
}
BENCHMARK(BM_BarePlayerFrameCalls)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    // Mesa's software rasteriser: the same machine work on every run.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    return RunBenchmarks(argc, argv, [](const RatioReporter& r) {
        r.PrintRatio("BM_PresentMultisampledSmallerTarget", "BM_BareResolveAndCopyBlits");
        r.PrintRatio("BM_PlayerFrameThroughBridgeAndGlue", "BM_BarePlayerFrameCalls");
    });
}
