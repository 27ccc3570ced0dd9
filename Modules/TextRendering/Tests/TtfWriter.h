#pragma once

// Small TrueType files made in code for the font tests: every glyph is one
// rectangle on whole pixels at 16 pixels per em (64 font units a pixel), so
// unhinted rendering at size 16 gives exact bitmaps. A face may be marked
// bold or italic, may lack its family name, and faces may be put together
// in one collection file.

#include <cstdint>
#include <string>
#include <vector>

namespace TtfWriter
{
    constexpr int kUnitsPerPixel = 64;
    constexpr int kUnitsPerEm = 16 * kUnitsPerPixel;

    // In pixels at size 16, relative to the pen on the baseline, y up. A
    // glyph with x0 == x1 has no outline (a space).
    struct Glyph
    {
        uint32_t code;
        int advance;
        int x0, y0, x1, y1;
    };

    struct Face
    {
        std::string family = "Test Sans";
        std::string style = "Regular";
        bool withFamilyName = true;
        bool bold = false;
        bool italic = false;
        // Pixels at size 16.
        int ascender = 12;
        int descender = -4;
        int lineGap = 2;
        std::vector<Glyph> glyphs;
    };

    // Space, "A" to "Z" and "a" to "z": each letter a rectangle whose width
    // and height follow the letter (so that glyphs differ), a dash of 20 x 10
    // pixels (U+2014) and two blocks of a whole em (U+2588, U+2589).
    Face StandardFace(const std::string& family = "Test Sans");
    // The glyph of a code in the face, or null.
    const Glyph* FindGlyph(const Face& face, uint32_t code);

    std::vector<uint8_t> WriteFont(const Face& face);
    std::vector<uint8_t> WriteCollection(const std::vector<Face>& faces);
}
