#pragma once

// The steps both text components' character preparations take alike: the
// case styles applied to a code, which codes a material counts, and the
// search for a stand-in when a font and its fallbacks lack a code.

#include <cstdint>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/text-mesh/assets/FontAsset.h"
#include "managed/text-mesh/assets/SpriteAsset.h"

namespace VezozEngine::TextMesh
{
    class MTX_TextBase;

    // Upper case, else lower case, else small capitals (from either style),
    // first match wins; the code as a 16-bit unit.
    int32_t ApplyCaseStyle(int32_t code, int32_t activeStyle, int32_t baseStyle);

    // White space and U+200B get records but no quad of any material.
    bool CountsTowardsMaterial(int32_t code);

    // What stands in for a code missing from the font and its fallbacks:
    // a sprite (sheet set, index of the sprite) or a glyph of a font; `code`
    // is the one finally drawn.
    struct MTX_StandIn
    {
        mrt::Ref<MTX_FontAssetData> font;
        mrt::Ref<MTX_GlyphRecord> glyph;
        mrt::Ref<MTX_SpriteAssetData> sheet;
        int32_t spriteIndex = -1;
        int32_t code = 0;

        bool IsSprite() const { return static_cast<bool>(sheet); }
    };

    // In order: the text's sprite sheet, the settings' fallback fonts, their
    // default font, their default sprite sheet; then the settings' missing
    // glyph code (9633 when 0) in the font, the fallback fonts and the
    // default font; then a space, with a warning naming the code unless the
    // settings suppress warnings. A replacement or space is written into
    // codes[index], so later passes see it.
    MTX_StandIn FindStandIn(MTX_TextBase& text, const mrt::Ref<MTX_FontAssetData>& font, int32_t code, mrt::Array<int32_t>& codes,
                            int32_t index);
}
