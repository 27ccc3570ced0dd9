// The window's composition of the game view's layer with a splash image view
// into a 1280 x 720 target, offscreen on EGL surfaceless, against a bare
// framebuffer blit of the same layer on the same context: the difference is
// what the view walk, the image's quad and the blending cost. Prints the
// ratio of the two after the runs.
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <cstdlib>
#include <memory>

#include "bench/BenchMain.h"
#include "Platform/AppShell/Compositor.h"
#include "Platform/AppShell/GLContext.h"
#include "Platform/AppShell/Views.h"

namespace
{
    const int kWidth = 1280;
    const int kHeight = 720;

    // A view that owns its drawable layer and hands it out through GetLayer, so the compositor and
    // the fixture's own GL calls reach the same storage.
    struct LayerView : appshell::View
    {
        using appshell::View::View;
        appshell::DrawableLayer layer;
        appshell::DrawableLayer* GetLayer() override { return &layer; }
    };

    // Members are destroyed in reverse order of declaration, so the compositor, layers and views
    // go before the guard and the context pointer. Keep the context and guard first when adding
    // members that hold GL objects.
    struct Fixture
    {
        appshell::GLContext* context = nullptr;
        std::unique_ptr<appshell::GLContextGuard> guard;
        appshell::Screen screen;
        std::unique_ptr<appshell::Window> window;
        std::unique_ptr<LayerView> game;
        std::unique_ptr<appshell::ImageView> splash;
        appshell::DrawableLayer target;
        appshell::Compositor compositor;
        GLuint readFramebuffer = 0;

        Fixture()
        {
            context = appshell::GLContext::Create(3);
            // Without a context the remaining members stay at their defaults. Both benchmarks test
            // context for null and skip before touching them.
            if (context == nullptr)
                return;
            guard = std::make_unique<appshell::GLContextGuard>(context);
            screen.SetBoundsSize({kWidth, kHeight});
            window = std::make_unique<appshell::Window>(screen);
            game = std::make_unique<LayerView>(appshell::Rect{{0, 0}, {kWidth, kHeight}});
            game->layer.Resize(kWidth, kHeight);
            glBindFramebuffer(GL_FRAMEBUFFER, game->layer.GetFramebuffer());
            glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            auto image = std::make_shared<appshell::Image>();
            image->width = 128;
            image->height = 96;
            // 128 x 96 pixels of 4 bytes give 49,152 bytes. Alpha is 0xC0 too, 192 of 255 or about
            // 75%, so the layer below shows through and the image can't be drawn as an opaque
            // copy.
            image->rgba.assign((size_t)128 * 96 * 4, 0xC0);
            // Centred in the target: 320 + 640 + 320 = 1280 and 180 + 360 + 180 = 720, so the
            // image covers a quarter of the area.
            splash = std::make_unique<appshell::ImageView>(appshell::Rect{{320, 180}, {640, 360}});
            splash->SetImage(image);
            // The window gets plain pointers while the fixture's unique_ptrs keep ownership. The
            // game view goes in first and the splash second.
            window->AddSubview(game.get());
            window->AddSubview(splash.get());
            target.Resize(kWidth, kHeight);
            glGenFramebuffers(1, &readFramebuffer);
            glBindFramebuffer(GL_FRAMEBUFFER, readFramebuffer);
            // Attaches the game layer's own renderbuffer rather than a copy, so the bare blit
            // reads the very pixels the compositor reads.
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, game->layer.GetRenderbuffer());
        }
    };

    Fixture& GetFixture()
    {
        // Built at the first call, from inside a running benchmark, and shared by both. Creating
        // it earlier, as a global, would make the context before main has set the Mesa variable.
        static Fixture s_Fixture;
        return s_Fixture;
    }
}

static void BM_ComposeLayerAndSplash(benchmark::State& state)
{
    Fixture& f = GetFixture();
    if (f.context == nullptr)
    {
        state.SkipWithError("no OpenGL ES 3 context");
        return;
    }
    for (auto _ : state)
    {
        f.compositor.Compose(*f.window, f.target.GetFramebuffer(), kWidth, kHeight);
        // Waits until the drawing is done. Without it the loop would time little more than queuing
        // the commands.
        glFinish();
    }
}
// Wall time is used because the rasteriser may work on other threads, whose time the calling
// thread's CPU clock would miss.
BENCHMARK(BM_ComposeLayerAndSplash)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_BareLayerBlit(benchmark::State& state)
{
    Fixture& f = GetFixture();
    if (f.context == nullptr)
    {
        state.SkipWithError("no OpenGL ES 3 context");
        return;
    }
    for (auto _ : state)
    {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, f.readFramebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, f.target.GetFramebuffer());
        // Source and target rectangles are the same size, so no scaling takes place and the linear
        // filter has nothing to blend.
        glBlitFramebuffer(0, 0, kWidth, kHeight, 0, 0, kWidth, kHeight, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        glFinish();
    }
}
BENCHMARK(BM_BareLayerBlit)->Unit(benchmark::kMillisecond)->UseRealTime();

// The variable is set before any benchmark runs, since the context is created lazily. The last
// argument, 0, keeps a value already present in the environment.
int main(int argc, char** argv)
{
    // Mesa's software rasteriser: the same machine work on every run.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    return RunBenchmarks(argc, argv, [](const RatioReporter& r) { r.PrintRatio("BM_ComposeLayerAndSplash", "BM_BareLayerBlit"); });
}
