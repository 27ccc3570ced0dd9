/*
 * Compares the baker's distance field with an exhaustive search, then bakes a real face end to
 * end. The first test draws a synthetic glyph and needs no files, so it runs on any machine. The
 * second reads an installed font and bakes it twice with the same codes to show that the result
 * repeats. It then inspects the glyph rectangles inside the atlas, and ends with two bakes that
 * must fail with a message.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "tools/DistanceFieldBaker/DistanceFieldBaker.h"

namespace DistanceFieldBakerTestsFile
{
    const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

    // A path that cannot be opened gives an empty vector rather than an error, which is what the
    // font test uses to decide whether to skip.
    std::vector<uint8_t> ReadFile(const char* path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    // The field by its definition: to every pixel the nearest pixel of the
    // other side, searched over the whole grid.
    std::vector<uint8_t> BruteForce(const std::vector<uint8_t>& coverage, int32_t width, int32_t height, int32_t spread,
                                    int32_t range = 0)
    {
        // A range of 0 means the spread itself, so the test's first pass compares both sides at a
        // range of 4.
        if (range <= 0)
            range = spread;
        // The grid grows by the spread on every side: 32 pixels with a spread of 4 become 40, so
        // the field holds 1600 values.
        const int32_t w = width + 2 * spread, h = height + 2 * spread;
        auto inside = [&](int32_t x, int32_t y) {
            x -= spread;
            y -= spread;
            // Pixels in the added border count as outside. The bounds are tested first, so
            // coverage is never indexed with a border position.
            return x >= 0 && y >= 0 && x < width && y < height && coverage[static_cast<size_t>(y) * width + x] >= 128;
        };
        std::vector<uint8_t> field(static_cast<size_t>(w) * h);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
            {
                const bool in = inside(x, y);
                // Stays this large when the grid has no pixel of the other side; the clamp below
                // then gives 0 or 255.
                float best = 1e9f;
                for (int32_t yy = 0; yy < h; ++yy)
                    for (int32_t xx = 0; xx < w; ++xx)
                        if (inside(xx, yy) != in)
                            best = std::min(best, std::hypot(static_cast<float>(xx - x), static_cast<float>(yy - y)));
                // The edge lies half a pixel short of the nearest pixel of the other side. With a
                // range of 4, an inside pixel next to the edge has distance 0.5 and value 0.5625,
                // stored as 143; its outside neighbour gets 0.4375, stored as 112. The two sides
                // therefore fall on either side of 128.
                const float distance = in ? best - 0.5f : -(best - 0.5f);
                const float value = std::clamp(0.5f + distance / (2.0f * static_cast<float>(range)), 0.0f, 1.0f);
                field[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(std::lround(value * 255.0f));
            }
        return field;
    }

    TEST(DistanceFieldBaker, TheFieldOfAGlyphMatchesTheBruteForceDistance)
    {
        // A 32 x 32 glyph: a ring with a bar, so distances meet from several sides.
        std::vector<uint8_t> coverage(32 * 32, 0);
        for (int32_t y = 0; y < 32; ++y)
            for (int32_t x = 0; x < 32; ++x)
            {
                const float r = std::hypot(x - 15.5f, y - 15.5f);
                if ((r > 9.0f && r < 14.0f) || (y >= 14 && y < 18 && x > 4 && x < 27))
                    coverage[static_cast<size_t>(y) * 32 + x] = 255;
            }
        // The plain field, and one spread over the wider range a material's
        // gradient scale gives (the rectangle still grows by the spread).
        for (const int32_t range : {0, 5})
        {
            const std::vector<uint8_t> field = DistanceFieldBaker::DistanceField(coverage.data(), 32, 32, 4, range);
            const std::vector<uint8_t> expected = BruteForce(coverage, 32, 32, 4, range);
            ASSERT_EQ(field.size(), expected.size());
            // One step of difference is allowed for rounding. The bytes are promoted to int before
            // the subtraction, so a negative difference does not wrap.
            for (size_t i = 0; i < field.size(); ++i)
                ASSERT_LE(std::abs(field[i] - expected[i]), 1) << "pixel " << i << ", range " << range;
        }
    }

    TEST(DistanceFieldBaker, AFaceBakesIntoOneAtlasAlikeEveryTime)
    {
        const std::vector<uint8_t> font = ReadFile(kDejaVu);
        if (font.empty())
            GTEST_SKIP() << "fonts-dejavu-core is not installed";
        std::vector<uint32_t> codes;
        for (uint32_t c = 0x20; c <= 0x7E; ++c)
            codes.push_back(c);
        codes.push_back(0x2026);
        codes.push_back(0x25A1);
        codes.push_back(0x10FFFF);
        codes.push_back('A');
        DistanceFieldBaker::BakedFont first, second;
        std::string error;
        // Asserted rather than expected, because the checks below read the baked glyphs.
        ASSERT_TRUE(DistanceFieldBaker::Bake(font, codes, {}, first, error)) << error;
        ASSERT_TRUE(DistanceFieldBaker::Bake(font, codes, {}, second, error)) << error;
        EXPECT_EQ(first.atlas, second.atlas);
        EXPECT_EQ(first.familyName, "DejaVu Sans");
        EXPECT_EQ(first.missing, (std::vector<uint32_t>{0x10FFFF}));
        // The range 0x20 to 0x7E gives 95 glyphs and the two symbols after it 2 more; 0x10FFFF
        // goes to the missing list and the second 'A' adds nothing.
        ASSERT_EQ(first.glyphs.size(), 95u + 2u) << "a duplicate code is baked once";
        EXPECT_GT(first.ascent, 0.0f);
        EXPECT_LT(first.descent, 0.0f);
        EXPECT_GT(first.capitalHeight, 0.0f);
        EXPECT_FALSE(first.kerning.empty()) << "the face's kerning becomes pairs";

        const DistanceFieldBaker::Glyph& space = first.glyphs[0];
        EXPECT_EQ(space.code, 0x20u);
        EXPECT_EQ(space.width, 0) << "white space has no rectangle";
        EXPECT_GT(space.advance, 0.0f);
        for (const DistanceFieldBaker::Glyph& g : first.glyphs)
        {
            if (g.width == 0)
                continue;
            // The rectangle's border is outside the glyph, its inside reaches the edge value.
            EXPECT_LT(first.atlas[static_cast<size_t>(g.y) * first.settings.atlasWidth + g.x], 128) << g.code;
            // Collects the highest value in the rectangle, so a single pixel at or past the edge
            // value is enough.
            uint8_t top = 0;
            for (int32_t y = 0; y < g.height; ++y)
                for (int32_t x = 0; x < g.width; ++x)
                    top = std::max(top, first.atlas[static_cast<size_t>(g.y + y) * first.settings.atlasWidth + g.x + x]);
            EXPECT_GE(top, 128) << g.code;
        }

        // The failing bakes come last because they pass first as their output again, while the
        // checks above still refer to its glyphs.
        std::vector<uint8_t> broken(font.begin(), font.begin() + 100);
        EXPECT_FALSE(DistanceFieldBaker::Bake(broken, codes, {}, first, error));
        EXPECT_FALSE(error.empty());
        DistanceFieldBaker::Settings tiny;
        tiny.atlasWidth = tiny.atlasHeight = 64;
        EXPECT_FALSE(DistanceFieldBaker::Bake(font, codes, tiny, first, error));
        EXPECT_NE(error.find("do not fit"), std::string::npos);
    }
}
