/*
 * Turns a font file and a list of character codes into one atlas of distance fields plus the
 * metrics needed to lay out text. Bake renders each glyph with FreeType, passes the coverage to
 * DistanceField, and packs the resulting rectangles once all of them are known. DistanceField runs
 * an exact squared distance transform twice, towards the inside and towards the outside, and joins
 * both into a signed value. Within Bake, the glyphs, their fields and their FreeType indices are
 * parallel lists, so one index addresses all three.
 */
#include "tools/DistanceFieldBaker/DistanceFieldBaker.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "Modules/TextRendering/TextRenderingModule.h"

namespace DistanceFieldBaker
{
    namespace
    {
        // Large but finite: with a real infinity, comparing two empty cells would compute infinity
        // minus infinity and put NaN into the envelope.
        constexpr float kFar = 1e20f;

        // Squared distances along one line to the nearest zero of f
        // (Felzenszwalb and Huttenlocher's lower envelope of parabolas).
        void Transform1D(const std::vector<float>& f, std::vector<float>& d, std::vector<int32_t>& v, std::vector<float>& z)
        {
            // The length comes from f, which must hold at least one cell; v needs n entries and z
            // needs n + 1. v lists the cells whose parabolas form the envelope, and z[k] to z[k +
            // 1] is the stretch where v[k] is lowest.
            const int32_t n = static_cast<int32_t>(f.size());
            int32_t k = 0;
            v[0] = 0;
            z[0] = -std::numeric_limits<float>::infinity();
            z[1] = std::numeric_limits<float>::infinity();
            for (int32_t q = 1; q < n; ++q)
            {
                float s = 0.0f;
                while (true)
                {
                    const int32_t p = v[k];
                    // s is where the parabolas of p and q cross. If it lies at or before the start
                    // of p's stretch, p is hidden everywhere and is dropped. For f = 0, far, far,
                    // 0 the last cell drops cell 2 and crosses cell 0 at 9 / 6 = 1.5, which leaves
                    // distances 0, 1, 1, 0.
                    s = ((f[q] + static_cast<float>(q) * q) - (f[p] + static_cast<float>(p) * p)) / (2.0f * static_cast<float>(q - p));
                    if (s > z[k] || k == 0)
                        break;
                    --k;
                }
                if (s <= z[k])
                {
                    // Only reached with k == 0: the new parabola replaces the first.
                    v[0] = q;
                    z[0] = -std::numeric_limits<float>::infinity();
                    z[1] = std::numeric_limits<float>::infinity();
                    continue;
                }
                ++k;
                v[k] = q;
                z[k] = s;
                z[k + 1] = std::numeric_limits<float>::infinity();
            }
            // k only moves forward, so this pass is linear, and the infinity after the last
            // stretch stops the inner loop.
            k = 0;
            for (int32_t q = 0; q < n; ++q)
            {
                while (z[k + 1] < static_cast<float>(q))
                    ++k;
                const float dq = static_cast<float>(q - v[k]);
                d[q] = dq * dq + f[v[k]];
            }
        }

        // Squared distance of every cell to the nearest cell where `target` holds.
        std::vector<float> SquaredDistances(const std::vector<uint8_t>& target, int32_t w, int32_t h)
        {
            std::vector<float> grid(static_cast<size_t>(w) * h);
            for (size_t i = 0; i < grid.size(); ++i)
                grid[i] = target[i] ? 0.0f : kFar;
            // v and z are sized for the longer side and shared by both passes, while f and d are
            // resized because Transform1D takes its length from f.
            const int32_t longest = std::max(w, h);
            std::vector<float> f(static_cast<size_t>(longest)), d(static_cast<size_t>(longest));
            std::vector<int32_t> v(static_cast<size_t>(longest));
            std::vector<float> z(static_cast<size_t>(longest) + 1);
            f.resize(static_cast<size_t>(h));
            d.resize(static_cast<size_t>(h));
            // Columns first, then rows over the column results. This is exact because squared
            // distances add: a target 4 cells down and 3 across gives 16 after the columns and 9 +
            // 16 = 25 after the rows. Taking roots between the passes would break it.
            for (int32_t x = 0; x < w; ++x)
            {
                for (int32_t y = 0; y < h; ++y)
                    f[static_cast<size_t>(y)] = grid[static_cast<size_t>(y) * w + x];
                Transform1D(f, d, v, z);
                for (int32_t y = 0; y < h; ++y)
                    grid[static_cast<size_t>(y) * w + x] = d[static_cast<size_t>(y)];
            }
            f.resize(static_cast<size_t>(w));
            d.resize(static_cast<size_t>(w));
            for (int32_t y = 0; y < h; ++y)
            {
                std::copy(grid.begin() + static_cast<std::ptrdiff_t>(y) * w, grid.begin() + static_cast<std::ptrdiff_t>(y + 1) * w, f.begin());
                Transform1D(f, d, v, z);
                std::copy(d.begin(), d.end(), grid.begin() + static_cast<std::ptrdiff_t>(y) * w);
            }
            return grid;
        }

