// The mesh text's layout of a 2,000-character paragraph wrapped at 400
// units, with a bold tag opened or closed every 40 characters, the upload
// off: the pass, breaking, alignment, texture coordinates, words and
// vertex placement. Against a plain loop that sums the same glyph advances
// and breaks at the last space at the same width. Prints the time per
// character of both and the ratio.

#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchMain.h"
#include "managed/text-mesh/Tests/MeshTextTestSupport.h"

namespace
{
    namespace TM = VezozEngine::TextMesh;

    // Times full layout passes over one prepared tagged paragraph and sets them beside a bare
    // advance sum over the same characters. The test body builds the text once, publishes it
    // through s_World, and runs the registered benchmarks from inside the test, because the font
    // and text helpers belong to the fixture. Both benchmarks read that shared state, so they work
    // only between the two assignments to s_World in Measure. The reporter callback then turns the
    // two times into nanoseconds per character and a ratio.
    constexpr int kLength = 2000;
    constexpr int kTagEvery = 40;
    constexpr float kWidth = 400.0f;

    struct World
    {
        mrt::Ref<TextMeshTest::LayoutRecordingMeshText> text;
        // The visible characters without the tags, so the reference loop walks exactly the
        // characters that the layout has to place.
        std::vector<int32_t> plain;
        mrt::Ref<TM::MTX_FontAssetData> font;
    };
    World* s_World = nullptr;
    int s_Argc = 0;
    char** s_Argv = nullptr;

    void BM_LayOut(benchmark::State& state)
    {
        TM::MTX_MeshText& text = *s_World->text;
        for (auto _ : state)
        {
            // The qualified name switches off virtual dispatch, so the base class pass is what
            // gets timed even if the recording subclass overrides BuildMesh.
            text.TM::MTX_MeshText::BuildMesh();
            benchmark::DoNotOptimize(text.layoutInfo->numLines);
        }
        // Tags must not count as characters: the 50 tags in the source text leave numChars at
        // 2000. One line would mean that wrapping was not measured.
        if (text.layoutInfo->numChars != kLength || text.layoutInfo->numLines < 2)
            state.SkipWithError("the layout lost characters or did not wrap");
        state.SetItemsProcessed(state.iterations() * kLength);
    }
    BENCHMARK(BM_LayOut)->Unit(benchmark::kMicrosecond);

    void BM_PlainAdvancesAndBreaks(benchmark::State& state)
    {
        const TM::MTX_FontAssetData::GlyphMap& glyphs = *s_World->font->glyphDictionary;
        const float scale = s_World->text->fontSize / s_World->font->faceMetrics->designSize;
        for (auto _ : state)
        {
            int32_t lines = 1;
            float pen = 0.0f;
            float atBreak = 0.0f;
            mrt::Ref<TM::MTX_GlyphRecord> glyph;
            for (int32_t c : s_World->plain)
            {
                // The result is ignored and the glyph dereferenced at once, so the font must hold
                // each character that Measure generates.
                glyphs.TryGetValue(c, glyph);
                const float advance = glyph->advance * scale;
                if (pen + advance > kWidth)
                {
                    ++lines;
                    // Carries the part after the last space over to the new line. If each scaled
                    // advance were 10, the space at index 39 would set atBreak to 400; the next
                    // letter gives 410, so the pen drops to 0 and then moves to 10.
                    pen -= atBreak;
                }
                pen += advance;
                if (c == ' ')
                    atBreak = pen;
            }
            benchmark::DoNotOptimize(lines);
        }
        state.SetItemsProcessed(state.iterations() * kLength);
    }
    BENCHMARK(BM_PlainAdvancesAndBreaks)->Unit(benchmark::kMicrosecond);

    class MeshTextLayoutBench : public TextMeshTest::MeshTextFixture
    {
    protected:
        void Measure()
        {
            World world;
            world.font = NewFont("Main", {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o', 'p', ' '});
            world.text = NewMeshText(world.font);
            std::string text;
            bool bold = false;
            for (int i = 0; i < kLength; ++i)
            {
                if (i % kTagEvery == 0)
                {
                    // Tags fall at 0, 40, up to 1960, opening and closing in turn, so the 25
                    // opened tags are all closed by the end.
                    text += bold ? "</b>" : "<b>";
                    bold = !bold;
                }
                // Makes words of seven letters and a space: indices 0 to 6 give a to g, 7 a space,
                // 8 to 14 i to o, 15 a space.
                const char c = i % 8 == 7 ? ' ' : static_cast<char>('a' + i % 16);
                text += c;
                world.plain.push_back(c);
            }
            world.text->get_RectTransform()->set_sizeDelta(VezozEngine::Vector2(kWidth, 100000.0f));
            world.text->wrap = true;
            world.text->flatProjection = true;
            world.text->meshUpdateMode = 0;
            world.text->set_Text(mrt::Str(text.c_str()));
            world.text->UpdateMarginRect();
            world.text->RebuildNow();
            s_World = &world;
            RunBenchmarks(s_Argc, s_Argv, [](const RatioReporter& reporter) {
                const double ours = reporter.Seconds("BM_LayOut");
                const double reference = reporter.Seconds("BM_PlainAdvancesAndBreaks");
                if (ours > 0 && reference > 0)
                    std::printf("ns per character: layout %.2f, plain advances and breaks %.2f\n", ours * 1e9 / kLength,
                                reference * 1e9 / kLength);
                reporter.PrintRatio("BM_LayOut", "BM_PlainAdvancesAndBreaks", "layout / plain advance sum with breaking");
            });
            // World is a local of this function, so the pointer is cleared before its references
            // are released on return.
            s_World = nullptr;
        }
    };

    TEST_F(MeshTextLayoutBench, Run) { Measure(); }
}

int main(int argc, char** argv)
{
    s_Argc = argc;
    s_Argv = argv;
    // InitGoogleTest parses only the program name this way and leaves the real arguments to
    // RunBenchmarks.
    int gtestArgc = 1;
    ::testing::InitGoogleTest(&gtestArgc, argv);
    return RUN_ALL_TESTS();
}
