// A screen refresh through the right-to-left setter: SetCanvasText with the
// texts that 500 canvas texts already show (the remembered alignment
// re-applied, the texts compared, nothing assigned), against a plain loop of
// 500 string comparisons. Prints the time per call of both and the ratio:
// the setter's cost when nothing changes.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchMain.h"
#include "managed/engine/Scripting/RectTransform.h"
#include "managed/engine/UI/UIModule.h"
#include "managed/text-mesh/TextMeshClasses.h"
#include "managed/text-mesh/components/TextBase.h"
#include "managed/text-mesh/rtl/RtlTextSetter.h"
#include "testing/ManagedUiProgram.h"

namespace
{
    namespace VE = VezozEngine;
    namespace TM = VezozEngine::TextMesh;

    // The note in main repeats this count as text.
    constexpr int kTexts = 500;

    // A canvas text as the setter sees it: its own remembered alignment.
    class BenchText final : public TM::MTX_TextBase
    {
        MRT_CLASS(BenchText, TM::MTX_TextBase)
    public:
        mrt::Nullable<int32_t> rememberedAlignment;
        // Hands out the address of the field, so an alignment stored through it is still there at
        // the next call.
        mrt::Nullable<int32_t>* RememberedAlignmentSlot() override { return &rememberedAlignment; }
    };

    // texts[i] already shows a string equal to values[i]; both benchmarks depend on this pairing.
    struct World
    {
        std::vector<mrt::Ref<BenchText>> texts;
        // Equal texts in other objects, as a screen builds them anew.
        std::vector<mrt::Ref<mrt::String>> values;

        World()
        {
            // Has to run before any object is created. BenchText is registered after the text mesh
            // classes, among them its base, and AddComponent<BenchText> below needs that
            // registration.
            StartManagedUiProgram({EngineManagedAssembly{TM::kTextMeshAssembly, [](mrt::Assembly& a) {
                TM::RegisterTextMeshClasses(a);
                a.Register<BenchText>("RtlBench", "BenchText");
            }}});

            const mrt::Ref<VE::RectTransform> canvasRect = NewProgramRect("Canvas", nullptr, VE::Vector2(640.0f, 960.0f));
            canvasRect->get_gameObject()->AddComponent<VE::Canvas>();
            for (int i = 0; i < kTexts; ++i)
            {
                const std::string name = "Text " + std::to_string(i);
                const mrt::Ref<VE::GameObject> go = NewProgramRect(name.c_str(), canvasRect, VE::Vector2(300.0f, 30.0f))->get_gameObject();
                go->AddComponent<VE::CanvasRenderer>();
                const mrt::Ref<BenchText> text = go->AddComponent<BenchText>();
                // Every text has its own number, so no two are equal: i = 2 gives "Weekly income
                // 1074 credits".
                const std::string value = "Weekly income " + std::to_string(1000 + i * 37) + " credits";
                // This first call does the real assignment, outside the timing, so the timed calls
                // find the text already in place. values gets a string from a second mrt::Str
                // call, so equality has to be found by comparing characters and not by seeing the
                // same object.
                TM::RtlTextSetter::SetCanvasText(text, mrt::Str(value));
                texts.push_back(text);
                values.push_back(mrt::Str(value));
            }
        }
    };

    World& TheWorld()
    {
        // Created by whichever benchmark runs first and never deleted, so the engine and the texts
        // stay alive for the next one. Both fetch it before their loop, which keeps the start-up
        // out of the timing.
        static World* s_World = new World();
        return *s_World;
    }

    // The rate flag multiplies kTexts by the iterations and divides by the time, giving calls per
    // second; the invert flag turns that into seconds per call. An iteration of 10 microseconds
    // over 500 texts shows as 20 ns.
    void PerCall(benchmark::State& state)
    {
        state.counters["per_call"] =
            benchmark::Counter(static_cast<double>(kTexts), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    }

    void BM_SetCanvasTextUnchanged(benchmark::State& state)
    {
        World& world = TheWorld();
        // No call changes a text, so the first iteration and the last do the same work.
        for (auto _ : state)
            for (int i = 0; i < kTexts; ++i)
                TM::RtlTextSetter::SetCanvasText(world.texts[static_cast<size_t>(i)], world.values[static_cast<size_t>(i)]);
        PerCall(state);
    }
    BENCHMARK(BM_SetCanvasTextUnchanged)->Unit(benchmark::kMicrosecond);

    void BM_StringComparisons(benchmark::State& state)
    {
        World& world = TheWorld();
        // Summed over all iterations and passed to DoNotOptimize, so that the comparisons cannot
        // be removed as unused.
        int64_t equal = 0;
        for (auto _ : state)
        {
            for (int i = 0; i < kTexts; ++i)
                equal += mrt::String::Equals(world.texts[static_cast<size_t>(i)]->get_Text(), world.values[static_cast<size_t>(i)]) ? 1 : 0;
            benchmark::DoNotOptimize(equal);
        }
        PerCall(state);
    }
    BENCHMARK(BM_StringComparisons)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
        reporter.PrintRatio("BM_SetCanvasTextUnchanged", "BM_StringComparisons", "(500 unchanged texts)");
        const double setter = reporter.Seconds("BM_SetCanvasTextUnchanged");
        const double plain = reporter.Seconds("BM_StringComparisons");
        // An iteration covers all 500 texts, so its time is divided by kTexts to get the cost of
        // one call.
        if (setter > 0 && plain > 0)
            std::printf("SetCanvasText: %.1f ns per call; a string comparison: %.1f ns\n", setter * 1e9 / kTexts, plain * 1e9 / kTexts);
    });
}
