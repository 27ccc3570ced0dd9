// One capture of a 1280 x 720 frame by the blur-behind component (quality 0,
// radius 100 in pixels: one shrink to 320 x 180, one to 115 x 65, two
// iterations of two blur passes, the frame copied through) against the same
// blits issued directly with Graphics.Blit into textures made beforehand.
// Both end each capture with glFinish, on Mesa's software rasteriser.
// Prints the time per capture and the ratio.

#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <cstdio>

#include "bench/BenchMain.h"
#include "game/plugin-helpers/BlurBehind.h"
#include "game/plugin-helpers/BlurBehindNames.h"
#include "managed/engine/Graphics/Graphics.h"
#include "managed/engine/Graphics/Shader.h"
#include "managed/ui/Tests/UiOnMesa.h"

namespace
{
    namespace VE = VezozEngine;
    using Game::PluginHelpers::BlurBehind;
    using Math = BlurBehind::Math;
    namespace Names = Game::PluginHelpers::BlurBehindNames;

    constexpr int kWidth = 1280;
    constexpr int kHeight = 720;

    struct World
    {
        // Borrowed from the test fixture. Finish casts it to GfxDeviceGLES without a check, so the
        // fixture must run on a GLES device.
        GfxDevice* device = nullptr;
        mrt::Ref<BlurBehind> blur;
        mrt::Ref<VE::RenderTexture> source, destination;
        // The direct blits' own textures and material.
        mrt::Ref<VE::RenderTexture> quarter, blurred, temporary;
        mrt::Ref<VE::Material> material;
        // One entry per blur iteration. Within an entry, first is the parameter of the pass from
        // blurred to temporary, and second that of the pass back.
        Math::Offsets offsets[2];
    };
    // Registered benchmarks are plain functions that receive only the State, so the test hands
    // them its world through this pointer. It is set only around RunBenchmarks and is null at
    // other times.
    World* s_World = nullptr;
    // The arguments are kept here because the test body, which starts the benchmarks, has no
    // parameters of its own.
    int s_Argc = 0;
    char** s_Argv = nullptr;

    // glFinish returns only once the issued commands have completed. Without it an iteration would
    // time little more than the queuing of commands, and the remaining work could spill into the
    // next one.
    void Finish() { static_cast<GfxDeviceGLES*>(s_World->device)->GetCallLayer().api.glFinish(); }

    void BM_BlurBehindCapture(benchmark::State& state)
    {
        World& w = *s_World;
        for (auto _ : state)
        {
            w.blur->SetActive(true);
            w.blur->RenderImage(w.source, w.destination);
            Finish();
        }
        // This guards the comparison: had the component chosen other iterations or another size,
        // the direct blits would no longer do the same work. A run marked with an error is skipped
        // by RatioReporter, so no ratio is printed for it.
        if (w.blur->iterations != 2 || !BlurBehind::BlurredTexture() || BlurBehind::BlurredTexture()->get_width() != 115)
            state.SkipWithError("the capture did not take the expected passes");
    }
    BENCHMARK(BM_BlurBehindCapture)->Unit(benchmark::kMicrosecond)->UseRealTime();

    // All direct blits share one material, so the parameter has to be set again before each blit
    // whose pass needs a different value.
    void SetParameter(const VE::Vector4& v) { s_World->material->SetVector(mrt::Str(Names::kParameter), v); }
    // Takes the texel size of the texture that is read, not of the one written, so it is called
    // with the source of the blit that follows.
    void SetTexel(const mrt::Ref<VE::RenderTexture>& t)
    {
        const VE::Vector2 texel = t->get_texelSize();
        SetParameter(VE::Vector4(texel.x, texel.y, -texel.x, -texel.y));
    }

    // Seven blits per iteration: two shrinks, two blur passes for each of the two offset entries,
    // and the copy of the frame to the destination.
    void BM_DirectBlits(benchmark::State& state)
    {
        World& w = *s_World;
        for (auto _ : state)
        {
            SetTexel(w.source);
            VE::Graphics::Blit(w.source, w.quarter, w.material, Names::kPassShrink);
            SetTexel(w.quarter);
            VE::Graphics::Blit(w.quarter, w.blurred, w.material, Names::kPassShrink);
            // The passes go from blurred to temporary and back, so each iteration ends with its
            // result in blurred, where the next one starts reading.
            for (const Math::Offsets& d : w.offsets)
            {
                SetParameter(d.first);
                VE::Graphics::Blit(w.blurred, w.temporary, w.material, Names::kPassBlur);
                SetParameter(d.second);
                VE::Graphics::Blit(w.temporary, w.blurred, w.material, Names::kPassBlur);
            }
            VE::Graphics::Blit(w.source, w.destination);
            Finish();
        }
    }
    BENCHMARK(BM_DirectBlits)->Unit(benchmark::kMicrosecond)->UseRealTime();

