// The mesh text's character preparation over a 10,000-character text of
// which every 20th character (5 %) comes from a fallback font: glyph and
// font per character, material references and counts, buffers and the one
// sub-mesh part. Against a plain loop of the same glyph-map probes (the
// main font's map, then the fallback's for the characters it lacks).
// Prints the time per character of both and the ratio.

#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "bench/BenchMain.h"
#include "managed/text-mesh/Tests/MeshTextTestSupport.h"

namespace
{
    namespace TM = VezozEngine::TextMesh;

    // Measures how long it takes to resolve a long code array to glyphs and materials when some
    // characters are missing from the main font. The test body links the two fonts, builds the
    // codes once and shares them through s_World; both benchmarks then walk the same array again
    // in each iteration. The reference does just the map probes, so the ratio shows what the rest
    // of the preparation costs on top of them.
    constexpr int kLength = 10000;
    constexpr int kFallbackEvery = 20;

    struct World
    {
        mrt::Ref<TextMeshTest::LayoutRecordingMeshText> text;
        // Holds the codes with a closing zero, on which the reference loop relies to stop.
        mrt::Ref<mrt::Array<int32_t>> points;
        mrt::Ref<TM::MTX_FontAssetData> main;
        mrt::Ref<TM::MTX_FontAssetData> fallback;
    };
    World* s_World = nullptr;
    int s_Argc = 0;
    char** s_Argv = nullptr;

    void BM_PrepareCharacterArrays(benchmark::State& state)
    {
        int32_t written = 0;
        for (auto _ : state)
        {
            written = s_World->text->PrepareCharacterArrays(s_World->points);
            benchmark::DoNotOptimize(written);
        }
        // Checks the last pass: 10,000 characters written, and two materials, one for each font. A
        // single material would mean that the fallback was not reached.
        if (written != kLength || s_World->text->layoutInfo->numMaterials != 2)
            state.SkipWithError("the preparation recorded the wrong characters");
        state.SetItemsProcessed(state.iterations() * kLength);
    }
    BENCHMARK(BM_PrepareCharacterArrays)->Unit(benchmark::kMicrosecond);

    void BM_PlainGlyphProbes(benchmark::State& state)
    {
        const TM::MTX_FontAssetData::GlyphMap& main = *s_World->main->glyphDictionary;
        const TM::MTX_FontAssetData::GlyphMap& fallback = *s_World->fallback->glyphDictionary;
        // A raw pointer into the array, valid because the World keeps its reference for the whole
        // run.
        const int32_t* codes = s_World->points->begin();
        for (auto _ : state)
        {
            int32_t found = 0;
            mrt::Ref<TM::MTX_GlyphRecord> glyph;
            for (int i = 0; codes[i] != 0; ++i)
                found += main.TryGetValue(codes[i], glyph) || fallback.TryGetValue(codes[i], glyph);
            benchmark::DoNotOptimize(found);
        }
        state.SetItemsProcessed(state.iterations() * kLength);
    }
    BENCHMARK(BM_PlainGlyphProbes)->Unit(benchmark::kMicrosecond);

    class MeshTextPreparationBench : public TextMeshTest::MeshTextFixture
    {
    protected:
        void Measure()
        {
            World world;
            world.main = NewFont("Main", {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o', 'p', ' '});
            world.fallback = NewFont("Fallback", {'X'});
            // The fallback is linked before the text is made and prepared, since X exists in no
            // other font here.
            world.main->fallbackFonts->Add(world.fallback);
            world.text = NewMeshText(world.main);
            std::u32string text;
            // The fallback test comes first and wins over the space: index 19 gives X instead of
            // d, and index 39, which would be a space, gives X too.
            for (int i = 0; i < kLength; ++i)
                text += i % kFallbackEvery == kFallbackEvery - 1 ? U'X' : (i % 8 == 7 ? U' ' : static_cast<char32_t>(U'a' + i % 16));
            world.points = Codes(text);
            // The benchmark functions take no argument of ours, so they reach the local World
            // through this pointer, which is valid only while RunBenchmarks runs.
            s_World = &world;
            RunBenchmarks(s_Argc, s_Argv, [](const RatioReporter& reporter) {
                const double ours = reporter.Seconds("BM_PrepareCharacterArrays");
                const double reference = reporter.Seconds("BM_PlainGlyphProbes");
                if (ours > 0 && reference > 0)
                    std::printf("ns per character: preparation %.2f, plain probes %.2f\n", ours * 1e9 / kLength, reference * 1e9 / kLength);
                reporter.PrintRatio("BM_PrepareCharacterArrays", "BM_PlainGlyphProbes", "preparation walk / plain glyph-map probes");
            });
            s_World = nullptr;
        }
    };

    TEST_F(MeshTextPreparationBench, Run) { Measure(); }
}

int main(int argc, char** argv)
{
    s_Argc = argc;
    s_Argv = argv;
    // A count of one hides the benchmark options from the test framework, so that s_Argc and
    // s_Argv still carry them.
    int gtestArgc = 1;
    ::testing::InitGoogleTest(&gtestArgc, argv);
    return RUN_ALL_TESTS();
}
