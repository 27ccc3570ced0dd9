// Re-filling the meshes of 1,000 UI texts of 40 characters whose strings and
// settings did not change (the generator's reuse of its last result plus the
// copy of the quads into the vertex helper), against calling the generator's
// populate alone on the same 1,000 generators with the same inputs. Prints
// the time per text and the ratio. The font is DejaVu Sans, as the built-in
// font ships it.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "bench/BenchMain.h"
#include "managed/ui/Text/Tests/TextTestSupport.h"

namespace
{
    constexpr int kTexts = 1000;

    struct Texts
    {
        std::vector<mrt::Ref<VezozEngine::UI::Text>> texts;
        std::vector<VezozEngine::TextGenerationSettings> settings;
    };

    Texts& Setup()
    {
        static Texts* s_Texts = [] {
            TextTest::ProgramTextWorld& world = TextTest::ProgramTextWorld::Get();
            Texts* t = new Texts();
            for (int i = 0; i < kTexts; ++i)
            {
                mrt::Ref<VezozEngine::UI::Text> text = world.NewText("Label", world.canvas, world.DejaVu(), 400.0f, 40.0f);
                char line[64];
                std::snprintf(line, sizeof line, "Label %04d of the benchmark, forty chars", i);
                text->set_text(mrt::Str(line));
                // The first fill generates; every later one reuses.
                text->OnPopulateMesh(VezozEngine::UI::Graphic::SharedVertexHelper());
                t->settings.push_back(text->GetGenerationSettings(text->get_rectTransform()->get_rect().get_size()));
                t->texts.push_back(text);
            }
            return t;
        }();
        return *s_Texts;
    }

    void BM_TextRefillUnchanged(benchmark::State& state)
    {
        Texts& t = Setup();
        VezozEngine::UI::VertexHelper& helper = VezozEngine::UI::Graphic::SharedVertexHelper();
        for (auto _ : state)
            for (const mrt::Ref<VezozEngine::UI::Text>& text : t.texts)
                text->OnPopulateMesh(helper);
        state.SetItemsProcessed(state.iterations() * kTexts);
    }
    BENCHMARK(BM_TextRefillUnchanged)->Unit(benchmark::kMicrosecond);

    void BM_GeneratorPopulateOnly(benchmark::State& state)
    {
        Texts& t = Setup();
        for (auto _ : state)
            for (size_t i = 0; i < t.texts.size(); ++i)
            {
                const mrt::Ref<VezozEngine::UI::Text>& text = t.texts[i];
                benchmark::DoNotOptimize(text->get_cachedTextGenerator()->PopulateAndLog(text->get_text(), t.settings[i], text->get_gameObject()));
            }
        state.SetItemsProcessed(state.iterations() * kTexts);
    }
    BENCHMARK(BM_GeneratorPopulateOnly)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    Setup();
    return RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
        const double ours = reporter.Seconds("BM_TextRefillUnchanged");
        const double reference = reporter.Seconds("BM_GeneratorPopulateOnly");
        if (ours > 0 && reference > 0)
            std::printf("ns per text: refill %.1f, populate alone %.1f\n", ours * 1e9 / kTexts, reference * 1e9 / kTexts);
        reporter.PrintRatio("BM_TextRefillUnchanged", "BM_GeneratorPopulateOnly", "re-filling unchanged texts / populate alone");
    });
}