    class BlurBehindBench : public UiTest::UiOnMesa
    {
    protected:
        mrt::Ref<VE::RenderTexture> Managed(::RenderTexture* texture)
        {
            return mrt::Cast<VE::RenderTexture>(ScriptingWrapperForObject(texture));
        }
        // Both sides draw between targets made here, so the size is the only thing that differs
        // from one to another.
        mrt::Ref<VE::RenderTexture> Bilinear(int width, int height)
        {
            ::RenderTexture* t = NewTarget(width, height);
            t->SetFilterMode(1);
            return Managed(t);
        }
    };

    TEST_F(BlurBehindBench, Run)
    {
        // The world lives on this test's stack, which is why s_World has to be cleared before the
        // body ends.
        World world;
        world.device = device;
        world.source = Bilinear(kWidth, kHeight);
        world.destination = Bilinear(kWidth, kHeight);
        // A frame with detail to blur: a checker of 40-pixel squares.
        mrt::Ref<VE::Texture2D> frame = NewManagedTexture(kWidth, kHeight, [](int x, int y, unsigned char* t) {
            // Integer division numbers the squares: pixel (40, 0) gives 1 + 0, which is odd, so
            // 230; pixel (40, 40) gives 1 + 1, which is even, so 20.
            const unsigned char v = ((x / 40 + y / 40) % 2) ? 230 : 20;
            t[0] = v;
            // A ramp across the width: 0 at x = 0 and 1279 * 255 / 1280 = 254 at the last column.
            // The product is taken first, as x / kWidth alone would be 0 everywhere.
            t[1] = static_cast<unsigned char>(x * 255 / kWidth);
            t[2] = static_cast<unsigned char>(y * 255 / kHeight);
            t[3] = 255;
        });
        VE::Graphics::Blit(frame, world.source);

        ::Shader* shader = mapper->FindShader(Names::kShader);
        ASSERT_NE(shader, nullptr) << "no blur shader in the built player data";
        mrt::Ref<VE::GameObject> go = NewGameObject("UI Camera");
        // The camera component is disabled; the benchmark calls RenderImage itself.
        go->AddComponent<VE::Camera>()->set_enabled(false);
        world.blur = go->AddComponent<BlurBehind>();
        world.blur->shader = mrt::Cast<VE::Shader>(ScriptingWrapperForObject(shader));
        world.blur->quality = 0;
        world.blur->radius = 100;

        // The direct blits take the sizes and offsets the component computes.
        world.blur->UpdateIterations(kWidth);
        // World::offsets has exactly two entries and the loop below fills two, so any other count
        // would make the two sides differ.
        ASSERT_EQ(world.blur->iterations, 2);
        const BlurBehind::Size size = world.blur->ComputeBlurSize(kWidth, kHeight, kWidth, kHeight);
        // Four is the divisor of the intermediate texture made next, 1280 / 4 by 720 / 4, or 320 x
        // 180. Another result would call for a different chain of shrinks.
        ASSERT_EQ(Math::Halvings(kWidth, kHeight, size.width, size.height), 4);
        world.quarter = Bilinear(kWidth / 4, kHeight / 4);
        world.blurred = Bilinear(size.width, size.height);
        world.temporary = Bilinear(size.width, size.height);
        world.material = VE::Material::New(world.blur->shader);
        for (int i = 0; i < 2; ++i)
            world.offsets[i] = Math::IterationOffsets(i, 2, world.blur->radius, false, false, kWidth, kWidth, size.width, size.height);

        // Published only after the textures, material and offsets exist, since the benchmark
        // functions dereference it without a check.
        s_World = &world;
        RunBenchmarks(s_Argc, s_Argv, [](const RatioReporter& reporter) {
            // Seconds returns -1 when the benchmark was filtered out or failed, hence the test for
            // a positive value. The name has no real-time suffix because the reporter's key leaves
            // that part out.
            const double seconds = reporter.Seconds("BM_BlurBehindCapture");
            if (seconds > 0.0)
                std::printf("BlurBehind: %.0f us per 1280 x 720 capture\n", seconds * 1e6);
            reporter.PrintRatio("BM_BlurBehindCapture", "BM_DirectBlits", " (1280 x 720, quality 0, radius 100)");
        });
        s_World = nullptr;
        world.blur->SetActive(false);
        VE::Object::DestroyImmediate(world.material);
    }
}

int main(int argc, char** argv)
{
    s_Argc = argc;
    s_Argv = argv;
    // Only the test environment's arguments are gtest's; the rest are the
    // benchmark's.
    int gtestArgc = 1;
    ::testing::InitGoogleTest(&gtestArgc, argv);
    // Runs the one test, whose body in turn runs the benchmarks with the saved arguments.
    return RUN_ALL_TESTS();
}