        struct FreeTypeFace
        {
            FT_Library library = nullptr;
            FT_Face face = nullptr;
            // Runs on every return from Bake, including the early ones. The face goes first
            // because closing the library also frees the faces that belong to it.
            ~FreeTypeFace()
            {
                if (face != nullptr)
                    FT_Done_Face(face);
                if (library != nullptr)
                    FT_Done_FreeType(library);
            }
        };

        // FreeType's 26.6 fixed point has 64 units to a pixel, so 2304 becomes 36.
        float Pixels(FT_Pos value) { return static_cast<float>(value) / 64.0f; }
    }

    std::vector<uint8_t> DistanceField(const uint8_t* coverage, int32_t width, int32_t height, int32_t spread, int32_t range)
    {
        if (range <= 0)
            range = spread;
        const int32_t w = width + 2 * spread;
        const int32_t h = height + 2 * spread;
        // The added border starts as outside, which gives the field room to fall off beyond the
        // bitmap.
        std::vector<uint8_t> inside(static_cast<size_t>(w) * h, 0);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                inside[static_cast<size_t>(y + spread) * w + (x + spread)] = coverage[static_cast<size_t>(y) * width + x] >= 128 ? 1 : 0;
        std::vector<uint8_t> outside(inside.size());
        for (size_t i = 0; i < inside.size(); ++i)
            outside[i] = inside[i] ? 0 : 1;
        // If no cell is inside, these distances stay near kFar and the clamp below turns every
        // texel to 0.
        const std::vector<float> toInside = SquaredDistances(inside, w, h);
        const std::vector<float> toOutside = SquaredDistances(outside, w, h);
        std::vector<uint8_t> field(inside.size());
        for (size_t i = 0; i < field.size(); ++i)
        {
            // Pixel centres lie half a pixel from the edge between them.
            const float distance = inside[i] ? std::sqrt(toOutside[i]) - 0.5f : -(std::sqrt(toInside[i]) - 0.5f);
            // With range 6, a pixel just inside the edge has distance 0.5 and becomes 138, and its
            // outside neighbour becomes 117, evenly placed around 127.5. Distances of 6 or more
            // saturate at 255 or 0.
            const float value = std::clamp(0.5f + distance / (2.0f * static_cast<float>(range)), 0.0f, 1.0f);
            field[i] = static_cast<uint8_t>(std::lround(value * 255.0f));
        }
        return field;
    }

