// One frame of a busy screen: 200 canvas texts of 20 to 60 characters, some
// with a bold run, regenerated (parsed, laid out with wrapping, uploaded to
// their canvas renderers). Against the native UI text generator laying out
// the same strings in the same rectangles at the same size (DejaVu Sans, as
// the built-in font ships it), its cached result dropped before each
// populate. Prints the time per text of both and the ratio.

#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchDejaVuFont.h"
#include "bench/BenchMain.h"
#include "managed/engine/TextRendering/TextRendering.h"
#include "managed/text-mesh/Tests/CanvasTextTestSupport.h"

namespace
{
    namespace TM = VezozEngine::TextMesh;
    namespace VE = VezozEngine;

    // Each benchmark iteration handles this many texts, and the item counts and the microseconds
    // per text both divide by it.
    constexpr int kTexts = 200;
    // A whole number on purpose: it is cast to int32_t for the native font and the generator
    // settings, while the canvas texts take it as a float, so a fraction would make the two sides
    // lay out at different sizes.
    constexpr float kSize = 16.0f;

    // Parallel arrays: index i is the same text in each, so Measure must push exactly one entry to
    // each of them per pass. The refs held here keep the texts, generators and strings alive while
    // the benchmarks run.
    struct World
    {
        std::vector<mrt::Ref<TM::MTX_CanvasText>> texts;
        std::vector<mrt::Ref<VE::TextGenerator>> generators;
        std::vector<mrt::Ref<mrt::String>> strings;
        std::vector<VE::TextGenerationSettings> settings;
        // Elements of each text (its characters less its tags).
        std::vector<int32_t> elements;
    };
    // The benchmarks are free functions without access to the test fixture, so they reach the
    // world through this pointer. It is valid only while RunBenchmarks is running inside Measure.
    World* s_World = nullptr;
    // Kept by main for Measure, which takes no arguments.
    int s_Argc = 0;
    char** s_Argv = nullptr;

    // 20 to 60 characters of game words; every third text sets its
    // second word in bold.
    std::string TextNumber(int i)
    {
        static const char* const kWords[] = {"Week", "budget", "sales", "fans", "review", "studio", "release", "engine", "$1,200", "hype"};
        // The target runs from 20 to 60: i = 0 gives 20, i = 5 gives 20 + 35 = 55, and i = 6 wraps
        // to 20 + 42 % 41 = 21. It is a minimum, tags included, since the loop adds whole words
        // until it is reached.
        const size_t length = 20 + static_cast<size_t>(i * 7) % 41;
        std::string s;
        for (int w = 0; s.size() < length; ++w)
        {
            // A step of 3 through ten words visits all ten before one repeats. For i = 0 the words
            // are Week, fans in bold and release: 24 characters with the tags, 17 without.
            std::string word = kWords[(i + w * 3) % 10];
            // No word is longer than seven characters, so the loop always gets to a second word.
            // Measure relies on that when it takes off the tags for every third text.
            if (w == 1 && i % 3 == 0)
                word = "<b>" + word + "</b>";
            s += (w > 0 ? " " : "") + word;
        }
        return s;
    }

    void BM_CanvasTextRegenerate(benchmark::State& state)
    {
        for (auto _ : state)
            for (const mrt::Ref<TM::MTX_CanvasText>& text : s_World->texts)
            {
                // Neither the string nor the settings change between iterations, so the text is
                // marked as changed by hand before each rebuild.
                text->inputDirty = true;
                text->RebuildNow();
            }
        // Runs after the timed loop, so the check costs the result nothing. It compares the laid
        // out characters of the last rebuild with the counts Measure worked out from the strings.
        for (int i = 0; i < kTexts; ++i)
            if (s_World->texts[i]->layoutInfo->numChars != s_World->elements[i])
            {
                state.SkipWithError("a text lost its characters");
                break;
            }
        state.SetItemsProcessed(state.iterations() * kTexts);
    }
    BENCHMARK(BM_CanvasTextRegenerate)->Unit(benchmark::kMicrosecond);

    void BM_NativeGeneratorPopulate(benchmark::State& state)
    {
        World& w = *s_World;
        for (auto _ : state)
            for (int i = 0; i < kTexts; ++i)
            {
                w.generators[i]->Invalidate();
                // The result is kept alive so that the call cannot be dropped as unused.
                benchmark::DoNotOptimize(w.generators[i]->Populate(w.strings[i], w.settings[i]));
            }
        state.SetItemsProcessed(state.iterations() * kTexts);
    }
    BENCHMARK(BM_NativeGeneratorPopulate)->Unit(benchmark::kMicrosecond);

