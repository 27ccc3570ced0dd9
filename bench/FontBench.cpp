// The dynamic font's two hot paths against their references in the same run:
// asking for a 1,000-code-unit string whose glyphs are all in the texture,
// against a binary search of the same keys in a sorted std::vector; and
// placing 500 new glyphs, against FreeType's own load and render of the same
// glyphs. Each prints the time per character and the ratio. The font is
// DejaVu Sans, as the default font ships it.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "Modules/TextRendering/Font.h"
#include "Modules/TextRendering/TextRenderingModule.h"
#include "Platform/SystemFonts/SystemFonts.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/Graphics/Texture2D.h"
#include "bench/BenchDejaVuFont.h"
#include "bench/BenchMain.h"

namespace
{
    constexpr int32_t kTextLength = 1000;
    constexpr int32_t kNewGlyphs = 500;

    struct FontSetup
    {
        // The font file's contents. FreeType reads a memory face from the caller's buffer without
        // copying it, so these bytes must outlive the face opened on them below.
        std::vector<char> bytes;
        TextRendering::Font* font = nullptr;
        // Codes the file has a glyph for, from "!" up.
        std::vector<uint16_t> codes;
    };

    // Builds the set-up on the first call and keeps it until the process ends. The pointer is set
    // before the font is made, so a failed attempt isn't repeated: later calls get the same object
    // with too few codes, and each benchmark then skips itself.
    FontSetup& Setup()
    {
        static FontSetup* s_Setup = nullptr;
        if (s_Setup != nullptr)
            return *s_Setup;
        s_Setup = new FontSetup();
        TextRendering::Font* font = BenchFonts::MakeDejaVuSans(s_Setup->bytes, 16);
        s_Setup->font = font;
        TextRendering::FontImpl* impl = font != nullptr ? &font->GetImpl() : nullptr;
        if (impl != nullptr && !impl->GetFaceCache().empty())
        {
            FT_Face face = impl->GetFaceCache().begin()->second;
            // Stops at 500 codes or at the end of the 16-bit range, which keeps the cast below
            // lossless. A character index of 0 is FreeType's answer for a code without a glyph.
            for (uint32_t code = 33; code < 0xFFFF && s_Setup->codes.size() < static_cast<size_t>(kNewGlyphs); ++code)
                if (face != nullptr && FT_Get_Char_Index(face, code) != 0)
                    s_Setup->codes.push_back(static_cast<uint16_t>(code));
        }
        return *s_Setup;
    }

    std::vector<uint16_t> CachedText(const FontSetup& setup)
    {
        std::vector<uint16_t> text;
        // Steps through the first 90 codes in jumps of 7: 0, 7 and so on to 84, then 91 % 90 = 1.
        // As 7 and 90 share no factor, all 90 turn up before one repeats. The callers have checked
        // for 500 codes, so the index stays in range.
        for (int32_t i = 0; i < kTextLength; ++i)
            text.push_back(setup.codes[static_cast<size_t>(i * 7) % 90]);
        return text;
    }

    void PerCharacter(benchmark::State& state, int32_t characters)
    {
        // The flags multiply the count by the iterations, divide by the time and invert the
        // result, which leaves seconds per character: 1,000 characters in 5 us show as 5 ns.
        state.counters["per_char"] = benchmark::Counter(static_cast<double>(characters),
                                                        benchmark::Counter::kIsIterationInvariantRate |
                                                            benchmark::Counter::kInvert);
    }

    void BM_RequestCachedCharacters(benchmark::State& state)
    {
        FontSetup& setup = Setup();
        if (setup.codes.size() < static_cast<size_t>(kNewGlyphs))
        {
            state.SkipWithError("DejaVu Sans is not installed");
            return;
        }
        const std::vector<uint16_t> text = CachedText(setup);
        TextRendering::FontImpl& impl = setup.font->GetImpl();
        // An untimed first request places the 90 glyphs, so the timed ones find them in the
        // texture.
        impl.RequestCharacters(text.data(), kTextLength, 0, 0, nullptr, 1.0f);
        for (auto _ : state)
            benchmark::DoNotOptimize(impl.RequestCharacters(text.data(), kTextLength, 0, 0, nullptr, 1.0f));
        PerCharacter(state, kTextLength);
    }