    bool Bake(const std::vector<uint8_t>& fontFile, std::vector<uint32_t> codes, const Settings& settings, BakedFont& out, std::string& error)
    {
        // Clears earlier results first. A later failure can leave the output partly filled, so use
        // it only when the call returns true.
        out = BakedFont();
        out.settings = settings;
        if (settings.designSize <= 0 || settings.spread <= 0 || settings.atlasWidth <= 0 || settings.atlasHeight <= 0)
        {
            error = "the bake settings must be positive";
            return false;
        }
        FreeTypeFace ft;
        // FreeType reads from the caller's bytes without copying them, so fontFile has to outlive
        // the face, as it does here.
        if (FT_Init_FreeType(&ft.library) != 0 ||
            FT_New_Memory_Face(ft.library, fontFile.data(), static_cast<FT_Long>(fontFile.size()), 0, &ft.face) != 0)
        {
            error = "the font file cannot be read";
            return false;
        }
        FT_Face face = ft.face;
        if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(settings.designSize)) != 0)
        {
            error = "the face has no size " + std::to_string(settings.designSize);
            return false;
        }
        out.familyName = face->family_name != nullptr ? face->family_name : "";
        out.styleName = face->style_name != nullptr ? face->style_name : "";
        out.ascent = Pixels(face->size->metrics.ascender);
        out.descent = Pixels(face->size->metrics.descender);
        // The dynamic fonts' rule, unrounded, so that UI text and mesh text
        // space lines of one face alike.
        out.lineHeight = (face->face_flags & FT_FACE_FLAG_SCALABLE) != 0 && face->units_per_EM != 0
                             ? TextRendering::FaceUnitsToPixels(face, face->height)
                             : Pixels(face->size->metrics.height);
        // The scale takes font units to 26.6 pixels before Pixels divides by 64. At 36 pixels and
        // 2048 units per em, -128 units become -144, or -2.25 pixels.
        out.underlinePosition = Pixels(FT_MulFix(face->underline_position, face->size->metrics.y_scale));
        out.underlineThickness = Pixels(FT_MulFix(face->underline_thickness, face->size->metrics.y_scale));

        // Sorting lets unique remove all duplicates and makes the result independent of the order
        // asked for: 66, 65, 66 becomes 65, 66.
        std::sort(codes.begin(), codes.end());
        codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
        std::vector<std::vector<uint8_t>> fields;
        std::vector<FT_UInt> indices;
        for (uint32_t code : codes)
        {
            const FT_UInt index = FT_Get_Char_Index(face, code);
            // Index 0 is the font's missing-glyph slot. Such a code is recorded and skipped, and
            // does not fail the bake.
            if (index == 0)
            {
                out.missing.push_back(code);
                continue;
            }
            if (FT_Load_Glyph(face, index, FT_LOAD_RENDER) != 0)
            {
                error = "glyph " + std::to_string(code) + " cannot be rendered";
                return false;
            }
            // The slot is overwritten by the next load, so everything needed from it is copied
            // within this iteration.
            const FT_GlyphSlot slot = face->glyph;
            const FT_Bitmap& bitmap = slot->bitmap;
            Glyph glyph;
            glyph.code = code;
            glyph.advance = Pixels(slot->advance.x);
            std::vector<uint8_t> field;
            // Blank glyphs such as the space keep their advance but get an empty rectangle and an
            // empty field, which is still stored to keep the lists parallel.
            if (bitmap.width > 0 && bitmap.rows > 0)
            {
                std::vector<uint8_t> coverage(static_cast<size_t>(bitmap.width) * bitmap.rows);
                // Rows are copied one by one because pitch, the step between rows, can be larger
                // than the width.
                for (unsigned row = 0; row < bitmap.rows; ++row)
                    std::copy(bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch,
                              bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch + bitmap.width, coverage.begin() + row * bitmap.width);
                field = DistanceField(coverage.data(), static_cast<int32_t>(bitmap.width), static_cast<int32_t>(bitmap.rows), settings.spread,
                                      settings.spread + 1);
                glyph.width = static_cast<int32_t>(bitmap.width) + 2 * settings.spread;
                glyph.height = static_cast<int32_t>(bitmap.rows) + 2 * settings.spread;
                // The rectangle grew on all sides, so its corner moves left and up: with spread 5,
                // a left of 3 becomes -2 and a top of 26 becomes 31.
                glyph.bearingX = static_cast<float>(slot->bitmap_left - settings.spread);
                glyph.bearingY = static_cast<float>(slot->bitmap_top + settings.spread);
            }
            // Stays 0 unless 'H' is among the codes and the face has it.
            if (code == 'H')
                out.capitalHeight = static_cast<float>(slot->bitmap_top);
            out.glyphs.push_back(glyph);
            fields.push_back(std::move(field));
            indices.push_back(index);
        }

        // Shelves, tallest first.
        std::vector<size_t> order(out.glyphs.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        // Sorts indices, so out.glyphs stays in code order. The stable sort keeps glyphs of equal
        // height in that order too, which makes the packing repeatable.
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return out.glyphs[a].height > out.glyphs[b].height; });
        out.atlas.assign(static_cast<size_t>(settings.atlasWidth) * settings.atlasHeight, 0);
        int32_t x = settings.gap, y = settings.gap, shelf = 0;
        for (size_t i : order)
        {
            Glyph& g = out.glyphs[i];
            if (g.width == 0)
                continue;
            // In a 512 wide atlas with gap 1, glyphs 30 wide start at 1, 32, 63 and so on. The
            // sixteenth starts at 466, and the next would need 497 + 31 = 528, so it opens a new
            // shelf.
            if (x + g.width + settings.gap > settings.atlasWidth)
            {
                x = settings.gap;
                y += shelf + settings.gap;
                shelf = 0;
            }
            // The width test catches a glyph too wide even for an empty shelf, which wrapping
            // cannot help.
            if (g.width + 2 * settings.gap > settings.atlasWidth || y + g.height + settings.gap > settings.atlasHeight)
            {
                error = "the glyphs do not fit a " + std::to_string(settings.atlasWidth) + " x " + std::to_string(settings.atlasHeight) + " atlas";
                return false;
            }
            g.x = x;
            g.y = y;
            for (int32_t row = 0; row < g.height; ++row)
                std::copy(fields[i].begin() + static_cast<std::ptrdiff_t>(row) * g.width, fields[i].begin() + static_cast<std::ptrdiff_t>(row + 1) * g.width,
                          out.atlas.begin() + static_cast<std::ptrdiff_t>(y + row) * settings.atlasWidth + x);
            x += g.width + settings.gap;
            shelf = std::max(shelf, g.height);
        }

        // Tries every ordered pair, since kerning for A then V is separate from V then A; the cost
        // grows with the square of the glyph count. Unfitted values are not rounded to whole
        // pixels, so -96 is kept as -1.5.
        if (FT_HAS_KERNING(face))
            for (size_t a = 0; a < indices.size(); ++a)
                for (size_t b = 0; b < indices.size(); ++b)
                {
                    FT_Vector delta{0, 0};
                    if (FT_Get_Kerning(face, indices[a], indices[b], FT_KERNING_UNFITTED, &delta) == 0 && delta.x != 0)
                        out.kerning.push_back({out.glyphs[a].code, out.glyphs[b].code, Pixels(delta.x)});
                }
        return true;
    }
}
