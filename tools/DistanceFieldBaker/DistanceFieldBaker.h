#pragma once

// Bakes a font face into a single-channel signed-distance-field atlas for
// the mesh text package: each glyph is rasterised by FreeType at the design
// size, its exact Euclidean distance field computed, and the fields packed
// into one atlas in shelves (tallest first, then by code, so two bakes of
// one face are byte-identical).
//
// Each glyph rectangle is its bitmap grown by the spread on every side. A
// baked texel value v stands for the signed distance
// (v / 255 - 0.5) * 2 * (spread + 1) in atlas pixels, positive inside the
// glyph: the edge is 127.5. That range is the material's gradient scale,
// which the shader reads distances over and the font asset derives its
// padding from (gradient scale - 1).
//
// Defaults: design size 36 pixels, spread 5 pixels (the material's gradient
// scale is spread + 1, as the font asset derives its padding), a
// 512 x 512 atlas with 1 pixel between rectangles (ASCII, Latin-1 and a few
// symbols at 36 pixels fill a little under its height).

#include <cstdint>
#include <string>
#include <vector>

namespace DistanceFieldBaker
{
    struct Settings
    {
        int32_t designSize = 36;
        int32_t spread = 5;
        int32_t atlasWidth = 512;
        int32_t atlasHeight = 512;
        int32_t gap = 1;
    };

    struct Glyph
    {
        uint32_t code = 0;
        // The rectangle in the atlas, top-left origin, y growing downwards.
        int32_t x = 0, y = 0, width = 0, height = 0;
        // Pen offset of the rectangle's left edge and of its top above the baseline.
        float bearingX = 0.0f, bearingY = 0.0f;
        float advance = 0.0f;
    };

    struct KerningPair
    {
        uint32_t left = 0, right = 0;
        float advance = 0.0f;
    };

    struct BakedFont
    {
        std::string familyName;
        std::string styleName;
        Settings settings;
        float ascent = 0.0f, descent = 0.0f, lineHeight = 0.0f;
        float underlinePosition = 0.0f, underlineThickness = 0.0f;
        float capitalHeight = 0.0f;
        std::vector<uint8_t> atlas;
        std::vector<Glyph> glyphs;
        std::vector<KerningPair> kerning;
        // Asked-for codes the face has no glyph for.
        std::vector<uint32_t> missing;
    };

    // The distance field of a coverage bitmap (values of 128 and above are
    // inside), grown by `spread` on every side; texel values span
    // -range .. +range (range 0: the spread).
    std::vector<uint8_t> DistanceField(const uint8_t* coverage, int32_t width, int32_t height, int32_t spread,
                                       int32_t range = 0);

    // The face's glyphs for the codes (duplicates baked once), in code
    // order; false with the reason when the face cannot be read or the
    // glyphs do not fit the atlas.
    bool Bake(const std::vector<uint8_t>& fontFile, std::vector<uint32_t> codes, const Settings& settings, BakedFont& out, std::string& error);
}