    void BM_SortedVectorSearch(benchmark::State& state)
    {
        FontSetup& setup = Setup();
        if (setup.codes.size() < static_cast<size_t>(kNewGlyphs))
        {
            state.SkipWithError("DejaVu Sans is not installed");
            return;
        }
        const std::vector<uint16_t> text = CachedText(setup);
        std::vector<uint16_t> keys(text.begin(), text.end());
        // Sorting must come first, as unique only merges neighbours and binary_search needs the
        // order. The 1,000 code units shrink to 90 keys, about seven steps a search.
        std::sort(keys.begin(), keys.end());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        for (auto _ : state)
        {
            int32_t found = 0;
            for (uint16_t code : text)
                found += std::binary_search(keys.begin(), keys.end(), code) ? 1 : 0;
            // Every code is among the keys, so the sum is 1,000 each pass; using it keeps the
            // searches from being optimised away.
            benchmark::DoNotOptimize(found);
        }
        PerCharacter(state, kTextLength);
    }

    void BM_PlaceNewGlyphs(benchmark::State& state)
    {
        FontSetup& setup = Setup();
        if (setup.codes.size() < static_cast<size_t>(kNewGlyphs))
        {
            state.SkipWithError("DejaVu Sans is not installed");
            return;
        }
        TextRendering::FontImpl& impl = setup.font->GetImpl();
        for (auto _ : state)
        {
            state.PauseTiming();
            // Empties the texture off the clock. Otherwise only the first iteration would place
            // new glyphs, and the later ones would measure the cached path.
            impl.ResetTexture();
            state.ResumeTiming();
            benchmark::DoNotOptimize(impl.RequestCharacters(setup.codes.data(), kNewGlyphs, 0, 0, nullptr, 1.0f));
        }
        PerCharacter(state, kNewGlyphs);
    }

    void BM_FreeTypeLoadAndRender(benchmark::State& state)
    {
        FontSetup& setup = Setup();
        if (setup.codes.size() < static_cast<size_t>(kNewGlyphs))
        {
            state.SkipWithError("DejaVu Sans is not installed");
            return;
        }
        // A separate face over the same bytes, so setting its size leaves the font's own cached
        // face alone.
        FT_Face face = nullptr;
        FT_New_Memory_Face(TextRendering::GetFreeTypeLibrary(), reinterpret_cast<const FT_Byte*>(setup.bytes.data()),
                           static_cast<FT_Long>(setup.bytes.size()), 0, &face);
        // FreeType takes sizes in 1/64 point, and a width of 0 means the same as the height. At 72
        // dpi a point is a pixel, so 16 * 64 gives 16 pixels, matching the size passed in Setup.
        FT_Set_Char_Size(face, 0, 16 * 64, 72, 72);
        for (auto _ : state)
            for (uint16_t code : setup.codes)
            {
                // Each load overwrites the face's single glyph slot, so the glyph has to be
                // rendered and used before the next code.
                FT_Load_Glyph(face, FT_Get_Char_Index(face, code), FT_LOAD_NO_HINTING);
                FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
                benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
            }
        FT_Done_Face(face);
        PerCharacter(state, kNewGlyphs);
    }

    BENCHMARK(BM_RequestCachedCharacters)->Unit(benchmark::kMicrosecond);
    BENCHMARK(BM_SortedVectorSearch)->Unit(benchmark::kMicrosecond);
    BENCHMARK(BM_PlaceNewGlyphs)->Unit(benchmark::kMicrosecond);
    BENCHMARK(BM_FreeTypeLoadAndRender)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& r) {
        // Results are looked up by these strings, so renaming a benchmark means changing its name
        // here as well.
        r.PrintRatio("BM_RequestCachedCharacters", "BM_SortedVectorSearch", "(1,000 cached code units)");
        r.PrintRatio("BM_PlaceNewGlyphs", "BM_FreeTypeLoadAndRender", "(500 new glyphs at size 16)");
    });
}
