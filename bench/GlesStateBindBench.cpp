// State binds through the call layer's cache against the same raw GL calls,
// on one context (EGL surfaceless, Mesa's software rasteriser): 100,000 binds
// of buffers, textures, programs and framebuffers, nine in ten of them
// repeating the state already bound. The raw path issues every call.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/CallLayerGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesTestContext.h"
#include "Runtime/Logging/LogSystem.h"
#include "bench/BenchRatio.h"

namespace
{
    // Measures what the call layer's state cache saves by replaying one fixed list of binds in two
    // ways. Setup creates the GL objects and the list once; BM_CachedStateBinds sends the list
    // through CallLayerGLES and BM_RawStateBinds sends it through the function table in layer.api.
    // Both share one context and one layer, so raw calls change GL state without the cache
    // knowing, and the cache has to be reset after them. main runs both and prints cached time
    // against raw time.
    constexpr int kBinds = 100000;

    enum BindKind
    {
        // kKindCount must stay last: its value, 4, sizes last[] and limits the random kind. A new
        // kind also needs its names in Setup and a case in both switches, whose default skips it
        // silently.
        kArrayBuffer, kTexture, kProgram, kFramebuffer, kKindCount
    };

    struct Bind
    {
        BindKind kind;
        uint32_t name;
    };

    struct Setup
    {
        GlesTestContext context;
        CallLayerGLES layer;
        GraphicsCaps caps;
        GLuint buffers[4] = {};
        GLuint textures[4] = {};
        GLuint programs[4] = {};
        GLuint framebuffers[4] = {};
        std::vector<Bind> binds;
        bool ok = false;

        Setup()
        {
            if (!context.Ok())
            {
                std::fprintf(stderr, "%s\n", context.Error().c_str());
                return;
            }
            SetLogOutputHook([](int, const char*, va_list) { return false; });
            InitCallLayerGLES(layer, caps, 4);
            SetLogOutputHook(nullptr);
            layer.ResetGLStateCache(nullptr);
            GlesApi& api = layer.api;
            api.glGenBuffers(4, buffers);
            api.glGenTextures(4, textures);
            api.glGenFramebuffers(4, framebuffers);
            for (GLuint& p : programs)
                p = api.glCreateProgram();
            // glGenBuffers and glGenTextures only reserve names; the first bind creates the
            // object. Doing that here keeps it out of the timed loops.
            for (int i = 0; i < 4; ++i)
            {
                api.glBindBuffer(GL_ARRAY_BUFFER, buffers[i]);
                api.glBindTexture(GL_TEXTURE_2D, textures[i]);
            }
            api.glBindBuffer(GL_ARRAY_BUFFER, 0);
            api.glBindTexture(GL_TEXTURE_2D, 0);
            // The binds above went straight to GL, past the layer, so its cache is reset before
            // anything is bound through it.
            layer.ResetGLStateCache(nullptr);

            // Nine in ten binds repeat the last state of their kind.
            uint32_t state = 12345;
            // Kept per kind, so a texture bind between two binds of one buffer does not break the
            // repeat.
            uint32_t last[kKindCount] = {};
            for (int i = 0; i < kBinds; ++i)
            {
                state = state * 1664525u + 1013904223u;
                // The shifts skip the lowest bits, which repeat soonest in a generator that wraps
                // at 2^32.
                const BindKind kind = (BindKind)((state >> 8) % kKindCount);
                uint32_t index = last[kind];
                // One draw in ten moves on by 1 to 3 places, never 4, so a change cannot land on
                // the same index: from 2 with a step of 3, (2 + 3) % 4 gives 1.
                if ((state >> 16) % 10 == 0)
                    index = (index + 1 + (state >> 24) % 3) % 4;
                last[kind] = index;
                const GLuint* names = kind == kArrayBuffer ? buffers : kind == kTexture ? textures : kind == kProgram ? programs : framebuffers;
                binds.push_back(Bind{kind, names[index]});
            }
            ok = true;
        }
    };

    Setup& GetSetup()
    {
        // Built on the first call, which comes from a running benchmark and so after
        // InitializeMemory, and never deleted, so its destructor does not run at exit.
        static Setup* s_Setup = new Setup();
        return *s_Setup;
    }

    void BM_CachedStateBinds(benchmark::State& state)
    {
        Setup& s = GetSetup();
        if (!s.ok)
        {
            state.SkipWithError("no GL context");
            return;
        }
        CallLayerGLES& layer = s.layer;
        const GLContextHandle context = layer.GetCurrentContextHandle();
        for (auto _ : state)
        {
            for (const Bind& b : s.binds)
            {
                switch (b.kind)
                {
                    case kArrayBuffer: layer.BindBuffer(b.name, kGLBufferArray); break;
                    case kTexture: layer.BindTextureToUnit(0, b.name, GL_TEXTURE_2D); break;
                    case kProgram: layer.UseProgram(b.name); break;
                    case kFramebuffer: layer.BindFramebuffer(0, GLContextObject{b.name, context}); break;
                    default: break;
                }
            }
        }
        state.SetItemsProcessed(state.iterations() * kBinds);
    }

    void BM_RawStateBinds(benchmark::State& state)
    {
        Setup& s = GetSetup();
        if (!s.ok)
        {
            state.SkipWithError("no GL context");
            return;
        }
        GlesApi& api = s.layer.api;
        for (auto _ : state)
        {
            for (const Bind& b : s.binds)
            {
                switch (b.kind)
                {
                    case kArrayBuffer: api.glBindBuffer(GL_ARRAY_BUFFER, b.name); break;
                    // Two GL calls per texture bind, since the unit is selected each time to match
                    // BindTextureToUnit with unit 0.
                    case kTexture:
                        api.glActiveTexture(GL_TEXTURE0);
                        api.glBindTexture(GL_TEXTURE_2D, b.name);
                        break;
                    case kProgram: api.glUseProgram(b.name); break;
                    case kFramebuffer: api.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, b.name); break;
                    default: break;
                }
            }
        }
        // Leave GL as the cache believes it to be for the next run.
        s.layer.ResetGLStateCache(nullptr);
        state.SetItemsProcessed(state.iterations() * kBinds);
    }

    BENCHMARK(BM_CachedStateBinds)->Unit(benchmark::kMicrosecond);
    BENCHMARK(BM_RawStateBinds)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    InitializeMemory();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("BM_CachedStateBinds", "BM_RawStateBinds", "(100,000 binds, nine in ten unchanged; must not exceed 1)");
    benchmark::Shutdown();
    return 0;
}
