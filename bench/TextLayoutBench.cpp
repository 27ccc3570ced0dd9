// The text layout's two hot paths against their references in the same run:
// the UI generator's Populate of a 1,000-code-unit paragraph with 20
// rich-text tags wrapped at 300 units, against a loop that only sums the
// font's advances over the same code units; and a look-up that hits the
// cache of laid-out strings, against one that misses and lays the string out.
// Each prints the time per code unit and the ratio. The font is a fixed font
// built here, so the numbers measure the layout, not glyph rendering.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Modules/TextRendering/CachedTextGenerator.h"
#include "Modules/TextRendering/Font.h"
#include "Modules/TextRendering/TextGenerator.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "bench/BenchMain.h"

namespace
{
    constexpr int32_t kTextLength = 1000;

    TextRendering::Font* LayoutFont()
    {
        static TextRendering::Font* s_Font = nullptr;
        if (s_Font != nullptr)
            return s_Font;
        static RecordingGfxDevice device;
        device.recording = false;
        SetGfxDevice(&device);
        TextRendering::Font* font = CreateObjectOfType<TextRendering::Font>(kMemFont);
        font->Reset();
        font->m_FontSize = 16;
        font->m_LineSpacing = 19.0f;
        TextRendering::FontImpl& impl = font->GetImpl();
        impl.m_Ascent = 13.0f;
        impl.m_Descent = -3.0f;
        for (int code = 32; code < 127; ++code)
        {
            TextRendering::CharacterInfo info;
            info.index = code;
            info.advance = static_cast<float>(4 + code % 7);
            info.uv = Rectf(static_cast<float>(code) / 128.0f, 0.0f, 1.0f / 128.0f, 1.0f);
            info.vert = Rectf(0.0f, 12.0f, info.advance, -12.0f);
            impl.m_CharacterRects.push_back(info);
        }
        font->AwakeAfterLoad(2);
        s_Font = font;
        return font;
    }

    // Words of 3 to 9 letters; every 50 code units a tag opens or closes.
    std::vector<uint16_t> Paragraph()
    {
        std::u16string text;
        int tags = 0;
        for (int i = 0; static_cast<int32_t>(text.size()) < kTextLength; ++i)
        {
            if (tags < 20 && static_cast<int32_t>(text.size()) >= tags * 50)
            {
                text += tags % 2 == 0 ? u"<b>" : u"</b>";
                ++tags;
            }
            for (int k = 0; k < 3 + i % 7; ++k)
                text += static_cast<char16_t>('a' + (i * 5 + k) % 26);
            text += u' ';
        }
        text.resize(kTextLength);
        return std::vector<uint16_t>(text.begin(), text.end());
    }

    void PerCodeUnit(benchmark::State& state)
    {
        state.counters["per_unit"] = benchmark::Counter(static_cast<double>(kTextLength),
                                                        benchmark::Counter::kIsIterationInvariantRate |
                                                            benchmark::Counter::kInvert);
    }

    void BM_PopulateParagraph(benchmark::State& state)
    {
        TextRendering::Font* font = LayoutFont();
        const std::vector<uint16_t> text = Paragraph();
        TextGenerationInputs in;
        in.richText = true;
        in.extents = Vector2f(300.0f, 100000.0f);
        TextGenerator generator;
        uint32_t error = 0;
        for (auto _ : state)
            benchmark::DoNotOptimize(generator.Populate(text.data(), kTextLength, &font->GetImpl(), in, error));
        PerCodeUnit(state);
    }

    void BM_SumAdvances(benchmark::State& state)
    {
        TextRendering::Font* font = LayoutFont();
        const std::vector<uint16_t> text = Paragraph();
        TextRendering::FontImpl& impl = font->GetImpl();
        for (auto _ : state)
        {
            float sum = 0.0f;
            for (uint16_t c : text)
                sum += impl.GetGlyphAdvance(c, 0, 0, nullptr, 1.0f);
            benchmark::DoNotOptimize(sum);
        }
        PerCodeUnit(state);
    }

    CachedTextGenerator* Look(const std::vector<uint16_t>& text, TextRendering::Font* font)
    {
        return GetCachedTextGenerator(text.data(), kTextLength, &font->GetImpl(), 0, 0, true, true, ColorRGBA32(255, 255, 255, 255),
                                      0, 300.0f, 4.0f, 1.0f, 1.0f, 0, 5);
    }

    void BM_CachedGeneratorHit(benchmark::State& state)
    {
        TextRendering::Font* font = LayoutFont();
        const std::vector<uint16_t> text = Paragraph();
        ClearTextGenerators();
        Look(text, font);
        for (auto _ : state)
            benchmark::DoNotOptimize(Look(text, font));
        ClearTextGenerators();
        PerCodeUnit(state);
    }

    void BM_CachedGeneratorMiss(benchmark::State& state)
    {
        TextRendering::Font* font = LayoutFont();
        const std::vector<uint16_t> text = Paragraph();
        for (auto _ : state)
        {
            ClearTextGenerators();
            benchmark::DoNotOptimize(Look(text, font));
        }
        ClearTextGenerators();
        PerCodeUnit(state);
    }

    BENCHMARK(BM_PopulateParagraph)->Unit(benchmark::kMicrosecond);
    BENCHMARK(BM_SumAdvances)->Unit(benchmark::kMicrosecond);
    BENCHMARK(BM_CachedGeneratorHit)->Unit(benchmark::kMicrosecond);
    BENCHMARK(BM_CachedGeneratorMiss)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& r) {
        r.PrintRatio("BM_PopulateParagraph", "BM_SumAdvances", "(1,000 code units, 20 tags, wrap 300)");
        // A hit is thousands of times cheaper: the miss over the hit keeps the digits.
        r.PrintRatio("BM_CachedGeneratorMiss", "BM_CachedGeneratorHit", "(a miss, laid out, over a cache hit)");
    });
}