    class CanvasTextLayoutBench : public TextMeshTest::CanvasTextFixture
    {
    protected:
        void Measure()
        {
            // Static so that the buffer passed to the font maker outlives this method.
            static std::vector<char> bytes;
            TextRendering::Font* native = BenchFonts::MakeDejaVuSans(bytes, static_cast<int32_t>(kSize));
            // On a null font this returns from Measure at once, before a world exists or a
            // benchmark has run.
            ASSERT_NE(native, nullptr) << BenchFonts::kDejaVuSansFile;
            mrt::Ref<VE::Font> dejaVu = mrt::New<VE::Font>();
            // Ties the managed font to the native one, so that the settings below can name the
            // font through its managed wrapper.
            ConnectScriptingWrapperToObject(ScriptingObjectPtr(dejaVu.Get()), native);

            World world;
            // One font asset from the fixture serves all canvas texts; the DejaVu font above goes
            // to the native generators only.
            const mrt::Ref<TM::MTX_FontAssetData> mono = MonoFont();
            for (int i = 0; i < kTexts; ++i)
            {
                // Five widths in turn, 160, 190, 220, 250 and 280, so that the wrapping falls in
                // different places.
                const VE::Vector2 box(160.0f + static_cast<float>(i % 5) * 30.0f, 60.0f);
                const mrt::Ref<VE::RectTransform> rect = NewRect("Text", canvasObject->get_transform(), box.x, box.y);
                const mrt::Ref<VE::GameObject> go = rect->get_gameObject();
                // The object is inactive while the component is added, so the font asset is
                // already set when it becomes active.
                go->SetActive(false);
                const mrt::Ref<TM::MTX_CanvasText> text = go->AddComponent<TM::MTX_CanvasText>();
                text->fontAsset = mono;
                go->SetActive(true);
                rect->set_sizeDelta(box);
                text->fontSize = text->baseFontSize = kSize;
                text->wrap = true;
                const std::string s = TextNumber(i);
                text->set_Text(mrt::Str(s.c_str()));
                // The first build happens here, outside the timing, so the benchmark measures
                // texts that have been built before.
                text->RebuildNow();
                world.texts.push_back(text);
                // The two bold tags take 3 + 4 = 7 characters, and TextNumber adds them exactly
                // when i % 3 is 0.
                world.elements.push_back(static_cast<int32_t>(s.size()) - (i % 3 == 0 ? 7 : 0));

                world.strings.push_back(mrt::Str(s.c_str()));
                world.generators.push_back(mrt::New<VE::TextGenerator>());
                VE::TextGenerationSettings settings;
                settings.font = dejaVu;
                settings.color = VE::Color(1.0f, 1.0f, 1.0f, 1.0f);
                settings.fontSize = static_cast<int32_t>(kSize);
                settings.lineSpacing = 1.0f;
                // Lets the generator read the bold tags as markup, as the canvas text does;
                // otherwise it would lay out seven more characters in every third string.
                settings.richText = true;
                settings.scaleFactor = 1.0f;
                settings.extents = box;
                settings.pivot = VE::Vector2(0.0f, 0.0f);
                world.settings.push_back(settings);
            }
            s_World = &world;
            RunBenchmarks(s_Argc, s_Argv, [](const RatioReporter& reporter) {
                const double ours = reporter.Seconds("BM_CanvasTextRegenerate");
                const double reference = reporter.Seconds("BM_NativeGeneratorPopulate");
                // Skips the line when either time is not above zero. The factor turns seconds per
                // iteration into microseconds per text: 0.004 s over 200 texts is 20.
                if (ours > 0 && reference > 0)
                    std::printf("us per text: canvas text regeneration %.2f, native generator %.2f\n", ours * 1e6 / kTexts,
                                reference * 1e6 / kTexts);
                reporter.PrintRatio("BM_CanvasTextRegenerate", "BM_NativeGeneratorPopulate", "canvas text / native UI text generator");
            });
            // The world is a local about to be destroyed, so the pointer must not outlive it.
            s_World = nullptr;
        }
    };

    // Running as a test gives the benchmarks the fixture's canvas, which the texts need as their
    // parent.
    TEST_F(CanvasTextLayoutBench, Run) { Measure(); }
}

// The test framework is told of one argument, the program name, so it leaves the other flags to
// the benchmark library. The exit code is that of the test.
int main(int argc, char** argv)
{
    s_Argc = argc;
    s_Argv = argv;
    int gtestArgc = 1;
    ::testing::InitGoogleTest(&gtestArgc, argv);
    return RUN_ALL_TESTS();
}
